/*
 * Holds the one table mapping each uploadable pixel format to its GL internal format, format,
 * type, bits per pixel and compressed and alpha flags, built on first use and shared by reference.
 */
#include "platform/PixelFormat.h"

namespace reef {

namespace {

// GL enumerants, spelled out so that this table needs no GL header.
constexpr uint32_t kGLAlpha = 0x1906;
constexpr uint32_t kGLRGB = 0x1907;
constexpr uint32_t kGLRGBA = 0x1908;
constexpr uint32_t kGLLuminance = 0x1909;
constexpr uint32_t kGLLuminanceAlpha = 0x190A;
constexpr uint32_t kGLBGRA = 0x80E1;
constexpr uint32_t kGLUnsignedByte = 0x1401;
constexpr uint32_t kGLUnsignedShort4444 = 0x8033;
constexpr uint32_t kGLUnsignedShort5551 = 0x8034;
constexpr uint32_t kGLUnsignedShort565 = 0x8363;
constexpr uint32_t kGLCompressedRGBPVRTC4 = 0x8C00;
constexpr uint32_t kGLCompressedRGBPVRTC2 = 0x8C01;
constexpr uint32_t kGLCompressedRGBAPVRTC4 = 0x8C02;
constexpr uint32_t kGLCompressedRGBAPVRTC2 = 0x8C03;
// All bits set: the format and type of compressed entries, which carry only an internal format.
constexpr uint32_t kNoGLValue = 0xFFFFFFFFu;

}  // namespace

const PixelFormatInfoMap& getPixelFormatInfoMap()
{
    // A function-local static, built on the first call; every caller then gets a reference to the
    // same map. Uncompressed entries repeat one enumerant as internal format and format, BGRA
    // included. NONE, AUTO, ETC, S3TC and ATC have no entry, so find returns end for them.
    static const PixelFormatInfoMap table = {
        {PixelFormat::BGRA8888, {kGLBGRA, kGLBGRA, kGLUnsignedByte, 32, false, true}},
        {PixelFormat::RGBA8888, {kGLRGBA, kGLRGBA, kGLUnsignedByte, 32, false, true}},
        {PixelFormat::RGBA4444, {kGLRGBA, kGLRGBA, kGLUnsignedShort4444, 16, false, true}},
        {PixelFormat::RGB5A1, {kGLRGBA, kGLRGBA, kGLUnsignedShort5551, 16, false, true}},
        {PixelFormat::RGB565, {kGLRGB, kGLRGB, kGLUnsignedShort565, 16, false, false}},
        {PixelFormat::RGB888, {kGLRGB, kGLRGB, kGLUnsignedByte, 24, false, false}},
        {PixelFormat::A8, {kGLAlpha, kGLAlpha, kGLUnsignedByte, 8, false, false}},
        {PixelFormat::I8, {kGLLuminance, kGLLuminance, kGLUnsignedByte, 8, false, false}},
        {PixelFormat::AI88, {kGLLuminanceAlpha, kGLLuminanceAlpha, kGLUnsignedByte, 16, false, true}},
        {PixelFormat::PVRTC2, {kGLCompressedRGBPVRTC2, kNoGLValue, kNoGLValue, 2, true, false}},
        {PixelFormat::PVRTC2A, {kGLCompressedRGBAPVRTC2, kNoGLValue, kNoGLValue, 2, true, true}},
        {PixelFormat::PVRTC4, {kGLCompressedRGBPVRTC4, kNoGLValue, kNoGLValue, 4, true, false}},
        {PixelFormat::PVRTC4A, {kGLCompressedRGBAPVRTC4, kNoGLValue, kNoGLValue, 4, true, true}},
    };
    return table;
}

}  // namespace reef
