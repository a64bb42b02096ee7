/*
 * Creates and updates GL 2D textures from images, raw buffers, mipmap chains and rendered text.
 * Every init path ends in initWithMipmaps, which deletes any earlier GL texture, uploads each
 * level and on success records size and format and assigns the default program. Uncompressed data
 * may first pass through convertDataToFormat, which reads each pixel into Channels and writes it
 * back in the target layout. A file-wide default alpha format picks that target when the caller
 * names none. The antialias flag chooses the filters of every later upload.
 */
#include "renderer/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "2d/FontDefinition.h"
#include "base/Configuration.h"
#include "base/Data.h"
#include "base/String.h"
#include "director/Director.h"
#include "platform/Device.h"
#include "platform/Image.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"

namespace reef {

namespace {

// Target of initWithImage(Image*) and of initWithString; AUTO keeps the source format (RGBA8888
// for text).
PixelFormat g_defaultAlphaPixelFormat = PixelFormat::AUTO;

// Alignment nibbles of the text renderer: low = horizontal, high = vertical.
constexpr int kAlignLeftOrTop = 1;
constexpr int kAlignRightOrBottom = 2;
constexpr int kAlignCenter = 3;

// One pixel spread to its channels; sources without alpha read as opaque.
struct Channels {
    unsigned r = 0;
    unsigned g = 0;
    unsigned b = 0;
    unsigned a = 255;
    unsigned i = 0;  // luminance
};

// Returns 0 for every other format; conversionExists never admits those, so the division in
// convertDataToFormat never sees 0.
int bytesPerPixel(PixelFormat format)
{
    switch (format) {
    case PixelFormat::RGBA8888:
        return 4;
    case PixelFormat::RGB888:
        return 3;
    case PixelFormat::RGB565:
    case PixelFormat::RGBA4444:
    case PixelFormat::RGB5A1:
    case PixelFormat::AI88:
        return 2;
    case PixelFormat::A8:
    case PixelFormat::I8:
        return 1;
    default:
        return 0;
    }
}

// The weights sum to 1000, and adding 500 rounds to nearest: white (255,255,255) gives
// (255000+500)/1000 = 255.
unsigned luminance(unsigned r, unsigned g, unsigned b) { return (299 * r + 587 * g + 114 * b + 500) / 1000; }

// Only four source formats convert; any other returns false and the data passes through unchanged.
bool conversionExists(PixelFormat from, PixelFormat to)
{
    switch (from) {
    case PixelFormat::I8:
        return to == PixelFormat::RGBA8888 || to == PixelFormat::RGB888 || to == PixelFormat::RGB565 ||
               to == PixelFormat::AI88 || to == PixelFormat::RGBA4444 || to == PixelFormat::RGB5A1;
    case PixelFormat::AI88:
        return to == PixelFormat::RGBA8888 || to == PixelFormat::RGB888 || to == PixelFormat::RGB565 ||
               to == PixelFormat::A8 || to == PixelFormat::I8 || to == PixelFormat::RGBA4444 ||
               to == PixelFormat::RGB5A1;
    case PixelFormat::RGB888:
        return to == PixelFormat::RGBA8888 || to == PixelFormat::RGB565 || to == PixelFormat::I8 ||
               to == PixelFormat::AI88 || to == PixelFormat::RGBA4444 || to == PixelFormat::RGB5A1;
    case PixelFormat::RGBA8888:
        return to == PixelFormat::RGB888 || to == PixelFormat::RGB565 || to == PixelFormat::A8 ||
               to == PixelFormat::I8 || to == PixelFormat::AI88 || to == PixelFormat::RGBA4444 ||
               to == PixelFormat::RGB5A1;
    default:
        return false;
    }
}

Channels readPixel(const unsigned char* p, PixelFormat format)
{
    Channels c;
    switch (format) {
    case PixelFormat::I8:
        // Grey sources copy their one value into every colour channel.
        c.r = c.g = c.b = c.i = p[0];
        break;
    case PixelFormat::AI88:
        c.r = c.g = c.b = c.i = p[0];
        c.a = p[1];
        break;
    case PixelFormat::RGB888:
        c.r = p[0];
        c.g = p[1];
        c.b = p[2];
        c.i = luminance(c.r, c.g, c.b);
        break;
    // RGBA8888 is the only other source conversionExists admits.
    default:  // RGBA8888
        c.r = p[0];
        c.g = p[1];
        c.b = p[2];
        c.a = p[3];
        c.i = luminance(c.r, c.g, c.b);
        break;
    }
    return c;
}

void storeWord(unsigned char* p, unsigned word)
{
    const uint16_t value = static_cast<uint16_t>(word);
    std::memcpy(p, &value, sizeof(value));  // native byte order, as GL reads packed shorts
}

void writePixel(unsigned char* p, PixelFormat format, const Channels& c)
{
    switch (format) {
    case PixelFormat::RGBA8888:
        p[0] = static_cast<unsigned char>(c.r);
        p[1] = static_cast<unsigned char>(c.g);
        p[2] = static_cast<unsigned char>(c.b);
        p[3] = static_cast<unsigned char>(c.a);
        break;
    case PixelFormat::RGB888:
        p[0] = static_cast<unsigned char>(c.r);
        p[1] = static_cast<unsigned char>(c.g);
        p[2] = static_cast<unsigned char>(c.b);
        break;
    case PixelFormat::RGB565:
        // Keeps the top 5, 6 and 5 bits: r=255, g=128, b=0 gives (31<<11)|(32<<5) = 64512.
        storeWord(p, ((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
        break;
    case PixelFormat::RGBA4444:
        storeWord(p, ((c.r >> 4) << 12) | ((c.g >> 4) << 8) | ((c.b >> 4) << 4) | (c.a >> 4));
        break;
    case PixelFormat::RGB5A1:
        // Alpha keeps only its top bit: a=200 gives 1, a=100 gives 0.
        storeWord(p, ((c.r >> 3) << 11) | ((c.g >> 3) << 6) | ((c.b >> 3) << 1) | (c.a >> 7));
        break;
    case PixelFormat::AI88:
        // From RGB888 the alpha written is the opaque default 255.
        p[0] = static_cast<unsigned char>(c.i);
        p[1] = static_cast<unsigned char>(c.a);
        break;
    case PixelFormat::A8:
        p[0] = static_cast<unsigned char>(c.a);
        break;
    case PixelFormat::I8:
        p[0] = static_cast<unsigned char>(c.i);
        break;
    default:
        break;
    }
}

// GL_UNPACK_ALIGNMENT for rows of this many bytes: the widest of 8, 4, 2 and 1 that divides them.
GLint unpackAlignmentForRow(unsigned int rowBytes)
{
    // Width 3 in RGB888 gives 9-byte rows and alignment 1; width 10 in RGBA8888 gives 40-byte rows
    // and 8.
    if (rowBytes % 8 == 0) {
        return 8;
    }
    if (rowBytes % 4 == 0) {
        return 4;
    }
    if (rowBytes % 2 == 0) {
        return 2;
    }
    return 1;
}

// Converts between pixels and points here: it divides the reported content size and scales the
// text's font metrics.
float contentScaleFactor() { return Director::getInstance()->getContentScaleFactor(); }

}  // namespace

Texture2D::Texture2D() = default;

// Drops the program reference setGLProgram took and deletes the GL texture if one was made.
Texture2D::~Texture2D()
{
    if (_shaderProgram != nullptr) {
        _shaderProgram->release();
    }
    if (_name != 0) {
        GL::deleteTexture(_name);
    }
}

const Texture2D::PixelFormatInfoMap& Texture2D::getPixelFormatInfoMap() { return reef::getPixelFormatInfoMap(); }

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format) { g_defaultAlphaPixelFormat = format; }

Texture2D::PixelFormat Texture2D::getDefaultAlphaPixelFormat() { return g_defaultAlphaPixelFormat; }

// A format missing from the table gives 0.
unsigned int Texture2D::getBitsPerPixelForFormat(PixelFormat format)
{
    const auto& table = getPixelFormatInfoMap();
    const auto it = table.find(format);
    return it == table.end() ? 0u : static_cast<unsigned int>(it->second.bitsPerPixel);
}

unsigned int Texture2D::getBitsPerPixelForFormat() const { return getBitsPerPixelForFormat(_pixelFormat); }

Size Texture2D::getContentSize() const
{
    const float scale = contentScaleFactor();
    // A 200x100 pixel texture at scale 2 reports 100x50.
    return Size(_contentSize.width / scale, _contentSize.height / scale);
}

void Texture2D::setGLProgram(GLProgram* program)
{
    // Retaining the new program before releasing the old one keeps a program passed in again from
    // losing its last reference.
    if (program != nullptr) {
        program->retain();
    }
    if (_shaderProgram != nullptr) {
        _shaderProgram->release();
    }
    _shaderProgram = program;
}

std::string Texture2D::getDescription() const
{
    return StringUtils::format("<Texture2D | Name = %u | Dimensions = %ld x %ld | Coordinates = (%.2f, %.2f)>", _name,
                               static_cast<long>(_pixelsWide), static_cast<long>(_pixelsHigh),
                               static_cast<double>(_maxS), static_cast<double>(_maxT));
}

bool Texture2D::initWithImage(Image* image) { return initWithImage(image, g_defaultAlphaPixelFormat); }

bool Texture2D::initWithImage(Image* image, PixelFormat format)
{
    if (image == nullptr) {
        return false;
    }
    const int width = image->getWidth();
    const int height = image->getHeight();
    const int maxTextureSize = Configuration::getInstance()->getMaxTextureSize();
    // Before the GPU was probed the limit is unknown (0); the upload then reports what GL refuses.
    if (maxTextureSize > 0 && (width > maxTextureSize || height > maxTextureSize)) {
        return false;
    }
    const PixelFormat renderFormat = image->getRenderFormat();
    // The image's render format leaves convertDataToFormat with equal formats, so it returns the
    // image's own bytes.
    if (format == PixelFormat::AUTO || format == PixelFormat::NONE) {
        format = renderFormat;
    }
    // A mipmap chain is uploaded in the image's render format; the requested format is not applied
    // to it.
    if (image->getNumberOfMipmaps() > 1) {
        return initWithMipmaps(image->getMipmaps(), image->getNumberOfMipmaps(), renderFormat, width, height);
    }
    const auto& table = getPixelFormatInfoMap();
    const auto info = table.find(renderFormat);
    if (info == table.end()) {
        return false;
    }
    // A compressed single level is uploaded as it is, without conversion.
    if (info->second.compressed) {
        MipmapInfo level;
        level.address = image->getData();
        level.len = static_cast<int>(image->getDataLen());
        return initWithMipmaps(&level, 1, renderFormat, width, height);
    }

    unsigned char* converted = nullptr;
    ssize_t convertedLen = 0;
    const PixelFormat produced = convertDataToFormat(image->getData(), static_cast<ssize_t>(image->getDataLen()),
                                                     renderFormat, format, &converted, &convertedLen);
    MipmapInfo level;
    level.address = converted;
    level.len = static_cast<int>(convertedLen);
    const bool ok = initWithMipmaps(&level, 1, produced, width, height);
    // Freed only when convertDataToFormat allocated a new buffer; the image's own bytes stay with
    // the image.
    if (converted != image->getData()) {
        std::free(converted);
    }
    // Set after initWithMipmaps, which resets the flag to false.
    if (ok) {
        _hasPremultipliedAlpha = image->hasPremultipliedAlpha();
    }
    return ok;
}

bool Texture2D::initWithData(const void* data, ssize_t dataLen, PixelFormat pixelFormat, int pixelsWide,
                             int pixelsHigh, const Size& /*contentSize*/)
{
    MipmapInfo level;
    level.address = static_cast<unsigned char*>(const_cast<void*>(data));
    level.len = static_cast<int>(dataLen);
    return initWithMipmaps(&level, 1, pixelFormat, pixelsWide, pixelsHigh);
}

bool Texture2D::initWithMipmaps(const MipmapInfo* mipmaps, int mipmapsNum, PixelFormat pixelFormat, int pixelsWide,
                                int pixelsHigh)
{
    if (mipmaps == nullptr || mipmapsNum < 1 || pixelsWide < 1 || pixelsHigh < 1) {
        return false;
    }
    const auto& table = getPixelFormatInfoMap();
    const auto found = table.find(pixelFormat);
    if (found == table.end()) {
        return false;
    }
    const PixelFormatInfo& info = found->second;
    // Compressed data is accepted when the GPU reports at least one of the four compression
    // families; the upload's GL error check catches the rest.
    if (info.compressed) {
        const Configuration* config = Configuration::getInstance();
        if (!config->supportsPVRTC() && !config->supportsETC() && !config->supportsS3TC() &&
            !config->supportsATITC()) {
            return false;
        }
    }

    GLint alignment = 1;
    // The alignment is worked out from the width of level 0 only. Lower mip levels have other row
    // widths, so chains and compressed data use 1, which accepts any row length.
    if (mipmapsNum == 1 && !info.compressed) {
        alignment = unpackAlignmentForRow(static_cast<unsigned int>(pixelsWide) *
                                          static_cast<unsigned int>(info.bitsPerPixel) / 8u);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);

    // Re-initialising replaces the earlier GL texture with a new name.
    if (_name != 0) {
        GL::deleteTexture(_name);
        _name = 0;
    }
    glGenTextures(1, &_name);
    GL::bindTexture2D(_name);

    const bool several = mipmapsNum > 1;
    // Mipmap filters are used only with several levels. In GL a single level under a mipmap
    // minification filter leaves the texture incomplete.
    GLint minFilter = _antialiasEnabled ? (several ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR)
                                        : (several ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, _antialiasEnabled ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // Errors left by earlier code must not be taken for ours.
    while (glGetError() != GL_NO_ERROR) {
    }

    int width = pixelsWide;
    int height = pixelsHigh;
    for (int i = 0; i < mipmapsNum; ++i) {
        const unsigned char* bytes = mipmaps[i].address;
        if (info.compressed) {
            glCompressedTexImage2D(GL_TEXTURE_2D, i, static_cast<GLenum>(info.internalFormat), width, height, 0,
                                   mipmaps[i].len, bytes);
        } else {
            glTexImage2D(GL_TEXTURE_2D, i, static_cast<GLint>(info.internalFormat), width, height, 0,
                         static_cast<GLenum>(info.format), static_cast<GLenum>(info.type), bytes);
        }
        // A level GL refuses deletes the whole texture and leaves _name 0, so updateWithData and
        // the filter setters then do nothing on GL.
        if (glGetError() != GL_NO_ERROR) {
            GL::deleteTexture(_name);
            _name = 0;
            return false;
        }
        // Each level halves, but never below 1: 100x30, then 50x15, 25x7, 12x3, 6x1, 3x1.
        width = std::max(width >> 1, 1);
        height = std::max(height >> 1, 1);
    }

    // Kept in pixels; getContentSize turns it into points.
    _contentSize = Size(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh));
    _pixelsWide = pixelsWide;
    _pixelsHigh = pixelsHigh;
    _pixelFormat = pixelFormat;
    _maxS = 1.0f;
    _maxT = 1.0f;
    _hasPremultipliedAlpha = false;
    _hasMipmaps = several;
    // Every successful init assigns this program, replacing one set before.
    setGLProgram(GLProgramCache::getInstance()->getGLProgram("ShaderPositionTexture"));
    return true;
}

bool Texture2D::initWithString(const char* text, const FontDefinition& textDefinition)
{
    // Null or empty text creates nothing.
    if (text == nullptr || text[0] == '\0') {
        return false;
    }
    int vertical = 0;
    // An unknown vertical alignment fails, while any horizontal alignment other than centre or
    // right falls back to left.
    switch (textDefinition._vertAlignment) {
    case TextVAlignment::TOP:
        vertical = kAlignLeftOrTop;
        break;
    case TextVAlignment::CENTER:
        vertical = kAlignCenter;
        break;
    case TextVAlignment::BOTTOM:
        vertical = kAlignRightOrBottom;
        break;
    default:
        return false;
    }
    int horizontal = kAlignLeftOrTop;
    if (textDefinition._alignment == TextHAlignment::CENTER) {
        horizontal = kAlignCenter;
    } else if (textDefinition._alignment == TextHAlignment::RIGHT) {
        horizontal = kAlignRightOrBottom;
    }
    // Centre and centre give (3<<4)|3 = 0x33; right and bottom give 0x22.
    const int alignment = (vertical << 4) | horizontal;

    // The font size, box and stroke are scaled to pixels so the text keeps its point size, and the
    // shadow is turned off.
    const float scale = contentScaleFactor();
    FontDefinition scaled = textDefinition;
    scaled._fontSize = static_cast<int>(static_cast<float>(scaled._fontSize) * scale);
    scaled._dimensions.width *= scale;
    scaled._dimensions.height *= scale;
    scaled._stroke._strokeSize *= scale;
    scaled._shadow._shadowEnabled = false;

    int width = 0;
    int height = 0;
    bool premultiplied = false;
    Data pixels = Device::getTextureDataForText(text, scaled, alignment, width, height, premultiplied);
    if (pixels.isNull()) {
        return false;
    }

    unsigned char* upload = pixels.getBytes();
    ssize_t uploadLen = pixels.getSize();
    // The returned bytes are taken as RGBA8888.
    PixelFormat format = PixelFormat::RGBA8888;
    // Only a default naming another format converts; AUTO keeps RGBA8888.
    if (g_defaultAlphaPixelFormat != PixelFormat::AUTO && g_defaultAlphaPixelFormat != PixelFormat::RGBA8888) {
        format = convertDataToFormat(pixels.getBytes(), pixels.getSize(), PixelFormat::RGBA8888,
                                     g_defaultAlphaPixelFormat, &upload, &uploadLen);
    }
    MipmapInfo level;
    level.address = upload;
    level.len = static_cast<int>(uploadLen);
    const bool ok = initWithMipmaps(&level, 1, format, width, height);
    // The same freeing rule as initWithImage: only a buffer the conversion allocated is freed,
    // never the Data's own bytes.
    if (upload != pixels.getBytes()) {
        std::free(upload);
    }
    if (ok) {
        _hasPremultipliedAlpha = premultiplied;
    }
    return ok;
}

bool Texture2D::updateWithData(const void* data, int offsetX, int offsetY, int width, int height)
{
    // Without a GL texture there is nothing to update.
    if (_name == 0) {
        return false;
    }
    const auto& table = getPixelFormatInfoMap();
    const auto found = table.find(_pixelFormat);
    // Compressed textures cannot be updated here. The data must be in the texture's own format and
    // type, and true only means the GL call was issued, since no GL error is read.
    if (found == table.end() || found->second.compressed) {
        return false;
    }
    GL::bindTexture2D(_name);
    glTexSubImage2D(GL_TEXTURE_2D, 0, offsetX, offsetY, width, height, static_cast<GLenum>(found->second.format),
                    static_cast<GLenum>(found->second.type), data);
    return true;
}

void Texture2D::setAntiAliasTexParameters()
{
    // A flag already set returns at once. Without a texture only the flag changes, and the next
    // initWithMipmaps applies it.
    if (_antialiasEnabled) {
        return;
    }
    _antialiasEnabled = true;
    if (_name == 0) {
        return;
    }
    GL::bindTexture2D(_name);
    // A mipmapped texture keeps a mipmap minification filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _hasMipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void Texture2D::setAliasTexParameters()
{
    if (!_antialiasEnabled) {
        return;
    }
    _antialiasEnabled = false;
    if (_name == 0) {
        return;
    }
    GL::bindTexture2D(_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _hasMipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

Texture2D::PixelFormat Texture2D::convertDataToFormat(const unsigned char* data, ssize_t dataLen,
                                                      PixelFormat originFormat, PixelFormat format,
                                                      unsigned char** outData, ssize_t* outDataLen)
{
    // For the same format, AUTO or a pair with no conversion, the output points at the input and
    // the origin format is returned; callers compare pointers to decide whether to free.
    if (format == originFormat || format == PixelFormat::AUTO || !conversionExists(originFormat, format)) {
        *outData = const_cast<unsigned char*>(data);
        *outDataLen = dataLen;
        return originFormat;
    }
    const int inSize = bytesPerPixel(originFormat);
    const int outSize = bytesPerPixel(format);
    // Bytes short of a whole pixel are dropped: 10 bytes of RGB888 make 3 pixels, or 12 bytes as
    // RGBA8888.
    const ssize_t pixelCount = dataLen / inSize;
    auto* out = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(pixelCount * outSize)));
    // A failed allocation falls back to the unconverted data rather than failing the call.
    if (out == nullptr) {
        *outData = const_cast<unsigned char*>(data);
        *outDataLen = dataLen;
        return originFormat;
    }
    for (ssize_t i = 0; i < pixelCount; ++i) {
        writePixel(out + i * outSize, format, readPixel(data + i * inSize, originFormat));
    }
    *outData = out;
    *outDataLen = pixelCount * outSize;
    return format;
}

}  // namespace reef
