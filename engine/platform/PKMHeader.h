// The 16-byte header of PKM files, which wrap ETC1 blocks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace reef {

constexpr size_t kPKMHeaderBytes = 16;

// True when the magic is "PKM 10", the format is 0 (ETC1 RGB without mipmaps) and each encoded
// dimension is at least the image dimension and less than 4 above it. Reads 16 bytes.
bool isValidPKMHeader(const uint8_t* header);
// The big-endian image width and height.
uint16_t getPKMWidth(const uint8_t* header);
uint16_t getPKMHeight(const uint8_t* header);

}  // namespace reef
