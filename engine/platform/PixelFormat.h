// Texture pixel formats and the process-wide table of how each one is uploaded to GL: what images
// report as their render format and what the texture code looks up before an upload.
#pragma once

#include <cstdint>
#include <map>

namespace reef {

// Signed 32-bit codes, fixed: they travel between images, textures and configuration keys.
enum class PixelFormat : int32_t {
    NONE = -1,
    AUTO = 0,
    BGRA8888 = 1,
    RGBA8888 = 2,
    RGB888 = 3,
    RGB565 = 4,
    A8 = 5,
    I8 = 6,
    AI88 = 7,
    RGBA4444 = 8,
    RGB5A1 = 9,
    PVRTC4 = 10,
    PVRTC4A = 11,
    PVRTC2 = 12,
    PVRTC2A = 13,
    ETC = 14,
    S3TC_DXT1 = 15,
    S3TC_DXT3 = 16,
    S3TC_DXT5 = 17,
    ATC_RGB = 18,
    ATC_EXPLICIT_ALPHA = 19,
    ATC_INTERPOLATED_ALPHA = 20,
};

// How one pixel format reaches GL. Compressed formats have no format/type (all bits set).
struct PixelFormatInfo {
    uint32_t internalFormat;
    uint32_t format;
    uint32_t type;
    int bitsPerPixel;
    bool compressed;
    bool alpha;
};

using PixelFormatInfoMap = std::map<PixelFormat, PixelFormatInfo>;

// The formats a texture can be created in. ETC, S3TC and ATC have no entry: such data reaches the
// GPU only after software decoding.
const PixelFormatInfoMap& getPixelFormatInfoMap();

}  // namespace reef
