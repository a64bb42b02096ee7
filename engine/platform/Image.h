// A decoded bitmap in memory: the step between an image file (or bytes) and a GPU texture. Reads
// ".start" assets, unwraps gzip and RFZ, detects the format and decodes PNG, JPEG, TIFF, WebP, TGA
// and the PVR, PKM, DDS and KTX texture containers.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "base/Ref.h"
#include "platform/PixelFormat.h"

namespace reef {

struct TGAImageInfo;

// One level of a texture: where its bytes start and how many there are.
struct MipmapInfo {
    unsigned char* address = nullptr;
    int len = 0;
};

class Image : public Ref {
public:
    enum class Format : int32_t {
        JPG = 0,
        PNG = 1,
        TIFF = 2,
        WEBP = 3,
        PVR = 4,
        ETC = 5,
        S3TC = 6,
        ATITC = 7,
        TGA = 8,
        UNKNOWN = 10,
    };

    // Entries of the mip-level table.
    static constexpr int kMaxMipmaps = 16;
    // Largest width or height any decoder accepts, in pixels; larger images are refused before
    // anything is allocated for them.
    static constexpr int kMaxImageSide = 16384;
    // Default cap on the area of a picture, in pixels (64 Mi, an 8192 x 8192 image): a small file may
    // declare a huge picture, and decoding allocates for what it declares.
    static constexpr uint64_t kDefaultMaxImagePixels = 64ull * 1024 * 1024;

    // The area cap every decoder applies before allocating (a setting; decoders on any thread read it).
    static void setMaxImagePixels(uint64_t pixels);
    static uint64_t getMaxImagePixels();
    // Both sides non-zero and within kMaxImageSide, and the area within the cap.
    static bool isAcceptedSize(uint64_t width, uint64_t height);

    Image();
    ~Image() override;

    // Resolves the path through the file utilities, reads it, unscrambles a ".start" asset and decodes.
    bool initWithImageFile(const std::string& path);
    // The same with a full path used as it stands; the form for the texture cache's loader thread.
    bool initWithImageFileThreadSafe(const std::string& fullpath);
    // Unwraps, detects and decodes; the caller keeps (and its bytes are left unchanged).
    bool initWithImageData(const unsigned char* data, ssize_t dataLen);
    // Takes width x height RGBA8888 pixels; false unless dataLen holds them all. bitsPerComponent plays
    // no part.
    bool initWithRawData(const unsigned char* data, ssize_t dataLen, int width, int height, int bitsPerComponent,
                         bool preMulti = false);

    // The format the leading bytes announce; UNKNOWN when none matches.
    static Format detectFormat(const unsigned char* data, ssize_t dataLen);
    // The pixel format a texture of this format really has on this device.
    static PixelFormat getDevicePixelFormat(PixelFormat format);
    // Whether PVR version-2 images have premultiplied alpha (process-wide; false until set).
    static void setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);

    // Premultiplies the RGBA8888 pixels in place and sets the flag.
    void premultipliedAlpha();

    unsigned char* getData() const { return _data; }
    int64_t getDataLen() const { return _dataLen; }
    Format getFileType() const { return _fileType; }
    PixelFormat getRenderFormat() const { return _renderFormat; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    int getNumberOfMipmaps() const { return _numberOfMipmaps; }
    const MipmapInfo* getMipmaps() const { return _mipmaps; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    const std::string& getFilePath() const { return _filePath; }
    // Whether the render format is a compressed one that textures can take.
    bool isCompressed() const;

protected:
    bool initWithPngData(const unsigned char* data, ssize_t dataLen);
    bool initWithJpgData(const unsigned char* data, ssize_t dataLen);
    bool initWithTiffData(const unsigned char* data, ssize_t dataLen);
    bool initWithWebpData(const unsigned char* data, ssize_t dataLen);
    // Takes ownership of the reader's pixels on success and releases them on failure.
    bool initWithTGAData(TGAImageInfo* tgaData);

    bool initWithPVRData(const unsigned char* data, ssize_t dataLen);
    bool initWithPVRv2Data(const unsigned char* data, ssize_t dataLen);
    bool initWithPVRv3Data(const unsigned char* data, ssize_t dataLen);
    bool initWithETCData(const unsigned char* data, ssize_t dataLen);
    bool initWithS3TCData(const unsigned char* data, ssize_t dataLen);
    bool initWithATITCData(const unsigned char* data, ssize_t dataLen);

    // Frees the pixels and every level and returns to the initial values (the file path stays).
    void releaseData();

    unsigned char* _data = nullptr;
    int64_t _dataLen = 0;
    int _width = 0;
    int _height = 0;
    // The levels were decoded into buffers of their own (new[]); _data is level 0's.
    bool _unpacked = false;
    Format _fileType = Format::UNKNOWN;
    PixelFormat _renderFormat = PixelFormat::NONE;
    MipmapInfo _mipmaps[kMaxMipmaps];
    int _numberOfMipmaps = 0;
    bool _hasPremultipliedAlpha = true;
    std::string _filePath;

private:
    // Reads a file's bytes, unscrambles them when the path is a ".start" asset, and decodes.
    bool initWithFileBytes(const std::string& fullPath);
};

}  // namespace reef
