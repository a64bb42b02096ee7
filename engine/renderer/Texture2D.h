// One GL texture with what the renderer and the nodes need to know about it: pixel format, size in
// pixels and points, premultiplied alpha, mip levels, filtering and its default shader program. Made
// from decoded images, raw pixels or text rendered by the platform. Main (GL) thread only.
#pragma once

#include <sys/types.h>

#include <string>

#include "base/Ref.h"
#include "math/Size.h"
#include "platform/PixelFormat.h"
#include "renderer/GL.h"

namespace reef {

class GLProgram;
class Image;
struct FontDefinition;
struct MipmapInfo;

class Texture2D : public Ref {
public:
    // One table of pixel formats for images and textures.
    using PixelFormat = reef::PixelFormat;
    using PixelFormatInfo = reef::PixelFormatInfo;
    using PixelFormatInfoMap = reef::PixelFormatInfoMap;

    Texture2D();
    ~Texture2D() override;

    // With the process-wide default alpha pixel format.
    bool initWithImage(Image* image);
    // AUTO or NONE keep the image's own format; other formats convert uncompressed single-level pixels.
    bool initWithImage(Image* image, PixelFormat format);
    // One level; the content size becomes pixelsWide x pixelsHigh whatever is passed.
    bool initWithData(const void* data, ssize_t dataLen, PixelFormat pixelFormat, int pixelsWide, int pixelsHigh,
                      const Size& contentSize);
    // Uploads the levels (largest first); replaces an earlier GL texture of this object.
    bool initWithMipmaps(const MipmapInfo* mipmaps, int mipmapsNum, PixelFormat pixelFormat, int pixelsWide,
                         int pixelsHigh);
    // Renders the text with the platform's text renderer; false for null or empty text.
    bool initWithString(const char* text, const FontDefinition& textDefinition);
    // Replaces a rectangle of level 0; false without a GL texture.
    bool updateWithData(const void* data, int offsetX, int offsetY, int width, int height);

    void setAntiAliasTexParameters();
    void setAliasTexParameters();
    bool isAntiAliasEnabled() const { return _antialiasEnabled; }

    GLuint getName() const { return _name; }
    PixelFormat getPixelFormat() const { return _pixelFormat; }
    int getPixelsWide() const { return _pixelsWide; }
    int getPixelsHigh() const { return _pixelsHigh; }
    float getMaxS() const { return _maxS; }
    float getMaxT() const { return _maxT; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    bool hasMipmaps() const { return _hasMipmaps; }
    const Size& getContentSizeInPixels() const { return _contentSize; }
    // The size in pixels divided by the director's content scale factor.
    Size getContentSize() const;

    // Retains the new program before releasing the old one.
    void setGLProgram(GLProgram* program);
    GLProgram* getGLProgram() const { return _shaderProgram; }

    // Bits per pixel of this texture's format; 0 for AUTO and NONE.
    unsigned int getBitsPerPixelForFormat() const;
    static unsigned int getBitsPerPixelForFormat(PixelFormat format);

    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();
    static const PixelFormatInfoMap& getPixelFormatInfoMap();

    virtual std::string getDescription() const;

    // Converts between uncompressed formats. Returns the format produced: the wanted one with a new
    // malloc'd buffer in *outData (the caller frees it), or the original with *outData = data when
    // there is no such conversion.
    static PixelFormat convertDataToFormat(const unsigned char* data, ssize_t dataLen, PixelFormat originFormat,
                                           PixelFormat format, unsigned char** outData, ssize_t* outDataLen);

private:
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    PixelFormat _pixelFormat = PixelFormat::AUTO;
    int _pixelsWide = 0;
    int _pixelsHigh = 0;
    GLuint _name = 0;
    float _maxS = 0.0f;
    float _maxT = 0.0f;
    Size _contentSize;
    bool _hasPremultipliedAlpha = false;
    bool _hasMipmaps = false;
    GLProgram* _shaderProgram = nullptr;
    bool _antialiasEnabled = true;
};

}  // namespace reef
