// Software decoding of S3TC (DXT1, DXT3, DXT5) blocks into RGBA8888 pixels, for GPUs that cannot
// sample the format.
#pragma once

#include <cstdint>

namespace reef {

enum class S3TCDecodeFlag : int {
    DXT1 = 1,
    DXT3 = 3,
    DXT5 = 5,
};

// Decodes width x height pixels (rows top first, row length width pixels) from
// ((width + 3) / 4) x ((height + 3) / 4) blocks; blocks at the right and bottom edges are clipped.
// The caller guarantees that many blocks of input (8 bytes each for DXT1, 16 otherwise).
void decodeS3TC(const uint8_t* encodeData, uint8_t* decodeData, int pixelsWidth, int pixelsHeight,
                S3TCDecodeFlag decodeFlag);

// Bytes of compressed input that decodeS3TC reads for an image of this size.
uint64_t s3tcEncodedSize(int pixelsWidth, int pixelsHeight, S3TCDecodeFlag decodeFlag);

}  // namespace reef
