/*
 * Encodes a tightly packed RGBA8 buffer as an 8-bit, non-interlaced PNG through libpng, checking
 * the size first and writing rows from the last buffer row to the first.
 */
#include "platform/PngWriter.h"

#include <png.h>

#include <cstdio>

namespace reef {

bool PngWriter::write(const std::string& path, int width, int height, const std::vector<uint8_t>& bottomUpRGBA)
{
    constexpr size_t kBytesPerPixel = 4;
    constexpr int kBitDepth = 8;
    if (width <= 0 || height <= 0 ||
        bottomUpRGBA.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * kBytesPerPixel) {
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by longjmp back here, where setjmp then returns nonzero and both
    // structs and the file are released.
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), kBitDepth,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t rowBytes = static_cast<size_t>(width) * kBytesPerPixel;
    // Buffer row height - 1 is the picture's top, so it goes out first.
    for (int row = height - 1; row >= 0; --row) {
        png_write_row(png, bottomUpRGBA.data() + static_cast<size_t>(row) * rowBytes);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // fclose flushes buffered output, so its result counts toward success.
    return std::fclose(file) == 0;
}

}  // namespace reef
