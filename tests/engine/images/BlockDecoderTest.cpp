/*
 * Checks the S3TC, ATITC, ETC1 and PVRTC decoders on hand-built blocks by reading back single
 * pixels whose values can be worked out from the block bits. at reads one RGBA pixel from a
 * row-major buffer of four bytes per pixel. colorBlock puts different indices on pixels 0 and 1 so
 * that one decode shows two palette entries. Output buffers padded with marker bytes show that
 * clipped edge blocks write nothing past the image.
 */
#include <gtest/gtest.h>

#include "ContainerFixtures.h"
#include "platform/ATITCDecoder.h"
#include "platform/ETC1Decoder.h"
#include "platform/PVRTCDecoder.h"
#include "platform/S3TCDecoder.h"

namespace reef::test {
namespace {

using RGBA = std::array<int, 4>;

RGBA at(const Bytes& rgba, int width, int x, int y)
{
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

// A colour block whose pixel 0 uses index 3, pixel 1 index 2 and the rest index 0.
Bytes colorBlock(uint16_t c0, uint16_t c1)
{
    Bytes b(8, 0);
    putLE16(b, 0, c0);
    putLE16(b, 2, c1);
    // Two index bits per pixel from bit 0: 0x3 gives pixel 0 index 3 and 0x2 << 2 gives pixel 1
    // index 2, an index word of 0x0B.
    putLE32(b, 4, 0x3 | (0x2 << 2));
    return b;
}

TEST(S3TCDecoder, DXT1PaletteDependsOnTheOrderOfTheEndPoints)
{
    const uint16_t red = 0xF800;
    const uint16_t blue = 0x001F;
    Bytes out(4 * 4 * 4);
    // c0 > c1: the two thirds-ish mixes, opaque.
    decodeS3TC(colorBlock(red, blue).data(), out.data(), 4, 4, S3TCDecodeFlag::DXT1);
    // Red 0xF800 decodes as 248, and so does blue 0x001F in its own channel. Pixel 0 (index 3)
    // lies nearer blue, pixel 1 (index 2) nearer red, and pixel 2 with index 0 is c0 itself.
    EXPECT_EQ(at(out, 4, 0, 0), (RGBA{81, 0, 162, 255}));
    EXPECT_EQ(at(out, 4, 1, 0), (RGBA{162, 0, 81, 255}));
    EXPECT_EQ(at(out, 4, 2, 0), (RGBA{248, 0, 0, 255}));
    // c0 <= c1: the average, then transparent black.
    decodeS3TC(colorBlock(blue, red).data(), out.data(), 4, 4, S3TCDecodeFlag::DXT1);
    EXPECT_EQ(at(out, 4, 0, 0), (RGBA{0, 0, 0, 0}));
    // The average of 0 and 248 is 124 in red and in blue, and green stays 0.
    EXPECT_EQ(at(out, 4, 1, 0), (RGBA{124, 0, 124, 255}));
}

TEST(S3TCDecoder, AlphaBlocks)
{
    Bytes out(4 * 4 * 4);
    // DXT3: nibble 0xF for pixel 0, 0x8 for pixel 1.
    Bytes dxt3 = concat({Bytes{0x8F, 0, 0, 0, 0, 0, 0, 0}, colorBlock(0xFFFF, 0xFFFF)});
    // Alpha nibbles are scaled by 17: 0xF gives 255, 0x8 gives 136, and the zero nibbles of the
    // other pixels give 0.
    decodeS3TC(dxt3.data(), out.data(), 4, 4, S3TCDecodeFlag::DXT3);
    EXPECT_EQ(at(out, 4, 0, 0)[3], 255);
    EXPECT_EQ(at(out, 4, 1, 0)[3], 136);
    EXPECT_EQ(at(out, 4, 2, 0)[3], 0);

    // DXT5: pixel 0 code 6, pixel 1 code 7.
    struct Case {
        uint8_t a0, a1;
        int code6, code7;
    };
    // With a0 > a1, codes 6 and 7 are (2*200 + 5*60) / 7 = 100 and (200 + 6*60) / 7 = 80. With a0
    // <= a1, equal endpoints included, code 6 is 0 and code 7 is 255.
    for (const Case& c : {Case{60, 200, 0, 255}, Case{200, 60, 100, 80}, Case{90, 90, 0, 255}}) {
        // Byte 2 holds three-bit codes from bit 0, so 6 | 7 << 3 gives pixel 0 code 6 and pixel 1
        // code 7. Every other pixel has code 0, which is a0.
        Bytes dxt5 = concat({Bytes{c.a0, c.a1, 6 | (7 << 3), 0, 0, 0, 0, 0}, colorBlock(0xFFFF, 0xFFFF)});
        decodeS3TC(dxt5.data(), out.data(), 4, 4, S3TCDecodeFlag::DXT5);
        EXPECT_EQ(at(out, 4, 0, 0)[3], c.code6) << int(c.a0) << "/" << int(c.a1);
        EXPECT_EQ(at(out, 4, 1, 0)[3], c.code7) << int(c.a0) << "/" << int(c.a1);
        EXPECT_EQ(at(out, 4, 2, 0)[3], c.a0);
    }
}

TEST(S3TCDecoder, PartialBlocksAtTheEdgesAreDecodedAndClipped)
{
    // 5 x 5 pixels: 2 x 2 blocks of red, green, blue, white.
    const Bytes blocks = concat({dxt1SolidBlock(0xF800), dxt1SolidBlock(0x07E0), dxt1SolidBlock(0x001F),
                                 dxt1SolidBlock(0xFFFF)});
    // Five pixels need two blocks in each direction, so four 8-byte blocks, 32 bytes.
    EXPECT_EQ(s3tcEncodedSize(5, 5, S3TCDecodeFlag::DXT1), blocks.size());
    Bytes out(5 * 5 * 4 + 8, 0xAA);
    decodeS3TC(blocks.data(), out.data(), 5, 5, S3TCDecodeFlag::DXT1);
    // Blocks run row-major: red top left, green top right, blue bottom left and white bottom
    // right. (4, 0), (0, 4) and (4, 4) fall in the clipped blocks.
    EXPECT_EQ(at(out, 5, 3, 3), (RGBA{248, 0, 0, 255}));
    EXPECT_EQ(at(out, 5, 4, 0), (RGBA{0, 255, 0, 255}));
    EXPECT_EQ(at(out, 5, 0, 4), (RGBA{0, 0, 248, 255}));
    EXPECT_EQ(at(out, 5, 4, 4), (RGBA{248, 255, 248, 255}));
    EXPECT_EQ(Bytes(out.end() - 8, out.end()), Bytes(8, 0xAA));
}

TEST(ATITCDecoder, InterpolatedModeAndTheClampedSubtraction)
{
    Bytes out(4 * 4 * 4);
    // Mode bit clear: index 0 is c0, index 3 is c1.
    Bytes block(8, 0);
    putLE16(block, 0, 0x001F);  // c0: red 31; its bit 4 is also the low bit of the 6-bit green
    putLE16(block, 2, 0xF800);  // c1: blue 31
    putLE32(block, 4, 0x3);
    // Index word 0x3 gives pixel 0 index 3, which is c1, and leaves pixel 1 at index 0, which is
    // c0.
    decodeATITC(block.data(), out.data(), 4, 4, ATITCDecodeFlag::ATC_RGB);
    EXPECT_EQ(at(out, 4, 0, 0), (RGBA{0, 0, 248, 255}));
    EXPECT_EQ(at(out, 4, 1, 0), (RGBA{248, 4, 0, 255}));

    // Mode bit set, index 1: c0 - c1 / 4 per channel.
    struct Case {
        uint16_t c0, c1;
        RGBA expected;
    };
    const Case cases[] = {
        {0xFFFF, 0x0842, {244, 253, 246, 255}},
        // Every channel of c1 / 4 is above c0's: each stays at 0 instead of wrapping.
        {0x8001, 0xFFFF, {0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        putLE16(block, 0, c.c0);
        putLE16(block, 2, c.c1);
        // Both c0 values here have bit 15 set, unlike 0x001F above. Index word 0x1 puts index 1 on
        // pixel 0 and index 0 on the rest.
        putLE32(block, 4, 0x1);
        decodeATITC(block.data(), out.data(), 4, 4, ATITCDecodeFlag::ATC_RGB);
        EXPECT_EQ(at(out, 4, 0, 0), c.expected) << std::hex << c.c0;
        // Index 0 of the mode-bit palette is transparent black.
        EXPECT_EQ(at(out, 4, 1, 0), (RGBA{0, 0, 0, 0}));
    }
}

TEST(ATITCDecoder, AlphaKindsTakeAlphaFromTheAlphaBlock)
{
    Bytes out(4 * 4 * 4);
    Bytes color(8, 0);
    putLE16(color, 0, 0x001F);
    const Bytes explicitAlpha = concat({Bytes{0x8F, 0, 0, 0, 0, 0, 0, 0}, color});
    decodeATITC(explicitAlpha.data(), out.data(), 4, 4, ATITCDecodeFlag::ATC_EXPLICIT_ALPHA);
    // The colour block uses only index 0, so every pixel is c0. The explicit alpha nibbles give
    // 255 and 136, as in DXT3.
    EXPECT_EQ(at(out, 4, 0, 0), (RGBA{248, 4, 0, 255}));
    EXPECT_EQ(at(out, 4, 1, 0), (RGBA{248, 4, 0, 136}));
    const Bytes interpolated = concat({Bytes{200, 60, 6, 0, 0, 0, 0, 0}, color});
    decodeATITC(interpolated.data(), out.data(), 4, 4, ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA);
    // Endpoints 200 and 60 with code 6 give (2*200 + 5*60) / 7 = 100, the same as DXT5.
    EXPECT_EQ(at(out, 4, 0, 0), (RGBA{248, 4, 0, 100}));
    // 6 x 5 pixels: two block rows and columns, edges clipped.
    EXPECT_EQ(atitcEncodedSize(6, 5, ATITCDecodeFlag::ATC_RGB), 4u * 8u);
}

TEST(ETC1Decoder, DecodesIndividualAndDifferentialBlocks)
{
    // Differential: base red 16 (+1 for the second half), table 1 / table 0, side by side.
    const Bytes block = {16 << 3 | 1, 0, 0, 1 << 5 | 0 << 2 | 2, 0x00, 0x01, 0x10, 0x01};
    Bytes out(4 * 4 * 3);
    ASSERT_EQ(decodeETC1Image(block.data(), out.data(), 4, 4, 3, 12), 0);
    auto px = [&](int x, int y) { return Bytes(out.begin() + (y * 4 + x) * 3, out.begin() + (y * 4 + x) * 3 + 3); };
    // Base red 16 widens to 132, so 132 - 17 = 115, while green and blue (0 - 17) clamp at 0.
    // Pixel indices run column by column, so (0, 0) is pixel 0 and (0, 1) is pixel 1.
    EXPECT_EQ(px(0, 0), (Bytes{115, 0, 0}));   // index 3 of table 1: -17
    EXPECT_EQ(px(0, 1), (Bytes{137, 5, 5}));   // index 0 of table 1: +5
    // Red 16 + 1 = 17 widens to 140, and 140 + 8 = 148. (3, 0) is pixel 12, whose bit is set only
    // in the low index plane 0x1001.
    EXPECT_EQ(px(3, 0), (Bytes{148, 8, 8}));   // second half, index 1 of table 0: +8
}

TEST(ETC1Decoder, ClipsEdgeBlocksAndChecksThePixelSize)
{
    const Bytes blocks = concat({etc1SolidBlock(15, 0, 0), etc1SolidBlock(0, 15, 0), etc1SolidBlock(0, 0, 15),
                                 etc1SolidBlock(15, 15, 15)});
    EXPECT_EQ(etc1EncodedSize(5, 5), blocks.size());
    Bytes out(5 * 5 * 3 + 6, 0xAA);
    ASSERT_EQ(decodeETC1Image(blocks.data(), out.data(), 5, 5, 3, 15), 0);
    auto px = [&](int x, int y) { return Bytes(out.begin() + (y * 5 + x) * 3, out.begin() + (y * 5 + x) * 3 + 3); };
    // Red 15 fills both nibbles and gives 255. The +2 modifier of index 0 lifts the zero channels
    // to 2, while 255 stays clamped.
    EXPECT_EQ(px(0, 0), (Bytes{255, 2, 2}));
    EXPECT_EQ(px(4, 0), (Bytes{2, 255, 2}));
    EXPECT_EQ(px(0, 4), (Bytes{2, 2, 255}));
    EXPECT_EQ(px(4, 4), (Bytes{255, 255, 255}));
    EXPECT_EQ(Bytes(out.end() - 6, out.end()), Bytes(6, 0xAA));

    Bytes rgb565(4 * 4 * 2, 0);
    ASSERT_EQ(decodeETC1Image(blocks.data(), rgb565.data(), 4, 4, 2, 8), 0);
    // Pixel (0, 0) is (255, 2, 2), which is 0xF800 in 5:6:5 because the 2s fall below green's and
    // blue's precision; it is stored low byte first.
    EXPECT_EQ(rgb565[0], 0x00);
    EXPECT_EQ(rgb565[1], 0xF8);

    Bytes untouched(4 * 4 * 4, 0x55);
    // Four bytes per pixel is refused with -1 before anything is written. A height of 0 returns 0
    // and also writes nothing.
    EXPECT_EQ(decodeETC1Image(blocks.data(), untouched.data(), 4, 4, 4, 16), -1);
    EXPECT_EQ(untouched, Bytes(untouched.size(), 0x55));
    EXPECT_EQ(decodeETC1Image(blocks.data(), untouched.data(), 4, 0, 3, 12), 0);
    EXPECT_EQ(untouched, Bytes(untouched.size(), 0x55));
}

TEST(PVRTCDecoder, BlockCentresTakeTheirOwnColoursInTwiddledOrder)
{
    // Blocks in memory order: (0,0), (0,1), (1,0), (1,1).
    const Bytes blocks = concat({pvrtcBlock(0, kPVRTCWhite), pvrtcBlock(0, kPVRTCRed), pvrtcBlock(0, kPVRTCBlue),
                                 pvrtcBlock(0, kPVRTCBlack)});
    EXPECT_EQ(pvrtcEncodedSize(8, 8, false), blocks.size());
    Bytes out(8 * 8 * 4);
    decodePVRTC(blocks.data(), out.data(), 8, 8, false);
    // Each sampled pixel sits at a block centre, where the colour is that block's own. Red at (2,
    // 6) shows that the second stored block lies below the first, not beside it.
    EXPECT_EQ(at(out, 8, 2, 2), (RGBA{255, 255, 255, 255}));
    EXPECT_EQ(at(out, 8, 2, 6), (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(at(out, 8, 6, 2), (RGBA{0, 0, 255, 255}));
    EXPECT_EQ(at(out, 8, 6, 6), (RGBA{0, 0, 0, 255}));
}

TEST(PVRTCDecoder, ModulationPicksBetweenTheTwoColours)
{
    struct Case {
        bool is2bpp;
        uint32_t modulation, colors;
        RGBA expected;
    };
    const uint32_t blackThenWhite = 0xFFFF8000u;  // A black, B white, standard weights
    const Case cases[] = {
        {false, 0x00000000u, blackThenWhite, {0, 0, 0, 255}},
        {false, 0xFFFFFFFFu, blackThenWhite, {255, 255, 255, 255}},
        {true, 0x00000000u, blackThenWhite, {0, 0, 0, 255}},
        {true, 0xFFFFFFFFu, blackThenWhite, {255, 255, 255, 255}},
        // Punch-through (mode bit set): code 2 is transparent.
        {false, 0xAAAAAAAAu, blackThenWhite | 1u, {132, 132, 132, 0}},
    };
    for (const Case& c : cases) {
        // A 2bpp block spans 8 x 4 pixels, so width 16 keeps the same 2 x 2 block layout that 8 x
        // 8 has at 4bpp.
        const int width = c.is2bpp ? 16 : 8;
        const Bytes blocks = repeat(pvrtcBlock(c.modulation, c.colors), 4);
        Bytes out(static_cast<size_t>(width) * 8 * 4);
        decodePVRTC(blocks.data(), out.data(), width, 8, c.is2bpp);
        // Every block is identical, so pixels at the left edge, inside and at the right edge of
        // both block rows must all give one value.
        for (int y : {0, 5}) {
            for (int x : {0, 3, width - 1}) {
                EXPECT_EQ(at(out, width, x, y), c.expected) << c.is2bpp << " " << std::hex << c.modulation;
            }
        }
    }
}

TEST(PVRTCDecoder, SizesThatAreNoPowerOfTwoWriteNothing)
{
    const Bytes blocks = repeat(pvrtcBlock(0, kPVRTCWhite), 9);
    Bytes out(12 * 8 * 4, 0x33);
    decodePVRTC(blocks.data(), out.data(), 12, 8, false);
    EXPECT_EQ(out, Bytes(out.size(), 0x33));
}

}  // namespace
}  // namespace reef::test
