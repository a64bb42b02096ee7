// Pieces shared by the S3TC and ATC software decoders: the 16-bit colour expansion, the alpha
// blocks and the clipped write of a decoded 4x4 block.
#pragma once

#include <cstdint>

namespace reef {
namespace blockdecoding {

constexpr int kBlockSide = 4;
constexpr int kBlockPixels = kBlockSide * kBlockSide;

struct RGBA {
    uint8_t r, g, b, a;
};

inline uint16_t readLE16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t readLE32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline uint64_t readLE64(const uint8_t* p)
{
    return static_cast<uint64_t>(readLE32(p)) | (static_cast<uint64_t>(readLE32(p + 4)) << 32);
}

// 5 bits to 8: shifted up, low bits zero.
inline uint8_t expand5(uint32_t v)
{
    return static_cast<uint8_t>((v & 0x1F) << 3);
}

// 6 bits to 8: shifted up with the top 2 bits copied below.
inline uint8_t expand6(uint32_t v)
{
    v &= 0x3F;
    return static_cast<uint8_t>((v << 2) | (v >> 4));
}

// The explicit alpha block: sixteen 4-bit alphas, pixel order, least significant first.
inline void decodeExplicitAlpha(const uint8_t* block, RGBA* pixels)
{
    const uint64_t bits = readLE64(block);
    for (int i = 0; i < kBlockPixels; ++i) {
        pixels[i].a = static_cast<uint8_t>(((bits >> (4 * i)) & 0xF) * 17);
    }
}

// The interpolated alpha block: two end points and a 3-bit palette index per pixel.
inline void decodeInterpolatedAlpha(const uint8_t* block, RGBA* pixels)
{
    const uint32_t a0 = block[0];
    const uint32_t a1 = block[1];
    uint32_t palette[8] = {a0, a1, 0, 0, 0, 0, 0, 0};
    if (a0 > a1) {
        for (uint32_t i = 1; i < 7; ++i) {
            palette[i + 1] = ((7 - i) * a0 + i * a1) / 7;
        }
    } else {
        for (uint32_t i = 1; i < 5; ++i) {
            palette[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        }
        palette[6] = 0;
        palette[7] = 255;
    }
    uint64_t indices = 0;
    for (int i = 0; i < 6; ++i) {
        indices |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
    }
    for (int i = 0; i < kBlockPixels; ++i) {
        pixels[i].a = static_cast<uint8_t>(palette[(indices >> (3 * i)) & 7]);
    }
}

// Copies the part of a decoded block that lies inside the image.
inline void writeBlock(const RGBA* pixels, uint8_t* out, int width, int height, int blockX, int blockY)
{
    for (int y = 0; y < kBlockSide; ++y) {
        const int py = blockY * kBlockSide + y;
        if (py >= height) {
            break;
        }
        for (int x = 0; x < kBlockSide; ++x) {
            const int px = blockX * kBlockSide + x;
            if (px >= width) {
                break;
            }
            const RGBA& c = pixels[y * kBlockSide + x];
            uint8_t* dst = out + (static_cast<uint64_t>(py) * static_cast<uint64_t>(width) + px) * 4;
            dst[0] = c.r;
            dst[1] = c.g;
            dst[2] = c.b;
            dst[3] = c.a;
        }
    }
}

inline int blocksAcross(int pixels)
{
    return pixels > 0 ? (pixels + kBlockSide - 1) / kBlockSide : 0;
}

}  // namespace blockdecoding
}  // namespace reef
