/*
 * Stores each frame's rect, offset and original size twice, in pixels and in points, converting
 * with the director's content scale factor at the moment of each init or setter. The create
 * functions allocate, run the matching init and autorelease the result. The short inits take a
 * rect in points; the long ones take pixel values. A frame either retains a texture or keeps only
 * a file name, which getTexture resolves through the texture cache on each call.
 */
#include "2d/SpriteFrame.h"

#include <new>

#include "director/Director.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace reef {

namespace {

float scaleFactor() { return Director::getInstance()->getContentScaleFactor(); }

// Example with scale factor 2: points (10, 5, 32, 16) become pixels (20, 10, 64, 32), and
// rectInPointsOf divides back.
Rect rectInPixelsOf(const Rect& points)
{
    const float s = scaleFactor();
    return Rect(points.origin.x * s, points.origin.y * s, points.size.width * s, points.size.height * s);
}

Rect rectInPointsOf(const Rect& pixels)
{
    const float s = scaleFactor();
    return Rect(pixels.origin.x / s, pixels.origin.y / s, pixels.size.width / s, pixels.size.height / s);
}

template <typename Init>
SpriteFrame* makeFrame(Init init)
{
    // Returns null only when allocation fails; otherwise the frame is initialized and
    // autoreleased.
    auto* frame = new (std::nothrow) SpriteFrame();
    if (frame == nullptr) {
        return nullptr;
    }
    init(frame);
    frame->autorelease();
    return frame;
}

}  // namespace

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect)
{
    return makeFrame([&](SpriteFrame* f) { f->initWithTextureFilename(filename, rect); });
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize)
{
    return makeFrame([&](SpriteFrame* f) { f->initWithTextureFilename(filename, rect, rotated, offset, originalSize); });
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect)
{
    return makeFrame([&](SpriteFrame* f) { f->initWithTexture(texture, rect); });
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                            const Size& originalSize)
{
    return makeFrame([&](SpriteFrame* f) { f->initWithTexture(texture, rect, rotated, offset, originalSize); });
}

SpriteFrame::SpriteFrame() = default;

SpriteFrame::~SpriteFrame()
{
    if (_texture != nullptr) {
        _texture->release();
    }
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect)
{
    // The rect in points is converted to pixels, and its pixel size also serves as the original
    // size. With a zero offset, the frame counts as untrimmed.
    const Rect pixels = rectInPixelsOf(rect);
    return initWithTexture(texture, pixels, false, Vec2::ZERO, pixels.size);
}

bool SpriteFrame::initWithTextureFilename(const std::string& filename, const Rect& rect)
{
    const Rect pixels = rectInPixelsOf(rect);
    return initWithTextureFilename(filename, pixels, false, Vec2::ZERO, pixels.size);
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize)
{
    // Inputs are pixels. Each point value is the pixel value divided by the scale factor read once
    // here; an offset of (4, -2) at factor 2 stores (2, -1) in points.
    setTexture(texture);
    const float s = scaleFactor();
    _rectInPixels = rect;
    _rect = rectInPointsOf(rect);
    _offsetInPixels = offset;
    _offset = Vec2(offset.x / s, offset.y / s);
    _originalSizeInPixels = originalSize;
    _originalSize = Size(originalSize.width / s, originalSize.height / s);
    _rotated = rotated;
    return true;
}

bool SpriteFrame::initWithTextureFilename(const std::string& filename, const Rect& rect, bool rotated,
                                          const Vec2& offset, const Size& originalSize)
{
    // Any held texture is released first, so getTexture falls back to loading the file name
    // through the cache.
    setTexture(nullptr);
    _textureFilename = filename;
    return initWithTexture(nullptr, rect, rotated, offset, originalSize);
}

void SpriteFrame::setRectInPixels(const Rect& rectInPixels)
{
    _rectInPixels = rectInPixels;
    _rect = rectInPointsOf(rectInPixels);
}

void SpriteFrame::setRect(const Rect& rect)
{
    _rect = rect;
    _rectInPixels = rectInPixelsOf(rect);
}

void SpriteFrame::setOffsetInPixels(const Vec2& offsetInPixels)
{
    const float s = scaleFactor();
    _offsetInPixels = offsetInPixels;
    _offset = Vec2(offsetInPixels.x / s, offsetInPixels.y / s);
}

void SpriteFrame::setOffset(const Vec2& offsets)
{
    // Pixels and points are kept in step: an offset of (3, 3) points at factor 2 stores (6, 6)
    // pixels.
    const float s = scaleFactor();
    _offset = offsets;
    _offsetInPixels = Vec2(offsets.x * s, offsets.y * s);
}

Texture2D* SpriteFrame::getTexture()
{
    // A held texture is returned first. Otherwise the cache loads or reuses the file's texture,
    // which this frame does not keep, so each call asks the cache again. With neither a texture
    // nor a file name, the result is null.
    if (_texture != nullptr) {
        return _texture;
    }
    if (!_textureFilename.empty()) {
        return TextureCache::getInstance()->addImage(_textureFilename);
    }
    return nullptr;
}

void SpriteFrame::setTexture(Texture2D* texture)
{
    if (_texture == texture) {
        return;
    }
    if (texture != nullptr) {
        texture->retain();
    }
    if (_texture != nullptr) {
        _texture->release();
    }
    _texture = texture;
}

SpriteFrame* SpriteFrame::clone() const
{
    auto* copy = new (std::nothrow) SpriteFrame();
    if (copy == nullptr) {
        return nullptr;
    }
    // The copy gets the pixel values and file name first, which leaves it without a texture. Only
    // then does it share and retain this frame's texture.
    copy->initWithTextureFilename(_textureFilename, _rectInPixels, _rotated, _offsetInPixels, _originalSizeInPixels);
    copy->setTexture(_texture);
    copy->autorelease();
    return copy;
}

}  // namespace reef
