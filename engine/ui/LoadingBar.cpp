/*
 * Shows a bar that crops or stretches one image to a percentage of its length. _barRenderer is a
 * protected child anchored at its left or right middle, depending on the direction. With scale9
 * off, the plain sprite's texture rect is cut to the percentage of the texture width. With scale9
 * on, the preferred width becomes that percentage of _totalLength. Size changes only set
 * _barRendererAdaptDirty; adaptRenderers then rescales and repositions the bar.
 */
#include "ui/LoadingBar.h"

#include <new>

#include "2d/Sprite.h"
#include "ui/Helper.h"
#include "ui/Scale9Sprite.h"

namespace reef {
namespace ui {

namespace {

// The z order and tag under which the bar renderer is added as a protected child.
constexpr int kRendererZOrder = -1;
constexpr int kRendererTag = -1;
// The percentage that means a full bar; percent is divided by it to get a fraction.
constexpr float kFullPercent = 100.0f;

}  // namespace

LoadingBar* LoadingBar::create()
{
    auto* widget = new (std::nothrow) LoadingBar();
    if (widget != nullptr && widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

void LoadingBar::initRenderer()
{
    _barRenderer = Scale9Sprite::create();
    _barRenderer->setScale9Enabled(false);
    addProtectedChild(_barRenderer, kRendererZOrder, kRendererTag);
    // A LEFT bar starts from its left middle; loadTexture and setDirection reset this per
    // direction.
    _barRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
}

void LoadingBar::loadTexture(const std::string& texture, TextureResType texType)
{
    // An empty name changes nothing, not even the stored file.
    if (texture.empty()) {
        return;
    }
    _renderBarTexType = texType;
    _textureFile = texture;
    switch (texType) {
    case TextureResType::LOCAL:
        _barRenderer->initWithFile(texture);
        break;
    case TextureResType::PLIST:
        _barRenderer->initWithSpriteFrameName(texture);
        break;
    }
    // The texture size is read after loading; cap insets, scaling, content size and the cropped
    // width all depend on it.
    _barRendererTextureSize = _barRenderer->getContentSize();
    switch (_direction) {
    case Direction::LEFT:
        _barRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
        // Flipping is done only on the plain sprite, so a RIGHT bar's image mirrors and is cut
        // from its right end.
        if (!_scale9Enabled && _barRenderer->getSprite() != nullptr) {
            _barRenderer->getSprite()->setFlippedX(false);
        }
        break;
    case Direction::RIGHT:
        _barRenderer->setAnchorPoint(Vec2(1.0f, 0.5f));
        if (!_scale9Enabled && _barRenderer->getSprite() != nullptr) {
            _barRenderer->getSprite()->setFlippedX(true);
        }
        break;
    }
    _barRenderer->setCapInsets(_capInsets);
    updateChildrenDisplayedRGBA();
    barRendererScaleChangedWithSize();
    updateContentSizeWithTextureSize(_barRendererTextureSize);
    updateProgressBar();
    // Marked so the next adaptRenderers pass rescales again at the final size.
    _barRendererAdaptDirty = true;
}

void LoadingBar::setDirection(Direction direction)
{
    if (_direction == direction) {
        return;
    }
    _direction = direction;
    // A scale9 bar is never flipped.
    Sprite* plain = _scale9Enabled ? nullptr : _barRenderer->getSprite();
    switch (_direction) {
    case Direction::LEFT:
        _barRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
        _barRenderer->setPosition(Vec2(0.0f, _contentSize.height / 2.0f));
        if (plain != nullptr) {
            plain->setFlippedX(false);
        }
        break;
    case Direction::RIGHT:
        _barRenderer->setAnchorPoint(Vec2(1.0f, 0.5f));
        // With anchor (1, 0.5), the bar's right edge sits at _totalLength.
        _barRenderer->setPosition(Vec2(_totalLength, _contentSize.height / 2.0f));
        if (plain != nullptr) {
            plain->setFlippedX(true);
        }
        break;
    }
}

void LoadingBar::setScale9Enabled(bool enabled)
{
    if (_scale9Enabled == enabled) {
        return;
    }
    _scale9Enabled = enabled;
    _barRenderer->setScale9Enabled(enabled);
    if (_scale9Enabled) {
        // ignoreContentAdaptWithSize(false) also stores false in _prevIgnoreSize. Writing the
        // saved value back afterwards lets turning scale9 off restore the setting that held before
        // it was turned on.
        const bool ignoreBefore = _ignoreSize;
        ignoreContentAdaptWithSize(false);
        _prevIgnoreSize = ignoreBefore;
    } else {
        ignoreContentAdaptWithSize(_prevIgnoreSize);
    }
    setCapInsets(_capInsets);
    updateProgressBar();
    _barRendererAdaptDirty = true;
}

void LoadingBar::setCapInsets(const Rect& capInsets)
{
    // Restricted against the current texture size and stored even while scale9 is off. The stored
    // value is applied when scale9 is turned on.
    _capInsets = Helper::restrictCapInsetRect(capInsets, _barRendererTextureSize);
    if (_scale9Enabled) {
        _barRenderer->setCapInsets(_capInsets);
    }
}

void LoadingBar::setPercent(float percent)
{
    if (percent > kFullPercent) {
        percent = kFullPercent;
    }
    // Negative values, like zero, become 0.
    if (percent <= 0.0f) {
        percent = 0.0f;
    }
    if (_percent == percent) {
        return;
    }
    _percent = percent;
    // Before the first rescale has set _totalLength there is no length to draw; the new percent is
    // kept and used at the next update.
    if (_totalLength > 0.0f) {
        updateProgressBar();
    }
}

void LoadingBar::updateProgressBar()
{
    if (_scale9Enabled) {
        setScale9Scale();
        return;
    }
    Sprite* plain = _barRenderer->getSprite();
    if (plain == nullptr) {
        return;
    }
    const float fraction = _percent / kFullPercent;
    Rect rect = plain->getTextureRect();
    // Example: at 40 percent, a texture 200 wide is cut to a rect 80 wide.
    rect.size.width = _barRendererTextureSize.width * fraction;
    plain->setTextureRect(rect, plain->isTextureRectRotated(), rect.size);
}

void LoadingBar::setScale9Scale()
{
    // Example: 25 percent of a 300 long bar gives a preferred width of 75 at the full content
    // height.
    const float width = _percent / kFullPercent * _totalLength;
    _barRenderer->setPreferredSize(Size(width, _contentSize.height));
}

void LoadingBar::ignoreContentAdaptWithSize(bool ignore)
{
    // While scale9 is on, a request to ignore the content size is dropped, so a scale9 bar always
    // follows its content size.
    if (!_scale9Enabled || !ignore) {
        Widget::ignoreContentAdaptWithSize(ignore);
        _prevIgnoreSize = ignore;
    }
}

Node* LoadingBar::getVirtualRenderer() { return _barRenderer; }

void LoadingBar::onSizeChanged()
{
    Widget::onSizeChanged();
    _barRendererAdaptDirty = true;
}

void LoadingBar::adaptRenderers()
{
    if (_barRendererAdaptDirty) {
        barRendererScaleChangedWithSize();
        _barRendererAdaptDirty = false;
    }
}

void LoadingBar::barRendererScaleChangedWithSize()
{
    // When ignoring size, a plain bar keeps its texture's natural width; a scale9 bar leaves
    // _totalLength unchanged.
    if (_ignoreSize) {
        if (!_scale9Enabled) {
            _totalLength = _barRendererTextureSize.width;
            _barRenderer->setScale(1.0f);
        }
    } else {
        _totalLength = _contentSize.width;
        if (_scale9Enabled) {
            setScale9Scale();
            _barRenderer->setScale(1.0f);
        } else {
            // A missing or empty texture would divide by zero; the bar is left unscaled and is not
            // repositioned.
            if (_barRendererTextureSize.width <= 0.0f || _barRendererTextureSize.height <= 0.0f) {
                _barRenderer->setScale(1.0f);
                return;
            }
            _barRenderer->setScaleX(_contentSize.width / _barRendererTextureSize.width);
            _barRenderer->setScaleY(_contentSize.height / _barRendererTextureSize.height);
        }
    }
    switch (_direction) {
    case Direction::LEFT:
        _barRenderer->setPosition(Vec2(0.0f, _contentSize.height / 2.0f));
        break;
    case Direction::RIGHT:
        _barRenderer->setPosition(Vec2(_totalLength, _contentSize.height / 2.0f));
        break;
    }
}

Widget* LoadingBar::createCloneInstance() { return LoadingBar::create(); }

void LoadingBar::copySpecialProperties(Widget* widget)
{
    auto* model = dynamic_cast<LoadingBar*>(widget);
    if (model == nullptr) {
        return;
    }
    // Copied first, because setScale9Enabled may reuse it when scale9 is turned off.
    _prevIgnoreSize = model->_prevIgnoreSize;
    setScale9Enabled(model->_scale9Enabled);
    // The texture is loaded before the cap insets are set, so they are restricted against the
    // loaded texture's size.
    loadTexture(model->_textureFile, model->_renderBarTexType);
    setCapInsets(model->_capInsets);
    setPercent(model->_percent);
    setDirection(model->_direction);
}

}  // namespace ui
}  // namespace reef
