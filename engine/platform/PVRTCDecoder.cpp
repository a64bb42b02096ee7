/*
 * Decodes PVRTC in three passes over shared buffers. Blocks are first unpacked from twiddled order
 * into a raster-order array of two colours, a modulation word and a mode flag. Modulation bits
 * then become a per-pixel weight in eighths over the whole block grid; interpolated 2-bit blocks
 * mark some pixels and average them only after every block's stored weights exist. Finally each
 * output pixel blends the bilinearly mixed colours A and B of its four nearest blocks by that
 * weight.
 */
#include "platform/PVRTCDecoder.h"

#include <cstddef>
#include <vector>

namespace reef {

namespace {

constexpr int kBlockHeight = 4;
constexpr int kBlockWidth4bpp = 4;
constexpr int kBlockWidth2bpp = 8;
constexpr int kMinBlocks = 2;
constexpr int kBlockBytes = 8;
// Modulation weights are in eighths.
constexpr int kWeightScale = 8;
// Indexed by a 2-bit code: code 1 gives 3/8 of colour B and 5/8 of colour A.
constexpr uint8_t kStandardWeights[4] = {0, 3, 5, 8};
// Codes 1 and 2 both give half and half; code 2 also marks the pixel for zero alpha.
constexpr uint8_t kPunchThroughWeights[4] = {0, 4, 4, 8};

// A block colour with 5-bit red, green and blue and 4-bit alpha.
struct Color5554 {
    int r, g, b, a;
};

struct Block {
    Color5554 a;
    Color5554 b;
    uint32_t modulation;
    // Bit 0 of the colour word: punch-through weights in 4-bit mode, the checkerboard layout in
    // 2-bit mode.
    bool modeFlag;
};

// How a pixel gets its modulation weight.
enum ModulationSource : uint8_t {
    kStored = 0,
    kAverageAll = 1,         // 2-bit mode: mean of the four neighbours
    kAverageHorizontal = 2,  // 2-bit mode: mean of left and right
    kAverageVertical = 3,    // 2-bit mode: mean of above and below
};

bool isPowerOfTwo(int v)
{
    return v > 0 && (v & (v - 1)) == 0;
}

int expand4To5(int v)
{
    // Copies the top bit into the new low bit: 0xF becomes 0x1F, 0x8 becomes 0x11.
    return (v << 1) | (v >> 3);
}

int expand3To5(int v)
{
    return (v << 2) | (v >> 1);
}

// Colour B: the high half of the colour word, 5:5:5 when opaque, 3:4:4:4 when translucent.
Color5554 unpackColorB(uint32_t word)
{
    const uint32_t c = word >> 16;
    // Bit 15 set means opaque with alpha forced to 15; a translucent 3-bit alpha is doubled, so it
    // tops out at 14.
    if (c & 0x8000) {
        return {static_cast<int>((c >> 10) & 0x1F), static_cast<int>((c >> 5) & 0x1F), static_cast<int>(c & 0x1F),
                0xF};
    }
    return {expand4To5((c >> 8) & 0xF), expand4To5((c >> 4) & 0xF), expand4To5(c & 0xF),
            static_cast<int>(((c >> 12) & 7) << 1)};
}

// Colour A: the low half without its bit 0, 5:5:4 when opaque, 3:4:4:3 when translucent.
Color5554 unpackColorA(uint32_t word)
{
    const uint32_t c = word & 0xFFFF;
    if (c & 0x8000) {
        return {static_cast<int>((c >> 10) & 0x1F), static_cast<int>((c >> 5) & 0x1F), expand4To5((c >> 1) & 0xF),
                0xF};
    }
    return {expand4To5((c >> 8) & 0xF), expand4To5((c >> 4) & 0xF), expand3To5((c >> 1) & 7),
            static_cast<int>(((c >> 12) & 7) << 1)};
}

// Morton order of the blocks, y bits in the lower position; the longer side's extra bits on top.
uint32_t twiddle(uint32_t xSize, uint32_t ySize, uint32_t x, uint32_t y)
{
    const uint32_t minSize = xSize < ySize ? xSize : ySize;
    uint32_t rest = xSize < ySize ? y : x;
    uint32_t result = 0;
    uint32_t src = 1;
    uint32_t dst = 1;
    int shift = 0;
    // Interleaves as many bits as the shorter side needs. Example, 4 x 2 blocks at x 3, y 1: the
    // loop runs once giving 0b11, and the leftover x bit (3 >> 1 = 1) lands at bit 2, so the block
    // sits at index 7.
    while (src < minSize) {
        if (y & src) {
            result |= dst;
        }
        if (x & src) {
            result |= dst << 1;
        }
        src <<= 1;
        dst <<= 2;
        ++shift;
    }
    rest >>= shift;
    return result | (rest << (2 * shift));
}

uint32_t readLE32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

int wrap(int v, int size)
{
    // C++ % keeps the sign of v, so -1 % 4 is -1 and adding size gives 3; lookups thereby wrap
    // around to the opposite edge.
    v %= size;
    return v < 0 ? v + size : v;
}

uint8_t to8bits5(int v5x)
{
    // Copies the top three bits into the low bits: 31 becomes 255, 16 becomes 132.
    return static_cast<uint8_t>((v5x << 3) | (v5x >> 2));
}

}  // namespace

uint64_t pvrtcEncodedSize(int width, int height, bool is2bpp)
{
    const int blockWidth = is2bpp ? kBlockWidth2bpp : kBlockWidth4bpp;
    // Example: 8 x 8 at 2 bits is 1 x 2 blocks, raised to 2 x 2, so 32 bytes.
    const int columns = width / blockWidth > kMinBlocks ? width / blockWidth : kMinBlocks;
    const int rows = height / kBlockHeight > kMinBlocks ? height / kBlockHeight : kMinBlocks;
    return static_cast<uint64_t>(columns) * static_cast<uint64_t>(rows) * kBlockBytes;
}

void decodePVRTC(const uint8_t* compressedData, uint8_t* outputData, int width, int height, bool is2bpp)
{
    if (!isPowerOfTwo(width) || !isPowerOfTwo(height)) {
        return;
    }
    const int blockWidth = is2bpp ? kBlockWidth2bpp : kBlockWidth4bpp;
    const int xBlocks = width / blockWidth > kMinBlocks ? width / blockWidth : kMinBlocks;
    const int yBlocks = height / kBlockHeight > kMinBlocks ? height / kBlockHeight : kMinBlocks;

    // Unpack every block once, in raster order.
    std::vector<Block> blocks(static_cast<size_t>(xBlocks) * yBlocks);
    for (int by = 0; by < yBlocks; ++by) {
        for (int bx = 0; bx < xBlocks; ++bx) {
            // Twiddled offset in, raster index out: later passes address blocks as by * xBlocks +
            // bx.
            const uint8_t* p = compressedData + static_cast<size_t>(twiddle(xBlocks, yBlocks, bx, by)) * kBlockBytes;
            const uint32_t colorWord = readLE32(p + 4);
            Block& b = blocks[static_cast<size_t>(by) * xBlocks + bx];
            b.modulation = readLE32(p);
            // This bit is also bit 0 of colour A's half, which unpackColorA never reads.
            b.modeFlag = (colorWord & 1) != 0;
            b.a = unpackColorA(colorWord);
            b.b = unpackColorB(colorWord);
        }
    }

    // Modulation weight (eighths) and source per pixel over the whole block grid, so that the 2-bit
    // mode's averaged pixels can read neighbours across block edges.
    const int gridWidth = xBlocks * blockWidth;
    // The grid can exceed the image: a 4 x 4 image at 4 bits has two blocks each way, an 8 x 8
    // grid.
    const int gridHeight = yBlocks * kBlockHeight;
    std::vector<uint8_t> weight(static_cast<size_t>(gridWidth) * gridHeight);
    std::vector<uint8_t> source(weight.size(), kStored);
    std::vector<uint8_t> punchThrough(weight.size(), 0);
    for (int by = 0; by < yBlocks; ++by) {
        for (int bx = 0; bx < xBlocks; ++bx) {
            const Block& b = blocks[static_cast<size_t>(by) * xBlocks + bx];
            uint32_t bits = b.modulation;
            const size_t origin =
                static_cast<size_t>(by) * kBlockHeight * gridWidth + static_cast<size_t>(bx) * blockWidth;
            if (!is2bpp) {
                const uint8_t* table = b.modeFlag ? kPunchThroughWeights : kStandardWeights;
                for (int y = 0; y < kBlockHeight; ++y) {
                    for (int x = 0; x < blockWidth; ++x) {
                        // Two bits per pixel, row by row from the lowest bits: pixel x 1, y 2
                        // reads bits 18 and 19.
                        const uint32_t code = (bits >> (2 * (y * blockWidth + x))) & 3;
                        const size_t i = origin + static_cast<size_t>(y) * gridWidth + x;
                        weight[i] = table[code];
                        punchThrough[i] = (b.modeFlag && code == 2) ? 1 : 0;
                    }
                }
            } else if (!b.modeFlag) {
                // One bit per pixel: all A or all B.
                for (int y = 0; y < kBlockHeight; ++y) {
                    for (int x = 0; x < blockWidth; ++x) {
                        const size_t i = origin + static_cast<size_t>(y) * gridWidth + x;
                        // A set bit gives weight 8, pure colour B; a clear bit gives pure colour
                        // A.
                        weight[i] = (bits >> (y * blockWidth + x)) & 1 ? kWeightScale : 0;
                    }
                }
            } else {
                // Two bits for every other pixel (checkerboard); the rest are averaged. The first
                // stored value's low bit selects how, and is then replaced by its high bit.
                uint8_t fill = kAverageAll;
                // When bit 0 is set, bits 20 and 21 (the eleventh stored value, pixel x 4, y 2)
                // both become bit 21, so 0 or 3; the first value likewise always becomes 0 or 3
                // from bit 1.
                if (bits & 1) {
                    fill = (bits & (1u << 20)) ? kAverageVertical : kAverageHorizontal;
                    if (bits & (1u << 21)) {
                        bits |= 1u << 20;
                    } else {
                        bits &= ~(1u << 20);
                    }
                }
                if (bits & 2) {
                    bits |= 1;
                } else {
                    bits &= ~1u;
                }
                for (int y = 0; y < kBlockHeight; ++y) {
                    for (int x = 0; x < blockWidth; ++x) {
                        const size_t i = origin + static_cast<size_t>(y) * gridWidth + x;
                        // Stored pixels have x + y even: x 0, 2, 4, 6 in row 0 and x 1, 3, 5, 7 in
                        // row 1, each taking the next two bits.
                        if (((x ^ y) & 1) == 0) {
                            weight[i] = kStandardWeights[bits & 3];
                            bits >>= 2;
                        } else {
                            source[i] = fill;
                        }
                    }
                }
            }
        }
    }
    // Neighbours may lie in other blocks, hence a separate pass. Grid sides are even, so even
    // across the wrap every neighbour of an averaged pixel has x + y even and holds a stored
    // weight; in-place updates never read another average.
    if (is2bpp) {
        auto at = [&](int x, int y) {
            const size_t i = static_cast<size_t>(wrap(y, gridHeight)) * gridWidth + wrap(x, gridWidth);
            return static_cast<int>(weight[i]);
        };
        for (int y = 0; y < gridHeight; ++y) {
            for (int x = 0; x < gridWidth; ++x) {
                const size_t i = static_cast<size_t>(y) * gridWidth + x;
                switch (source[i]) {
                case kAverageAll:
                    weight[i] =
                        static_cast<uint8_t>((at(x - 1, y) + at(x + 1, y) + at(x, y - 1) + at(x, y + 1) + 2) / 4);
                    break;
                case kAverageHorizontal:
                    weight[i] = static_cast<uint8_t>((at(x - 1, y) + at(x + 1, y) + 1) / 2);
                    break;
                case kAverageVertical:
                    weight[i] = static_cast<uint8_t>((at(x, y - 1) + at(x, y + 1) + 1) / 2);
                    break;
                default:
                    break;
                }
            }
        }
    }

    // Each pixel's A and B colours are bilinear mixes of the four blocks whose centres surround it.
    const int area = blockWidth * kBlockHeight;
    for (int py = 0; py < height; ++py) {
        const int sy = py - kBlockHeight / 2;
        // Floor division by hand, since / truncates toward zero: at py 0, sy is -2, j0 is (-2 - 3)
        // / 4 = -1 and fy is 2, so the top rows blend the wrapped last block row with the first.
        const int j0 = (sy >= 0 ? sy : sy - kBlockHeight + 1) / kBlockHeight;
        const int fy = sy - j0 * kBlockHeight;
        for (int px = 0; px < width; ++px) {
            const int sx = px - blockWidth / 2;
            const int i0 = (sx >= 0 ? sx : sx - blockWidth + 1) / blockWidth;
            const int fx = sx - i0 * blockWidth;
            const Block& p = blocks[static_cast<size_t>(wrap(j0, yBlocks)) * xBlocks + wrap(i0, xBlocks)];
            const Block& q = blocks[static_cast<size_t>(wrap(j0, yBlocks)) * xBlocks + wrap(i0 + 1, xBlocks)];
            const Block& r = blocks[static_cast<size_t>(wrap(j0 + 1, yBlocks)) * xBlocks + wrap(i0, xBlocks)];
            const Block& s = blocks[static_cast<size_t>(wrap(j0 + 1, yBlocks)) * xBlocks + wrap(i0 + 1, xBlocks)];
            // The four weights sum to area; at 4 bits with fx 1 and fy 2 they are 6, 2, 6 and 2.
            const int wp = (blockWidth - fx) * (kBlockHeight - fy);
            const int wq = fx * (kBlockHeight - fy);
            const int wr = (blockWidth - fx) * fy;
            const int ws = fx * fy;
            auto mixA = [&](int Color5554::*ch) { return p.a.*ch * wp + q.a.*ch * wq + r.a.*ch * wr + s.a.*ch * ws; };
            auto mixB = [&](int Color5554::*ch) { return p.b.*ch * wp + q.b.*ch * wq + r.b.*ch * wr + s.b.*ch * ws; };

            const size_t gi = static_cast<size_t>(py) * gridWidth + px;
            const int w = weight[gi];
            const int scale = area * kWeightScale;
            // Channels stay in 5-bit (alpha 4-bit) units times area * 8 until the final rounding.
            auto modulate = [&](int Color5554::*ch) {
                // Example at 4 bits, all four blocks with A red 31 and B red 0, w 3: mixA is 496
                // and (496 * 5 + 64) / 128 gives 19, written as 156.
                return (mixA(ch) * (kWeightScale - w) + mixB(ch) * w + scale / 2) / scale;
            };
            uint8_t* out = outputData + (static_cast<size_t>(py) * width + px) * 4;
            out[0] = to8bits5(modulate(&Color5554::r));
            out[1] = to8bits5(modulate(&Color5554::g));
            out[2] = to8bits5(modulate(&Color5554::b));
            const int alpha4 = modulate(&Color5554::a);
            // Alpha is 4-bit, so it is repeated into both nibbles: 14 becomes 0xEE.
            out[3] = punchThrough[gi] ? 0 : static_cast<uint8_t>((alpha4 << 4) | alpha4);
        }
    }
}

}  // namespace reef
