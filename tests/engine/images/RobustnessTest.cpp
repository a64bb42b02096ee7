// Every fixture, cut at every length and with random bytes changed, must load or fail cleanly: the
// address and undefined-behaviour sanitizers of the test build catch any read or write out of bounds.
#include <gtest/gtest.h>

#include <random>

#include "ContainerFixtures.h"
#include "platform/Image.h"

namespace reef::test {
namespace {

constexpr int kFlipRoundsPerFixture = 1000;
constexpr int kMaxFlipsPerRound = 8;

void load(const Bytes& bytes)
{
    Image* image = new Image();
    if (image->initWithImageData(bytes.data(), static_cast<ssize_t>(bytes.size()))) {
        // Touch every byte the image claims to own.
        unsigned sum = 0;
        for (int64_t i = 0; i < image->getDataLen(); ++i) {
            sum += image->getData()[i];
        }
        for (int m = 0; m < image->getNumberOfMipmaps(); ++m) {
            for (int i = 0; i < image->getMipmaps()[m].len; ++i) {
                sum += image->getMipmaps()[m].address[i];
            }
        }
        EXPECT_GE(sum, 0u);
    }
    image->release();
}

std::vector<Bytes> allFixtures()
{
    std::vector<Bytes> fixtures = containerSamples();
    if (!pillowFixturesDir().empty()) {
        for (const std::string& name : pillowFixtureNames()) {
            fixtures.push_back(readBytes(pillowFixturesDir() + name));
        }
    }
    return fixtures;
}

TEST(ImageRobustness, EveryTruncationLoadsOrFailsCleanly)
{
    ASSERT_FALSE(pillowFixturesDir().empty());
    for (const Bytes& fixture : allFixtures()) {
        ASSERT_FALSE(fixture.empty());
        for (size_t length = 0; length < fixture.size(); ++length) {
            // An exact-size copy, so that a read past the cut is a read past the buffer.
            load(Bytes(fixture.begin(), fixture.begin() + static_cast<std::ptrdiff_t>(length)));
        }
    }
}

TEST(ImageRobustness, RandomByteChangesLoadOrFailCleanly)
{
    ASSERT_FALSE(pillowFixturesDir().empty());
    std::mt19937 random(20240611u);
    for (const Bytes& fixture : allFixtures()) {
        std::uniform_int_distribution<size_t> position(0, fixture.size() - 1);
        std::uniform_int_distribution<int> count(1, kMaxFlipsPerRound);
        std::uniform_int_distribution<int> value(0, 255);
        for (int round = 0; round < kFlipRoundsPerFixture; ++round) {
            Bytes changed = fixture;
            for (int i = count(random); i > 0; --i) {
                changed[position(random)] = static_cast<unsigned char>(value(random));
            }
            load(changed);
        }
    }
}

// Every decoder refuses a picture above the area cap before decoding it: each fixture that loads
// under the default cap fails once the cap sits one pixel below its area, and loads again at its area.
TEST(ImageAreaCap, EveryDecoderRefusesPicturesAboveTheCap)
{
    ASSERT_FALSE(pillowFixturesDir().empty());
    EXPECT_EQ(Image::getMaxImagePixels(), 64u * 1024u * 1024u);
    int checked = 0;
    for (const Bytes& fixture : allFixtures()) {
        Image* image = new Image();
        const bool loads = image->initWithImageData(fixture.data(), static_cast<ssize_t>(fixture.size()));
        const auto area = static_cast<uint64_t>(image->getWidth()) * static_cast<uint64_t>(image->getHeight());
        const int format = static_cast<int>(image->getFileType());
        image->release();
        if (!loads) {
            continue;
        }
        ++checked;
        Image::setMaxImagePixels(area - 1);
        image = new Image();
        EXPECT_FALSE(image->initWithImageData(fixture.data(), static_cast<ssize_t>(fixture.size())))
            << "format " << format << ", " << area << " pixels";
        image->release();
        Image::setMaxImagePixels(area);
        image = new Image();
        EXPECT_TRUE(image->initWithImageData(fixture.data(), static_cast<ssize_t>(fixture.size())))
            << "format " << format;
        image->release();
        Image::setMaxImagePixels(Image::kDefaultMaxImagePixels);
    }
    EXPECT_GT(checked, 10);
}

}  // namespace
}  // namespace reef::test
