/*
 * Decodes S3TC in raster block order: each block's colour half fills a 16-pixel RGBA array, DXT3
 * and DXT5 then pass the block's leading alpha bytes to the shared alpha decoders, and writeBlock
 * places the array at its block position. The input pointer moves a fixed 8 or 16 bytes per block,
 * so input must be contiguous blocks.
 */
#include "platform/S3TCDecoder.h"

#include "platform/BlockDecoding.h"

namespace reef {

namespace {

using namespace blockdecoding;

constexpr int kColorBlockBytes = 8;
constexpr int kAlphaBlockBytes = 8;

RGBA expand565(uint16_t c)
{
    return RGBA{expand5(c >> 11), expand6(c >> 5), expand5(c), 255};
}

// The colour half of a block: two 5:6:5 end points and a 2-bit index per pixel.
void decodeColorBlock(const uint8_t* block, bool dxt1, RGBA* pixels)
{
    const uint16_t c0 = readLE16(block);
    const uint16_t c1 = readLE16(block + 2);
    const RGBA e0 = expand565(c0);
    const RGBA e1 = expand565(c1);
    RGBA palette[4] = {e0, e1, {}, {}};
    // Compares the raw 16-bit end points: in DXT1, c0 <= c1 selects three colours plus transparent
    // black at index 3.
    if (dxt1 && c0 <= c1) {
        palette[2] = RGBA{static_cast<uint8_t>((e0.r + e1.r) / 2), static_cast<uint8_t>((e0.g + e1.g) / 2),
                          static_cast<uint8_t>((e0.b + e1.b) / 2), 255};
        palette[3] = RGBA{0, 0, 0, 0};
    } else {
        // Multiplying by 21 / 64 stands in for dividing by 3: end points 255 and 0 give 510 * 21 /
        // 64 = 167.
        palette[2] = RGBA{static_cast<uint8_t>((2 * e0.r + e1.r) * 21 / 64),
                          static_cast<uint8_t>((2 * e0.g + e1.g) * 21 / 64),
                          static_cast<uint8_t>((2 * e0.b + e1.b) * 21 / 64), 255};
        palette[3] = RGBA{static_cast<uint8_t>((e0.r + 2 * e1.r) * 21 / 64),
                          static_cast<uint8_t>((e0.g + 2 * e1.g) * 21 / 64),
                          static_cast<uint8_t>((e0.b + 2 * e1.b) * 21 / 64), 255};
    }
    const uint32_t indices = readLE32(block + 4);
    for (int i = 0; i < kBlockPixels; ++i) {
        // Pixel i takes bits 2i and 2i + 1, pixel 0 lowest.
        pixels[i] = palette[(indices >> (2 * i)) & 3];
    }
}

int blockBytes(S3TCDecodeFlag flag)
{
    return flag == S3TCDecodeFlag::DXT1 ? kColorBlockBytes : kAlphaBlockBytes + kColorBlockBytes;
}

}  // namespace

uint64_t s3tcEncodedSize(int pixelsWidth, int pixelsHeight, S3TCDecodeFlag decodeFlag)
{
    // Example: a 10 x 6 DXT5 image rounds up to 3 x 2 blocks of 16 bytes, 96 bytes.
    return static_cast<uint64_t>(blocksAcross(pixelsWidth)) * static_cast<uint64_t>(blocksAcross(pixelsHeight)) *
           static_cast<uint64_t>(blockBytes(decodeFlag));
}

void decodeS3TC(const uint8_t* encodeData, uint8_t* decodeData, int pixelsWidth, int pixelsHeight,
                S3TCDecodeFlag decodeFlag)
{
    const int columns = blocksAcross(pixelsWidth);
    const int rows = blocksAcross(pixelsHeight);
    const bool dxt1 = decodeFlag == S3TCDecodeFlag::DXT1;
    const uint8_t* block = encodeData;
    RGBA pixels[kBlockPixels];
    for (int by = 0; by < rows; ++by) {
        for (int bx = 0; bx < columns; ++bx) {
            // DXT3 and DXT5 blocks put their 8 alpha bytes before the colour half.
            const uint8_t* colorBlock = dxt1 ? block : block + kAlphaBlockBytes;
            decodeColorBlock(colorBlock, dxt1, pixels);
            if (decodeFlag == S3TCDecodeFlag::DXT3) {
                decodeExplicitAlpha(block, pixels);
            } else if (decodeFlag == S3TCDecodeFlag::DXT5) {
                decodeInterpolatedAlpha(block, pixels);
            }
            writeBlock(pixels, decodeData, pixelsWidth, pixelsHeight, bx, by);
            block += blockBytes(decodeFlag);
        }
    }
}

}  // namespace reef
