// The director's statistics character map: an embedded PNG of 12 x 32 pixel cells holding the
// characters '.' to 'z', 16 cells to a row, white on transparent.
#pragma once

namespace reef {

// First character of the map and the size of its cells, in pixels.
constexpr int kFPSImageFirstChar = '.';
constexpr int kFPSImageCellWidth = 12;
constexpr int kFPSImageCellHeight = 32;

// The PNG bytes and their number.
const unsigned char* fpsImageData();
unsigned int fpsImageDataLength();

}  // namespace reef
