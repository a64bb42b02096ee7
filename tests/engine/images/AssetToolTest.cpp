/*
 * Runs the external asset tool, compiled in only when REEF_ASSETS_TOOL names it, and checks that
 * what it writes reads back through the engine. Each test has tool transform a file in the
 * fixture's temporary directory. It then loads the result with Image, or unpacks it with ZipUtils,
 * and compares it with the plain PNG or with the pixels SetUp decoded into reference_.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "ImageTestSupport.h"
#include "base/ZipUtils.h"
#include "platform/Image.h"

namespace reef::test {
namespace {

#ifdef REEF_ASSETS_TOOL

bool tool(const std::string& command, const std::string& in, const std::string& out)
{
    // Each path is wrapped in single quotes for the shell and stderr is thrown away, so a failing
    // run shows only as a false result from runCommand.
    return runCommand(std::string("'") + REEF_ASSETS_TOOL + "' " + command + " '" + in + "' '" + out +
                      "' 2>/dev/null");
}

Bytes pixelsOf(const Image& image)
{
    // Copies the decoded buffer so that two images can be compared with EXPECT_EQ.
    return Bytes(image.getData(), image.getData() + image.getDataLen());
}

class AssetTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp skips the test body, so no test runs the tool without the
        // fixture PNG.
        ASSERT_FALSE(pillowFixturesDir().empty());
        dir_ = imagesTempDir() + "tool/";
        png_ = pillowFixturesDir() + "rgba.png";
        reference_.reset(new Image());
        ASSERT_TRUE(reference_->initWithImageFile(png_));
    }
    std::string dir_;
    std::string png_;
    ImagePtr reference_;
};

TEST_F(AssetTool, ScramblesToTheKnownAnswerAndBack)
{
    writeBytes(dir_ + "known.bin", Bytes{'P', 'N', 'G', 'D', 'A', 'T', 'A', '!', '1', '2'});
    ASSERT_TRUE(tool("scramble", dir_ + "known.bin", dir_ + "known.start"));
    // The scrambled bytes must equal this fixed answer exactly, so any change to the tool's
    // transform fails here before the round trip is checked.
    EXPECT_EQ(readBytes(dir_ + "known.start"), (Bytes{0x8f, 0x84, 0x9c, 0xa2, 0x49, 0xdd, 0x5e, 0xc2, 0xe1, 0x7d}));
    ASSERT_TRUE(tool("unscramble", dir_ + "known.start", dir_ + "known.back"));
    EXPECT_EQ(readBytes(dir_ + "known.back"), readBytes(dir_ + "known.bin"));
}

TEST_F(AssetTool, ScrambledImagesLoadLikeThePlainOnes)
{
    ASSERT_TRUE(tool("scramble", png_, dir_ + "scene/bg3.start"));
    EXPECT_NE(readBytes(dir_ + "scene/bg3.start"), readBytes(png_));
    ImagePtr image(new Image());
    // initWithImageFile is given the scrambled .start file with no unscrambling first and must
    // still produce the reference pixels.
    ASSERT_TRUE(image->initWithImageFile(dir_ + "scene/bg3.start"));
    EXPECT_EQ(pixelsOf(*image), pixelsOf(*reference_));

    ASSERT_TRUE(tool("unscramble", dir_ + "scene/bg3.start", dir_ + "back.png"));
    // Unscrambling must restore the original file byte for byte, not just an image with the same
    // pixels.
    EXPECT_EQ(readBytes(dir_ + "back.png"), readBytes(png_));
}

TEST_F(AssetTool, WrappedImagesLoadAndUnpackToTheOriginalBytes)
{
    const Bytes original = readBytes(png_);
    // Each wrapper is checked twice: loaded whole through initWithImageData, then unpacked with
    // the matching ZipUtils call back to the original PNG bytes.
    for (const char* command : {"gzip", "rfz", "rfzp"}) {
        SCOPED_TRACE(command);
        const std::string wrapped = dir_ + "wrapped." + command;
        ASSERT_TRUE(tool(command, png_, wrapped));
        const Bytes bytes = readBytes(wrapped);
        ASSERT_GT(bytes.size(), 16u);

        Bytes given = bytes;
        ImagePtr image(new Image());
        // Decoding works on the copy given, so comparing it with bytes afterwards shows whether
        // the loader altered its input.
        ASSERT_TRUE(image->initWithImageData(given.data(), static_cast<ssize_t>(given.size())));
        EXPECT_EQ(pixelsOf(*image), pixelsOf(*reference_));
        EXPECT_EQ(given, bytes);  // the caller's bytes are left as they were, masked ones too

        Bytes copy = bytes;
        unsigned char* out = nullptr;
        ssize_t length = 0;
        if (std::string(command) == "gzip") {
            ASSERT_TRUE(ZipUtils::isGZipBuffer(copy.data(), static_cast<ssize_t>(copy.size())));
            length = ZipUtils::inflateMemory(copy.data(), static_cast<ssize_t>(copy.size()), &out);
        } else {
            ASSERT_TRUE(ZipUtils::isRFZBuffer(copy.data(), static_cast<ssize_t>(copy.size())));
            // Byte 3 tells the two RFZ variants apart: '!' for rfz and 'p' for rfzp.
            EXPECT_EQ(copy[3], std::string(command) == "rfz" ? '!' : 'p');
            length = ZipUtils::inflateRFZBuffer(copy.data(), static_cast<ssize_t>(copy.size()), &out);
        }
        ASSERT_EQ(length, static_cast<ssize_t>(original.size()));
        EXPECT_EQ(Bytes(out, out + length), original);
        free(out);
    }
}

TEST_F(AssetTool, MaskedContainersLongerThanTheFullyMaskedPartStillUnpack)
{
    // Random-looking bytes do not compress: the body passes the 512 fully masked words.
    Bytes noise(8000);
    // A fixed seed gives the same 8000 bytes on every run, and each byte is the top eight bits of
    // the linear congruential state.
    uint32_t x = 12345;
    for (unsigned char& c : noise) {
        x = x * 1103515245u + 12345u;
        c = static_cast<unsigned char>(x >> 24);
    }
    writeBytes(dir_ + "noise.bin", noise);
    ASSERT_TRUE(tool("rfzp", dir_ + "noise.bin", dir_ + "noise.rfz"));
    Bytes wrapped = readBytes(dir_ + "noise.rfz");
    unsigned char* out = nullptr;
    const ssize_t length = ZipUtils::inflateRFZBuffer(wrapped.data(), static_cast<ssize_t>(wrapped.size()), &out);
    ASSERT_EQ(length, static_cast<ssize_t>(noise.size()));
    EXPECT_EQ(Bytes(out, out + length), noise);
    free(out);
}

TEST_F(AssetTool, RefusesBadUsage)
{
    // An unknown command and an input file that does not exist must both make the tool fail.
    EXPECT_FALSE(tool("shuffle", png_, dir_ + "x"));
    EXPECT_FALSE(tool("scramble", dir_ + "does-not-exist", dir_ + "x"));
    // Encoding takes a sound only, and writes only the formats its output name names.
    EXPECT_FALSE(tool("encode", png_, dir_ + "x.mp3"));
    // This run creates a.wav for the encode cases below, and it must succeed so that the refusals
    // that follow test the output name and not a missing input.
    ASSERT_TRUE(runCommand(std::string("'") + REEF_ASSETS_TOOL + "' tone 440 100 '" + dir_ + "a.wav'"));
    EXPECT_FALSE(tool("encode", dir_ + "a.wav", dir_ + "x.aiff"));
    EXPECT_TRUE(tool("encode", dir_ + "a.wav", dir_ + "x.mp3"));
    // With no file arguments at all, the tool must also fail.
    EXPECT_FALSE(runCommand(std::string("'") + REEF_ASSETS_TOOL + "' scramble 2>/dev/null"));
}

#endif  // REEF_ASSETS_TOOL

}  // namespace
}  // namespace reef::test
