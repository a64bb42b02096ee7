/*
 * Implements a horizontal slider widget whose value is a whole percentage. initRenderer builds two
 * Scale9Sprite bar renderers and a container holding three ball sprites once; texture loaders,
 * size changes and scale-9 toggling then only mark the bars dirty. adaptRenderers later re-fits
 * each dirty bar, which stores the bar length and calls setPercent, so the ball position and
 * progress width follow the current size. A touch that hits moves the ball: percentAt maps the
 * touch's x to a percentage, setPercent applies it, and percentChangedEvent notifies listeners.
 * Press-state hooks swap or zoom the ball sprites, and cloning reloads textures from the recorded
 * file names.
 */
#include "ui/Slider.h"

#include <cmath>
#include <new>

#include "2d/Sprite.h"
#include "base/Touch.h"
#include "ui/Helper.h"
#include "ui/Scale9Sprite.h"

namespace reef {
namespace ui {

namespace {

// Both bar renderers share this z-order, below the ball at kBallZOrder, so the ball is drawn over
// the track and the progress.
constexpr int kBarZOrder = -2;
constexpr int kBallZOrder = -1;
constexpr int kRendererTag = -1;
// Upper bound of the percentage and the divisor that turns it into a fraction: 40 becomes 0.4.
constexpr int kMaxPercent = 100;

// LOCAL loads the bar texture from a file path and PLIST from a sprite-frame name; a texType
// matching neither case leaves the renderer unchanged.
void loadInto(Scale9Sprite* renderer, const std::string& name, Widget::TextureResType texType)
{
    switch (texType) {
    case Widget::TextureResType::LOCAL:
        renderer->initWithFile(name);
        break;
    case Widget::TextureResType::PLIST:
        renderer->initWithSpriteFrameName(name);
        break;
    }
}

}  // namespace

// Touch is enabled from construction, so a slider reacts to drags without further setup.
Slider::Slider() { setTouchEnabled(true); }

Slider* Slider::create()
{
    // std::nothrow makes a failed allocation return null, and delete on null does nothing, so a
    // failed allocation and a failed init both end in a null result; only a success is
    // autoreleased.
    auto* widget = new (std::nothrow) Slider();
    if (widget != nullptr && widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

// Builds every renderer once; the loaders and press-state hooks later change only the textures and
// visibility of these same nodes.
void Slider::initRenderer()
{
    _barRenderer = Scale9Sprite::create();
    _progressBarRenderer = Scale9Sprite::create();
    _barRenderer->setScale9Enabled(false);
    _progressBarRenderer->setScale9Enabled(false);
    // The left-middle anchor lets the progress bar grow rightward from x = 0 as its width follows
    // the percentage.
    _progressBarRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
    addProtectedChild(_barRenderer, kBarZOrder, kRendererTag);
    addProtectedChild(_progressBarRenderer, kBarZOrder, kRendererTag);

    _slidBallNormalRenderer = Sprite::create();
    _slidBallPressedRenderer = Sprite::create();
    // Only the normal ball sprite starts visible; the press-state hooks switch among the three.
    _slidBallPressedRenderer->setVisible(false);
    _slidBallDisabledRenderer = Sprite::create();
    _slidBallDisabledRenderer->setVisible(false);
    _slidBallRenderer = Node::create();
    _slidBallRenderer->addChild(_slidBallNormalRenderer);
    _slidBallRenderer->addChild(_slidBallPressedRenderer);
    _slidBallRenderer->addChild(_slidBallDisabledRenderer);
    // Cascading lets the slider's color and opacity reach the three ball sprites through their
    // shared parent.
    _slidBallRenderer->setCascadeColorEnabled(true);
    _slidBallRenderer->setCascadeOpacityEnabled(true);
    addProtectedChild(_slidBallRenderer, kBallZOrder, kRendererTag);
}

void Slider::loadBarTexture(const std::string& fileName, TextureResType texType)
{
    // An empty name is ignored, so the current texture and its recorded name stay as they were.
    if (fileName.empty()) {
        return;
    }
    // Name and type are recorded so copySpecialProperties can reload the same texture into a
    // clone.
    _textureFile = fileName;
    _barTexType = texType;
    loadInto(_barRenderer, fileName, texType);
    updateChildrenDisplayedRGBA();
    _barRendererAdaptDirty = true;
    _progressBarRendererDirty = true;
    // The bar texture alone drives the widget's content size; the progress texture does not.
    updateContentSizeWithTextureSize(_barRenderer->getContentSize());
    // Kept for the non-scale-9 fit in barRendererScaleChangedWithSize, which divides the content
    // size by it.
    _barTextureSize = _barRenderer->getContentSize();
}

void Slider::loadProgressBarTexture(const std::string& fileName, TextureResType texType)
{
    if (fileName.empty()) {
        return;
    }
    _progressBarTextureFile = fileName;
    _progressBarTexType = texType;
    loadInto(_progressBarRenderer, fileName, texType);
    updateChildrenDisplayedRGBA();
    // Set again after loading, so the progress bar keeps growing from its left edge with the new
    // texture.
    _progressBarRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
    // The full, uncropped width is stored; setPercent crops the texture rect to a fraction of it.
    _progressBarTextureSize = _progressBarRenderer->getContentSize();
    _progressBarRendererDirty = true;
}

void Slider::loadSlidBallTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                                  TextureResType texType)
{
    // Each state is loaded on its own, and an empty name skips only that state.
    loadSlidBallTextureNormal(normal, texType);
    loadSlidBallTexturePressed(pressed, texType);
    loadSlidBallTextureDisabled(disabled, texType);
}

// LOCAL sets the sprite's texture from a file; PLIST looks up a sprite frame by name.
void Slider::loadBall(Sprite* renderer, const std::string& name, TextureResType texType)
{
    switch (texType) {
    case TextureResType::LOCAL:
        renderer->setTexture(name);
        break;
    case TextureResType::PLIST:
        renderer->setSpriteFrame(name);
        break;
    }
    updateChildrenDisplayedRGBA();
}

void Slider::loadSlidBallTextureNormal(const std::string& normal, TextureResType texType)
{
    if (normal.empty()) {
        return;
    }
    _slidBallNormalTextureFile = normal;
    _ballNTexType = texType;
    loadBall(_slidBallNormalRenderer, normal, texType);
}

void Slider::loadSlidBallTexturePressed(const std::string& pressed, TextureResType texType)
{
    if (pressed.empty()) {
        return;
    }
    // A non-empty pressed name makes onPressStateChangedToPressed show this sprite instead of
    // zooming the normal one.
    _slidBallPressedTextureFile = pressed;
    _ballPTexType = texType;
    loadBall(_slidBallPressedRenderer, pressed, texType);
}

void Slider::loadSlidBallTextureDisabled(const std::string& disabled, TextureResType texType)
{
    if (disabled.empty()) {
        return;
    }
    // A non-empty disabled name makes onPressStateChangedToDisabled show this sprite instead of
    // graying the normal one.
    _slidBallDisabledTextureFile = disabled;
    _ballDTexType = texType;
    loadBall(_slidBallDisabledRenderer, disabled, texType);
}

void Slider::setPercent(int percent)
{
    // Clamped first so the stored value and both visuals stay within 0..100; for example 130
    // becomes 100 and -5 becomes 0.
    if (percent > kMaxPercent) {
        percent = kMaxPercent;
    }
    if (percent < 0) {
        percent = 0;
    }
    _percent = percent;
    const float fraction = static_cast<float>(percent) / kMaxPercent;
    // The ball's x in the slider's node space: with _barLength 300 and percent 40, dis is 120 and
    // the ball sits at (120, half the height). Before the first re-fit _barLength is 0, so the
    // ball stays at x = 0.
    const float dis = _barLength * fraction;
    _slidBallRenderer->setPosition(Vec2(dis, _contentSize.height / 2.0f));
    if (_scale9Enabled) {
        // With scale-9 the progress bar is resized to the filled width, in that example 120 wide
        // and as tall as the slider.
        _progressBarRenderer->setPreferredSize(Size(dis, _contentSize.height));
        return;
    }
    // Without scale-9 the progress sprite keeps the scale set in
    // progressBarRendererScaleChangedWithSize and only its texture rect is cropped: a 250-wide
    // texture at 40 percent shows its left 100 pixels.
    Sprite* plain = _progressBarRenderer->getSprite();
    if (plain != nullptr) {
        Rect rect = plain->getTextureRect();
        rect.size.width = _progressBarTextureSize.width * fraction;
        plain->setTextureRect(rect, plain->isTextureRectRotated(), rect.size);
    }
}

void Slider::addEventListenerSlider(Ref* target, SEL_SlidPercentChangedEvent selector)
{
    // Replaces any earlier target and selector; only one pair is held.
    _sliderEventListener = target;
    _sliderEventSelector = selector;
}

bool Slider::hitTest(const Vec2& worldPoint) const
{
    // Only the normal ball sprite's own rectangle counts as a hit, so a touch on the track beside
    // the ball does not hit.
    const Vec2 local = _slidBallNormalRenderer->convertToNodeSpace(worldPoint);
    const Size size = _slidBallNormalRenderer->getContentSize();
    return Rect(0.0f, 0.0f, size.width, size.height).containsPoint(local);
}

int Slider::percentAt(const Vec2& worldPoint) const
{
    const Vec2 local = convertToNodeSpace(worldPoint);
    // Clamped as a float before the conversion, so that a bar of length 0 (an infinite or undefined
    // quotient) still ends at 0 or 100 instead of an out-of-range conversion.
    float percent = local.x / _barLength * kMaxPercent;
    // 0/0, from a touch at x = 0 on a zero-length bar, gives NaN, which the min/max clamp below
    // would pass through unchanged.
    if (std::isnan(percent)) {
        percent = 0.0f;
    }
    percent = std::min(std::max(percent, 0.0f), static_cast<float>(kMaxPercent));
    // The cast truncates: with _barLength 200, x = 50 gives 25, x = 199 gives 99.5 and so 99, and
    // x = -10 is clamped to 0.
    return static_cast<int>(percent);
}

bool Slider::onTouchBegan(Touch* touch, Event* event)
{
    // The base handler runs first; _hitted and _touchBeganPosition are read only after it.
    const bool claimed = Widget::onTouchBegan(touch, event);
    if (_hitted) {
        // A hit moves the ball to the touched point at once and notifies listeners, before any
        // move arrives.
        setPercent(percentAt(_touchBeganPosition));
        percentChangedEvent();
    }
    return claimed;
}

void Slider::onTouchMoved(Touch* touch, Event* /*event*/)
{
    _touchMovePosition = touch->getLocation();
    // Every move event re-applies the percentage and notifies listeners, even when the value stays
    // the same.
    setPercent(percentAt(_touchMovePosition));
    percentChangedEvent();
}

void Slider::onTouchEnded(Touch* touch, Event* event) { Widget::onTouchEnded(touch, event); }

void Slider::onTouchCancelled(Touch* touch, Event* event) { Widget::onTouchCancelled(touch, event); }

void Slider::percentChangedEvent()
{
    // Retained so the slider stays alive while handlers run, even if one of them releases it. The
    // member-function listener is called before the generic callback.
    retain();
    if (_sliderEventListener != nullptr && _sliderEventSelector != nullptr) {
        (_sliderEventListener->*_sliderEventSelector)(this, EventType::ON_PERCENTAGE_CHANGED);
    }
    if (_eventCallback) {
        _eventCallback(this, static_cast<int>(EventType::ON_PERCENTAGE_CHANGED));
    }
    release();
}

void Slider::setScale9Enabled(bool enabled)
{
    // Setting the current state does nothing, so the saved ignore-size choice is not overwritten.
    if (_scale9Enabled == enabled) {
        return;
    }
    _scale9Enabled = enabled;
    _barRenderer->setScale9Enabled(enabled);
    _progressBarRenderer->setScale9Enabled(enabled);
    if (_scale9Enabled) {
        // Enabling scale-9 forces explicit sizing; the override below sets _prevIgnoreSize to
        // false, so the earlier choice is saved again after the call.
        const bool ignoreBefore = _ignoreSize;
        ignoreContentAdaptWithSize(false);
        _prevIgnoreSize = ignoreBefore;
    } else {
        // Disabling restores the ignore-size choice saved when scale-9 was turned on.
        ignoreContentAdaptWithSize(_prevIgnoreSize);
    }
    // Cap insets reach the renderers only while scale-9 is on, so they are re-applied after the
    // toggle.
    setCapInsetsBarRenderer(_capInsetsBarRenderer);
    setCapInsetProgressBarRenderer(_capInsetsProgressBarRenderer);
    _barRendererAdaptDirty = true;
    _progressBarRendererDirty = true;
}

void Slider::ignoreContentAdaptWithSize(bool ignore)
{
    // While scale-9 is on, a request to ignore the content size is dropped, since a scale-9 bar
    // needs an explicit size; any other request passes to Widget and is remembered.
    if (!_scale9Enabled || !ignore) {
        Widget::ignoreContentAdaptWithSize(ignore);
        _prevIgnoreSize = ignore;
    }
}

void Slider::setCapInsetsBarRenderer(const Rect& capInsets)
{
    // The insets are stored, limited by Helper::restrictCapInsetRect to the bar's current size,
    // even with scale-9 off, so setScale9Enabled can apply them later.
    _capInsetsBarRenderer = Helper::restrictCapInsetRect(capInsets, _barRenderer->getContentSize());
    if (_scale9Enabled) {
        _barRenderer->setCapInsets(_capInsetsBarRenderer);
    }
}

void Slider::setCapInsetProgressBarRenderer(const Rect& capInsets)
{
    _capInsetsProgressBarRenderer = Helper::restrictCapInsetRect(capInsets, _progressBarRenderer->getContentSize());
    if (_scale9Enabled) {
        _progressBarRenderer->setCapInsets(_capInsetsProgressBarRenderer);
    }
}

Node* Slider::getVirtualRenderer() { return _barRenderer; }

Size Slider::getVirtualRendererSize() const { return _barRenderer->getContentSize(); }

void Slider::onSizeChanged()
{
    // A size change only marks both bars; the re-fit waits for adaptRenderers.
    Widget::onSizeChanged();
    _barRendererAdaptDirty = true;
    _progressBarRendererDirty = true;
}

void Slider::adaptRenderers()
{
    // Only dirty bars are re-fitted, and each flag is cleared after its re-fit.
    if (_barRendererAdaptDirty) {
        barRendererScaleChangedWithSize();
        _barRendererAdaptDirty = false;
    }
    if (_progressBarRendererDirty) {
        progressBarRendererScaleChangedWithSize();
        _progressBarRendererDirty = false;
    }
}

void Slider::barRendererScaleChangedWithSize()
{
    // Set before any early return, so setPercent and percentAt use the current width even when the
    // bar texture is empty.
    _barLength = _contentSize.width;
    if (_ignoreSize) {
        _barRenderer->setScale(1.0f);
    } else if (_scale9Enabled) {
        _barRenderer->setPreferredSize(_contentSize);
        _barRenderer->setScale(1.0f);
    } else {
        // With no bar texture the divisions below would be by zero; the bar keeps scale 1 and the
        // return skips positioning and setPercent.
        if (_barTextureSize.width <= 0.0f || _barTextureSize.height <= 0.0f) {
            _barRenderer->setScale(1.0f);
            return;
        }
        // Stretches the texture to the widget: a 200x10 texture in a 400x20 slider gets scale 2 on
        // both axes.
        _barRenderer->setScaleX(_contentSize.width / _barTextureSize.width);
        _barRenderer->setScaleY(_contentSize.height / _barTextureSize.height);
    }
    _barRenderer->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
    setPercent(_percent);
}

void Slider::progressBarRendererScaleChangedWithSize()
{
    // An empty or unset progress texture has zero size, which would make the scale divisions below
    // divide by zero.
    const bool textureEmpty = _progressBarTextureSize.width <= 0.0f || _progressBarTextureSize.height <= 0.0f;
    if (_ignoreSize) {
        // When the size is ignored, the non-scale-9 progress bar is still stretched to the content
        // size.
        if (!_scale9Enabled) {
            // Without a progress image there is nothing to scale.
            if (textureEmpty) {
                _progressBarRenderer->setScale(1.0f);
            } else {
                _progressBarRenderer->setScaleX(_contentSize.width / _progressBarTextureSize.width);
                _progressBarRenderer->setScaleY(_contentSize.height / _progressBarTextureSize.height);
            }
        }
    } else if (_scale9Enabled) {
        _progressBarRenderer->setPreferredSize(_contentSize);
        _progressBarRenderer->setScale(1.0f);
    } else {
        if (textureEmpty) {
            _progressBarRenderer->setScale(1.0f);
            return;
        }
        _progressBarRenderer->setScaleX(_contentSize.width / _progressBarTextureSize.width);
        _progressBarRenderer->setScaleY(_contentSize.height / _progressBarTextureSize.height);
    }
    // With its left-middle anchor, x = 0 puts the bar's left end at the slider's left edge.
    _progressBarRenderer->setPosition(Vec2(0.0f, _contentSize.height / 2.0f));
    setPercent(_percent);
}

void Slider::onPressStateChangedToNormal()
{
    // Back to normal shows only the normal sprite and undoes both the gray shader and the pressed
    // zoom.
    _slidBallNormalRenderer->setVisible(true);
    _slidBallPressedRenderer->setVisible(false);
    _slidBallDisabledRenderer->setVisible(false);
    _slidBallNormalRenderer->setGLProgramState(getNormalGLProgramState());
    _slidBallNormalRenderer->setScale(_sliderBallNormalTextureScaleX, _sliderBallNormalTextureScaleY);
}

void Slider::onPressStateChangedToPressed()
{
    _slidBallNormalRenderer->setGLProgramState(getNormalGLProgramState());
    // Without a pressed texture the normal sprite is enlarged instead: with base scale 1 and
    // _zoomScale 0.1 it is drawn at 1.1.
    if (_slidBallPressedTextureFile.empty()) {
        _slidBallNormalRenderer->setScale(_sliderBallNormalTextureScaleX + _zoomScale,
                                          _sliderBallNormalTextureScaleY + _zoomScale);
    } else {
        _slidBallNormalRenderer->setVisible(false);
        _slidBallPressedRenderer->setVisible(true);
        _slidBallDisabledRenderer->setVisible(false);
    }
}

void Slider::onPressStateChangedToDisabled()
{
    // Without a disabled texture the normal sprite stays visible but uses the gray shader.
    if (_slidBallDisabledTextureFile.empty()) {
        _slidBallNormalRenderer->setGLProgramState(getGrayGLProgramState());
    } else {
        _slidBallNormalRenderer->setVisible(false);
        _slidBallDisabledRenderer->setVisible(true);
    }
    // Any pressed zoom is undone and the pressed sprite hidden, whichever way the disabled look
    // was made.
    _slidBallNormalRenderer->setScale(_sliderBallNormalTextureScaleX, _sliderBallNormalTextureScaleY);
    _slidBallPressedRenderer->setVisible(false);
}

// Gives cloning a fresh slider that copySpecialProperties then fills from the model.
Widget* Slider::createCloneInstance() { return Slider::create(); }

void Slider::copySpecialProperties(Widget* widget)
{
    auto* model = dynamic_cast<Slider*>(widget);
    if (model == nullptr) {
        return;
    }
    // Copied before setScale9Enabled, because disabling scale-9 restores the ignore-size choice
    // from this field.
    _prevIgnoreSize = model->_prevIgnoreSize;
    setScale9Enabled(model->_scale9Enabled);
    // The loaders skip empty names, so states the model never set keep this slider's own textures.
    loadBarTexture(model->_textureFile, model->_barTexType);
    loadProgressBarTexture(model->_progressBarTextureFile, model->_progressBarTexType);
    loadSlidBallTextureNormal(model->_slidBallNormalTextureFile, model->_ballNTexType);
    loadSlidBallTexturePressed(model->_slidBallPressedTextureFile, model->_ballPTexType);
    loadSlidBallTextureDisabled(model->_slidBallDisabledTextureFile, model->_ballDTexType);
    // Applied after the textures so the progress crop uses the newly loaded texture size.
    setPercent(model->getPercent());
    _sliderEventListener = model->_sliderEventListener;
    _sliderEventSelector = model->_sliderEventSelector;
    _eventCallback = model->_eventCallback;
}

}  // namespace ui
}  // namespace reef
