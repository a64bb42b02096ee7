// Software decoding of ATC blocks (RGB, explicit alpha, interpolated alpha) into RGBA8888 pixels,
// for GPUs that cannot sample the format.
#pragma once

#include <cstdint>

namespace reef {

enum class ATITCDecodeFlag : int {
    ATC_RGB = 1,
    ATC_EXPLICIT_ALPHA = 3,
    ATC_INTERPOLATED_ALPHA = 5,
};

// Decodes width x height pixels (rows top first, row length width pixels) from
// ((width + 3) / 4) x ((height + 3) / 4) blocks; blocks at the right and bottom edges are clipped.
// The caller guarantees that many blocks of input (8 bytes each for ATC RGB, 16 otherwise).
void decodeATITC(const uint8_t* encodeData, uint8_t* decodeData, int pixelsWidth, int pixelsHeight,
                 ATITCDecodeFlag decodeFlag);

// Bytes of compressed input that decodeATITC reads for an image of this size.
uint64_t atitcEncodedSize(int pixelsWidth, int pixelsHeight, ATITCDecodeFlag decodeFlag);

}  // namespace reef
