// Writes an RGBA picture read back from GL (rows bottom-up) as a PNG file (rows top-down).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace reef {

class PngWriter {
public:
    // False when the file cannot be written or the pixels do not match the size .
    static bool write(const std::string& path, int width, int height, const std::vector<uint8_t>& bottomUpRGBA);
};

}  // namespace reef
