/*
 * Decodes ETC1 images one block at a time. Each 8-byte block splits into two halves, side by side
 * or stacked when the flip bit is set. Each half has its own base colour, stored either as two
 * 4-bit values or as a 5-bit value with a 3-bit delta, and its own modifier table. Every pixel
 * adds the modifier chosen by its 2-bit index to its half's base, clamped to a byte. decodeBlock
 * produces a 4x4 RGB tile, and decodeETC1Image clips it to the image and writes it as three bytes
 * or as packed RGB565 at the given stride. etc1EncodedSize reports how much input those blocks
 * use.
 */
#include "platform/ETC1Decoder.h"

#include <cstring>

namespace reef {

namespace {

constexpr uint32_t kBlockSide = 4;
constexpr uint32_t kBlockBytes = 8;
constexpr uint32_t kRGB565Bytes = 2;
constexpr uint32_t kRGB888Bytes = 3;

// Intensity modifiers per table codeword, indexed by the 2-bit pixel index.
constexpr int kModifierTable[8][4] = {
    {2, 8, -2, -8},     {5, 17, -5, -17},   {9, 29, -9, -29},     {13, 42, -13, -42},
    {18, 60, -18, -60}, {24, 80, -24, -80}, {33, 106, -33, -106}, {47, 183, -47, -183},
};

uint8_t clampByte(int v)
{
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

int expand4(int v)
{
    // Repeats the 4 bits: 0xA becomes 0xAA.
    return (v << 4) | v;
}

int expand5(int v)
{
    // Copies the top 3 bits below: 31 becomes 255 and 16 becomes 132.
    return (v << 3) | (v >> 2);
}

// The 3-bit two's-complement delta of the differential mode.
int signed3(int v)
{
    // Example: 5 (binary 101) becomes -3.
    return (v & 4) ? v - 8 : v;
}

// Decodes one block into 16 RGB triples, row by row.
void decodeBlock(const uint8_t* block, uint8_t rgb[kBlockSide * kBlockSide][3])
{
    int base[2][3];
    // Bit 1 of byte 3 picks between the differential and individual modes, and bit 0 picks the
    // flip.
    const bool differential = (block[3] & 2) != 0;
    const bool flip = (block[3] & 1) != 0;
    for (int c = 0; c < 3; ++c) {
        if (differential) {
            const int first = block[c] >> 3;
            // The second base is the first plus the signed delta, kept to 5 bits: a first value of
            // 10 with delta bits 7 (meaning -1) gives 9.
            const int second = (first + signed3(block[c] & 7)) & 0x1F;
            base[0][c] = expand5(first);
            base[1][c] = expand5(second);
        } else {
            base[0][c] = expand4(block[c] >> 4);
            base[1][c] = expand4(block[c] & 0xF);
        }
    }
    // Half 0 uses bits 7-5 of byte 3 and half 1 uses bits 4-2; each picks one row of
    // kModifierTable.
    const int codeword[2] = {(block[3] >> 5) & 7, (block[3] >> 2) & 7};
    const uint32_t indices = (static_cast<uint32_t>(block[4]) << 24) | (static_cast<uint32_t>(block[5]) << 16) |
                             (static_cast<uint32_t>(block[6]) << 8) | block[7];
    for (uint32_t y = 0; y < kBlockSide; ++y) {
        for (uint32_t x = 0; x < kBlockSide; ++x) {
            // Pixel indices run down the columns: bit x * 4 + y, least significant half first.
            const uint32_t bit = x * kBlockSide + y;
            // The high bit of the index comes from the upper 16 bits and the low bit from the
            // lower 16: pixel x = 1, y = 2 reads bits 22 and 6.
            const int index = static_cast<int>((((indices >> (16 + bit)) & 1) << 1) | ((indices >> bit) & 1));
            // Without the flip bit the halves are the left and right 2x4 columns; with it they are
            // the top and bottom 4x2 rows.
            const int sub = flip ? (y >= 2) : (x >= 2);
            // Indices 0 and 1 add the small and large positive modifier; 2 and 3 add the matching
            // negative ones.
            const int modifier = kModifierTable[codeword[sub]][index];
            for (int c = 0; c < 3; ++c) {
                rgb[y * kBlockSide + x][c] = clampByte(base[sub][c] + modifier);
            }
        }
    }
}

}  // namespace

uint64_t etc1EncodedSize(uint32_t width, uint32_t height)
{
    const uint64_t columns = (static_cast<uint64_t>(width) + kBlockSide - 1) / kBlockSide;
    const uint64_t rows = (static_cast<uint64_t>(height) + kBlockSide - 1) / kBlockSide;
    return columns * rows * kBlockBytes;
}

int decodeETC1Image(const uint8_t* in, uint8_t* out, uint32_t width, uint32_t height, uint32_t pixelSize,
                    uint32_t stride)
{
    // The pixel size is checked before any input is read or output written.
    if (pixelSize != kRGB565Bytes && pixelSize != kRGB888Bytes) {
        return -1;
    }
    // Partial blocks round up: a width of 10 gives 3 block columns, and the last column writes
    // only 2 pixels per row.
    const uint32_t columns = (width + kBlockSide - 1) / kBlockSide;
    const uint32_t rows = (height + kBlockSide - 1) / kBlockSide;
    uint8_t rgb[kBlockSide * kBlockSide][3];
    for (uint32_t by = 0; by < rows; ++by) {
        for (uint32_t bx = 0; bx < columns; ++bx) {
            decodeBlock(in, rgb);
            in += kBlockBytes;
            for (uint32_t y = 0; y < kBlockSide && by * kBlockSide + y < height; ++y) {
                // Each output row starts at its own multiple of stride, so padding between rows is
                // left as it was.
                uint8_t* row = out + static_cast<uint64_t>(by * kBlockSide + y) * stride;
                for (uint32_t x = 0; x < kBlockSide && bx * kBlockSide + x < width; ++x) {
                    const uint8_t* p = rgb[y * kBlockSide + x];
                    uint8_t* dst = row + static_cast<uint64_t>(bx * kBlockSide + x) * pixelSize;
                    if (pixelSize == kRGB888Bytes) {
                        memcpy(dst, p, 3);
                    } else {
                        const uint16_t v =
                            static_cast<uint16_t>(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
                        dst[0] = static_cast<uint8_t>(v);
                        dst[1] = static_cast<uint8_t>(v >> 8);
                    }
                }
            }
        }
    }
    return 0;
}

}  // namespace reef
