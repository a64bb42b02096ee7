// The texture-container loaders of Image: PVR (versions 2 and 3), PKM, DDS and KTX. Every header is
// checked against the bytes present before a field is used, and every level against the bytes left.
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>

#include "base/Configuration.h"
#include "platform/ATITCDecoder.h"
#include "platform/ETC1Decoder.h"
#include "platform/Image.h"
#include "platform/PKMHeader.h"
#include "platform/PVRTCDecoder.h"
#include "platform/S3TCDecoder.h"

namespace reef {

namespace {

// Size of the fixed header shared by PVR versions 2 and 3; the pixel data, or the version-3
// metadata, starts right after it.
constexpr size_t kPVRHeaderBytes = 52;
// The DDS loader reads its fields at fixed offsets inside these bytes and takes the first level's
// blocks from the byte right after them.
constexpr size_t kDDSHeaderBytes = 128;
// Key/value data of the length read at kKTXKeyValueLengthOffset follows these bytes, then the
// first level's size field.
constexpr size_t kKTXHeaderBytes = 64;
// Every KTX level is preceded by its own 32-bit size field.
constexpr size_t kKTXLevelSizeFieldBytes = 4;
// Bytes per pixel of the buffers that software decoding writes: four for RGBA8888 output, three
// for ETC1 decoded to RGB888.
constexpr int kRGBA8888Bytes = 4;
constexpr int kRGB888Bytes = 3;
// The least number of blocks a PVR level is counted as having in each direction; pvrLevelBytes
// raises a smaller count to this.
constexpr int kMinPVRBlocks = 2;

// PVR version 2 header fields.
constexpr size_t kPVRv2HeightOffset = 4;
constexpr size_t kPVRv2WidthOffset = 8;
constexpr size_t kPVRv2FlagsOffset = 16;
constexpr size_t kPVRv2DataLengthOffset = 20;
constexpr size_t kPVRv2TagOffset = 44;
// Only the low byte of the version-2 flags word carries the pixel type; the other bits are masked
// off before the table lookup.
constexpr uint32_t kPVRv2TypeMask = 0xFF;

// PVR version 2 pixel type codes.
enum PVRv2Type : uint32_t {
    // Version-2 type codes looked up in pvr2FormatTable; a code that is not listed there makes the
    // version-2 loader fail.
    kPVRv2RGBA4444 = 0x10,
    kPVRv2RGBA5551 = 0x11,
    kPVRv2RGBA8888 = 0x12,
    kPVRv2RGB565 = 0x13,
    kPVRv2RGB888 = 0x15,
    kPVRv2I8 = 0x16,
    kPVRv2AI88 = 0x17,
    kPVRv2PVRTC2 = 0x18,
    kPVRv2PVRTC4 = 0x19,
    kPVRv2BGRA8888 = 0x1A,
    kPVRv2A8 = 0x1B,
};

// PVR version 3 header fields.
constexpr size_t kPVRv3FlagsOffset = 4;
// Eight bytes read by readLE64: either a small compressed-format number or a code built the way
// pvr3Code builds one.
constexpr size_t kPVRv3PixelFormatOffset = 8;
constexpr size_t kPVRv3HeightOffset = 24;
constexpr size_t kPVRv3WidthOffset = 28;
constexpr size_t kPVRv3MipmapCountOffset = 44;
constexpr size_t kPVRv3MetadataLengthOffset = 48;
// When this bit of the flags word is set the image is marked premultiplied; when it is clear the
// flag is left as it stands.
constexpr uint32_t kPVRv3PremultipliedFlag = 2;
// Compared with the first four bytes of the data to tell a version-3 file apart from version 2.
constexpr unsigned char kPVRv3Version[] = {0x50, 0x56, 0x52, 0x03};

// An uncompressed version-3 code: the channel letters, zero-filled to four, then the bit counts.
constexpr uint64_t pvr3Code(const char (&letters)[5], uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3)
{
    // Letters fill the low four bytes and bit counts the high four, so the value equals readLE64
    // of the eight header bytes. For {'r','g','b','a'} with 8,8,8,8 the high word is 0x08080808;
    // for "rgb" 5,6,5 the fourth letter byte and the fourth count are zero.
    return static_cast<uint64_t>(static_cast<uint8_t>(letters[0])) |
           (static_cast<uint64_t>(static_cast<uint8_t>(letters[1])) << 8) |
           (static_cast<uint64_t>(static_cast<uint8_t>(letters[2])) << 16) |
           (static_cast<uint64_t>(static_cast<uint8_t>(letters[3])) << 24) | (static_cast<uint64_t>(b0) << 32) |
           (static_cast<uint64_t>(b1) << 40) | (static_cast<uint64_t>(b2) << 48) | (static_cast<uint64_t>(b3) << 56);
}

// Compressed codes are small plain numbers; every letter code has a non-zero low byte, so the two
// kinds cannot collide in one switch or map.
constexpr uint64_t kPVRv3PVRTC2RGB = 0;
constexpr uint64_t kPVRv3PVRTC2RGBA = 1;
constexpr uint64_t kPVRv3PVRTC4RGB = 2;
constexpr uint64_t kPVRv3PVRTC4RGBA = 3;
constexpr uint64_t kPVRv3ETC1 = 6;
constexpr uint64_t kPVRv3DXT1 = 7;
constexpr uint64_t kPVRv3DXT3 = 9;
constexpr uint64_t kPVRv3DXT5 = 11;
// Besides its table entry, this code is also tested in initWithPVRv3Data's switch, which refuses
// it when the device lacks BGRA8888 support.
constexpr uint64_t kPVRv3BGRA8888 = pvr3Code({'b', 'g', 'r', 'a', 0}, 8, 8, 8, 8);
constexpr uint64_t kPVRv3RGBA8888 = pvr3Code({'r', 'g', 'b', 'a', 0}, 8, 8, 8, 8);
constexpr uint64_t kPVRv3RGBA4444 = pvr3Code({'r', 'g', 'b', 'a', 0}, 4, 4, 4, 4);
constexpr uint64_t kPVRv3RGBA5551 = pvr3Code({'r', 'g', 'b', 'a', 0}, 5, 5, 5, 1);
constexpr uint64_t kPVRv3RGB565 = pvr3Code({'r', 'g', 'b', 0, 0}, 5, 6, 5, 0);
constexpr uint64_t kPVRv3RGB888 = pvr3Code({'r', 'g', 'b', 0, 0}, 8, 8, 8, 0);
constexpr uint64_t kPVRv3A8 = pvr3Code({'a', 0, 0, 0, 0}, 8, 0, 0, 0);
constexpr uint64_t kPVRv3L8 = pvr3Code({'l', 0, 0, 0, 0}, 8, 0, 0, 0);
constexpr uint64_t kPVRv3LA88 = pvr3Code({'l', 'a', 0, 0, 0}, 8, 8, 0, 0);

// Built once on the first call as a function-local static; both loaders look codes up by find and
// refuse any code that has no entry.
const std::map<uint32_t, PixelFormat>& pvr2FormatTable()
{
    static const std::map<uint32_t, PixelFormat> table = {
        {kPVRv2BGRA8888, PixelFormat::BGRA8888}, {kPVRv2RGBA8888, PixelFormat::RGBA8888},
        {kPVRv2RGBA4444, PixelFormat::RGBA4444}, {kPVRv2RGBA5551, PixelFormat::RGB5A1},
        {kPVRv2RGB565, PixelFormat::RGB565},     {kPVRv2RGB888, PixelFormat::RGB888},
        {kPVRv2A8, PixelFormat::A8},             {kPVRv2I8, PixelFormat::I8},
        {kPVRv2AI88, PixelFormat::AI88},         {kPVRv2PVRTC2, PixelFormat::PVRTC2A},
        {kPVRv2PVRTC4, PixelFormat::PVRTC4A},
    };
    return table;
}

// Keyed by the full 64-bit code. Letter codes and plain numbers share one map because their values
// cannot overlap.
const std::map<uint64_t, PixelFormat>& pvr3FormatTable()
{
    static const std::map<uint64_t, PixelFormat> table = {
        {kPVRv3PVRTC2RGB, PixelFormat::PVRTC2},   {kPVRv3PVRTC2RGBA, PixelFormat::PVRTC2A},
        {kPVRv3PVRTC4RGB, PixelFormat::PVRTC4},   {kPVRv3PVRTC4RGBA, PixelFormat::PVRTC4A},
        {kPVRv3ETC1, PixelFormat::ETC},           {kPVRv3BGRA8888, PixelFormat::BGRA8888},
        {kPVRv3RGBA8888, PixelFormat::RGBA8888},  {kPVRv3RGBA4444, PixelFormat::RGBA4444},
        {kPVRv3RGBA5551, PixelFormat::RGB5A1},    {kPVRv3RGB565, PixelFormat::RGB565},
        {kPVRv3RGB888, PixelFormat::RGB888},      {kPVRv3A8, PixelFormat::A8},
        {kPVRv3L8, PixelFormat::I8},              {kPVRv3LA88, PixelFormat::AI88},
    };
    return table;
}

// DDS header fields.
constexpr size_t kDDSHeightOffset = 12;
constexpr size_t kDDSWidthOffset = 16;
constexpr size_t kDDSMipmapCountOffset = 28;
// The four bytes here pick DXT1, DXT3 or DXT5; any other value makes the S3TC loader fail.
constexpr size_t kDDSFourCCOffset = 84;

// KTX header fields and the ATC internal formats.
constexpr size_t kKTXInternalFormatOffset = 28;
constexpr size_t kKTXWidthOffset = 36;
constexpr size_t kKTXHeightOffset = 40;
constexpr size_t kKTXLevelCountOffset = 56;
constexpr size_t kKTXKeyValueLengthOffset = 60;
// The three KTX internal-format values initWithATITCData accepts; any other value at
// kKTXInternalFormatOffset is refused.
constexpr uint32_t kGLATCRGB = 0x8C92;
constexpr uint32_t kGLATCExplicitAlpha = 0x8C93;
constexpr uint32_t kGLATCInterpolatedAlpha = 0x87EE;

// Process-wide setting written by setPVRImagesHavePremultipliedAlpha and read only by the
// version-2 loader.
bool s_pvrImagesHavePremultipliedAlpha = false;

// Builds the value byte by byte, so neither the host's byte order nor the pointer's alignment
// matters. Bytes 01 02 00 00 give 0x0201, which is 513.
uint32_t readLE32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The low word comes first, matching the byte order of the version-3 pixel-format field.
uint64_t readLE64(const unsigned char* p)
{
    return static_cast<uint64_t>(readLE32(p)) | (static_cast<uint64_t>(readLE32(p + 4)) << 32);
}

// Zero is refused. For 8, 8 & 7 is 0, so it is true; for 12, 12 & 11 is 8, so it is false.
bool isPowerOfTwo(uint32_t v)
{
    return v != 0 && (v & (v - 1)) == 0;
}


// The next mip level's side, never below 1: 5 becomes 2, 2 becomes 1 and 1 stays 1.
uint32_t halve(uint32_t v)
{
    return v > 1 ? v >> 1 : 1;
}

// The configuration's answers; a configuration that could not be made supports nothing.
struct Support {
    bool npot = false;
    bool pvrtc = false;
    bool etc = false;
    bool s3tc = false;
    bool atitc = false;
    bool bgra8888 = false;
};

// Each loader takes one snapshot of the configuration at its start. When getInstance gives null,
// every field keeps its false default.
Support querySupport()
{
    Support s;
    if (Configuration* c = Configuration::getInstance()) {
        s.npot = c->supportsNPOT();
        s.pvrtc = c->supportsPVRTC();
        s.etc = c->supportsETC();
        s.s3tc = c->supportsS3TC();
        s.atitc = c->supportsATITC();
        s.bgra8888 = c->supportsBGRA8888();
    }
    return s;
}

// The S3TC and ATITC loaders keep data compressed only when the texture format table has an entry
// for the format as well.
bool textureTableHas(PixelFormat format)
{
    return getPixelFormatInfoMap().count(format) != 0;
}

// How the PVR loaders lay out one level.
struct PVRLevelLayout {
    uint64_t blockSize = 1;  // pixels per block
    // Counted in blocks for PVRTC and in pixels otherwise; in the second case blockSize stays 1.
    uint64_t columns = 0;
    uint64_t rows = 0;
    int bitsPerPixel = 0;
};

// Worked example: a PVRTC4 level of 8x8 has 2x2 blocks of 16 pixels at 4 bits, which is 8 bytes
// each, so 32 bytes. A 4x4 level gives 1x1 blocks, raised to 2x2, so it also takes 32 bytes.
uint64_t pvrLevelBytes(const PVRLevelLayout& l)
{
    const uint64_t columns = l.columns < kMinPVRBlocks ? kMinPVRBlocks : l.columns;
    const uint64_t rows = l.rows < kMinPVRBlocks ? kMinPVRBlocks : l.rows;
    return columns * rows * (l.blockSize * static_cast<uint64_t>(l.bitsPerPixel) / 8);
}

}  // namespace

void Image::setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied)
{
    s_pvrImagesHavePremultipliedAlpha = haveAlphaPremultiplied;
}

// PVRTC falls back to RGBA8888 and ETC to RGB888 when the device lacks them; the loaders then
// decode those levels in software. Every other format is returned unchanged.
PixelFormat Image::getDevicePixelFormat(PixelFormat format)
{
    const Support support = querySupport();
    switch (format) {
    case PixelFormat::PVRTC4:
    case PixelFormat::PVRTC4A:
    case PixelFormat::PVRTC2:
    case PixelFormat::PVRTC2A:
        return support.pvrtc ? format : PixelFormat::RGBA8888;
    case PixelFormat::ETC:
        return support.etc ? format : PixelFormat::RGB888;
    default:
        return format;
    }
}

// Version 2 is tried first. When it fails, releaseData undoes whatever it set, including the
// premultiplied flag and _fileType, so _fileType is set again before version 3 is tried.
bool Image::initWithPVRData(const unsigned char* data, ssize_t dataLen)
{
    if (initWithPVRv2Data(data, dataLen)) {
        return true;
    }
    releaseData();
    _fileType = Format::PVR;
    return initWithPVRv3Data(data, dataLen);
}

bool Image::initWithPVRv2Data(const unsigned char* data, ssize_t dataLen)
{
    // The length check comes before the tag comparison, so reading the tag and the other header
    // fields stays inside the buffer.
    if (!data || dataLen < static_cast<ssize_t>(kPVRHeaderBytes) || memcmp(data + kPVRv2TagOffset, "PVR!", 4) != 0) {
        return false;
    }
    // Set before any other check, so a failed attempt may leave this changed; initWithPVRData's
    // releaseData call resets it.
    _hasPremultipliedAlpha = s_pvrImagesHavePremultipliedAlpha;
    const Support support = querySupport();
    const uint32_t height = readLE32(data + kPVRv2HeightOffset);
    const uint32_t width = readLE32(data + kPVRv2WidthOffset);
    // Checked before any allocation, so a small file that declares a huge picture is refused
    // early.
    if (!Image::isAcceptedSize(width, height)) {
        return false;
    }
    // Without NPOT support both sides must be powers of two: 100x64 is refused and 128x64 passes.
    if (!support.npot && (!isPowerOfTwo(width) || !isPowerOfTwo(height))) {
        return false;
    }
    const uint32_t type = readLE32(data + kPVRv2FlagsOffset) & kPVRv2TypeMask;
    const auto mapped = pvr2FormatTable().find(type);
    if (mapped == pvr2FormatTable().end()) {
        return false;
    }
    // For PVRTC without device support this is RGBA8888; its table entry must still exist, or the
    // file is refused.
    const PixelFormat device = getDevicePixelFormat(mapped->second);
    const auto info = getPixelFormatInfoMap().find(device);
    if (info == getPixelFormatInfoMap().end()) {
        return false;
    }
    if (type == kPVRv2BGRA8888 && !support.bgra8888) {
        return false;
    }
    const bool pvrtc = type == kPVRv2PVRTC2 || type == kPVRv2PVRTC4;
    // PVRTC on a device without PVRTC: each level is decoded into its own RGBA8888 buffer.
    const bool decode = pvrtc && !support.pvrtc;
    // The format's own layout only holds whole power-of-two block grids.
    if (pvrtc && (!isPowerOfTwo(width) || !isPowerOfTwo(height))) {
        return false;
    }

    // The header's data length counts only as far as the bytes present.
    const uint64_t present = static_cast<uint64_t>(dataLen) - kPVRHeaderBytes;
    const uint64_t declared = readLE32(data + kPVRv2DataLengthOffset);
    const uint64_t dataLength = declared < present ? declared : present;
    if (dataLength == 0) {
        return false;
    }
    // The whole rest of the file is copied, and every compressed level's address points into this
    // copy.
    _dataLen = static_cast<int64_t>(present);
    _data = static_cast<unsigned char*>(malloc(present));
    if (!_data) {
        _dataLen = 0;
        return false;
    }
    memcpy(_data, data + kPVRHeaderBytes, present);
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    _renderFormat = device;

    uint64_t offset = 0;
    uint32_t w = width;
    uint32_t h = height;
    MipmapInfo decoded[kMaxMipmaps];
    // One level per pass, ending when the data or the sixteen table entries run out; each level
    // halves both sides.
    while (offset < dataLength && _numberOfMipmaps < kMaxMipmaps) {
        PVRLevelLayout layout;
        layout.bitsPerPixel = info->second.bitsPerPixel;
        if (type == kPVRv2PVRTC4) {
            // PVRTC4 uses 4x4-pixel blocks of 16 pixels at 4 bits; PVRTC2 uses 8x4 blocks of 32
            // pixels at 2 bits. Both come to 8 bytes a block.
            layout = {16, w / 4u, h / 4u, 4};
        } else if (type == kPVRv2PVRTC2) {
            layout = {32, w / 8u, h / 4u, 2};
        } else {
            layout.columns = w;
            layout.rows = h;
        }
        const uint64_t levelBytes = pvrLevelBytes(layout);
        const uint64_t left = dataLength - offset;
        // The last level gets only the bytes that are left, so no level reaches past the copy.
        const uint64_t packetLength = levelBytes < left ? levelBytes : left;
        if (decode) {
            // A decoder reads whole levels: a level cut short ends the chain.
            if (packetLength < pvrtcEncodedSize(static_cast<int>(w), static_cast<int>(h), type == kPVRv2PVRTC2)) {
                break;
            }
            // Zero-filled. Because of nothrow, a failed allocation gives null and ends the chain,
            // keeping the levels decoded so far.
            auto* pixels = new (std::nothrow) unsigned char[static_cast<size_t>(w) * h * kRGBA8888Bytes]();
            if (!pixels) {
                break;
            }
            decodePVRTC(_data + offset, pixels, static_cast<int>(w), static_cast<int>(h), type == kPVRv2PVRTC2);
            // Decoded levels are held apart until the loop ends, because decodePVRTC still reads
            // the following levels from _data.
            decoded[_numberOfMipmaps] = {pixels, static_cast<int>(w * h * kRGBA8888Bytes)};
        } else {
            _mipmaps[_numberOfMipmaps] = {_data + offset, static_cast<int>(packetLength)};
        }
        ++_numberOfMipmaps;
        offset += packetLength;
        w = halve(w);
        h = halve(h);
    }
    // Zero levels means nothing usable; releaseData frees the copy and resets the fields.
    if (_numberOfMipmaps == 0) {
        releaseData();
        return false;
    }
    // The compressed copy is no longer needed. The decoded buffers become the levels, _unpacked
    // marks them as separate allocations, and _data and _dataLen describe level 0 only.
    if (decode) {
        free(_data);
        for (int i = 0; i < _numberOfMipmaps; ++i) {
            _mipmaps[i] = decoded[i];
        }
        _unpacked = true;
        _data = _mipmaps[0].address;
        _dataLen = _mipmaps[0].len;
    }
    return true;
}

bool Image::initWithPVRv3Data(const unsigned char* data, ssize_t dataLen)
{
    // The first four bytes identify version 3, and the header-length check comes before any field
    // read.
    if (!data || dataLen < static_cast<ssize_t>(kPVRHeaderBytes) ||
        memcmp(data, kPVRv3Version, sizeof(kPVRv3Version)) != 0) {
        return false;
    }
    const Support support = querySupport();
    const uint64_t code = readLE64(data + kPVRv3PixelFormatOffset);
    // PVRTC and ETC1 pass whatever the device supports, since they can be decoded in software. DXT
    // needs S3TC support and BGRA8888 needs its own support. Any other code is left to the table
    // lookup.
    switch (code) {
    case kPVRv3PVRTC2RGB:
    case kPVRv3PVRTC2RGBA:
    case kPVRv3PVRTC4RGB:
    case kPVRv3PVRTC4RGBA:
    case kPVRv3ETC1:
        break;
    case kPVRv3DXT1:
    case kPVRv3DXT3:
    case kPVRv3DXT5:
        if (!support.s3tc) {
            return false;
        }
        break;
    case kPVRv3BGRA8888:
        if (!support.bgra8888) {
            return false;
        }
        break;
    default:
        break;
    }
    const auto mapped = pvr3FormatTable().find(code);
    if (mapped == pvr3FormatTable().end()) {
        return false;
    }
    const PixelFormat device = getDevicePixelFormat(mapped->second);
    const auto info = getPixelFormatInfoMap().find(device);
    if (info == getPixelFormatInfoMap().end()) {
        return false;
    }
    if (readLE32(data + kPVRv3FlagsOffset) & kPVRv3PremultipliedFlag) {
        _hasPremultipliedAlpha = true;
    }
    const uint32_t width = readLE32(data + kPVRv3WidthOffset);
    const uint32_t height = readLE32(data + kPVRv3HeightOffset);
    if (!Image::isAcceptedSize(width, height)) {
        return false;
    }
    // PVRTC must have power-of-two sides even when it is decoded in software.
    const bool pvrtc2 = code == kPVRv3PVRTC2RGB || code == kPVRv3PVRTC2RGBA;
    const bool pvrtc4 = code == kPVRv3PVRTC4RGB || code == kPVRv3PVRTC4RGBA;
    const bool etc = code == kPVRv3ETC1;
    const bool decodePVRTCLevels = (pvrtc2 || pvrtc4) && !support.pvrtc;
    const bool decodeETCLevels = etc && !support.etc;
    if ((pvrtc2 || pvrtc4) && (!isPowerOfTwo(width) || !isPowerOfTwo(height))) {
        return false;
    }

    // The metadata must lie inside the file; what follows it is the pixel data.
    const uint64_t metadataLength = readLE32(data + kPVRv3MetadataLengthOffset);
    const uint64_t afterHeader = static_cast<uint64_t>(dataLen) - kPVRHeaderBytes;
    if (metadataLength > afterHeader) {
        return false;
    }
    const uint64_t present = afterHeader - metadataLength;
    if (present == 0) {
        return false;
    }
    _dataLen = static_cast<int64_t>(present);
    _data = static_cast<unsigned char*>(malloc(present));
    if (!_data) {
        _dataLen = 0;
        return false;
    }
    memcpy(_data, data + kPVRHeaderBytes + metadataLength, present);
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    _renderFormat = device;

    // Capped at sixteen entries. A count of zero runs no pass, so the load then fails with no
    // levels.
    uint32_t levels = readLE32(data + kPVRv3MipmapCountOffset);
    if (levels > static_cast<uint32_t>(kMaxMipmaps)) {
        levels = kMaxMipmaps;
    }
    uint64_t offset = 0;
    uint32_t w = width;
    uint32_t h = height;
    MipmapInfo decoded[kMaxMipmaps];
    bool failed = false;
    // Ends at the declared level count or when the pixel data runs out, whichever comes first.
    for (uint32_t i = 0; i < levels && offset < present; ++i) {
        PVRLevelLayout layout;
        layout.bitsPerPixel = info->second.bitsPerPixel;
        if (pvrtc2) {
            layout = {32, w / 8u, h / 4u, 2};
        } else if (pvrtc4) {
            layout = {16, w / 4u, h / 4u, 4};
        } else {
            layout.columns = w;
            layout.rows = h;
        }
        // ETC1 levels hold whole 4x4 blocks of 8 bytes, down to one block: the two-block minimum
        // belongs to PVRTC only.
        const uint64_t levelBytes = etc ? etc1EncodedSize(w, h) : pvrLevelBytes(layout);
        const uint64_t left = present - offset;
        const uint64_t packetLength = levelBytes < left ? levelBytes : left;
        // The whole level must be present; a level cut short ends the chain with the levels
        // decoded so far.
        if (decodePVRTCLevels || decodeETCLevels) {
            const uint64_t needed = decodeETCLevels
                                        ? etc1EncodedSize(w, h)
                                        : pvrtcEncodedSize(static_cast<int>(w), static_cast<int>(h), pvrtc2);
            // A decoder reads whole levels: a level cut short ends the chain.
            if (left < needed) {
                break;
            }
            // ETC1 is decoded to three-byte RGB888 and PVRTC to RGBA8888, matching the fallbacks
            // in getDevicePixelFormat.
            const int pixelBytes = decodeETCLevels ? kRGB888Bytes : kRGBA8888Bytes;
            auto* pixels = new (std::nothrow) unsigned char[static_cast<size_t>(w) * h * pixelBytes]();
            if (!pixels) {
                break;
            }
            if (decodeETCLevels) {
                // A non-zero return is a decode failure. The new buffer is freed, and the failed
                // flag makes the whole load fail even when earlier levels decoded.
                if (decodeETC1Image(_data + offset, pixels, w, h, kRGB888Bytes, w * kRGB888Bytes) != 0) {
                    delete[] pixels;
                    failed = true;
                    break;
                }
            } else {
                decodePVRTC(_data + offset, pixels, static_cast<int>(w), static_cast<int>(h), pvrtc2);
            }
            decoded[_numberOfMipmaps] = {pixels, static_cast<int>(static_cast<uint64_t>(w) * h * pixelBytes)};
        } else {
            _mipmaps[_numberOfMipmaps] = {_data + offset, static_cast<int>(packetLength)};
        }
        ++_numberOfMipmaps;
        offset += packetLength;
        w = halve(w);
        h = halve(h);
    }
    // The buffers move into _mipmaps before the failure check, so releaseData finds them with
    // _unpacked set. _data is cleared first so no freed pointer remains when no level decoded.
    if (decodePVRTCLevels || decodeETCLevels) {
        free(_data);
        _data = nullptr;
        for (int i = 0; i < _numberOfMipmaps; ++i) {
            _mipmaps[i] = decoded[i];
        }
        _unpacked = true;
        if (_numberOfMipmaps > 0) {
            _data = _mipmaps[0].address;
            _dataLen = _mipmaps[0].len;
        }
    }
    if (failed || _numberOfMipmaps == 0) {
        releaseData();
        return false;
    }
    return true;
}

bool Image::initWithETCData(const unsigned char* data, ssize_t dataLen)
{
    // PKM data is always decoded in software to one RGB888 level, whatever the device supports.
    if (!data || dataLen < static_cast<ssize_t>(kPKMHeaderBytes) || !isValidPKMHeader(data)) {
        return false;
    }
    const uint32_t width = getPKMWidth(data);
    const uint32_t height = getPKMHeight(data);
    if (!Image::isAcceptedSize(width, height)) {
        return false;
    }
    // The blocks the decoder reads must all be present.
    if (static_cast<uint64_t>(dataLen) - kPKMHeaderBytes < etc1EncodedSize(width, height)) {
        return false;
    }
    // Counted in 64 bits; isAcceptedSize has already bounded the area by the cap.
    const uint64_t bytes = static_cast<uint64_t>(width) * height * kRGB888Bytes;
    _data = static_cast<unsigned char*>(malloc(bytes));
    if (!_data) {
        return false;
    }
    // Rows are packed tightly: the stride is width times three bytes.
    if (decodeETC1Image(data + kPKMHeaderBytes, _data, width, height, kRGB888Bytes, width * kRGB888Bytes) != 0) {
        free(_data);
        _data = nullptr;
        _dataLen = 0;
        return false;
    }
    _dataLen = static_cast<int64_t>(bytes);
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    _renderFormat = PixelFormat::RGB888;
    return true;
}

bool Image::initWithS3TCData(const unsigned char* data, ssize_t dataLen)
{
    if (!data || dataLen < static_cast<ssize_t>(kDDSHeaderBytes)) {
        return false;
    }
    const unsigned char* fourCC = data + kDDSFourCCOffset;
    S3TCDecodeFlag flag;
    PixelFormat compressedFormat;
    if (memcmp(fourCC, "DXT1", 4) == 0) {
        flag = S3TCDecodeFlag::DXT1;
        compressedFormat = PixelFormat::S3TC_DXT1;
    } else if (memcmp(fourCC, "DXT3", 4) == 0) {
        flag = S3TCDecodeFlag::DXT3;
        compressedFormat = PixelFormat::S3TC_DXT3;
    } else if (memcmp(fourCC, "DXT5", 4) == 0) {
        flag = S3TCDecodeFlag::DXT5;
        compressedFormat = PixelFormat::S3TC_DXT5;
    } else {
        return false;
    }
    const uint32_t height = readLE32(data + kDDSHeightOffset);
    const uint32_t width = readLE32(data + kDDSWidthOffset);
    if (!Image::isAcceptedSize(width, height)) {
        return false;
    }
    // A count of 0 or 1 means one level, and more than sixteen is capped at sixteen.
    uint32_t levels = readLE32(data + kDDSMipmapCountOffset);
    if (levels < 2) {
        levels = 1;
    }
    if (levels > static_cast<uint32_t>(kMaxMipmaps)) {
        levels = kMaxMipmaps;
    }
    const unsigned char* blocks = data + kDDSHeaderBytes;
    // Cannot underflow, since dataLen is at least kDDSHeaderBytes here.
    const uint64_t present = static_cast<uint64_t>(dataLen) - kDDSHeaderBytes;
    // Textures cannot take S3TC in this build's format table, so the levels are decoded in software
    // even when the GPU lists the extension.
    const Support support = querySupport();
    // Keeping the data compressed needs both the device's S3TC support and an entry in the texture
    // format table.
    const bool keepCompressed = support.s3tc && textureTableHas(compressedFormat);

    // Walk the levels that are wholly present first, so that the output is allocated once.
    struct Level {
        uint32_t w, h;
        uint64_t encodedOffset, encodedBytes, decodedOffset, decodedBytes;
    };
    Level plan[kMaxMipmaps];
    int planned = 0;
    uint64_t encodedOffset = 0;
    uint64_t decodedTotal = 0;
    uint32_t w = width;
    uint32_t h = height;
    // 256x64 with a count of 9 plans 256x64, 128x32, 64x16, 32x8, 16x4, 8x2 and 4x1. The zero
    // height then reads as 1, giving 2x1 and 1x1, and the loop stops there.
    for (uint32_t i = 0; i < levels && (w || h); ++i) {
        const uint32_t lw = w ? w : 1;
        const uint32_t lh = h ? h : 1;
        const uint64_t encodedBytes = s3tcEncodedSize(static_cast<int>(lw), static_cast<int>(lh), flag);
        // The offset is compared first so the subtraction cannot underflow; a level that is not
        // wholly present ends the plan.
        if (encodedOffset > present || present - encodedOffset < encodedBytes) {
            break;
        }
        const uint64_t decodedBytes = static_cast<uint64_t>(lw) * lh * kRGBA8888Bytes;
        // Each level's decoded output sits right after the previous level's in one shared buffer.
        plan[planned++] = {lw, lh, encodedOffset, encodedBytes, decodedTotal, decodedBytes};
        encodedOffset += encodedBytes;
        decodedTotal += decodedBytes;
        // Stops after 1x1 even when the header declares more levels.
        if (w <= 1 && h <= 1) {
            break;
        }
        w >>= 1;
        h >>= 1;
    }
    if (planned == 0) {
        return false;
    }

    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    if (keepCompressed) {
        // After the loop, encodedOffset is the total of the planned levels, so only those bytes
        // are copied.
        _data = static_cast<unsigned char*>(malloc(encodedOffset));
        if (!_data) {
            return false;
        }
        memcpy(_data, blocks, encodedOffset);
        _dataLen = static_cast<int64_t>(encodedOffset);
        _renderFormat = compressedFormat;
        for (int i = 0; i < planned; ++i) {
            _mipmaps[i] = {_data + plan[i].encodedOffset, static_cast<int>(plan[i].encodedBytes)};
        }
    } else {
        // One zeroed buffer holds every decoded level. _unpacked stays false because the levels
        // point into _data, and _dataLen counts all of them.
        _data = static_cast<unsigned char*>(calloc(decodedTotal, 1));
        if (!_data) {
            return false;
        }
        _dataLen = static_cast<int64_t>(decodedTotal);
        _renderFormat = PixelFormat::RGBA8888;
        for (int i = 0; i < planned; ++i) {
            unsigned char* out = _data + plan[i].decodedOffset;
            decodeS3TC(blocks + plan[i].encodedOffset, out, static_cast<int>(plan[i].w), static_cast<int>(plan[i].h),
                       flag);
            _mipmaps[i] = {out, static_cast<int>(plan[i].decodedBytes)};
        }
    }
    _numberOfMipmaps = planned;
    return true;
}

bool Image::initWithATITCData(const unsigned char* data, ssize_t dataLen)
{
    if (!data || dataLen < static_cast<ssize_t>(kKTXHeaderBytes)) {
        return false;
    }
    ATITCDecodeFlag flag;
    PixelFormat compressedFormat;
    switch (readLE32(data + kKTXInternalFormatOffset)) {
    case kGLATCRGB:
        flag = ATITCDecodeFlag::ATC_RGB;
        compressedFormat = PixelFormat::ATC_RGB;
        break;
    case kGLATCExplicitAlpha:
        flag = ATITCDecodeFlag::ATC_EXPLICIT_ALPHA;
        compressedFormat = PixelFormat::ATC_EXPLICIT_ALPHA;
        break;
    case kGLATCInterpolatedAlpha:
        flag = ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA;
        compressedFormat = PixelFormat::ATC_INTERPOLATED_ALPHA;
        break;
    default:
        return false;
    }
    const uint32_t width = readLE32(data + kKTXWidthOffset);
    const uint32_t height = readLE32(data + kKTXHeightOffset);
    uint32_t levels = readLE32(data + kKTXLevelCountOffset);
    if (levels == 0) {
        // Nothing to load: a valid, empty result.
        _width = static_cast<int>(width <= static_cast<uint32_t>(kMaxImageSide) ? width : 0);
        _height = static_cast<int>(height <= static_cast<uint32_t>(kMaxImageSide) ? height : 0);
        return true;
    }
    if (!Image::isAcceptedSize(width, height)) {
        return false;
    }
    if (levels > static_cast<uint32_t>(kMaxMipmaps)) {
        levels = kMaxMipmaps;
    }
    // The key/value data and the first level's size field must lie inside the file.
    const uint64_t start = kKTXHeaderBytes + static_cast<uint64_t>(readLE32(data + kKTXKeyValueLengthOffset)) +
                           kKTXLevelSizeFieldBytes;
    if (start > static_cast<uint64_t>(dataLen)) {
        return false;
    }
    const unsigned char* blocks = data + start;
    // Counted from the first level's data, after its size field.
    const uint64_t present = static_cast<uint64_t>(dataLen) - start;
    const Support support = querySupport();
    const bool keepCompressed = support.atitc && textureTableHas(compressedFormat);

    struct Level {
        uint32_t w, h;
        uint64_t encodedOffset, encodedBytes, decodedOffset, decodedBytes;
    };
    Level plan[kMaxMipmaps];
    int planned = 0;
    uint64_t encodedOffset = 0;
    uint64_t decodedTotal = 0;
    uint32_t w = width;
    uint32_t h = height;
    for (uint32_t i = 0; i < levels && (w || h); ++i) {
        const uint32_t lw = w ? w : 1;
        const uint32_t lh = h ? h : 1;
        const uint64_t encodedBytes = atitcEncodedSize(static_cast<int>(lw), static_cast<int>(lh), flag);
        if (encodedOffset > present || present - encodedOffset < encodedBytes) {
            break;
        }
        const uint64_t decodedBytes = static_cast<uint64_t>(lw) * lh * kRGBA8888Bytes;
        plan[planned++] = {lw, lh, encodedOffset, encodedBytes, decodedTotal, decodedBytes};
        // The next level's size field sits between the levels.
        encodedOffset += encodedBytes + kKTXLevelSizeFieldBytes;
        decodedTotal += decodedBytes;
        if (w <= 1 && h <= 1) {
            break;
        }
        w >>= 1;
        h >>= 1;
    }
    if (planned == 0) {
        return false;
    }

    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    if (keepCompressed) {
        // All bytes after the first size field are copied, including the later size fields, and
        // each level points to its own blocks inside the copy.
        _dataLen = static_cast<int64_t>(present);
        _data = static_cast<unsigned char*>(malloc(present));
        if (!_data) {
            _dataLen = 0;
            return false;
        }
        memcpy(_data, blocks, present);
        _renderFormat = compressedFormat;
        for (int i = 0; i < planned; ++i) {
            _mipmaps[i] = {_data + plan[i].encodedOffset, static_cast<int>(plan[i].encodedBytes)};
        }
    } else {
        // As in the S3TC loader, all decoded levels share one zeroed buffer, and _dataLen is their
        // total.
        _data = static_cast<unsigned char*>(calloc(decodedTotal, 1));
        if (!_data) {
            return false;
        }
        _dataLen = static_cast<int64_t>(decodedTotal);
        _renderFormat = PixelFormat::RGBA8888;
        for (int i = 0; i < planned; ++i) {
            unsigned char* out = _data + plan[i].decodedOffset;
            decodeATITC(blocks + plan[i].encodedOffset, out, static_cast<int>(plan[i].w), static_cast<int>(plan[i].h),
                        flag);
            _mipmaps[i] = {out, static_cast<int>(plan[i].decodedBytes)};
        }
    }
    _numberOfMipmaps = planned;
    return true;
}

}  // namespace reef
