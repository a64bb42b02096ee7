// The reader of TGA files held in memory: header, raw and run-length pixel data, row order. Images
// of no other recognised format are tried with it.
#pragma once

#include <sys/types.h>

#include <cstdint>

namespace reef {

// Outcome of a TGA read.
enum TGAStatus : int32_t {
    TGA_OK = 0,
    TGA_ERROR_READING_FILE = 2,   // pixel data shorter than the header promises
    TGA_ERROR_INDEXED_COLOR = 3,  // colour-mapped image (type 1)
    TGA_ERROR_MEMORY = 4,         // header too short, or out of memory
    TGA_ERROR_UNSUPPORTED = 5,    // other image types, depths or sizes
};

// Image types the reader knows.
constexpr uint8_t kTGATypeIndexed = 1;
constexpr uint8_t kTGATypeTrueColor = 2;
constexpr uint8_t kTGATypeGray = 3;
constexpr uint8_t kTGATypeTrueColorRLE = 10;

// The reader's result; allocated with malloc, freed by the caller (and imageData by whoever keeps it).
struct TGAImageInfo {
    int32_t status;
    uint8_t type;
    uint8_t pixelDepth;  // bits per pixel
    // Unsigned in the file format: a width of 40000 is 40000, never negative.
    uint16_t width;
    uint16_t height;
    unsigned char* imageData;  // malloc'ed, width * height * pixelDepth / 8 bytes
    int32_t flipped;
    // Where the pixel data starts: after the 18-byte header, the image ID and the colour map.
    uint32_t dataOffset;
};

// Reads the header; false (and status TGA_ERROR_MEMORY) when the buffer is too short for it.
bool loadTGAHeader(const unsigned char* buffer, size_t bufSize, TGAImageInfo* info);
// Reads raw (types 2, 3) pixels into info->imageData; false when the data is too short.
bool loadTGAImageData(const unsigned char* buffer, size_t bufSize, TGAImageInfo* info);
// Exchanges rows y and height - 1 - y; false when the scratch row cannot be allocated.
bool flipTGAImage(TGAImageInfo* info);
// The whole read; null only for null bytes. Check status before using the pixels.
TGAImageInfo* loadTGAFromBuffer(const unsigned char* buffer, ssize_t length);

}  // namespace reef
