/*
 * Decodes an encoded image held in memory into one pixel buffer, with its size, render format and
 * premultiplied-alpha flag. initWithImageData first unwraps one layer of compressed container,
 * then detectFormat picks a decoder from the leading bytes, and any unrecognised buffer is tried
 * as TGA. Each decoder checks the dimensions with isAcceptedSize before it allocates, and only on
 * success fills _data, _dataLen, _width, _height and _renderFormat. The PNG and JPEG decoders run
 * libraries that report errors by longjmp, so their state lives in structs owned by the caller,
 * which frees whatever was allocated. releaseData returns the object to the empty state that every
 * init starts from.
 */
#include "platform/Image.h"

#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>

#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// libjpeg's header needs FILE and size_t declared first.
#include <jpeglib.h>
#include <jerror.h>

#include "base/ZipUtils.h"
#include "platform/PKMHeader.h"
#include "platform/TGAReader.h"

namespace reef {

namespace {

constexpr unsigned char kPngSignature[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr size_t kPngSignatureBytes = sizeof(kPngSignature);
// The least number of bytes each format check needs before it looks at a prefix. A shorter buffer
// is not tested for that format and falls through to the next check.
constexpr ssize_t kPngMinDetectBytes = 9;
constexpr ssize_t kJpgMinDetectBytes = 5;
constexpr ssize_t kTiffMinDetectBytes = 5;
constexpr ssize_t kWebpMinDetectBytes = 13;
constexpr ssize_t kPvrMinDetectBytes = 52;
// The PVR v2 tag is matched at this offset, not at the start of the buffer.
constexpr size_t kPvrV2TagOffset = 44;
constexpr unsigned char kPvrV3Version[] = {0x50, 0x56, 0x52, 0x03};
constexpr int kRGBA8888Bytes = 4;
// A progressive JPEG may carry any number of scans; hostile files use that to stall the decoder.
constexpr int kMaxJpegScans = 500;

// Checks that at + prefixLen fits in the buffer before comparing, so no byte past the end is read.
// With dataLen 10, a 4-byte prefix at 8 needs 12 bytes and gives false. A negative length always
// gives false.
bool startsWith(const unsigned char* data, ssize_t dataLen, const void* prefix, size_t prefixLen, size_t at = 0)
{
    return dataLen >= 0 && static_cast<size_t>(dataLen) >= at + prefixLen &&
           memcmp(data + at, prefix, prefixLen) == 0;
}

// Atomic because the limit is one for the whole process: isAcceptedSize reads it on every decode,
// and setMaxImagePixels changes it for all later decodes on any thread.
std::atomic<uint64_t> s_maxImagePixels{Image::kDefaultMaxImagePixels};

// --- PNG -------------------------------------------------------------------------------------------

struct PngSource {
    const unsigned char* data;
    size_t size;
    // Bytes already handed to libpng. The read callback keeps it at or below size.
    size_t offset;
};

// Everything the PNG decode touches lives here, outside the function that calls setjmp, so that
// it stays valid after the library's error handler jumps back.
struct PngDecode {
    PngSource source;
    png_structp png;
    png_infop info;
    png_bytep* rows;
    unsigned char* pixels;
    uint64_t pixelBytes;
    uint32_t width;
    uint32_t height;
    int colorType;
};

// A read that would pass the end of the buffer becomes a libpng error, and so a jump back to
// runPngDecode, rather than an overread.
void pngReadCallback(png_structp png, png_bytep out, png_size_t length)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source->size - source->offset) {
        png_error(png, "pngReaderCallback failed");
    }
    memcpy(out, source->data + source->offset, length);
    source->offset += length;
}

// Decoder errors end in a jump back to the decoder; nothing is printed.
void pngErrorCallback(png_structp png, png_const_charp)
{
    // Jumps to the setjmp in runPngDecode, which then returns false.
    png_longjmp(png, 1);
}

void pngWarningCallback(png_structp, png_const_charp) {}

bool runPngDecode(PngDecode* d)
{
    // Returns nonzero after a library error. Anything allocated so far is still recorded in d, and
    // the caller frees it.
    if (setjmp(png_jmpbuf(d->png))) {
        return false;
    }
    // Headers that declare a larger side are refused inside png_read_info, before any pixel memory
    // is sized.
    png_set_user_limits(d->png, Image::kMaxImageSide, Image::kMaxImageSide);
    png_set_read_fn(d->png, &d->source, pngReadCallback);
    png_read_info(d->png, d->info);

    const int bitDepth = png_get_bit_depth(d->png, d->info);
    const int colorType = png_get_color_type(d->png, d->info);
    // These transformations leave every channel at 8 bits and turn palettes and tRNS transparency
    // into plain RGB(A), so the colour type read after the update maps to one of the caller's
    // formats.
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(d->png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) {
        png_set_expand_gray_1_2_4_to_8(d->png);
    }
    if (png_get_valid(d->png, d->info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(d->png);
    }
    if (bitDepth == 16) {
        png_set_strip_16(d->png);
    }
    if (bitDepth < 8) {
        png_set_packing(d->png);
    }
    // Interlaced images are de-interlaced by png_read_image, so each row pointer receives a full,
    // final row.
    png_set_interlace_handling(d->png);
    png_read_update_info(d->png, d->info);

    d->width = png_get_image_width(d->png, d->info);
    d->height = png_get_image_height(d->png, d->info);
    // Read after png_read_update_info, so it reflects the expansions, not the file's own colour
    // type.
    d->colorType = png_get_color_type(d->png, d->info);
    if (!Image::isAcceptedSize(d->width, d->height)) {
        return false;
    }
    const uint64_t rowBytes = png_get_rowbytes(d->png, d->info);
    const uint64_t channels = png_get_channels(d->png, d->info);
    // Only tightly packed rows of one byte per channel are accepted. An RGBA image 100 pixels wide
    // must report 400 row bytes.
    if (rowBytes != d->width * channels) {
        return false;
    }
    d->pixelBytes = rowBytes * d->height;
    d->pixels = static_cast<unsigned char*>(malloc(d->pixelBytes));
    d->rows = static_cast<png_bytep*>(malloc(sizeof(png_bytep) * d->height));
    if (!d->pixels || !d->rows) {
        return false;
    }
    for (uint32_t y = 0; y < d->height; ++y) {
        // Every row pointer points into the one contiguous buffer that becomes _data.
        d->rows[y] = d->pixels + y * rowBytes;
    }
    png_read_image(d->png, d->rows);
    png_read_end(d->png, nullptr);
    return true;
}

// --- JPEG ------------------------------------------------------------------------------------------

struct JpegErrorManager {
    // The error manager comes first so that the cinfo->err pointer libjpeg holds can be cast back
    // to the whole struct in jpegErrorExit.
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    // Kept for a debugger; decoders log nothing.
    (*cinfo->err->format_message)(cinfo, err->message);
    // Jumps to the setjmp in runJpegDecode, which returns false.
    longjmp(err->jump, 1);
}

void jpegOutputMessage(j_common_ptr) {}

// libjpeg calls this as decoding proceeds. Once the scan count passes the limit, it raises an
// error through error_exit, which jumps out of the decode.
void jpegProgress(j_common_ptr cinfo)
{
    if (cinfo->is_decompressor) {
        auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
        if (dinfo->input_scan_number > kMaxJpegScans) {
            cinfo->err->msg_code = JERR_BAD_SCAN_SCRIPT;
            (*cinfo->err->error_exit)(cinfo);
        }
    }
}

// Allocated on the heap and kept by the caller, so the decompressor and the pixel pointer stay
// reachable after a longjmp.
struct JpegDecode {
    jpeg_decompress_struct cinfo;
    JpegErrorManager err;
    jpeg_progress_mgr progress;
    unsigned char* pixels;
    uint64_t pixelBytes;
    bool gray;
};

bool runJpegDecode(JpegDecode* d, const unsigned char* data, size_t dataLen)
{
    d->cinfo.err = jpeg_std_error(&d->err.pub);
    d->err.pub.error_exit = jpegErrorExit;
    d->err.pub.output_message = jpegOutputMessage;
    // Set before the decompressor is created, so a failure at any later step lands here. The
    // caller then destroys cinfo and frees pixels.
    if (setjmp(d->err.jump)) {
        return false;
    }
    jpeg_create_decompress(&d->cinfo);
    d->progress.progress_monitor = jpegProgress;
    d->cinfo.progress = &d->progress;
    jpeg_mem_src(&d->cinfo, data, static_cast<unsigned long>(dataLen));
    jpeg_read_header(&d->cinfo, TRUE);
    // Dimensions are checked right after the header, before jpeg_start_decompress and before the
    // pixel buffer is sized.
    if (!Image::isAcceptedSize(d->cinfo.image_width, d->cinfo.image_height)) {
        return false;
    }
    d->gray = d->cinfo.jpeg_color_space == JCS_GRAYSCALE;
    // Output is one channel for grayscale input and three for all else, which selects I8 or RGB888
    // in the caller.
    d->cinfo.out_color_space = d->gray ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&d->cinfo);

    const uint64_t rowBytes = static_cast<uint64_t>(d->cinfo.output_width) * d->cinfo.output_components;
    d->pixelBytes = rowBytes * d->cinfo.output_height;
    d->pixels = static_cast<unsigned char*>(malloc(d->pixelBytes));
    if (!d->pixels) {
        return false;
    }
    while (d->cinfo.output_scanline < d->cinfo.output_height) {
        // output_scanline counts the rows already read, so each call fills the next row of the
        // buffer.
        JSAMPROW row = d->pixels + d->cinfo.output_scanline * rowBytes;
        if (jpeg_read_scanlines(&d->cinfo, &row, 1) != 1) {
            return false;
        }
    }
    return true;
}

// --- TIFF ------------------------------------------------------------------------------------------

struct TiffSource {
    const unsigned char* data;
    toff_t size;
    toff_t offset;
};

// Each copy moves at most 2^31 bytes.
constexpr tsize_t kTiffReadChunk = static_cast<tsize_t>(1) << 31;

tsize_t tiffRead(thandle_t fd, tdata_t buf, tsize_t size)
{
    auto* source = static_cast<TiffSource*>(fd);
    // A negative size reads nothing and reports 0.
    if (size < 0) {
        return 0;
    }
    tsize_t done = 0;
    while (done < size) {
        const tsize_t chunk = (size - done) < kTiffReadChunk ? (size - done) : kTiffReadChunk;
        if (static_cast<toff_t>(chunk) > source->size - source->offset) {
            return 0;
        }
        memcpy(static_cast<unsigned char*>(buf) + done, source->data + source->offset, static_cast<size_t>(chunk));
        source->offset += static_cast<toff_t>(chunk);
        done += chunk;
    }
    return done;
}

// The source is read-only: every write reports zero bytes.
tsize_t tiffWrite(thandle_t, tdata_t, tsize_t)
{
    return 0;
}

// A new position at or past the end is refused and the offset stays.
toff_t tiffSeek(thandle_t fd, toff_t off, int whence)
{
    auto* source = static_cast<TiffSource*>(fd);
    uint64_t base = 0;
    switch (whence) {
    case SEEK_SET:
        base = 0;
        break;
    case SEEK_CUR:
        base = source->offset;
        break;
    case SEEK_END:
        base = source->size;
        break;
    default:
        return static_cast<toff_t>(-1);
    }
    if (off >= source->size || base + off >= source->size) {
        return static_cast<toff_t>(-1);
    }
    source->offset = base + off;
    return source->offset;
}

int tiffClose(thandle_t)
{
    return 0;
}

toff_t tiffSize(thandle_t fd)
{
    return static_cast<TiffSource*>(fd)->size;
}

// Returning 0 tells libtiff the data is not mapped, so all reads go through tiffRead.
int tiffMap(thandle_t, tdata_t*, toff_t*)
{
    return 0;
}

void tiffUnmap(thandle_t, tdata_t, toff_t) {}

// Returns 1 so libtiff treats each error and warning as handled; nothing is printed.
int tiffSilentHandler(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

}  // namespace

Image::Image() = default;

Image::~Image()
{
    releaseData();
}

// Two ownership modes: unpacked mipmaps each own a new[] block, otherwise _data is a malloc block.
// Afterwards the image is empty, and the premultiplied flag is back at true.
void Image::releaseData()
{
    if (_unpacked) {
        for (int i = 0; i < _numberOfMipmaps; ++i) {
            delete[] _mipmaps[i].address;
        }
    } else {
        free(_data);
    }
    _data = nullptr;
    _dataLen = 0;
    _width = 0;
    _height = 0;
    _unpacked = false;
    _fileType = Format::UNKNOWN;
    _renderFormat = PixelFormat::NONE;
    for (MipmapInfo& m : _mipmaps) {
        m = MipmapInfo{};
    }
    _numberOfMipmaps = 0;
    _hasPremultipliedAlpha = true;
}

// A render format missing from the table counts as uncompressed.
bool Image::isCompressed() const
{
    const PixelFormatInfoMap& table = getPixelFormatInfoMap();
    const auto it = table.find(_renderFormat);
    return it != table.end() && it->second.compressed;
}

// Checks run in a fixed order and the first match wins. UNKNOWN makes initWithImageData try the
// buffer as TGA.
Image::Format Image::detectFormat(const unsigned char* data, ssize_t dataLen)
{
    if (!data || dataLen <= 0) {
        return Format::UNKNOWN;
    }
    if (dataLen >= kPngMinDetectBytes && startsWith(data, dataLen, kPngSignature, kPngSignatureBytes)) {
        return Format::PNG;
    }
    if (dataLen >= kJpgMinDetectBytes && data[0] == 0xFF && data[1] == 0xD8) {
        return Format::JPG;
    }
    if (dataLen >= kTiffMinDetectBytes &&
        (startsWith(data, dataLen, "II\x2A\x00", 4) || startsWith(data, dataLen, "MM\x00\x2A", 4))) {
        return Format::TIFF;
    }
    if (dataLen >= kWebpMinDetectBytes && startsWith(data, dataLen, "RIFF", 4) &&
        startsWith(data, dataLen, "WEBP", 4, 8)) {
        return Format::WEBP;
    }
    if (dataLen >= kPvrMinDetectBytes && (startsWith(data, dataLen, "PVR!", 4, kPvrV2TagOffset) ||
                                          startsWith(data, dataLen, kPvrV3Version, sizeof(kPvrV3Version)))) {
        return Format::PVR;
    }
    if (dataLen >= static_cast<ssize_t>(kPKMHeaderBytes) && isValidPKMHeader(data)) {
        return Format::ETC;
    }
    // The DDS and KTX checks need only their prefixes; KTX is matched one byte in.
    if (startsWith(data, dataLen, "DDS", 3)) {
        return Format::S3TC;
    }
    if (startsWith(data, dataLen, "KTX", 3, 1)) {
        return Format::ATITC;
    }
    return Format::UNKNOWN;
}

bool Image::initWithImageData(const unsigned char* data, ssize_t dataLen)
{
    // Cleared first, so a failed call leaves an empty image rather than the previous one.
    releaseData();
    if (!data || dataLen < 1) {
        return false;
    }

    unsigned char* unpacked = nullptr;
    ssize_t unpackedLen = 0;
    // Only one layer of container is unwrapped; the result goes straight to format detection.
    if (ZipUtils::isRFZBuffer(data, dataLen)) {
        // A masked container is deciphered in place: work on a copy so that the caller's bytes stay
        // as they were.
        auto* copy = static_cast<unsigned char*>(malloc(static_cast<size_t>(dataLen)));
        if (!copy) {
            return false;
        }
        memcpy(copy, data, static_cast<size_t>(dataLen));
        unpackedLen = ZipUtils::inflateRFZBuffer(copy, dataLen, &unpacked);
        free(copy);
        if (unpackedLen <= 0 || !unpacked) {
            free(unpacked);
            return false;
        }
    } else if (ZipUtils::isGZipBuffer(data, dataLen)) {
        unpackedLen = ZipUtils::inflateMemory(data, dataLen, &unpacked);
        if (unpackedLen <= 0 || !unpacked) {
            free(unpacked);
            return false;
        }
    }
    // From here the decoder sees the unpacked bytes if there were any, else the caller's.
    const unsigned char* bytes = unpacked ? unpacked : data;
    const ssize_t length = unpacked ? unpackedLen : dataLen;

    bool ok = false;
    _fileType = detectFormat(bytes, length);
    switch (_fileType) {
    case Format::PNG:
        ok = initWithPngData(bytes, length);
        break;
    case Format::JPG:
        ok = initWithJpgData(bytes, length);
        break;
    case Format::TIFF:
        ok = initWithTiffData(bytes, length);
        break;
    case Format::WEBP:
        ok = initWithWebpData(bytes, length);
        break;
    case Format::PVR:
        ok = initWithPVRData(bytes, length);
        break;
    case Format::ETC:
        ok = initWithETCData(bytes, length);
        break;
    case Format::S3TC:
        ok = initWithS3TCData(bytes, length);
        break;
    case Format::ATITC:
        ok = initWithATITCData(bytes, length);
        break;
    // A TGA header that loads with a bad status still owns its imageData, which is freed here. On
    // success initWithTGAData takes imageData and nulls it, so free(tga) releases only the header
    // struct.
    default: {
        TGAImageInfo* tga = loadTGAFromBuffer(bytes, length);
        if (tga && tga->status == TGA_OK) {
            ok = initWithTGAData(tga);
        } else if (tga) {
            free(tga->imageData);
        }
        free(tga);
        break;
    }
    }
    free(unpacked);
    return ok;
}

// The input is taken as 4 bytes per pixel, RGBA8888, whatever the fifth argument holds, and
// copied; bytes past width * height * 4 are ignored. A 2x3 image needs 24 bytes, so dataLen 20 is
// refused.
bool Image::initWithRawData(const unsigned char* data, ssize_t dataLen, int width, int height, int, bool preMulti)
{
    releaseData();
    // Negative sides become 0, which isAcceptedSize refuses, instead of wrapping to huge unsigned
    // values.
    if (!data || !Image::isAcceptedSize(width > 0 ? width : 0, height > 0 ? height : 0)) {
        return false;
    }
    const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * kRGBA8888Bytes;
    if (dataLen < 0 || static_cast<uint64_t>(dataLen) < bytes) {
        return false;
    }
    _data = static_cast<unsigned char*>(malloc(bytes));
    if (!_data) {
        return false;
    }
    memcpy(_data, data, bytes);
    _dataLen = static_cast<int64_t>(bytes);
    _width = width;
    _height = height;
    _renderFormat = PixelFormat::RGBA8888;
    _hasPremultipliedAlpha = preMulti;
    return true;
}

bool Image::initWithPngData(const unsigned char* data, ssize_t dataLen)
{
    if (!data || dataLen < static_cast<ssize_t>(kPngSignatureBytes) ||
        png_sig_cmp(data, 0, kPngSignatureBytes) != 0) {
        return false;
    }
    // Zeroed so that cleanup after an early failure sees null pointers and frees nothing.
    PngDecode d{};
    d.source = PngSource{data, static_cast<size_t>(dataLen), 0};
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngErrorCallback, pngWarningCallback);
    if (!d.png) {
        return false;
    }
    d.info = png_create_info_struct(d.png);
    bool ok = d.info && runPngDecode(&d);
    // The info struct is passed only when it was created.
    png_destroy_read_struct(&d.png, d.info ? &d.info : nullptr, nullptr);
    // Row pointers are freed on every path; pixels are kept only on success.
    free(d.rows);

    PixelFormat format = PixelFormat::NONE;
    switch (d.colorType) {
    case PNG_COLOR_TYPE_GRAY:
        format = PixelFormat::I8;
        break;
    case PNG_COLOR_TYPE_RGB:
        format = PixelFormat::RGB888;
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        format = PixelFormat::AI88;
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        format = PixelFormat::RGBA8888;
        break;
    default:
        ok = false;
        break;
    }
    if (!ok) {
        free(d.pixels);
        return false;
    }
    _data = d.pixels;
    _dataLen = static_cast<int64_t>(d.pixelBytes);
    _width = static_cast<int>(d.width);
    _height = static_cast<int>(d.height);
    _renderFormat = format;
    // Only RGBA8888 is premultiplied here; the other formats are flagged as straight.
    if (format == PixelFormat::RGBA8888) {
        premultipliedAlpha();
    } else {
        _hasPremultipliedAlpha = false;
    }
    return true;
}

bool Image::initWithJpgData(const unsigned char* data, ssize_t dataLen)
{
    if (!data || dataLen <= 0) {
        return false;
    }
    auto* d = new (std::nothrow) JpegDecode{};
    if (!d) {
        return false;
    }
    const bool ok = runJpegDecode(d, data, static_cast<size_t>(dataLen));
    if (ok) {
        _data = d->pixels;
        _dataLen = static_cast<int64_t>(d->pixelBytes);
        _width = static_cast<int>(d->cinfo.output_width);
        _height = static_cast<int>(d->cinfo.output_height);
        _renderFormat = d->gray ? PixelFormat::I8 : PixelFormat::RGB888;
        _hasPremultipliedAlpha = false;
    } else {
        free(d->pixels);
    }
    // Released without the finishing call: the scanlines are all that is wanted.
    jpeg_destroy_decompress(&d->cinfo);
    delete d;
    return ok;
}

bool Image::initWithTiffData(const unsigned char* data, ssize_t dataLen)
{
    if (!data || dataLen <= 0) {
        return false;
    }
    TiffSource source{data, static_cast<toff_t>(dataLen), 0};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) {
        return false;
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffSilentHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffSilentHandler, nullptr);
    TIFF* tif = TIFFClientOpenExt("file.tif", "r", &source, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize,
                                  tiffMap, tiffUnmap, options);
    TIFFOpenOptionsFree(options);
    if (!tif) {
        return false;
    }

    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bitsPerSample = 0;
    uint16_t samplesPerPixel = 0;
    uint16_t planarConfig = 0;
    // A missing tag leaves its variable at 0, and a zero width or height then fails
    // isAcceptedSize.
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
    TIFFGetField(tif, TIFFTAG_PLANARCONFIG, &planarConfig);

    bool ok = false;
    if (Image::isAcceptedSize(width, height)) {
        const uint64_t pixels = static_cast<uint64_t>(width) * height;
        const uint64_t bytes = pixels * kRGBA8888Bytes;
        auto* buffer = static_cast<unsigned char*>(malloc(bytes));
        // The raster comes from libtiff's allocator and the result from malloc, so that
        // releaseData can free _data the same way for every decoder.
        auto* raster = static_cast<uint32_t*>(_TIFFmalloc(static_cast<tmsize_t>(bytes)));
        // A raster that cannot be read is a failed decode, not an image of whatever the buffer held.
        if (buffer && raster && TIFFReadRGBAImageOriented(tif, width, height, raster, ORIENTATION_TOPLEFT, 0)) {
            memcpy(buffer, raster, bytes);
            _data = buffer;
            // Nulled so the free that follows does not release the buffer now owned by _data.
            buffer = nullptr;
            _dataLen = static_cast<int64_t>(bytes);
            _width = static_cast<int>(width);
            _height = static_cast<int>(height);
            _renderFormat = PixelFormat::RGBA8888;
            _hasPremultipliedAlpha = true;
            ok = true;
        }
        free(buffer);
        if (raster) {
            _TIFFfree(raster);
        }
    }
    TIFFClose(tif);
    return ok;
}

bool Image::initWithWebpData(const unsigned char* data, ssize_t dataLen)
{
    if (!data || dataLen <= 0) {
        return false;
    }
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) {
        return false;
    }
    // Reads width and height from the header, so the size check runs before any pixels are
    // decoded.
    if (WebPGetFeatures(data, static_cast<size_t>(dataLen), &config.input) != VP8_STATUS_OK) {
        return false;
    }
    if (!isAcceptedSize(config.input.width > 0 ? config.input.width : 0,
                        config.input.height > 0 ? config.input.height : 0)) {
        return false;
    }
    const uint64_t stride = static_cast<uint64_t>(config.input.width) * kRGBA8888Bytes;
    const uint64_t bytes = stride * static_cast<uint64_t>(config.input.height);
    auto* buffer = static_cast<unsigned char*>(malloc(bytes));
    if (!buffer) {
        return false;
    }
    config.output.colorspace = MODE_RGBA;
    // The decoder writes straight into buffer with a stride of width * 4; an image 300 wide gets a
    // 1200-byte stride.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = buffer;
    config.output.u.RGBA.stride = static_cast<int>(stride);
    config.output.u.RGBA.size = static_cast<size_t>(bytes);
    if (WebPDecode(data, static_cast<size_t>(dataLen), &config) != VP8_STATUS_OK) {
        // With external memory, WebPFreeDecBuffer leaves buffer alone, so it is freed here.
        WebPFreeDecBuffer(&config.output);
        free(buffer);
        return false;
    }
    WebPFreeDecBuffer(&config.output);
    _data = buffer;
    _dataLen = static_cast<int64_t>(bytes);
    _width = config.input.width;
    _height = config.input.height;
    _renderFormat = PixelFormat::RGBA8888;
    _hasPremultipliedAlpha = false;
    return true;
}

bool Image::initWithTGAData(TGAImageInfo* tgaData)
{
    PixelFormat format = PixelFormat::NONE;
    // Only 32-, 24- and 16-bit true colour (plain or RLE) and 8-bit grayscale are accepted;
    // anything else leaves format NONE.
    if (tgaData->type == kTGATypeTrueColor || tgaData->type == kTGATypeTrueColorRLE) {
        switch (tgaData->pixelDepth) {
        case 32:
            format = PixelFormat::RGBA8888;
            break;
        case 24:
            format = PixelFormat::RGB888;
            break;
        case 16:
            format = PixelFormat::RGB5A1;
            break;
        default:
            break;
        }
    } else if (tgaData->type == kTGATypeGray && tgaData->pixelDepth == 8) {
        format = PixelFormat::I8;
    }
    if (format == PixelFormat::NONE || !isAcceptedSize(tgaData->width, tgaData->height) || !tgaData->imageData) {
        // The pixels are freed and the pointer nulled on refusal, so the caller's cleanup frees
        // only the header.
        free(tgaData->imageData);
        tgaData->imageData = nullptr;
        return false;
    }
    _width = tgaData->width;
    _height = tgaData->height;
    _data = tgaData->imageData;
    tgaData->imageData = nullptr;
    // The length follows the pixel depth: a 16-bit 4x4 image gives 4 * 4 * 16 / 8 = 32 bytes.
    _dataLen = static_cast<int64_t>(_width) * _height * tgaData->pixelDepth / 8;
    _fileType = Format::TGA;
    _renderFormat = format;
    _hasPremultipliedAlpha = false;
    return true;
}

void Image::setMaxImagePixels(uint64_t pixels) { s_maxImagePixels = pixels; }

uint64_t Image::getMaxImagePixels() { return s_maxImagePixels; }

// Both sides must lie in 1..kMaxImageSide and their product within the current pixel limit; a zero
// side is always refused.
bool Image::isAcceptedSize(uint64_t width, uint64_t height)
{
    const auto side = static_cast<uint64_t>(kMaxImageSide);
    // Sides within 2^14 keep the product far from overflowing.
    return width > 0 && height > 0 && width <= side && height <= side && width * height <= s_maxImagePixels;
}

void Image::premultipliedAlpha()
{
    const uint64_t pixels =
        static_cast<uint64_t>(_width > 0 ? _width : 0) * static_cast<uint64_t>(_height > 0 ? _height : 0);
    // Runs only when the buffer really holds width * height RGBA pixels, but in every case the
    // image is then flagged as premultiplied.
    if (_data && _renderFormat == PixelFormat::RGBA8888 && static_cast<uint64_t>(_dataLen) >= pixels * 4) {
        for (uint64_t i = 0; i < pixels; ++i) {
            unsigned char* p = _data + i * 4;
            // Multiplying by alpha + 1 and shifting by 8 comes close to dividing by 255. Alpha 255
            // keeps 255 at 255, alpha 0 makes every channel 0, and alpha 128 turns 200 into (200 *
            // 129) >> 8 = 100.
            const unsigned a = p[3] + 1u;
            p[0] = static_cast<unsigned char>((p[0] * a) >> 8);
            p[1] = static_cast<unsigned char>((p[1] * a) >> 8);
            p[2] = static_cast<unsigned char>((p[2] * a) >> 8);
        }
    }
    _hasPremultipliedAlpha = true;
}

}  // namespace reef
