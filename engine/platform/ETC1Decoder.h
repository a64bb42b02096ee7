// Software decoding of ETC1 blocks into RGB888 or RGB565 pixels; the platform never samples ETC1
// directly.
#pragma once

#include <cstdint>

namespace reef {

// Decodes width x height pixels from ((width + 3) / 4) x ((height + 3) / 4) blocks of 8 bytes, row by
// row; blocks at the right and bottom edges are clipped. pixelSize 3 writes RGB888, 2 writes RGB565
// (little-endian, red in the top 5 bits); stride is the output row length in bytes. Returns 0, or -1
// (writing nothing) for any other pixel size.
int decodeETC1Image(const uint8_t* in, uint8_t* out, uint32_t width, uint32_t height, uint32_t pixelSize,
                    uint32_t stride);

// Bytes of compressed input that decodeETC1Image reads for an image of this size.
uint64_t etc1EncodedSize(uint32_t width, uint32_t height);

}  // namespace reef
