/*
 * Validates and reads a 16-byte PKM header held in memory, every multi-byte field big-endian;
 * isValidPKMHeader checks the magic and format, then compares the encoded size against the image
 * size it gets from getPKMWidth and getPKMHeight.
 */
#include "platform/PKMHeader.h"

#include <cstring>

namespace reef {

namespace {

constexpr char kMagic[] = "PKM 10";
constexpr size_t kMagicBytes = 6;
constexpr size_t kFormatOffset = 6;
constexpr size_t kEncodedWidthOffset = 8;
constexpr size_t kEncodedHeightOffset = 10;
constexpr size_t kWidthOffset = 12;
constexpr size_t kHeightOffset = 14;
constexpr uint16_t kFormatETC1RGBNoMipmaps = 0;
// Encoded dimensions are the image's rounded up to whole 4x4 blocks.
constexpr uint16_t kBlockSide = 4;

uint16_t readBE16(const uint8_t* p)
{
    // Example: bytes 0x01 0x40 read as 320.
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

}  // namespace

bool isValidPKMHeader(const uint8_t* header)
{
    if (memcmp(header, kMagic, kMagicBytes) != 0) {
        return false;
    }
    const uint16_t format = readBE16(header + kFormatOffset);
    const uint16_t encodedWidth = readBE16(header + kEncodedWidthOffset);
    const uint16_t encodedHeight = readBE16(header + kEncodedHeightOffset);
    const uint16_t width = getPKMWidth(header);
    const uint16_t height = getPKMHeight(header);
    // Example: a 30 x 17 image passes with an encoded size of 32 x 20 (differences 2 and 3) but
    // fails with 36 x 20, since 6 is not below 4.
    return format == kFormatETC1RGBNoMipmaps && encodedWidth >= width && encodedWidth - width < kBlockSide &&
           encodedHeight >= height && encodedHeight - height < kBlockSide;
}

uint16_t getPKMWidth(const uint8_t* header)
{
    return readBE16(header + kWidthOffset);
}

uint16_t getPKMHeight(const uint8_t* header)
{
    return readBE16(header + kHeightOffset);
}

}  // namespace reef
