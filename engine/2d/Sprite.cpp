/*
 * Implements a textured quad node that either draws itself, sending one quad command from draw, or
 * lives in a sprite batch node, where updateTransform writes its four vertices into the batch's
 * texture atlas at _atlasIndex. Creators allocate, run an initialiser and autorelease.
 * initWithTexture resets all state, then setTexture and setTextureRect fill _quad's texture
 * coordinates, offsets and vertices. Transform setters mark the sprite and its sprite children
 * dirty so a batched quad is recomputed, and the child operations keep the batch's atlas in step
 * with the child list.
 */
#include "2d/Sprite.h"

#include <algorithm>
#include <new>
#include <typeinfo>

#include "2d/Animation.h"
#include "2d/AnimationCache.h"
#include "2d/SpriteBatchNode.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "base/Log.h"
#include "base/String.h"
#include "director/Director.h"
#include "platform/Image.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

namespace reef {

const char* const Sprite::WHITE_TEXTURE_KEY = "/rf_2x2_white_image";

namespace {

// A 2 x 2 RGBA image at 8 bits a component: 2 * 2 * 4 = 16 bytes.
constexpr int kWhiteTextureSide = 2;
constexpr int kWhiteTextureBytes = kWhiteTextureSide * kWhiteTextureSide * 4;
constexpr int kBitsPerComponent = 8;

// Hands an initialised sprite to the autorelease pool, or deletes one whose set-up failed.
template <typename Init>
Sprite* finishSprite(Sprite* sprite, Init init)
{
    // When nothrow new failed, sprite is null: init is not run, and deleting null does nothing.
    if (sprite != nullptr && init(sprite)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

// Multiplies points into pixels: with factor 2, a 30-point edge is 60 pixels.
float scaleFactor() { return Director::getInstance()->getContentScaleFactor(); }

Texture2D* whiteTexture()
{
    TextureCache* cache = TextureCache::getInstance();
    // Cached under WHITE_TEXTURE_KEY, so the image is built once and later calls return the cached
    // texture.
    Texture2D* texture = cache->getTextureForKey(Sprite::WHITE_TEXTURE_KEY);
    if (texture != nullptr) {
        return texture;
    }
    unsigned char pixels[kWhiteTextureBytes];
    // Every byte 0xFF gives four opaque white pixels.
    std::fill(std::begin(pixels), std::end(pixels), 0xFF);
    auto* image = new (std::nothrow) Image();
    if (image == nullptr) {
        return nullptr;
    }
    if (image->initWithRawData(pixels, kWhiteTextureBytes, kWhiteTextureSide, kWhiteTextureSide, kBitsPerComponent,
                               false)) {
        texture = cache->addImageWithKey(image, Sprite::WHITE_TEXTURE_KEY);
    }
    // The image is released whether or not adding succeeded; on failure texture is still the null
    // from the cache lookup, and null is returned.
    image->release();
    return texture;
}

}  // namespace

Sprite* Sprite::create()
{
    return finishSprite(new (std::nothrow) Sprite(), [](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& filename)
{
    return finishSprite(new (std::nothrow) Sprite(), [&](Sprite* s) { return s->initWithFile(filename); });
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect)
{
    return finishSprite(new (std::nothrow) Sprite(), [&](Sprite* s) { return s->initWithFile(filename, rect); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture)
{
    return finishSprite(new (std::nothrow) Sprite(), [&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated)
{
    return finishSprite(new (std::nothrow) Sprite(), [&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame)
{
    // A null frame, including an unknown frame name passed on below, returns null before any
    // sprite is allocated.
    if (spriteFrame == nullptr) {
        return nullptr;
    }
    return finishSprite(new (std::nothrow) Sprite(), [&](Sprite* s) { return s->initWithSpriteFrame(spriteFrame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& spriteFrameName)
{
    return createWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName));
}

Sprite::Sprite() = default;

Sprite::~Sprite()
{
    // Drops the references taken in setSpriteFrame and setTexture.
    if (_spriteFrame != nullptr) {
        _spriteFrame->release();
    }
    if (_texture != nullptr) {
        _texture->release();
    }
}

// ---- initialisers ----

bool Sprite::init() { return initWithTexture(nullptr, Rect::ZERO); }

bool Sprite::initWithFile(const std::string& filename)
{
    // The whole image becomes the rect: a 64 x 32 texture gives Rect(0, 0, 64, 32).
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (texture == nullptr) {
        return false;
    }
    const Size size = texture->getContentSize();
    return initWithTexture(texture, Rect(0, 0, size.width, size.height));
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect)
{
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    return texture != nullptr && initWithTexture(texture, rect);
}

bool Sprite::initWithTexture(Texture2D* texture)
{
    if (texture == nullptr) {
        return false;
    }
    const Size size = texture->getContentSize();
    return initWithTexture(texture, Rect(0, 0, size.width, size.height));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) { return initWithTexture(texture, rect, false); }

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated)
{
    bool result = false;
    // If Node::init fails, result stays false, but the dirty flags below are still set.
    if (Node::init()) {
        // Every field is reset, so the call starts from a fresh sprite: no batch, not dirty, not
        // flipped, centred anchor, zeroed quad with white vertex colours.
        _batchNode = nullptr;
        _recursiveDirty = false;
        setDirty(false);
        _opacityModifyRGB = true;
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        _flippedX = false;
        setAnchorPoint(Vec2(0.5f, 0.5f));
        _offsetPosition = Vec2::ZERO;
        _quad = V3F_C4B_T2F_Quad();
        const Color4B white(255, 255, 255, 255);
        _quad.bl.colors = white;
        _quad.br.colors = white;
        _quad.tl.colors = white;
        _quad.tr.colors = white;
        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP"));
        // setTexture comes before setTextureRect because setTextureCoords reads the texture's
        // pixel size. A null texture becomes the shared white one.
        setTexture(texture);
        // The untrimmed size equals the rect size, so the content size matches the rect and the
        // trim offset is zero.
        setTextureRect(rect, rotated, rect.size);
        // Clearing the batch also writes the self-rendered vertex positions from _offsetPosition
        // and _rect.
        setBatchNode(nullptr);
        result = true;
    }
    // Leaves the sprite dirty, so the first updateTransform of a batched sprite writes its quad.
    _recursiveDirty = true;
    setDirty(true);
    return result;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame)
{
    if (spriteFrame == nullptr) {
        return false;
    }
    // Init runs first and resets state. setSpriteFrame then retains the frame and reapplies its
    // rect with the frame's rotation, offset and original size, so the result reflects the frame.
    const bool result = initWithTexture(spriteFrame->getTexture(), spriteFrame->getRect());
    setSpriteFrame(spriteFrame);
    return result;
}

bool Sprite::initWithSpriteFrameName(const std::string& spriteFrameName)
{
    return initWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName));
}

// ---- texture and rect ----

void Sprite::setTexture(const std::string& filename)
{
    // If the image cannot be loaded, setTexture(nullptr) switches to the white texture and the
    // rect stays zero-sized.
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    setTexture(texture);
    Rect rect = Rect::ZERO;
    if (texture != nullptr) {
        const Size size = texture->getContentSize();
        rect.size = size;
    }
    setTextureRect(rect);
}

void Sprite::setTexture(Texture2D* texture)
{
    // whiteTexture can itself return null, which leaves _texture null if it differs.
    if (texture == nullptr) {
        texture = whiteTexture();
    }
    // While batched the batch's texture is drawn; a different one is ignored.
    if (_batchNode == nullptr && _texture != texture) {
        if (texture != nullptr) {
            texture->retain();
        }
        if (_texture != nullptr) {
            _texture->release();
        }
        _texture = texture;
        // The blend function follows the new texture's alpha kind.
        updateBlendFunc();
    }
}

void Sprite::updateBlendFunc()
{
    // A premultiplied texture scales colours by opacity in updateColor. A null or straight-alpha
    // texture uses the non-premultiplied blend, with colours left unscaled.
    if (_texture != nullptr && _texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    }
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize)
{
    _rectRotated = rotated;
    Node::setContentSize(untrimmedSize);
    setVertexRect(rect);
    setTextureCoords(rect);

    Vec2 relativeOffset = _unflippedOffsetPositionFromCenter;
    if (_flippedX) {
        relativeOffset.x = -relativeOffset.x;
    }
    // Centres the rect in the untrimmed content, then adds the frame offset. Example: content 100
    // x 80, rect 60 x 40, offset (5, -3) gives (25, 17); flipped in x it gives (15, 17).
    _offsetPosition.x = relativeOffset.x + (_contentSize.width - _rect.size.width) / 2;
    _offsetPosition.y = relativeOffset.y + (_contentSize.height - _rect.size.height) / 2;

    // A batched quad waits for updateTransform to rewrite it in the atlas; a self-rendered one
    // gets its vertices now.
    if (_batchNode != nullptr) {
        setDirty(true);
    } else {
        updateSelfRenderedPositions();
    }
}

void Sprite::updateSelfRenderedPositions()
{
    // Corners run from the offset to offset plus rect size, in node space: offset (25, 17) with
    // rect 60 x 40 gives bl (25, 17) and tr (85, 57).
    const float x1 = _offsetPosition.x;
    const float y1 = _offsetPosition.y;
    const float x2 = x1 + _rect.size.width;
    const float y2 = y1 + _rect.size.height;
    _quad.bl.vertices = Vec3(x1, y1, 0);
    _quad.br.vertices = Vec3(x2, y1, 0);
    _quad.tl.vertices = Vec3(x1, y2, 0);
    _quad.tr.vertices = Vec3(x2, y2, 0);
}

void Sprite::setVertexRect(const Rect& rect) { _rect = rect; }

void Sprite::setTextureCoords(const Rect& rectInPoints)
{
    const float s = scaleFactor();
    // Points to pixels: factor 2 turns (10, 20, 30, 40) into (20, 40, 60, 80).
    const Rect rect(rectInPoints.origin.x * s, rectInPoints.origin.y * s, rectInPoints.size.width * s,
                    rectInPoints.size.height * s);
    // A batched sprite is drawn from the batch's texture, so its coordinates are taken against
    // that texture's size.
    Texture2D* texture = _batchNode != nullptr ? _batchNode->getTexture() : _texture;
    if (texture == nullptr) {
        return;
    }
    const float atlasWidth = static_cast<float>(texture->getPixelsWide());
    const float atlasHeight = static_cast<float>(texture->getPixelsHigh());
    if (atlasWidth <= 0.0f || atlasHeight <= 0.0f) {
        return;  // an empty texture has no coordinates to give
    }

    // A rotated rect lies in the atlas with width and height swapped, so right adds the height and
    // bottom adds the width. Corners map bl to (left, top) and tr to (right, bottom), and a flip
    // swaps top and bottom rather than left and right.
    if (_rectRotated) {
        float left = rect.origin.x / atlasWidth;
        float right = (rect.origin.x + rect.size.height) / atlasWidth;
        float top = rect.origin.y / atlasHeight;
        float bottom = (rect.origin.y + rect.size.width) / atlasHeight;
        if (_flippedX) {
            std::swap(top, bottom);
        }
        _quad.bl.texCoords = Tex2F(left, top);
        _quad.br.texCoords = Tex2F(left, bottom);
        _quad.tl.texCoords = Tex2F(right, top);
        _quad.tr.texCoords = Tex2F(right, bottom);
    } else {
        // Example: atlas 256 x 128, pixel rect (64, 32, 32, 16) gives left 0.25, right 0.375, top
        // 0.25, bottom 0.375; bl takes the bottom row and tl the top.
        float left = rect.origin.x / atlasWidth;
        float right = (rect.origin.x + rect.size.width) / atlasWidth;
        const float top = rect.origin.y / atlasHeight;
        const float bottom = (rect.origin.y + rect.size.height) / atlasHeight;
        if (_flippedX) {
            std::swap(left, right);
        }
        _quad.bl.texCoords = Tex2F(left, bottom);
        _quad.br.texCoords = Tex2F(right, bottom);
        _quad.tl.texCoords = Tex2F(left, top);
        _quad.tr.texCoords = Tex2F(right, top);
    }
}

void Sprite::setFlippedX(bool flippedX)
{
    // Only a change of flip recomputes offsets and texture coordinates, from the current rect and
    // content size.
    if (_flippedX != flippedX) {
        _flippedX = flippedX;
        setTextureRect(_rect, _rectRotated, _contentSize);
    }
}

// ---- frames ----

void Sprite::setSpriteFrame(const std::string& spriteFrameName)
{
    setSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName));
}

void Sprite::setSpriteFrame(SpriteFrame* newFrame)
{
    // A null frame is ignored and the current frame is kept.
    if (newFrame == nullptr) {
        return;
    }
    // The retain happens only for a new frame, but even the same frame reapplies its offset,
    // texture and rect.
    if (_spriteFrame != newFrame) {
        newFrame->retain();
        if (_spriteFrame != nullptr) {
            _spriteFrame->release();
        }
        _spriteFrame = newFrame;
    }
    _unflippedOffsetPositionFromCenter = newFrame->getOffset();
    Texture2D* texture = newFrame->getTexture();
    // While the sprite is batched, setTexture ignores the change.
    if (texture != _texture) {
        setTexture(texture);
    }
    _rectRotated = newFrame->isRotated();
    setTextureRect(newFrame->getRect(), _rectRotated, newFrame->getOriginalSize());
}

void Sprite::setDisplayFrame(SpriteFrame* newFrame) { setSpriteFrame(newFrame); }

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const
{
    if (frame == nullptr) {
        return false;
    }
    Texture2D* frameTexture = frame->getTexture();
    // Compares GL texture names, with a null texture taken as 0, along with the rect and the
    // unflipped offset.
    const GLuint frameName = frameTexture != nullptr ? frameTexture->getName() : 0;
    const GLuint ownName = _texture != nullptr ? _texture->getName() : 0;
    return frame->getRect().equals(_rect) && frameName == ownName &&
           frame->getOffset().equals(_unflippedOffsetPositionFromCenter);
}

SpriteFrame* Sprite::getSpriteFrame() const
{
    // Builds a new frame on each call, scaled back to pixels: with factor 2, a 30 x 40 rect
    // becomes 60 x 80.
    const float s = scaleFactor();
    return SpriteFrame::createWithTexture(
        _texture, Rect(_rect.origin.x * s, _rect.origin.y * s, _rect.size.width * s, _rect.size.height * s),
        _rectRotated, Vec2(_unflippedOffsetPositionFromCenter.x * s, _unflippedOffsetPositionFromCenter.y * s),
        Size(_contentSize.width * s, _contentSize.height * s));
}

SpriteFrame* Sprite::getDisplayFrame() const { return getSpriteFrame(); }

SpriteFrame* Sprite::displayFrame() const { return getSpriteFrame(); }

void Sprite::setDisplayFrameWithAnimationName(const std::string& animationName, ssize_t frameIndex)
{
    Animation* animation = AnimationCache::getInstance()->getAnimation(animationName);
    if (animation == nullptr) {
        return;
    }
    const auto& frames = animation->getFrames();
    // An unknown animation or an out-of-range index leaves the current frame in place.
    if (frameIndex < 0 || frameIndex >= frames.size()) {
        return;
    }
    setSpriteFrame(frames.at(frameIndex)->getSpriteFrame());
}

// ---- colour ----

void Sprite::setOpacityModifyRGB(bool modify)
{
    // Recolours only on a change.
    if (_opacityModifyRGB != modify) {
        _opacityModifyRGB = modify;
        updateColor();
    }
}

void Sprite::updateColor()
{
    // With modify on, colour (200, 100, 50) at opacity 128 uses factor 0.502 and becomes (100, 50,
    // 25); alpha stays 128.
    Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    if (_opacityModifyRGB) {
        const float factor = _displayedOpacity / 255.0f;
        color.r = static_cast<uint8_t>(color.r * factor);
        color.g = static_cast<uint8_t>(color.g * factor);
        color.b = static_cast<uint8_t>(color.b * factor);
    }
    _quad.bl.colors = color;
    _quad.br.colors = color;
    _quad.tl.colors = color;
    _quad.tr.colors = color;
    // A batched quad is written straight into the atlas if it has a slot; otherwise it is marked
    // dirty for updateTransform.
    if (_batchNode != nullptr) {
        if (_atlasIndex != INDEX_NOT_INITIALIZED && _textureAtlas != nullptr) {
            _textureAtlas->updateQuad(_quad, _atlasIndex);
        } else {
            setDirty(true);
        }
    }
}

// ---- batch ----

void Sprite::setBatchNode(SpriteBatchNode* spriteBatchNode)
{
    // Clearing invalidates the atlas slot and recomputes local vertices. Setting resets the
    // transform to the batch and takes the batch's atlas; the atlas index is not set here.
    _batchNode = spriteBatchNode;
    if (_batchNode == nullptr) {
        _atlasIndex = INDEX_NOT_INITIALIZED;
        _textureAtlas = nullptr;
        _recursiveDirty = false;
        setDirty(false);
        updateSelfRenderedPositions();
    } else {
        _transformToBatch = Mat4::IDENTITY;
        _textureAtlas = _batchNode->getTextureAtlas();
    }
}

void Sprite::updateTransform()
{
    if (isDirty()) {
        // parentSprite is null when the parent is the batch itself or is not a sprite.
        Sprite* parentSprite = _parent != _batchNode ? dynamic_cast<Sprite*>(_parent) : nullptr;
        const bool parentHidden =
            _parent != nullptr && _parent != _batchNode && parentSprite != nullptr && parentSprite->_shouldBeHidden;
        // A hidden sprite keeps its atlas slot but collapses all four vertices to the origin. The
        // parent sprite's _shouldBeHidden and _transformToBatch are read here, so they must be
        // current before this sprite updates.
        if (!_visible || parentHidden) {
            _quad.br.vertices = _quad.tl.vertices = _quad.tr.vertices = _quad.bl.vertices = Vec3(0, 0, 0);
            _shouldBeHidden = true;
        } else {
            _shouldBeHidden = false;
            // A direct batch child uses its own node-to-parent transform; a nested sprite chains
            // onto its parent sprite's transform to the batch.
            if (_parent == nullptr || _parent == _batchNode || parentSprite == nullptr) {
                _transformToBatch = getNodeToParentTransform();
            } else {
                _transformToBatch = parentSprite->_transformToBatch * getNodeToParentTransform();
            }
            const float x1 = _offsetPosition.x;
            const float y1 = _offsetPosition.y;
            const float x2 = x1 + _rect.size.width;
            const float y2 = y1 + _rect.size.height;
            const float* m = _transformToBatch.m;
            const float z = _positionZ;
            // Applies the 2D affine part of the matrix: entries 0, 1, 4 and 5 scale and rotate, 12
            // and 13 translate. z is _positionZ, untransformed. A pure translation of (100, 50)
            // moves (x1, y1) to (x1 + 100, y1 + 50).
            auto apply = [m, z](float x, float y) { return Vec3(x * m[0] + y * m[4] + m[12], x * m[1] + y * m[5] + m[13], z); };
            _quad.bl.vertices = apply(x1, y1);
            _quad.br.vertices = apply(x2, y1);
            _quad.tl.vertices = apply(x1, y2);
            _quad.tr.vertices = apply(x2, y2);
        }
        if (_textureAtlas != nullptr && _atlasIndex != INDEX_NOT_INITIALIZED) {
            _textureAtlas->updateQuad(_quad, _atlasIndex);
        }
        _recursiveDirty = false;
        setDirty(false);
    }
    // Runs whether or not this sprite was dirty.
    Node::updateTransform();
}

void Sprite::setDirtyFlagRecursively()
{
    // Stops early when already marked, so repeated setters do not walk the children again.
    if (!_recursiveDirty) {
        _recursiveDirty = true;
        setDirty(true);
        if (!_children.empty()) {
            setDirtyRecursively(true);
        }
    }
}

void Sprite::setDirtyRecursively(bool value)
{
    _recursiveDirty = value;
    setDirty(value);
    // Sprite children are marked dirty whatever value is passed; non-sprite children are skipped.
    for (Node* child : _children) {
        if (auto* sprite = dynamic_cast<Sprite*>(child)) {
            sprite->setDirtyRecursively(true);
        }
    }
}

void Sprite::setReorderChildDirtyRecursively()
{
    // Stops at an already flagged sprite; otherwise it flags each sprite ancestor up to the batch
    // node.
    if (_reorderChildDirty) {
        return;
    }
    _reorderChildDirty = true;
    for (Node* node = _parent; node != nullptr && node != _batchNode; node = node->getParent()) {
        if (auto* sprite = dynamic_cast<Sprite*>(node)) {
            sprite->setReorderChildDirtyRecursively();
        }
    }
}

// ---- transform setters: a batched quad must be recomputed ----

void Sprite::setPosition(const Vec2& position)
{
    Node::setPosition(position);
    // Each transform setter in this group hands the change to Node, then flags this sprite and its
    // sprite descendants, so batched quads are rebuilt in updateTransform.
    setDirtyFlagRecursively();
}

void Sprite::setPosition(float x, float y)
{
    Node::setPosition(x, y);
    setDirtyFlagRecursively();
}

void Sprite::setRotation(float rotation)
{
    Node::setRotation(rotation);
    setDirtyFlagRecursively();
}

void Sprite::setRotationSkewX(float rotationX)
{
    Node::setRotationSkewX(rotationX);
    setDirtyFlagRecursively();
}

void Sprite::setRotationSkewY(float rotationY)
{
    Node::setRotationSkewY(rotationY);
    setDirtyFlagRecursively();
}

void Sprite::setSkewX(float skewX)
{
    Node::setSkewX(skewX);
    setDirtyFlagRecursively();
}

void Sprite::setSkewY(float skewY)
{
    Node::setSkewY(skewY);
    setDirtyFlagRecursively();
}

void Sprite::setScaleX(float scaleX)
{
    Node::setScaleX(scaleX);
    setDirtyFlagRecursively();
}

void Sprite::setScaleY(float scaleY)
{
    Node::setScaleY(scaleY);
    setDirtyFlagRecursively();
}

void Sprite::setScale(float scale)
{
    Node::setScale(scale);
    setDirtyFlagRecursively();
}

void Sprite::setScale(float scaleX, float scaleY)
{
    Node::setScale(scaleX, scaleY);
    setDirtyFlagRecursively();
}

void Sprite::setPositionZ(float positionZ)
{
    Node::setPositionZ(positionZ);
    setDirtyFlagRecursively();
}

void Sprite::setAnchorPoint(const Vec2& anchor)
{
    Node::setAnchorPoint(anchor);
    setDirtyFlagRecursively();
}

void Sprite::setVisible(bool visible)
{
    Node::setVisible(visible);
    setDirtyFlagRecursively();
}

// Unlike the setters above, this one does not mark the sprite dirty.
void Sprite::setIgnoreAnchorPointForPosition(bool value) { Node::setIgnoreAnchorPointForPosition(value); }

// ---- children ----

void Sprite::addChild(Node* child, int zOrder, int tag)
{
    // Inside a batch, only a sprite accepted by canAdopt is added: it joins the batch's atlas
    // before the node child list, and ancestors are flagged for reordering.
    if (_batchNode != nullptr) {
        auto* sprite = dynamic_cast<Sprite*>(child);
        if (sprite == nullptr) {
            log("Sprite::addChild: only sprites can be added to a sprite inside a batch node");
            return;
        }
        if (!canAdopt(child)) {
            return;
        }
        _batchNode->appendChild(sprite);
        if (!_reorderChildDirty) {
            setReorderChildDirtyRecursively();
        }
    }
    Node::addChild(child, zOrder, tag);
}

void Sprite::addChild(Node* child, int zOrder, const std::string& name)
{
    if (_batchNode != nullptr) {
        auto* sprite = dynamic_cast<Sprite*>(child);
        if (sprite == nullptr) {
            log("Sprite::addChild: only sprites can be added to a sprite inside a batch node");
            return;
        }
        if (!canAdopt(child)) {
            return;
        }
        _batchNode->appendChild(sprite);
        if (!_reorderChildDirty) {
            setReorderChildDirtyRecursively();
        }
    }
    Node::addChild(child, zOrder, name);
}

void Sprite::reorderChild(Node* child, int zOrder)
{
    // A null child or an unchanged z-order does nothing.
    if (child == nullptr || zOrder == child->getLocalZOrder()) {
        return;
    }
    if (_batchNode != nullptr && !_reorderChildDirty) {
        setReorderChildDirtyRecursively();
        _batchNode->reorderBatch(true);
    }
    Node::reorderChild(child, zOrder);
}

void Sprite::removeChild(Node* child, bool cleanup)
{
    // Only a real child leaves the atlas, so removing a stranger does not touch the batch.
    if (_batchNode != nullptr && child != nullptr && _children.contains(child)) {
        if (auto* sprite = dynamic_cast<Sprite*>(child)) {
            _batchNode->removeSpriteFromAtlas(sprite);
        }
    }
    Node::removeChild(child, cleanup);
}

void Sprite::removeAllChildrenWithCleanup(bool cleanup)
{
    if (_batchNode != nullptr) {
        // Each sprite child leaves the batch atlas before Node drops the children.
        for (Node* child : _children) {
            if (auto* sprite = dynamic_cast<Sprite*>(child)) {
                _batchNode->removeSpriteFromAtlas(sprite);
            }
        }
    }
    Node::removeAllChildrenWithCleanup(cleanup);
}

void Sprite::sortAllChildren()
{
    // Sorts only after a reorder was flagged.
    if (!_reorderChildDirty) {
        return;
    }
    // Stable: batched sprites all carry arrival 0 after a renumbering, so ties keep their order.
    std::stable_sort(_children.begin(), _children.end(), compareChildOrder);
    // Inside a batch, each child also sorts its own children.
    if (_batchNode != nullptr) {
        for (Node* child : _children) {
            child->sortAllChildren();
        }
    }
    _reorderChildDirty = false;
}

// ---- drawing ----

void Sprite::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // A plain sprite without children is most of a large scene. Its draw reads only the transform it
    // is given, so the director's matrix stack, which a node's visit loads with its model-view for
    // the draw and its children, is left alone: nobody would see it. Subclasses, which may draw
    // otherwise, and sprites with children are visited as every node is.
    if (!_children.empty() || typeid(*this) != typeid(Sprite)) {
        Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    if (!_visible) {
        return;
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (isVisitableByVisitingCamera()) {
        // The typeid test above makes this an exact Sprite, so draw is called directly with the
        // model-view transform.
        Sprite::draw(renderer, _modelViewTransform, flags);
    }
}

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    // Visibility is recomputed only when the transform changed; otherwise the cached _insideBounds
    // is used.
    if ((flags & FLAGS_TRANSFORM_DIRTY) != 0) {
        _insideBounds = renderer->checkVisibility(transform, _contentSize);
    }
    // A sprite without a texture, or outside the view, adds no command.
    if (_insideBounds && _texture != nullptr) {
        _quadCommand.init(_globalZOrder, _texture->getName(), getGLProgramState(), _blendFunc, &_quad, 1, transform,
                          flags);
        renderer->addCommand(&_quadCommand);
    }
}

std::string Sprite::getDescription() const
{
    GLuint textureId = 0;
    // A batched sprite reports the batch's texture, the one it is drawn with.
    if (_batchNode != nullptr) {
        Texture2D* texture = _batchNode->getTexture();
        textureId = texture != nullptr ? texture->getName() : 0;
    } else if (_texture != nullptr) {
        textureId = _texture->getName();
    }
    return StringUtils::format("<Sprite | Tag = %d, TextureID = %d>", _tag, static_cast<int>(textureId));
}

}  // namespace reef
