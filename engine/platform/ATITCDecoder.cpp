/*
 * Decodes ATC textures into RGBA8888 by visiting blocks left to right, then top to bottom. Each
 * block holds an 8-byte colour block, and in the two alpha kinds an 8-byte alpha block comes
 * before it. The colour block builds a four-entry palette from two 16-bit end points, and each
 * pixel picks an entry with a 2-bit index. For the alpha kinds, the shared alpha decoders then
 * overwrite each pixel's alpha. writeBlock copies the 4x4 tile into the image, clipped at the
 * edges, and atitcEncodedSize reports how many input bytes those same blocks take.
 */
#include "platform/ATITCDecoder.h"

#include "platform/BlockDecoding.h"

namespace reef {

namespace {

using namespace blockdecoding;

constexpr int kColorBlockBytes = 8;
constexpr int kAlphaBlockBytes = 8;
// Bit 15 of the first end point lies outside all three of its colour fields, so it is free to
// select the palette layout.
constexpr uint16_t kModeBit = 0x8000;

// First end point: red in bits 0-4, green in bits 4-9 (read as 6 bits), blue in bits 10-14.
RGBA expandColor0(uint16_t c, uint8_t alpha)
{
    return RGBA{expand5(c), expand6(c >> 4), expand5(c >> 10), alpha};
}

// Second end point: red in bits 0-4, green in bits 5-10, blue in bits 11-15.
RGBA expandColor1(uint16_t c, uint8_t alpha)
{
    return RGBA{expand5(c), expand6(c >> 5), expand5(c >> 11), alpha};
}

uint8_t mix(uint8_t a, uint8_t b)
{
    // This approximates (2a + b) / 3, because 21/64 is just under one third: a = 255, b = 0 gives
    // 510 * 21 / 64 = 167, where an exact third would give 170.
    return static_cast<uint8_t>((2 * a + b) * 21 / 64);
}

// c0 - c1 / 4 per channel; a channel that would fall below 0 stays at 0 instead of wrapping.
uint8_t subtractQuarter(uint8_t c0, uint8_t c1)
{
    const int v = c0 - c1 / 4;
    return static_cast<uint8_t>(v > 0 ? v : 0);
}

void decodeColorBlock(const uint8_t* block, uint8_t alpha, RGBA* pixels)
{
    const uint16_t c0 = readLE16(block);
    const uint16_t c1 = readLE16(block + 2);
    const RGBA e0 = expandColor0(c0, alpha);
    const RGBA e1 = expandColor1(c1, alpha);
    RGBA palette[4];
    // With the mode bit set, index 0 is transparent black and index 1 is e0 darkened by a quarter
    // of e1. Otherwise indices 1 and 2 lie one third and two thirds of the way from e0 to e1.
    if (c0 & kModeBit) {
        palette[0] = RGBA{0, 0, 0, 0};
        palette[1] = RGBA{subtractQuarter(e0.r, e1.r), subtractQuarter(e0.g, e1.g), subtractQuarter(e0.b, e1.b),
                          alpha};
        palette[2] = e0;
        palette[3] = e1;
    } else {
        palette[0] = e0;
        palette[1] = RGBA{mix(e0.r, e1.r), mix(e0.g, e1.g), mix(e0.b, e1.b), alpha};
        palette[2] = RGBA{mix(e1.r, e0.r), mix(e1.g, e0.g), mix(e1.b, e0.b), alpha};
        palette[3] = e1;
    }
    const uint32_t indices = readLE32(block + 4);
    for (int i = 0; i < kBlockPixels; ++i) {
        // Pixel i, counted in row order, takes bits 2i and 2i + 1 of the little-endian word, so
        // pixel 0 uses the two lowest bits.
        pixels[i] = palette[(indices >> (2 * i)) & 3];
    }
}

int blockBytes(ATITCDecodeFlag flag)
{
    return flag == ATITCDecodeFlag::ATC_RGB ? kColorBlockBytes : kAlphaBlockBytes + kColorBlockBytes;
}

}  // namespace

uint64_t atitcEncodedSize(int pixelsWidth, int pixelsHeight, ATITCDecodeFlag decodeFlag)
{
    // Widening before multiplying keeps large sizes from overflowing int: a 10x6 image is 3 x 2
    // blocks, which is 48 bytes for ATC RGB and 96 for the alpha kinds.
    return static_cast<uint64_t>(blocksAcross(pixelsWidth)) * static_cast<uint64_t>(blocksAcross(pixelsHeight)) *
           static_cast<uint64_t>(blockBytes(decodeFlag));
}

void decodeATITC(const uint8_t* encodeData, uint8_t* decodeData, int pixelsWidth, int pixelsHeight,
                 ATITCDecodeFlag decodeFlag)
{
    const int columns = blocksAcross(pixelsWidth);
    const int rows = blocksAcross(pixelsHeight);
    const bool rgb = decodeFlag == ATITCDecodeFlag::ATC_RGB;
    // Colours of the alpha kinds start transparent; their alpha block supplies the alpha.
    const uint8_t colorAlpha = rgb ? 255 : 0;
    const uint8_t* block = encodeData;
    RGBA pixels[kBlockPixels];
    for (int by = 0; by < rows; ++by) {
        for (int bx = 0; bx < columns; ++bx) {
            // The alpha kinds store their alpha block first, so their colour block starts 8 bytes
            // in.
            decodeColorBlock(rgb ? block : block + kAlphaBlockBytes, colorAlpha, pixels);
            if (decodeFlag == ATITCDecodeFlag::ATC_EXPLICIT_ALPHA) {
                decodeExplicitAlpha(block, pixels);
            } else if (decodeFlag == ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA) {
                decodeInterpolatedAlpha(block, pixels);
            }
            writeBlock(pixels, decodeData, pixelsWidth, pixelsHeight, bx, by);
            block += blockBytes(decodeFlag);
        }
    }
}

}  // namespace reef
