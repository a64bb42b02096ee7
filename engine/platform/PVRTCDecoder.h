// Software decoding of PVRTC (version 1, 2 or 4 bits per pixel) textures into RGBA8888 pixels, for
// GPUs without the format.
#pragma once

#include <cstdint>

namespace reef {

// Decodes width x height RGBA8888 pixels, rows top first. The input holds
// max(width / blockWidth, 2) x max(height / 4, 2) blocks of 8 bytes in twiddled order, blockWidth
// being 8 in 2-bit mode and 4 otherwise. PVRTC sizes are powers of two: for any other size nothing
// is written.
void decodePVRTC(const uint8_t* compressedData, uint8_t* outputData, int width, int height, bool is2bpp);

// Bytes of compressed input that decodePVRTC reads for an image of this size.
uint64_t pvrtcEncodedSize(int width, int height, bool is2bpp);

}  // namespace reef
