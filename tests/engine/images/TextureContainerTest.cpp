/*
 * Checks how the image loader reads compressed texture containers (PVR v2 and v3, PKM, DDS and
 * KTX). One question is whether compressed data is kept for the GPU or decoded to plain pixels,
 * depending on the GL extensions recorded in the configuration. Others are how mipmap levels are
 * laid out and counted in one buffer, and how headers that claim more than the file holds are cut
 * back to the bytes present or refused. Each test builds its files in memory with the container
 * fixture builders and decodes them through decode. The fixture resets the extension list before
 * and after every test, so no recorded extension carries over.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ContainerFixtures.h"
#include "base/Configuration.h"
#include "platform/Image.h"

namespace reef::test {
namespace {

constexpr const char* kPVRTCExtension = "GL_IMG_texture_compression_pvrtc";
constexpr const char* kS3TCExtension = "GL_EXT_texture_compression_s3tc";
constexpr const char* kATCExtension = "GL_AMD_compressed_ATC_texture";
// Format codes written into the PVR v2 and v3 headers the builders produce.
constexpr uint32_t kPVRv2PVRTC4 = 0x19;
constexpr uint32_t kPVRv2RGBA8888 = 0x12;
constexpr uint64_t kPVRv3PVRTC4RGBA = 3;
constexpr uint64_t kPVRv3ETC1 = 6;
constexpr uint64_t kPVRv3DXT1 = 7;
constexpr uint64_t kPVRv3RGBA8888 = 0x0808080861626772ull;
constexpr uint32_t kGLATCRGB = 0x8C92;
constexpr uint32_t kGLATCExplicitAlpha = 0x8C93;

// Copies one mipmap level's bytes out, so whole levels can be compared with EXPECT_EQ. level must
// be below getNumberOfMipmaps().
Bytes levelBytes(const Image& image, int level)
{
    const MipmapInfo& m = image.getMipmaps()[level];
    return Bytes(m.address, m.address + m.len);
}

// An 8 x 8 picture at 4 bits per pixel needs four 8-byte blocks, 32 bytes in all. The blocks have
// distinct colours, so decoded pixels show which block landed where.
const Bytes kFourPVRTCBlocks = concat({pvrtcBlock(0, kPVRTCWhite), pvrtcBlock(0, kPVRTCRed),
                                       pvrtcBlock(0, kPVRTCBlue), pvrtcBlock(0, kPVRTCBlack)});

class TextureContainer : public ::testing::Test {
protected:
    // Starting from an empty list means compressed data is decoded on the CPU unless a test
    // records an extension itself. TearDown restores the empty list for the next test.
    void SetUp() override { setGPUExtensions(""); }
    void TearDown() override { setGPUExtensions(""); }
};

TEST_F(TextureContainer, PVRv2PVRTCIsDecodedWithoutGPUSupportAndKeptWithIt)
{
    // The last argument, 32, is the declared data length and matches the four blocks exactly.
    const Bytes file = makePVRv2(8, 8, kPVRv2PVRTC4, kFourPVRTCBlocks, 32);
    ImagePtr decoded = decode(file);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->getFileType(), Image::Format::PVR);
    EXPECT_EQ(decoded->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_EQ(decoded->getNumberOfMipmaps(), 1);
    EXPECT_EQ(decoded->getDataLen(), 8 * 8 * 4);
    EXPECT_EQ(decoded->getMipmaps()[0].len, 8 * 8 * 4);
    EXPECT_EQ(decoded->getData(), decoded->getMipmaps()[0].address);
    EXPECT_FALSE(decoded->hasPremultipliedAlpha());
    EXPECT_FALSE(decoded->isCompressed());
    // Column 2 of row 6 at 4 bytes per pixel is offset (6*8+2)*4 = 200. It lies in block column 0,
    // block row 1, which the test expects to decode red.
    const unsigned char* red = decoded->getData() + (6 * 8 + 2) * 4;
    EXPECT_EQ(Bytes(red, red + 4), (Bytes{255, 0, 0, 255}));

    // With the PVRTC extension recorded, the blocks are kept as they are. The premultiplied switch
    // is global, so it is turned off straight after decoding to keep other tests unaffected.
    setGPUExtensions(kPVRTCExtension);
    Image::setPVRImagesHavePremultipliedAlpha(true);
    ImagePtr kept = decode(file);
    Image::setPVRImagesHavePremultipliedAlpha(false);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->getRenderFormat(), PixelFormat::PVRTC4A);
    EXPECT_TRUE(kept->isCompressed());
    EXPECT_TRUE(kept->hasPremultipliedAlpha());
    ASSERT_EQ(kept->getNumberOfMipmaps(), 1);
    EXPECT_EQ(levelBytes(*kept, 0), kFourPVRTCBlocks);
}

TEST_F(TextureContainer, PVRv2LevelsAreCutToTheBytesPresentAndCappedAtSixteen)
{
    // 1 x 1 RGBA8888 counts as 2 x 2 blocks (16 bytes), cut to the 4 bytes there are.
    ImagePtr tiny = decode(makePVRv2(1, 1, kPVRv2RGBA8888, Bytes{1, 2, 3, 4}, 4));
    ASSERT_TRUE(tiny);
    EXPECT_EQ(tiny->getRenderFormat(), PixelFormat::RGBA8888);
    ASSERT_EQ(tiny->getNumberOfMipmaps(), 1);
    EXPECT_EQ(levelBytes(*tiny, 0), (Bytes{1, 2, 3, 4}));

    // A declared data length above the bytes present counts only what is there.
    ImagePtr declaredTooMuch = decode(makePVRv2(1, 1, kPVRv2RGBA8888, Bytes(20, 9), 0x7FFFFFFF));
    ASSERT_TRUE(declaredTooMuch);
    // 20 bytes give one full 16-byte level and 4 bytes left over, which form a second level cut to
    // 4 bytes.
    ASSERT_EQ(declaredTooMuch->getNumberOfMipmaps(), 2);
    EXPECT_EQ(declaredTooMuch->getMipmaps()[1].len, 4);

    // Twenty 16-byte levels fill the sixteen entries of the table and no more.
    ImagePtr many = decode(makePVRv2(1, 1, kPVRv2RGBA8888, Bytes(16 * 20, 7), 16 * 20));
    ASSERT_TRUE(many);
    // 320 bytes would give twenty 16-byte levels, but the mipmap table stops at kMaxMipmaps.
    EXPECT_EQ(many->getNumberOfMipmaps(), Image::kMaxMipmaps);

    // No pixel data at all, a size above the cap, an unknown type: refused.
    EXPECT_FALSE(decode(makePVRv2(1, 1, kPVRv2RGBA8888, Bytes(), 16)));
    // Twice the side cap is refused even though 64 data bytes are present.
    EXPECT_FALSE(decode(makePVRv2(Image::kMaxImageSide * 2, 1, kPVRv2RGBA8888, Bytes(64, 0), 64)));
    EXPECT_FALSE(decode(makePVRv2(1, 1, 0x42, Bytes(16, 0), 16)));
}

TEST_F(TextureContainer, PVRv2NonPowerOfTwoNeedsNPOTSupport)
{
    const Bytes file = makePVRv2(3, 2, kPVRv2RGBA8888, Bytes(24, 1), 24);
    Configuration::destroyInstance();  // a fresh configuration has not probed the GPU: no NPOT
    EXPECT_FALSE(decode(file));
    // Recording any GPU info, even an empty extension list, turns NPOT on, so the same 3 x 2 file
    // now loads.
    setGPUExtensions("");
    EXPECT_TRUE(decode(file));
}

TEST_F(TextureContainer, PVRv3FlagsMetadataAndFormats)
{
    const Bytes pixels(8 * 8 * 4, 0x40);
    // Flags 0, one level, and 12 bytes of 0xEE metadata placed before the pixels.
    ImagePtr plain = decode(makePVRv3(8, 8, kPVRv3RGBA8888, 0, 1, Bytes(12, 0xEE), pixels));
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->hasPremultipliedAlpha());  // flags 0 leave a fresh image's flag as it was
    EXPECT_EQ(plain->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_EQ(levelBytes(*plain, 0), pixels);  // the metadata is skipped

    // Flags 2 with no PVRTC extension recorded: the blocks are decoded to RGBA8888, 8 * 8 * 4 =
    // 256 bytes.
    ImagePtr pvrtc = decode(makePVRv3(8, 8, kPVRv3PVRTC4RGBA, 2, 1, Bytes(), kFourPVRTCBlocks));
    ASSERT_TRUE(pvrtc);
    EXPECT_EQ(pvrtc->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_EQ(pvrtc->getDataLen(), 8 * 8 * 4);

    setGPUExtensions(kS3TCExtension);
    // DXT1 inside a PVR v3 file is refused even with S3TC listed.
    EXPECT_FALSE(decode(makePVRv3(4, 4, kPVRv3DXT1, 0, 1, Bytes(), dxt1SolidBlock(0xFFFF))));

    // Metadata longer than the file, a level count above 16, and PVRTC of no power-of-two size.
    Bytes lying = makePVRv3(8, 8, kPVRv3RGBA8888, 0, 1, Bytes(), pixels);
    // Offset 48 of the v3 header holds the metadata length. 0xFFFFFFF0 claims far more than the
    // file holds, and decoding is expected to fail.
    putLE32(lying, 48, 0xFFFFFFF0u);
    EXPECT_FALSE(decode(lying));
    // 1000 declared levels of a 1 x 1 picture with 640 bytes present: the count is held to the
    // table size.
    ImagePtr capped = decode(makePVRv3(1, 1, kPVRv3RGBA8888, 0, 1000, Bytes(), Bytes(16 * 40, 3)));
    ASSERT_TRUE(capped);
    EXPECT_EQ(capped->getNumberOfMipmaps(), Image::kMaxMipmaps);
    // A width of 12 is not a power of two, so PVRTC is refused even though all six blocks (12 * 8
    // / 2 = 48 bytes) are present.
    EXPECT_FALSE(decode(makePVRv3(12, 8, kPVRv3PVRTC4RGBA, 0, 1, Bytes(), repeat(pvrtcBlock(0, 0), 6))));
}

TEST_F(TextureContainer, PVRv3ETC1DecodesEveryLevelFromItsOffset)
{
    // 8 x 8, 4 x 4 and 2 x 2: four blocks, then one block, then one block (8 bytes per 4 x 4 block).
    const Bytes level0 = repeat(etc1SolidBlock(15, 0, 0), 4);
    const Bytes level1 = etc1SolidBlock(0, 15, 0);
    const Bytes level2 = etc1SolidBlock(0, 0, 15);
    ImagePtr image = decode(makePVRv3(8, 8, kPVRv3ETC1, 0, 3, Bytes(), concat({level0, level1, level2})));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGB888);
    ASSERT_EQ(image->getNumberOfMipmaps(), 3);
    // Level 0 decodes to 8 * 8 * 3 = 192 bytes of RGB888.
    EXPECT_EQ(image->getMipmaps()[0].len, 8 * 8 * 3);
    const Bytes second = levelBytes(*image, 1);
    ASSERT_EQ(second.size(), 4u * 4u * 3u);
    // Only the first pixel of level 1 is checked. It comes from the lone green block.
    EXPECT_EQ(Bytes(second.begin(), second.begin() + 3), (Bytes{2, 255, 2}));
    // The 2 x 2 level holds four pixels from the single blue block, 12 bytes.
    EXPECT_EQ(levelBytes(*image, 2), (Bytes{2, 2, 255, 2, 2, 255, 2, 2, 255, 2, 2, 255}));

    // A level whose blocks are missing ends the chain; the count says how many were filled.
    ImagePtr shortFile = decode(makePVRv3(8, 8, kPVRv3ETC1, 0, 3, Bytes(), concat({level0, Bytes(4, 0)})));
    ASSERT_TRUE(shortFile);
    EXPECT_EQ(shortFile->getNumberOfMipmaps(), 1);
}

TEST_F(TextureContainer, PKMHeaderRuleAndETC1Decoding)
{
    const Bytes blocks = concat({etc1SolidBlock(15, 0, 0), etc1SolidBlock(0, 15, 0), etc1SolidBlock(0, 0, 15),
                                 etc1SolidBlock(15, 15, 15)});
    // An 8 x 8 encoded size holding a 5 x 5 picture. All four blocks decode, but only the 5 x 5
    // part is kept: 5 * 5 * 3 = 75 bytes.
    ImagePtr image = decode(makePKM(0, 8, 8, 5, 5, blocks));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getFileType(), Image::Format::ETC);
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGB888);
    EXPECT_EQ(image->getDataLen(), 5 * 5 * 3);
    // Pixel (4, 4) is at offset (4*5+4)*3 = 72 and falls in the fourth block, the white one.
    const unsigned char* last = image->getData() + (4 * 5 + 4) * 3;
    EXPECT_EQ(Bytes(last, last + 3), (Bytes{255, 255, 255}));

    struct Case {
        const char* what;
        Bytes file;
    };
    // The encoded size is checked against the picture size. An encoded width 4 above the picture
    // and one below it are both refused, as are a non-zero format, a zero width and block data one
    // byte short.
    const Case refused[] = {
        {"encoded width 4 above", makePKM(0, 12, 8, 8, 8, repeat(blocks, 2))},
        {"encoded below the image", makePKM(0, 4, 8, 5, 8, repeat(blocks, 2))},
        {"format 1", makePKM(1, 8, 8, 8, 8, blocks)},
        {"zero width", makePKM(0, 0, 8, 0, 8, blocks)},
        {"blocks missing", makePKM(0, 8, 8, 8, 8, Bytes(blocks.begin(), blocks.end() - 1))},
    };
    for (const Case& c : refused) {
        EXPECT_FALSE(decode(c.file)) << c.what;
    }
}

TEST_F(TextureContainer, DDSLevelsAreDecodedBackToBackEvenWithS3TCListed)
{
    // 8 x 8 DXT1 with four levels: 4 blocks of green, then a blue, a red and a white block.
    const Bytes levels = concat({repeat(dxt1SolidBlock(0x07E0), 4), dxt1SolidBlock(0x001F),
                                 dxt1SolidBlock(0xF800), dxt1SolidBlock(0xFFFF)});
    // The same file is read once with no extensions and once with S3TC listed, and both times the
    // levels must come out decoded.
    for (const char* extensions : {"", kS3TCExtension}) {
        setGPUExtensions(extensions);
        ImagePtr image = decode(makeDDS(8, 8, 4, "DXT1", levels));
        ASSERT_TRUE(image) << extensions;
        EXPECT_EQ(image->getFileType(), Image::Format::S3TC);
        EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
        EXPECT_FALSE(image->isCompressed());
        ASSERT_EQ(image->getNumberOfMipmaps(), 4);
        // 8 x 8, 4 x 4, 2 x 2 and 1 x 1 levels: (64 + 16 + 4 + 1) pixels at 4 bytes each = 340
        // bytes.
        EXPECT_EQ(image->getDataLen(), (64 + 16 + 4 + 1) * 4);
        const int lengths[] = {256, 64, 16, 4};
        const unsigned char* expected = image->getData();
        for (int i = 0; i < 4; ++i) {
            // Levels lie back to back in one buffer: each address is the previous one plus that
            // level's length.
            EXPECT_EQ(image->getMipmaps()[i].address, expected) << i;
            EXPECT_EQ(image->getMipmaps()[i].len, lengths[i]) << i;
            expected += lengths[i];
        }
        // Level 1 is the blue block: its red byte is expected to be 0 and its blue byte 248.
        EXPECT_EQ(levelBytes(*image, 1).front(), 0);
        EXPECT_EQ(levelBytes(*image, 1)[2], 248);
        EXPECT_EQ(levelBytes(*image, 3), (Bytes{248, 255, 248, 255}));
    }
}

TEST_F(TextureContainer, DDSHeadersAreCheckedAgainstTheBytesPresent)
{
    const Bytes levels = concat({repeat(dxt1SolidBlock(0x07E0), 4), dxt1SolidBlock(0x001F)});
    // Five levels declared, two present: two loaded.
    ImagePtr partial = decode(makeDDS(8, 8, 5, "DXT1", levels));
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->getNumberOfMipmaps(), 2);
    // A DXT5 level needs 16 bytes per block; with none of them whole nothing loads.
    EXPECT_FALSE(decode(makeDDS(4, 4, 1, "DXT5", Bytes(15, 0))));
    Bytes headerOnly = makeDDS(4, 4, 1, "DXT1", Bytes());
    // A header followed by no block bytes is refused, and so is the same header cut one byte
    // short.
    EXPECT_FALSE(decode(headerOnly));
    headerOnly.pop_back();
    EXPECT_FALSE(decode(headerOnly));
    // An unknown four-character format code is refused.
    EXPECT_FALSE(decode(makeDDS(4, 4, 1, "ABCD", Bytes(8, 0))));
    // A width of 0x10000 is refused even though a whole block follows.
    EXPECT_FALSE(decode(makeDDS(0x10000, 4, 1, "DXT1", Bytes(8, 0))));
    // A level count far above the table is capped; the 1 x 1 level ends the chain anyway.
    ImagePtr capped = decode(makeDDS(1, 1, 1000, "DXT1", dxt1SolidBlock(0xFFFF)));
    ASSERT_TRUE(capped);
    EXPECT_EQ(capped->getNumberOfMipmaps(), 1);
}

TEST_F(TextureContainer, KTXATCLevels)
{
    // Eight 0xFF bytes of alpha followed by eight colour bytes, whose first 16 bits are then set
    // to 0x001F.
    Bytes explicitBlock = concat({Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, Bytes(8, 0)});
    putLE16(explicitBlock, 8, 0x001F);
    for (const char* extensions : {"", kATCExtension}) {
        setGPUExtensions(extensions);
        // Two levels, 4 x 4 then 2 x 2, after 16 bytes of key/value data.
        ImagePtr image = decode(makeKTX(4, 4, kGLATCExplicitAlpha, 2, Bytes(16, 0x11),
                                        {explicitBlock, explicitBlock}));
        ASSERT_TRUE(image) << extensions;
        EXPECT_EQ(image->getFileType(), Image::Format::ATITC);
        EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
        ASSERT_EQ(image->getNumberOfMipmaps(), 2);
        // (16 + 4) pixels at 4 bytes each = 80 bytes.
        EXPECT_EQ(image->getDataLen(), (16 + 4) * 4);
        EXPECT_EQ(Bytes(image->getData(), image->getData() + 4), (Bytes{248, 4, 0, 255}));
        EXPECT_EQ(levelBytes(*image, 1), (Bytes{248, 4, 0, 255, 248, 4, 0, 255, 248, 4, 0, 255, 248, 4, 0, 255}));
    }

    // Zero levels declared and none given: the file still loads, with an empty mipmap table.
    ImagePtr empty = decode(makeKTX(4, 4, kGLATCRGB, 0, Bytes(), {}));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->getNumberOfMipmaps(), 0);

    // Key/value data past the end, an unknown internal format, a level cut short.
    Bytes lying = makeKTX(4, 4, kGLATCRGB, 1, Bytes(), {dxt1SolidBlock(0)});
    // Offset 60 of the KTX header holds the key/value byte count. 0xFFFFFF00 points past the end
    // of the file.
    putLE32(lying, 60, 0xFFFFFF00u);
    EXPECT_FALSE(decode(lying));
    EXPECT_FALSE(decode(makeKTX(4, 4, 0x1234, 1, Bytes(), {dxt1SolidBlock(0)})));
    // A 7-byte level is one byte short of a single 8-byte block.
    EXPECT_FALSE(decode(makeKTX(4, 4, kGLATCRGB, 1, Bytes(), {Bytes(7, 0)})));
    // Three levels declared. Level 0 is whole and level 1 is one byte short of its block, so
    // loading stops after one level.
    ImagePtr partial = decode(makeKTX(8, 8, kGLATCRGB, 3, Bytes(), {repeat(dxt1SolidBlock(0), 4), Bytes(7, 0)}));
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->getNumberOfMipmaps(), 1);
}

TEST_F(TextureContainer, DevicePixelFormatFollowsTheGPU)
{
    // With no extensions recorded, compressed formats map to an uncompressed device format, and
    // plain formats map to themselves.
    EXPECT_EQ(Image::getDevicePixelFormat(PixelFormat::PVRTC2), PixelFormat::RGBA8888);
    EXPECT_EQ(Image::getDevicePixelFormat(PixelFormat::ETC), PixelFormat::RGB888);
    EXPECT_EQ(Image::getDevicePixelFormat(PixelFormat::RGB565), PixelFormat::RGB565);
    setGPUExtensions("GL_IMG_texture_compression_pvrtc GL_OES_compressed_ETC1_RGB8_texture");
    EXPECT_EQ(Image::getDevicePixelFormat(PixelFormat::PVRTC2), PixelFormat::PVRTC2);
    // ETC is expected to stay RGB888 even with the ETC1 extension listed.
    EXPECT_EQ(Image::getDevicePixelFormat(PixelFormat::ETC), PixelFormat::RGB888);
}

}  // namespace
}  // namespace reef::test
