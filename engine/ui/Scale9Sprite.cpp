/*
 * Builds and draws a nine-slice sprite. updateWithSprite keeps one retained source image, and
 * createSlicedSprites cuts that image's frame rectangle into nine texture cells using the cap
 * insets. Each cell with area becomes a retained slice sprite held in _protectedChildren. Size,
 * anchor and inset setters only mark positions dirty or re-cut; the slices are actually placed
 * when visit calls sortAllProtectedChildren, which runs layoutSlices once and then sorts the
 * slices. The slices live only in _protectedChildren, so lifecycle calls, colour and opacity are
 * forwarded to them by hand.
 */
#include "ui/Scale9Sprite.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "director/Director.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"
#include "ui/Widget.h"

namespace reef {
namespace ui {

namespace {

// Intersection of a cell with the trimmed image's pixel rectangle; never a negative size.
Rect intersect(const Rect& a, const Rect& b)
{
    const float x = std::max(a.origin.x, b.origin.x);
    const float y = std::max(a.origin.y, b.origin.y);
    const float right = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width);
    const float bottom = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height);
    return Rect(x, y, std::max(right - x, 0.0f), std::max(bottom - y, 0.0f));
}

// The cell of an upright image that lies rotated by a quarter turn at (ix, iy) in its texture.
Rect rotatedCell(const Rect& cell, float ix, float iy, float h)
{
    // Width and height swap, and the cell's distance from the image's bottom edge (h - y - height)
    // becomes its x offset. For example, cell (0,0,10,20) of an image 60 high placed at (100,50)
    // maps to (140,50,20,10).
    return Rect(ix + h - cell.origin.y - cell.size.height, iy + cell.origin.x, cell.size.height, cell.size.width);
}

// Autoreleases an object whose init succeeded. Otherwise it deletes the object, which does nothing
// for nullptr, so a failed construction or init yields nullptr without leaking.
template <class T>
T* make(T* made, bool ok)
{
    if (made != nullptr && ok) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

}  // namespace

// The sprite is positioned by its middle by default. No image exists yet, so the anchor is not
// forwarded anywhere.
Scale9Sprite::Scale9Sprite() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Scale9Sprite::~Scale9Sprite()
{
    // Exits and releases the nine slices first, then drops the retain on the source image taken in
    // updateWithSprite.
    removeSlices();
    REEF_SAFE_RELEASE(_scale9Image);
}

// Each factory pairs a nothrow new with one init call and hands both to make, which autoreleases
// the object or deletes it.
Scale9Sprite* Scale9Sprite::create()
{
    auto* made = new (std::nothrow) Scale9Sprite();
    return make(made, made != nullptr && made->init());
}

Scale9Sprite* Scale9Sprite::create(const std::string& file)
{
    auto* made = new (std::nothrow) Scale9Sprite();
    return make(made, made != nullptr && made->initWithFile(file));
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets)
{
    auto* made = new (std::nothrow) Scale9Sprite();
    return make(made, made != nullptr && made->initWithFile(file, rect, capInsets));
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets)
{
    auto* made = new (std::nothrow) Scale9Sprite();
    return make(made, made != nullptr && made->initWithSpriteFrameName(name, capInsets));
}

// Succeeds with no image, giving an empty sprite that setSpriteFrame or updateWithSprite can fill
// later.
bool Scale9Sprite::init() { return initWithSprite(nullptr, Rect::ZERO, Rect::ZERO); }

// A zero rect means the whole texture; updateWithSprite works this out.
bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets)
{
    return initWithSprite(Sprite::create(file), rect, capInsets);
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect) { return initWithFile(file, rect, Rect::ZERO); }

// Same as initWithFile(file, ZERO, capInsets): the whole texture cut by the given insets. The
// swapped parameter order only selects this overload.
bool Scale9Sprite::initWithFile(const Rect& capInsets, const std::string& file)
{
    return initWithFile(file, Rect::ZERO, capInsets);
}

bool Scale9Sprite::initWithFile(const std::string& file) { return initWithFile(file, Rect::ZERO); }

// Passes the frame's rect, rotation, trim offset and untrimmed size, so the slices are cut from
// the frame's packed region of a shared texture.
bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets)
{
    if (spriteFrame == nullptr) {
        return false;
    }
    return initWithSprite(Sprite::createWithSpriteFrame(spriteFrame), spriteFrame->getRect(), spriteFrame->isRotated(),
                          spriteFrame->getOffset(), spriteFrame->getOriginalSize(), capInsets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame) { return initWithSpriteFrame(spriteFrame, Rect::ZERO); }

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name, const Rect& capInsets)
{
    // Returns false when the cache has no frame under this name, leaving the object without an
    // image.
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (frame == nullptr) {
        return false;
    }
    return initWithSpriteFrame(frame, capInsets);
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name) { return initWithSpriteFrameName(name, Rect::ZERO); }

bool Scale9Sprite::initWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets)
{
    // Treats the image as untrimmed: no offset, and an untrimmed size equal to rect.size.
    return initWithSprite(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

bool Scale9Sprite::initWithSprite(Sprite* sprite, const Rect& rect, const Rect& capInsets)
{
    return initWithSprite(sprite, rect, false, capInsets);
}

bool Scale9Sprite::initWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& untrimmedSize, const Rect& capInsets)
{
    if (sprite != nullptr) {
        updateWithSprite(sprite, rect, rotated, offset, untrimmedSize, capInsets);
    }
    // A missing image still gives an empty, usable nine-slice sprite.
    return true;
}

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated, const Rect& capInsets)
{
    // batchNode is dereferenced without a check and must be non-null. Only its texture is used;
    // the batch node itself is not kept.
    return initWithSprite(Sprite::createWithTexture(batchNode->getTexture()), rect, rotated, capInsets);
}

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets)
{
    return initWithBatchNode(batchNode, rect, false, capInsets);
}

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets)
{
    return updateWithSprite(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rectIn, bool rotated, const Vec2& offset,
                                    const Size& untrimmedSizeIn, const Rect& capInsets)
{
    // Read before removeSlices so the values can be reapplied once new slices exist.
    const uint8_t opacity = getOpacity();
    const Color3B color = getColor();

    removeSlices();
    // Clearing the draw list after releasing leaves no stale slice pointers for visit or the
    // colour updates.
    _protectedChildren.clear();

    if (sprite != nullptr) {
        if (sprite->getSpriteFrame() == nullptr) {
            // A sprite without a frame fails here, after the old slices are already gone.
            return false;
        }
        // The first sprite given becomes the retained image. Later sprites only lend their frame,
        // so the held object and settings made on it, such as the shader from setState, carry
        // over.
        if (_scale9Image == nullptr) {
            _scale9Image = sprite;
            _scale9Image->retain();
        } else if (_scale9Image != sprite) {
            _scale9Image->setSpriteFrame(sprite->getSpriteFrame());
        }
    }
    // With a null sprite this falls back on the image already held, which is how setCapInsets and
    // setScale9Enabled re-cut.
    if (_scale9Image == nullptr || _scale9Image->getSpriteFrame() == nullptr) {
        return false;
    }

    _capInsets = capInsets;
    Rect rect = rectIn;
    // A zero rect means the whole texture; a 64 x 32 texture gives (0,0,64,32).
    if (rect.equals(Rect::ZERO)) {
        const Size textureSize = _scale9Image->getTexture()->getContentSize();
        rect = Rect(0.0f, 0.0f, textureSize.width, textureSize.height);
    }
    Size untrimmedSize = untrimmedSizeIn;
    // A zero untrimmed size means the image was not trimmed.
    if (untrimmedSize.equals(Size::ZERO)) {
        untrimmedSize = rect.size;
    }
    _spriteRect = rect;
    _offset = offset;
    _spriteFrameRotated = rotated;
    _originalSize = untrimmedSize;
    // Every new image resets the preferred size to the natural size.
    _preferredSize = _originalSize;
    // _capInsets keeps the insets as passed in. _capInsetsInternal may be replaced by default
    // thirds in createSlicedSprites.
    _capInsetsInternal = capInsets;

    // With slicing off no slices are made, and visit draws the whole image instead.
    if (_scale9Enabled) {
        createSlicedSprites();
    }
    // Set after cutting so that setContentSize marks positions dirty for the next visit.
    setContentSize(_originalSize);
    // The first successful call keeps default colour and opacity. Later calls reapply the opacity
    // and colour saved at the start.
    if (_spritesGenerated) {
        setOpacity(opacity);
        setColor(color);
    }
    _spritesGenerated = true;
    return true;
}

void Scale9Sprite::createSlicedSprites()
{
    // Works in the untrimmed image's coordinates, w x h with y growing downward from the top edge,
    // then maps each cell to a texture rectangle.
    const float w = _originalSize.width;
    const float h = _originalSize.height;
    const Rect& r = _spriteRect;
    // Gives where the trimmed pixels start inside the untrimmed image: half the trimmed-away
    // margin plus the frame offset, rounded up. For example, w = 100, trimmed width 80 and
    // offset.x = 4 give ceil(4 + 10) = 14.
    const Vec2 offsetPosition(std::ceil(_offset.x + (w - r.size.width) / 2.0f),
                              std::ceil(_offset.y + (h - r.size.height) / 2.0f));

    // Zero insets mean equal thirds. A 90 x 60 image gets insets (30,20,30,20), so every cell is
    // 30 x 20.
    if (_capInsetsInternal.equals(Rect::ZERO)) {
        _capInsetsInternal = Rect(w / 3.0f, h / 3.0f, w / 3.0f, h / 3.0f);
    }

    // imageRect.origin is where the untrimmed image's top-left would sit in the texture, so adding
    // it moves a cell into texture space. For a rotated frame the x and y offsets trade places.
    Rect imageRect(r.origin.x - offsetPosition.x, r.origin.y - offsetPosition.y, w, h);
    if (_spriteFrameRotated) {
        imageRect = Rect(r.origin.x - offsetPosition.y, r.origin.y - offsetPosition.x, w, h);
    }

    const float left = _capInsetsInternal.origin.x;
    const float top = _capInsetsInternal.origin.y;
    const float centerW = _capInsetsInternal.size.width;
    const float centerH = _capInsetsInternal.size.height;
    // right and bottom are what remains after the left or top cap and the centre. For example, w =
    // 90, left = 30 and centerW = 30 leave right = 30.
    const float right = w - (left + centerW);
    const float bottom = h - (top + centerH);

    enum { TL, T, TR, L, C, R, BL, B, BR, kCells };
    Rect cells[kCells] = {
        Rect(0, 0, left, top),
        Rect(left, 0, centerW, top),
        Rect(left + centerW, 0, right, top),
        Rect(0, top, left, centerH),
        Rect(left, top, centerW, centerH),
        Rect(left + centerW, top, right, centerH),
        Rect(0, top + centerH, left, bottom),
        Rect(left, top + centerH, centerW, bottom),
        Rect(left + centerW, top + centerH, right, bottom),
    };
    // The untrimmed corner and centre cells are copied before clipping. Their sizes drive
    // layoutSlices, so a trimmed-away margin still takes up space on screen.
    Rect untrimmedTopLeft = cells[TL];
    Rect untrimmedCenter = cells[C];
    Rect untrimmedBottomRight = cells[BR];

    // When the condition holds, cells are clipped to the trimmed pixels. A cell lying wholly in
    // the cut margin ends with zero width or height and gets no sprite.
    if (left + centerW <= w || top + centerH <= h) {
        const Rect pixels(offsetPosition.x, offsetPosition.y, r.size.width, r.size.height);
        for (Rect& cell : cells) {
            cell = intersect(cell, pixels);
        }
    }

    // Maps a cell from image to texture coordinates in place, through rotatedCell for rotated
    // frames.
    auto toTexture = [&](Rect& cell) {
        if (_spriteFrameRotated) {
            cell = rotatedCell(cell, imageRect.origin.x, imageRect.origin.y, h);
        } else {
            cell.origin.x += imageRect.origin.x;
            cell.origin.y += imageRect.origin.y;
        }
    };
    for (Rect& cell : cells) {
        toTexture(cell);
    }
    toTexture(untrimmedTopLeft);
    toTexture(untrimmedCenter);
    toTexture(untrimmedBottomRight);

    _topLeftSize = untrimmedTopLeft.size;
    _centerSize = untrimmedCenter.size;
    _bottomRightSize = untrimmedBottomRight.size;

    // Gives how far the clipped centre's midpoint sits from the untrimmed centre's midpoint. For
    // example, untrimmed (30,20,30,20) and clipped (32,20,28,20) give (1,0). The unrotated y term
    // is reversed because cell y grows downward while node y grows upward.
    const Rect& ct = cells[C];
    const Rect& cu = untrimmedCenter;
    if (_spriteFrameRotated) {
        _centerOffset = Vec2((ct.origin.y + ct.size.width / 2) - (cu.origin.y + cu.size.width / 2),
                             (ct.origin.x + ct.size.height / 2) - (cu.origin.x + cu.size.height / 2));
    } else {
        _centerOffset = Vec2((ct.origin.x + ct.size.width / 2) - (cu.origin.x + cu.size.width / 2),
                             (cu.origin.y + cu.size.height / 2) - (ct.origin.y + ct.size.height / 2));
    }

    Texture2D* texture = _scale9Image->getTexture();
    // A cell with no area gets no sprite, leaving its field null for layoutSlices and removeSlices
    // to skip. Every sprite made is retained for its field and appended to the draw list, which
    // then needs sorting.
    auto slice = [&](Sprite*& field, const Rect& cell) {
        if (cell.size.width <= 0.0f || cell.size.height <= 0.0f) {
            return;
        }
        field = Sprite::createWithTexture(texture, cell, _spriteFrameRotated);
        field->retain();
        _protectedChildren.pushBack(field);
        _reorderProtectedChildDirty = true;
    };
    // The centre is pushed first and the corners last. The stable sort keeps this order among
    // slices with equal z-order and arrival, so edges draw over the centre and corners over the
    // edges.
    slice(_centerSprite, cells[C]);
    slice(_topSprite, cells[T]);
    slice(_bottomSprite, cells[B]);
    slice(_leftSprite, cells[L]);
    slice(_rightSprite, cells[R]);
    slice(_topLeftSprite, cells[TL]);
    slice(_topRightSprite, cells[TR]);
    slice(_bottomLeftSprite, cells[BL]);
    slice(_bottomRightSprite, cells[BR]);
}

void Scale9Sprite::layoutSlices()
{
    const Size size = _contentSize;
    const float capsWidth = _topLeftSize.width + _bottomRightSize.width;
    const float capsHeight = _topLeftSize.height + _bottomRightSize.height;
    // Below the size of its caps the sprite shrinks its corners (and the edges beside them) to fit, and
    // the centre gets no room; stretching the centre by a negative factor would flip it over the corners.
    const float cornerScaleX = size.width < capsWidth ? std::max(size.width, 0.0f) / capsWidth : 1.0f;
    const float cornerScaleY = size.height < capsHeight ? std::max(size.height, 0.0f) / capsHeight : 1.0f;
    // A centre cell of no width or height has nothing to stretch: it stays unscaled on that axis.
    const float sx = _centerSize.width > 0.0f && cornerScaleX == 1.0f
                         ? (size.width - capsWidth) / _centerSize.width
                         : 0.0f;
    const float sy = _centerSize.height > 0.0f && cornerScaleY == 1.0f
                         ? (size.height - capsHeight) / _centerSize.height
                         : 0.0f;
    // rw and rh are the stretched centre's size. For example, corners 20 + 20 and a centre 20 wide
    // at width 100 give sx = (100 - 40) / 20 = 3 and rw = 60. At width 30, cornerScaleX = 0.75 and
    // sx = 0.
    const float rw = _centerSize.width * sx;
    const float rh = _centerSize.height * sy;
    const float ox = _centerOffset.x * sx;
    const float oy = _centerOffset.y * sy;
    // tlw and brh are the scaled left and bottom cap sizes, which put the centre's bottom-left
    // corner at (tlw, brh).
    const float tlw = _topLeftSize.width * cornerScaleX;
    const float brh = _bottomRightSize.height * cornerScaleY;

    // Skips null slices, which are cells that were cut away or never made.
    auto place = [](Sprite* sprite, const Vec2& anchor, const Vec2& position, float scaleX, float scaleY) {
        if (sprite != nullptr) {
            sprite->setAnchorPoint(anchor);
            sprite->setPosition(position);
            sprite->setScaleX(scaleX);
            sprite->setScaleY(scaleY);
        }
    };
    // Each sprite is anchored on the side that touches the centre rectangle, so it extends outward
    // from it. Edges and the centre also shift by _centerOffset, scaled with the stretch.
    place(_bottomLeftSprite, Vec2(1, 1), Vec2(tlw, brh), cornerScaleX, cornerScaleY);
    place(_bottomRightSprite, Vec2(0, 1), Vec2(tlw + rw, brh), cornerScaleX, cornerScaleY);
    place(_topLeftSprite, Vec2(1, 0), Vec2(tlw, brh + rh), cornerScaleX, cornerScaleY);
    place(_topRightSprite, Vec2(0, 0), Vec2(tlw + rw, brh + rh), cornerScaleX, cornerScaleY);
    place(_leftSprite, Vec2(1, 0.5f), Vec2(tlw, brh + rh / 2 + oy), cornerScaleX, sy);
    place(_rightSprite, Vec2(0, 0.5f), Vec2(tlw + rw, brh + rh / 2 + oy), cornerScaleX, sy);
    place(_topSprite, Vec2(0.5f, 0), Vec2(tlw + rw / 2 + ox, brh + rh), sx, cornerScaleY);
    place(_bottomSprite, Vec2(0.5f, 1), Vec2(tlw + rw / 2 + ox, brh), sx, cornerScaleY);
    place(_centerSprite, Vec2(0.5f, 0.5f), Vec2(tlw + rw / 2 + ox, brh + rh / 2 + oy), sx, sy);
}

void Scale9Sprite::removeSlices()
{
    Sprite** slices[] = {&_topLeftSprite, &_topSprite,        &_topRightSprite, &_leftSprite,       &_centerSprite,
                         &_rightSprite,   &_bottomLeftSprite, &_bottomSprite,   &_bottomRightSprite};
    for (Sprite** slice : slices) {
        // Running slices get onExit, pairing the onEnter they received through this node. Every
        // field is then released and nulled, so the next cut starts empty.
        if (*slice != nullptr && (*slice)->isRunning()) {
            (*slice)->onExit();
        }
    }
    for (Sprite** slice : slices) {
        REEF_SAFE_RELEASE_NULL(*slice);
    }
}

void Scale9Sprite::setCapInsets(const Rect& capInsets)
{
    // updateWithSprite resets the content size to the natural size, so the size saved here is put
    // back afterwards.
    const Size contentSize = _contentSize;
    updateWithSprite(_scale9Image, _spriteRect, _spriteFrameRotated, _offset, _originalSize, capInsets);
    setContentSize(contentSize);
}

void Scale9Sprite::setPreferredSize(const Size& size)
{
    // updateWithSprite later resets both the preferred and the content size to the natural size.
    setContentSize(size);
    _preferredSize = size;
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets)
{
    // spriteFrame is dereferenced without a null check. When an image is already held, the new
    // sprite only hands its frame over; when none is held, it becomes the image.
    Sprite* sprite = Sprite::createWithTexture(spriteFrame->getTexture());
    updateWithSprite(sprite, spriteFrame->getRect(), spriteFrame->isRotated(), spriteFrame->getOffset(),
                     spriteFrame->getOriginalSize(), capInsets);
}

void Scale9Sprite::setScale9Enabled(bool enabled)
{
    if (_scale9Enabled == enabled) {
        return;
    }
    // Toggling discards the slices and marks transforms dirty. It re-cuts only when turning on
    // with an image; when turning off, visit draws the whole image.
    _scale9Enabled = enabled;
    removeSlices();
    _protectedChildren.clear();
    _transformUpdated = _transformDirty = _inverseDirty = true;
    if (_scale9Enabled && _scale9Image != nullptr) {
        updateWithSprite(_scale9Image, _spriteRect, _spriteFrameRotated, _offset, _originalSize, _capInsets);
    }
    _positionsAreDirty = true;
}

void Scale9Sprite::setState(State state)
{
    // Takes Widget's shared gray or normal state and changes nothing when that state is missing.
    // The image always takes it; the slices take it only while slicing is on.
    GLProgramState* programState = state == State::GRAY ? Widget::getGrayGLProgramState()
                                                        : Widget::getNormalGLProgramState();
    if (programState == nullptr) {
        return;
    }
    if (_scale9Image != nullptr) {
        _scale9Image->setGLProgramState(programState);
    }
    if (_scale9Enabled) {
        for (Node* child : _protectedChildren) {
            child->setGLProgramState(programState);
        }
    }
}

// ---- flipping and scale ----

void Scale9Sprite::setFlippedX(bool flippedX)
{
    // The scale is read through the getter before the flag changes, so its magnitude is kept and
    // only the stored sign flips. For example, scale 2 becomes a node scale of -2.
    const float scale = getScaleX();
    _flippedX = flippedX;
    setScaleX(scale);
}

void Scale9Sprite::setFlippedY(bool flippedY)
{
    const float scale = getScaleY();
    _flippedY = flippedY;
    setScaleY(scale);
}

// A flip is stored as a negative node scale, and the getter undoes it, so callers see the
// unflipped value.
void Scale9Sprite::setScaleX(float scaleX) { Node::setScaleX(_flippedX ? -scaleX : scaleX); }

float Scale9Sprite::getScaleX() const { return _flippedX ? -Node::getScaleX() : Node::getScaleX(); }

void Scale9Sprite::setScaleY(float scaleY) { Node::setScaleY(_flippedY ? -scaleY : scaleY); }

float Scale9Sprite::getScaleY() const { return _flippedY ? -Node::getScaleY() : Node::getScaleY(); }

void Scale9Sprite::setScale(float scale)
{
    // Goes through the overridden setters so flips apply; z has no flip.
    setScaleX(scale);
    setScaleY(scale);
    setScaleZ(scale);
}

void Scale9Sprite::setScale(float scaleX, float scaleY)
{
    setScaleX(scaleX);
    setScaleY(scaleY);
}

// Reports only the x scale.
float Scale9Sprite::getScale() const { return getScaleX(); }

// ---- node overrides ----

void Scale9Sprite::setAnchorPoint(const Vec2& anchorPoint)
{
    // With slicing off, the whole image follows the node's anchor and is repositioned on the next
    // sort. Slices take their anchors from layoutSlices instead.
    Node::setAnchorPoint(anchorPoint);
    if (!_scale9Enabled && _scale9Image != nullptr) {
        _scale9Image->setAnchorPoint(anchorPoint);
        _positionsAreDirty = true;
    }
}

void Scale9Sprite::setContentSize(const Size& size)
{
    // Does no layout itself; the slices are placed on the next visit.
    Node::setContentSize(size);
    _positionsAreDirty = true;
}

void Scale9Sprite::onEnter()
{
    // Slices are not in _children, so lifecycle calls are forwarded to them here and in the four
    // overrides below.
    Node::onEnter();
    for (Node* child : _protectedChildren) {
        child->onEnter();
    }
}

void Scale9Sprite::onEnterTransitionDidFinish()
{
    Node::onEnterTransitionDidFinish();
    for (Node* child : _protectedChildren) {
        child->onEnterTransitionDidFinish();
    }
}

void Scale9Sprite::onExit()
{
    Node::onExit();
    for (Node* child : _protectedChildren) {
        child->onExit();
    }
}

void Scale9Sprite::onExitTransitionDidStart()
{
    Node::onExitTransitionDidStart();
    for (Node* child : _protectedChildren) {
        child->onExitTransitionDidStart();
    }
}

void Scale9Sprite::cleanup()
{
    Node::cleanup();
    for (Node* child : _protectedChildren) {
        child->cleanup();
    }
}

void Scale9Sprite::sortAllProtectedChildren()
{
    // Runs on every visit, but lays out only when marked dirty and sorts only after slices were
    // added.
    if (_positionsAreDirty) {
        layoutSlices();
        if (_scale9Image != nullptr) {
            const Vec2 anchor = _scale9Image->getAnchorPoint();
            // Puts the whole image at its anchor fraction of the content size; anchor (0.5,0.5) in
            // 200 x 100 gives (100,50).
            _scale9Image->setPosition(Vec2(_contentSize.width * anchor.x, _contentSize.height * anchor.y));
        }
        _positionsAreDirty = false;
    }
    if (_reorderProtectedChildDirty) {
        // Sorts by ascending z-order, then by order of arrival.
        std::stable_sort(_protectedChildren.begin(), _protectedChildren.end(), [](Node* a, Node* b) {
            return a->getLocalZOrder() < b->getLocalZOrder() ||
                   (a->getLocalZOrder() == b->getLocalZOrder() && a->getOrderOfArrival() < b->getOrderOfArrival());
        });
        _reorderProtectedChildDirty = false;
    }
}

void Scale9Sprite::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible) {
        return;
    }
    // processParentFlags refreshes _modelViewTransform, which every child visit and draw below
    // uses.
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    _director->pushMatrix(Director::MATRIX_STACK_MODELVIEW);
    _director->loadMatrix(Director::MATRIX_STACK_MODELVIEW, _modelViewTransform);

    sortAllChildren();
    sortAllProtectedChildren();

    // i and j carry over from the negative-z loops to the rest, so each node is visited once. The
    // order is: children, then slices or image, then this node's draw, then the remaining slices
    // or image, then the remaining children.
    ssize_t i = 0;
    ssize_t j = 0;
    for (; i < _children.size() && _children.at(i)->getLocalZOrder() < 0; ++i) {
        _children.at(i)->visit(renderer, _modelViewTransform, flags);
    }
    if (_scale9Enabled) {
        for (; j < _protectedChildren.size() && _protectedChildren.at(j)->getLocalZOrder() < 0; ++j) {
            _protectedChildren.at(j)->visit(renderer, _modelViewTransform, flags);
        }
    } else if (_scale9Image != nullptr && _scale9Image->getLocalZOrder() < 0) {
        _scale9Image->visit(renderer, _modelViewTransform, flags);
    }
    if (isVisitableByVisitingCamera()) {
        draw(renderer, _modelViewTransform, flags);
    }
    if (_scale9Enabled) {
        for (; j < _protectedChildren.size(); ++j) {
            _protectedChildren.at(j)->visit(renderer, _modelViewTransform, flags);
        }
    } else if (_scale9Image != nullptr && _scale9Image->getLocalZOrder() >= 0) {
        _scale9Image->visit(renderer, _modelViewTransform, flags);
    }
    for (; i < _children.size(); ++i) {
        _children.at(i)->visit(renderer, _modelViewTransform, flags);
    }
    _director->popMatrix(Director::MATRIX_STACK_MODELVIEW);
}

// ---- colour and opacity ----

void Scale9Sprite::updateDisplayedOpacity(uint8_t parentOpacity)
{
    // Scales the node's own opacity by the parent's and truncates; for example, 200 * 128 / 255
    // gives 100. The image and slices always follow, while ordinary children follow only when
    // cascading is on.
    _displayedOpacity = static_cast<uint8_t>(_realOpacity * parentOpacity / 255.0);
    updateColor();
    if (_scale9Image != nullptr) {
        _scale9Image->updateDisplayedOpacity(_displayedOpacity);
    }
    for (Node* child : _protectedChildren) {
        child->updateDisplayedOpacity(_displayedOpacity);
    }
    if (_cascadeOpacityEnabled) {
        for (Node* child : _children) {
            child->updateDisplayedOpacity(_displayedOpacity);
        }
    }
}

void Scale9Sprite::updateDisplayedColor(const Color3B& parentColor)
{
    // Multiplies each channel by the parent's and truncates; for example, 255 * 128 / 255 gives
    // 128.
    _displayedColor.r = static_cast<uint8_t>(_realColor.r * parentColor.r / 255.0);
    _displayedColor.g = static_cast<uint8_t>(_realColor.g * parentColor.g / 255.0);
    _displayedColor.b = static_cast<uint8_t>(_realColor.b * parentColor.b / 255.0);
    updateColor();
    if (_scale9Image != nullptr) {
        _scale9Image->updateDisplayedColor(_displayedColor);
    }
    for (Node* child : _protectedChildren) {
        child->updateDisplayedColor(_displayedColor);
    }
    if (_cascadeColorEnabled) {
        for (Node* child : _children) {
            child->updateDisplayedColor(_displayedColor);
        }
    }
}

void Scale9Sprite::disableCascadeColor()
{
    // White as the parent colour leaves each node's own colour unchanged under the multiply in
    // updateDisplayedColor.
    const Color3B white(255, 255, 255);
    for (Node* child : _children) {
        child->updateDisplayedColor(white);
    }
    for (Node* child : _protectedChildren) {
        child->updateDisplayedColor(white);
    }
    if (_scale9Image != nullptr) {
        _scale9Image->updateDisplayedColor(white);
    }
}

void Scale9Sprite::disableCascadeOpacity()
{
    // Displayed opacity falls back to the node's own. Children and slices get full parent opacity,
    // which leaves theirs unchanged.
    _displayedOpacity = _realOpacity;
    for (Node* child : _children) {
        child->updateDisplayedOpacity(255);
    }
    for (Node* child : _protectedChildren) {
        child->updateDisplayedOpacity(255);
    }
}

}  // namespace ui
}  // namespace reef
