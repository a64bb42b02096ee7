// Textures (pixel conversion, uploads, formats, description) and the texture cache: synchronous
// loads, the loader thread with its one delivery per frame, failures and the debug listing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "TexturesTestSupport.h"
#include "director/Director.h"
#include "platform/Image.h"
#include "renderer/GL.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace reef {
namespace {

using PF = PixelFormat;

class TextureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::texturesDirector() == nullptr) {
            GTEST_SKIP() << "no headless GL context";
        }
        ASSERT_FALSE(test::fixturesDir().empty());
        Texture2D::setDefaultAlphaPixelFormat(PF::AUTO);
    }
    void TearDown() override { Texture2D::setDefaultAlphaPixelFormat(PF::AUTO); }
};

struct ConversionCase {
    PF from;
    std::vector<uint8_t> in;
    PF to;
    PF produced;
    std::vector<uint8_t> out;
};

TEST(TextureConversion, ProducesTheTableOfFormats)
{
    // 16-bit pixels are native words; this machine stores them little-endian.
    const auto le = [](uint16_t w) { return std::vector<uint8_t>{uint8_t(w & 0xFF), uint8_t(w >> 8)}; };
    const std::vector<ConversionCase> cases = {
        // RGBA8888 (200, 100, 50, 128): 4444 keeps the top nibbles, 5A1 the top bits with alpha 1 bit.
        {PF::RGBA8888, {200, 100, 50, 128}, PF::RGBA4444, PF::RGBA4444, le(0xC638)},
        {PF::RGBA8888, {200, 100, 50, 128}, PF::RGB5A1, PF::RGB5A1, le((25 << 11) | (12 << 6) | (6 << 1) | 1)},
        {PF::RGBA8888, {200, 100, 50, 128}, PF::RGB565, PF::RGB565, le((25 << 11) | (25 << 5) | 6)},
        {PF::RGBA8888, {200, 100, 50, 128}, PF::A8, PF::A8, {128}},
        // Luminance (299 R + 587 G + 114 B + 500) / 1000 = 124.
        {PF::RGBA8888, {200, 100, 50, 128}, PF::AI88, PF::AI88, {124, 128}},
        {PF::RGBA8888, {200, 100, 50, 128}, PF::RGB888, PF::RGB888, {200, 100, 50}},
        // Sources without alpha fill it in: 15 in 4444, 1 in 5A1, 255 in 8888.
        {PF::RGB888, {255, 0, 0}, PF::RGBA4444, PF::RGBA4444, le(0xF00F)},
        {PF::RGB888, {255, 0, 0}, PF::RGB5A1, PF::RGB5A1, le(0xF801)},
        {PF::I8, {90}, PF::RGBA8888, PF::RGBA8888, {90, 90, 90, 255}},
        {PF::AI88, {90, 7}, PF::A8, PF::A8, {7}},
        // No such conversion: handed back as it is.
        {PF::I8, {90}, PF::A8, PF::I8, {90}},
        {PF::RGB888, {1, 2, 3}, PF::A8, PF::RGB888, {1, 2, 3}},
        {PF::RGBA8888, {1, 2, 3, 4}, PF::AUTO, PF::RGBA8888, {1, 2, 3, 4}},
    };
    for (const ConversionCase& c : cases) {
        unsigned char* out = nullptr;
        ssize_t outLen = 0;
        const PF produced = Texture2D::convertDataToFormat(c.in.data(), static_cast<ssize_t>(c.in.size()), c.from,
                                                           c.to, &out, &outLen);
        EXPECT_EQ(produced, c.produced) << int(c.from) << " -> " << int(c.to);
        ASSERT_EQ(outLen, static_cast<ssize_t>(c.out.size()));
        EXPECT_EQ(std::vector<uint8_t>(out, out + outLen), c.out) << int(c.from) << " -> " << int(c.to);
        if (out != c.in.data()) {
            std::free(out);
        } else {
            EXPECT_EQ(produced, c.from);
        }
    }
}

TEST_F(TextureTest, ImageFormatFollowsTheDefaultAlphaFormat)
{
    Image* image = new Image();
    ASSERT_TRUE(image->initWithImageFile(test::fixture("half.png")));
    ASSERT_EQ(image->getRenderFormat(), PF::RGBA8888);

    Texture2D* wide = new Texture2D();
    ASSERT_TRUE(wide->initWithImage(image));
    EXPECT_EQ(wide->getPixelFormat(), PF::RGBA8888);
    EXPECT_TRUE(wide->hasPremultipliedAlpha());
    EXPECT_EQ(wide->getBitsPerPixelForFormat(), 32u);
    EXPECT_NE(wide->getName(), 0u);

    Texture2D::setDefaultAlphaPixelFormat(PF::RGBA4444);
    Texture2D* narrow = new Texture2D();
    ASSERT_TRUE(narrow->initWithImage(image));
    EXPECT_EQ(narrow->getPixelFormat(), PF::RGBA4444);
    EXPECT_EQ(narrow->getBitsPerPixelForFormat(), 16u);

    // An image that holds no pixels has no format a texture can take.
    Image* empty = new Image();
    Texture2D* none = new Texture2D();
    EXPECT_FALSE(none->initWithImage(empty));
    EXPECT_FALSE(none->initWithImage(nullptr));
    EXPECT_EQ(none->getName(), 0u);

    for (Ref* r : std::vector<Ref*>{image, wide, narrow, empty, none}) {
        r->release();
    }
}

TEST_F(TextureTest, UploadsUseTheWidestUnpackAlignmentAndDescribeThemselves)
{
    struct Case {
        PF format;
        int width;
        GLint alignment;
    };
    for (const Case c : {Case{PF::RGB888, 3, 1}, Case{PF::RGBA8888, 4, 8}, Case{PF::RGBA8888, 3, 4},
                         Case{PF::RGB565, 3, 2}}) {
        std::vector<uint8_t> bytes(static_cast<size_t>(c.width * 2 * 4), 0x7F);
        Texture2D* texture = new Texture2D();
        ASSERT_TRUE(texture->initWithData(bytes.data(), static_cast<ssize_t>(bytes.size()), c.format, c.width, 2,
                                          Size(99, 99)));
        GLint alignment = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, c.alignment) << "width " << c.width;
        EXPECT_TRUE(texture->getContentSizeInPixels().equals(Size(static_cast<float>(c.width), 2)));
        texture->release();
    }

    std::vector<uint8_t> bytes(256 * 128 * 4, 0);
    Texture2D* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(bytes.data(), static_cast<ssize_t>(bytes.size()), PF::RGBA8888, 256, 128,
                                      Size(256, 128)));
    const std::string expected = "<Texture2D | Name = " + std::to_string(texture->getName()) +
                                 " | Dimensions = 256 x 128 | Coordinates = (1.00, 1.00)>";
    EXPECT_EQ(texture->getDescription(), expected);
    EXPECT_FALSE(texture->initWithData(bytes.data(), 16, PF::ETC, 2, 2, Size(2, 2)));  // no table entry
    texture->setAliasTexParameters();
    EXPECT_FALSE(texture->isAntiAliasEnabled());
    texture->release();
}

TEST_F(TextureTest, SynchronousLoadsShareOneTextureAndFailuresAreNotCached)
{
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* red = cache->addImage(test::fixture("red.png"));
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(cache->addImage(test::fixture("red.png")), red);
    EXPECT_EQ(cache->getTextureForKey(test::fixture("red.png")), red);
    EXPECT_EQ(cache->addImage(test::fixture("missing.png")), nullptr);
    EXPECT_EQ(cache->addImage(test::fixture("broken.png")), nullptr);
    EXPECT_EQ(cache->getTextureForKey(test::fixture("broken.png")), nullptr);

    // A texture whose initialisation failed is neither cached nor handed out.
    Image* empty = new Image();
    EXPECT_EQ(cache->addImageWithKey(empty, "no-pixels"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("no-pixels"), nullptr);
    empty->release();

    // A texture that a live node holds survives the purge; one held only by the cache goes.
    Texture2D* blue = cache->addImage(test::fixture("blue.png"));
    ASSERT_NE(blue, nullptr);
    Sprite* holder = Sprite::createWithTexture(red);
    holder->retain();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey(test::fixture("red.png")), red);
    EXPECT_EQ(cache->getTextureForKey(test::fixture("blue.png")), nullptr);
    holder->release();
}

TEST_F(TextureTest, AsynchronousLoadsDeliverOnePerFrameAndReportFailures)
{
    Scene* scene = Scene::create();
    test::drawFrame(scene);
    TextureCache* cache = TextureCache::getInstance();
    cache->removeTextureForKey(test::fixture("green.png"));
    cache->removeTextureForKey(test::fixture("gray.png"));

    std::vector<std::string> delivered;
    std::vector<Texture2D*> textures;
    auto record = [&](const std::string& name) {
        return [&, name](Texture2D* texture) {
            delivered.push_back(name);
            textures.push_back(texture);
        };
    };
    cache->addImageAsync(test::fixture("green.png"), record("green"));
    cache->addImageAsync(test::fixture("missing.png"), record("missing"));
    cache->addImageAsync(test::fixture("green.png"), record("green again"));
    cache->addImageAsync(test::fixture("gray.png"), record("gray"));
    EXPECT_EQ(cache->getPendingCount(), 4);
    EXPECT_TRUE(delivered.empty());

    // Stopping drains the queue: every request is decoded before the loader ends.
    cache->stopLoadingThread();
    EXPECT_FALSE(cache->isLoaderRunning());
    // The poll's timer starts counting on the frame after it was scheduled.
    for (int frame = 0; frame < 3 && delivered.empty(); ++frame) {
        test::drawFrame();
    }
    ASSERT_EQ(delivered.size(), 1u);
    for (size_t count = 2; count <= 4; ++count) {
        test::drawFrame();
        EXPECT_EQ(delivered.size(), count);
    }
    ASSERT_EQ(delivered, (std::vector<std::string>{"green", "missing", "green again", "gray"}));
    ASSERT_NE(textures[0], nullptr);
    EXPECT_EQ(textures[1], nullptr);  // a file that cannot be read is reported, with no texture
    EXPECT_EQ(textures[2], textures[0]);
    EXPECT_NE(textures[3], nullptr);
    EXPECT_EQ(cache->getPendingCount(), 0);

    // A cached file answers at once; a new request after the stop starts a new loader.
    bool immediate = false;
    cache->addImageAsync(test::fixture("green.png"), [&](Texture2D* t) { immediate = t == textures[0]; });
    EXPECT_TRUE(immediate);
    Texture2D* late = nullptr;
    bool called = false;
    cache->removeTextureForKey(test::fixture("red.png"));
    cache->addImageAsync(test::fixture("red.png"), [&](Texture2D* t) {
        called = true;
        late = t;
    });
    EXPECT_TRUE(cache->isLoaderRunning());
    for (int frame = 0; frame < 200 && !called; ++frame) {
        test::drawFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(called);
    EXPECT_NE(late, nullptr);
    EXPECT_EQ(cache->getPendingCount(), 0);

    // A dropped callback is not called, but the texture is still made.
    cache->removeTextureForKey(test::fixture("gray.png"));
    bool dropped = true;
    cache->addImageAsync(test::fixture("gray.png"), [&](Texture2D*) { dropped = false; });
    cache->stopLoadingThread();
    cache->dropAllAsyncCallbacks();
    test::drawFrame();
    test::drawFrame();
    EXPECT_TRUE(dropped);
    EXPECT_NE(cache->getTextureForKey(test::fixture("gray.png")), nullptr);
    EXPECT_EQ(cache->getPendingCount(), 0);
}

// A decoded image is as large as its texture: the loader decodes the next file only once the poll
// has uploaded and released the one before, so a preload of many sheets holds one at a time.
TEST_F(TextureTest, LoaderHoldsOneDecodedImageAtATime)
{
    Scene* scene = Scene::create();
    test::drawFrame(scene);
    TextureCache* cache = TextureCache::getInstance();
    const std::vector<std::string> files = {"red.png", "green.png", "blue.png"};
    for (const std::string& file : files) {
        cache->removeTextureForKey(test::fixture(file));
    }
    std::vector<std::string> delivered;
    for (const std::string& file : files) {
        cache->addImageAsync(test::fixture(file), [&delivered, file](Texture2D* texture) {
            if (texture != nullptr) {
                delivered.push_back(file);
            }
        });
    }
    // Generously bounded: the loader only has small files to decode.
    auto waitIdle = [cache] {
        for (int step = 0; step < 5000 && !cache->isLoaderIdle(); ++step) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return cache->isLoaderIdle();
    };
    for (size_t frame = 0; frame < 10 && delivered.size() < files.size(); ++frame) {
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(cache->getDecodedCount(), 1) << "after " << delivered.size() << " delivered";
        test::drawFrame();
    }
    EXPECT_EQ(delivered, files);
    EXPECT_EQ(cache->getPendingCount(), 0);
    EXPECT_TRUE(cache->isLoaderIdle());
}

TEST_F(TextureTest, DebugListingGivesSizesInKilobytes)
{
    TextureCache* cache = new TextureCache();
    Image* image = new Image();
    ASSERT_TRUE(image->initWithImageFile(test::fixture("big.png")));
    ASSERT_NE(cache->addImageWithKey(image, "big"), nullptr);
    const std::string dump = cache->dumpDebugInfo();
    EXPECT_NE(dump.find("\"big\" rc="), std::string::npos) << dump;
    EXPECT_NE(dump.find(" 512 x 256 @ 32 bpp => 512 KB\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("TextureCache dumpDebugInfo: 1 textures, for 512 KB (0.50 MB)\n"), std::string::npos) << dump;
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 1>");
    image->release();
    cache->release();
}

}  // namespace
}  // namespace reef
