/*
 * Builds a push button from three Scale9Sprite image renderers and a Label title, all added as
 * protected children. Each image load passes through loadInto, which records the name, type and
 * texture size and refuses repeats. Loads, resizes and nine-slice toggles only set dirty flags,
 * which adaptRenderers later clears by calling fit. The press-state hooks then swap visibility or,
 * without a pressed image, zoom the normal image and title over the scales that fit stored.
 * Cloning replays the model's settings through the same setters.
 */
#include "ui/Button.h"

#include <algorithm>
#include <new>

#include "2d/Label.h"
#include "base/Log.h"
#include "ui/Helper.h"
#include "ui/Scale9Sprite.h"
#include "ui/WidgetFont.h"

namespace reef {
namespace ui {

namespace {

constexpr int kImageZOrder = -2;
constexpr int kTitleZOrder = -1;
constexpr int kRendererTag = -1;

// Both sides must be strictly positive; a 0 by 40 size, for example, counts as having no area.
bool hasArea(const Size& size) { return size.width > 0.0f && size.height > 0.0f; }

}  // namespace

Button::Button() { setTouchEnabled(true); }

Button* Button::create()
{
    // With nothrow new a failed allocation yields null and init is skipped; after a failed init
    // the object is deleted here, and deleting null does nothing.
    auto* widget = new (std::nothrow) Button();
    if (widget != nullptr && widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

Button* Button::create(const std::string& normalImage, const std::string& selectedImage,
                       const std::string& disableImage, TextureResType texType)
{
    auto* widget = new (std::nothrow) Button();
    if (widget != nullptr && widget->init(normalImage, selectedImage, disableImage, texType)) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

bool Button::init() { return Widget::init(); }

bool Button::init(const std::string& normalImage, const std::string& selectedImage, const std::string& disableImage,
                  TextureResType texType)
{
    if (!Widget::init()) {
        return false;
    }
    loadTextures(normalImage, selectedImage, disableImage, texType);
    return true;
}

void Button::initRenderer()
{
    _buttonClickedRenderer = Scale9Sprite::create();
    _buttonNormalRenderer = Scale9Sprite::create();
    _buttonDisableRenderer = Scale9Sprite::create();
    for (Scale9Sprite* renderer : {_buttonClickedRenderer, _buttonNormalRenderer, _buttonDisableRenderer}) {
        renderer->setScale9Enabled(false);
    }
    _titleRenderer = Label::create();
    _titleRenderer->setAnchorPoint(Vec2(0.5f, 0.5f));
    addProtectedChild(_buttonNormalRenderer, kImageZOrder, kRendererTag);
    addProtectedChild(_buttonClickedRenderer, kImageZOrder, kRendererTag);
    addProtectedChild(_buttonDisableRenderer, kImageZOrder, kRendererTag);
    addProtectedChild(_titleRenderer, kTitleZOrder, kRendererTag);
}

// ---- images ----

void Button::loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                          TextureResType texType)
{
    loadTextureNormal(normal, texType);
    loadTexturePressed(selected, texType);
    loadTextureDisabled(disabled, texType);
}

bool Button::loadInto(Scale9Sprite* renderer, const std::string& name, TextureResType texType,
                      std::string& storedName, TextureResType& storedType, Size& textureSize)
{
    // An empty name, or the same name and type as last time, changes nothing: loading "a.png"
    // LOCAL twice returns false the second time, so no resize or refit happens.
    if (name.empty() || (name == storedName && texType == storedType)) {
        return false;
    }
    // The name is stored before loading, so an image that fails to load is still recorded, and
    // asking for it again is treated as a repeat.
    storedName = name;
    storedType = texType;
    bool known = true;
    switch (texType) {
    case TextureResType::LOCAL:
        renderer->initWithFile(name);
        break;
    case TextureResType::PLIST:
        renderer->initWithSpriteFrameName(name);
        break;
    default:
        known = false;  // nothing to load; the image still counts as loaded
        break;
    }
    // The size is read back from the renderer in every case, even after a failed or skipped load.
    textureSize = renderer->getContentSize();
    if (known && !hasArea(textureSize)) {
        log("Button: the image \"%s\" could not be loaded; it has no size", name.c_str());
    }
    updateChildrenDisplayedRGBA();
    return true;
}

void Button::loadTextureNormal(const std::string& normal, TextureResType texType)
{
    // Only a real change to the normal image resizes the widget; the pressed and disabled images
    // never do.
    if (!loadInto(_buttonNormalRenderer, normal, texType, _normalFileName, _normalTexType, _normalTextureSize)) {
        return;
    }
    // Marked loaded before sizing, so that the widget takes the image's size rather than the title's.
    _normalTextureLoaded = true;
    updateContentSizeWithTextureSize(_normalTextureSize);
    _normalTextureAdaptDirty = true;
}

void Button::loadTexturePressed(const std::string& selected, TextureResType texType)
{
    if (!loadInto(_buttonClickedRenderer, selected, texType, _clickedFileName, _pressedTexType,
                  _pressedTextureSize)) {
        return;
    }
    _pressedTextureLoaded = true;
    _pressedTextureAdaptDirty = true;
}

void Button::loadTextureDisabled(const std::string& disabled, TextureResType texType)
{
    if (!loadInto(_buttonDisableRenderer, disabled, texType, _disabledFileName, _disabledTexType,
                  _disabledTextureSize)) {
        return;
    }
    _disabledTextureLoaded = true;
    _disabledTextureAdaptDirty = true;
}

// ---- nine-slice scaling and cap insets ----

void Button::setScale9Enabled(bool enabled)
{
    if (_scale9Enabled == enabled) {
        return;
    }
    _scale9Enabled = enabled;
    for (Scale9Sprite* renderer : {_buttonNormalRenderer, _buttonClickedRenderer, _buttonDisableRenderer}) {
        renderer->setScale9Enabled(enabled);
    }
    if (enabled) {
        // ignoreContentAdaptWithSize(false) also sets _prevIgnoreSize to false, so the earlier
        // flag is saved and put back afterwards: a button that ignored size keeps _prevIgnoreSize
        // true while nine-slice forces it to follow its content size.
        const bool ignoreBefore = _ignoreSize;
        ignoreContentAdaptWithSize(false);
        _prevIgnoreSize = ignoreBefore;
    } else {
        ignoreContentAdaptWithSize(_prevIgnoreSize);
    }
    // Insets are always stored but only reach the renderers while nine-slice is on, so they are
    // reapplied after every toggle.
    setCapInsetsNormalRenderer(_capInsetsNormal);
    setCapInsetsPressedRenderer(_capInsetsPressed);
    setCapInsetsDisabledRenderer(_capInsetsDisabled);
    // While the style is NONE, getVirtualRenderer returns null for a bright button; setBright runs
    // next with the current brightness.
    _brightStyle = BrightStyle::NONE;
    setBright(_bright);
    _normalTextureAdaptDirty = true;
    _pressedTextureAdaptDirty = true;
    _disabledTextureAdaptDirty = true;
}

void Button::ignoreContentAdaptWithSize(bool ignore)
{
    // A nine-slice button never goes back to its natural size.
    if (_scale9Enabled && ignore) {
        return;
    }
    Widget::ignoreContentAdaptWithSize(ignore);
    _prevIgnoreSize = ignore;
}

void Button::applyCapInsets(Scale9Sprite* renderer, const Rect& capInsets, const Size& textureSize, Rect& stored)
{
    // The restricted rectangle is what gets stored and what the getters return, even while
    // nine-slice is off.
    stored = Helper::restrictCapInsetRect(capInsets, textureSize);
    if (_scale9Enabled) {
        renderer->setCapInsets(stored);
    }
}

void Button::setCapInsets(const Rect& capInsets)
{
    setCapInsetsNormalRenderer(capInsets);
    setCapInsetsPressedRenderer(capInsets);
    setCapInsetsDisabledRenderer(capInsets);
}

void Button::setCapInsetsNormalRenderer(const Rect& capInsets)
{
    applyCapInsets(_buttonNormalRenderer, capInsets, _normalTextureSize, _capInsetsNormal);
}

void Button::setCapInsetsPressedRenderer(const Rect& capInsets)
{
    applyCapInsets(_buttonClickedRenderer, capInsets, _pressedTextureSize, _capInsetsPressed);
}

void Button::setCapInsetsDisabledRenderer(const Rect& capInsets)
{
    applyCapInsets(_buttonDisableRenderer, capInsets, _disabledTextureSize, _capInsetsDisabled);
}

// ---- press states ----

void Button::resetScales()
{
    // Restores the scales that fit recorded, removing any press zoom; the disabled renderer has no
    // recorded scale and is left alone.
    _buttonNormalRenderer->setScale(_normalTextureScaleXInSize, _normalTextureScaleYInSize);
    _buttonClickedRenderer->setScale(_pressedTextureScaleXInSize, _pressedTextureScaleYInSize);
}

void Button::onPressStateChangedToNormal()
{
    _buttonNormalRenderer->setVisible(true);
    _buttonClickedRenderer->setVisible(false);
    _buttonDisableRenderer->setVisible(false);
    _buttonNormalRenderer->setState(Scale9Sprite::State::NORMAL);
    // Without a pressed image the pressed state zooms the normal image and the title, so that zoom
    // and any running actions on them are undone here.
    if (!_pressedTextureLoaded) {
        _buttonNormalRenderer->stopAllActions();
        _buttonNormalRenderer->setScale(_normalTextureScaleXInSize, _normalTextureScaleYInSize);
        _titleRenderer->stopAllActions();
        _titleRenderer->setScale(1.0f);
    }
}

void Button::onPressStateChangedToPressed()
{
    _buttonNormalRenderer->setState(Scale9Sprite::State::NORMAL);
    if (_pressedTextureLoaded) {
        _buttonNormalRenderer->setVisible(false);
        _buttonClickedRenderer->setVisible(true);
        _buttonDisableRenderer->setVisible(false);
        return;
    }
    _buttonNormalRenderer->setVisible(true);
    _buttonClickedRenderer->setVisible(true);
    _buttonDisableRenderer->setVisible(false);
    _buttonNormalRenderer->stopAllActions();
    // The zoom adds to the fitted scale: fitted 2.0 by 1.5 with zoom 0.1 gives 2.1 by 1.6, and the
    // title goes to 1.1.
    _buttonNormalRenderer->setScale(_normalTextureScaleXInSize + _zoomScale, _normalTextureScaleYInSize + _zoomScale);
    _titleRenderer->stopAllActions();
    _titleRenderer->setScale(1.0f + _zoomScale);
}

void Button::onPressStateChangedToDisabled()
{
    // A disabled image replaces the normal one; failing that, a loaded normal image turns gray;
    // with neither, the normal renderer is left as it was.
    if (_disabledTextureLoaded) {
        _buttonNormalRenderer->setVisible(false);
        _buttonDisableRenderer->setVisible(true);
    } else if (_normalTextureLoaded) {
        _buttonNormalRenderer->setState(Scale9Sprite::State::GRAY);
    }
    _buttonClickedRenderer->setVisible(false);
    resetScales();
}

// ---- size and fitting ----

Node* Button::getVirtualRenderer()
{
    // A button that is not bright always reports the disabled renderer, whatever its style.
    if (!_bright) {
        return _buttonDisableRenderer;
    }
    switch (_brightStyle) {
    case BrightStyle::NORMAL:
        return _buttonNormalRenderer;
    case BrightStyle::HIGHLIGHT:
        return _buttonClickedRenderer;
    default:
        return nullptr;
    }
}

Size Button::getVirtualRendererSize() const
{
    // The title's size is used only while no normal image is loaded and the title has text.
    if (!_normalTextureLoaded && !_titleRenderer->getString().empty()) {
        return _titleRenderer->getContentSize();
    }
    return _normalTextureSize;
}

bool Button::hitTest(const Vec2& worldPoint) const { return hasArea(_contentSize) && Widget::hitTest(worldPoint); }

Size Button::getNormalSize() const
{
    const Size title = _titleRenderer->getContentSize();
    const Size image = _buttonNormalRenderer->getContentSize();
    // A title of 80 by 20 over an image of 60 by 30 gives 80 by 30.
    return Size(std::max(title.width, image.width), std::max(title.height, image.height));
}

void Button::updateContentSize()
{
    // When size is not ignored, the explicit content size stands, and a new title or font does not
    // change it.
    if (_ignoreSize) {
        setContentSize(getVirtualRendererSize());
    }
}

void Button::onSizeChanged()
{
    Widget::onSizeChanged();
    _titleRenderer->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
    _normalTextureAdaptDirty = true;
    _pressedTextureAdaptDirty = true;
    _disabledTextureAdaptDirty = true;
}

// An explicit size with nine-slice stretches the sprite through its preferred size at scale 1; an
// explicit size without it scales the texture, so content 200 by 100 over a 100 by 50 texture
// gives 2 by 2; an ignored size without nine-slice returns to scale 1. An ignored size with
// nine-slice changes neither size nor scale.
void Button::fit(Scale9Sprite* renderer, const Size& textureSize, float* scaleX, float* scaleY)
{
    if (!_ignoreSize) {
        if (_scale9Enabled) {
            renderer->setPreferredSize(_contentSize);
            renderer->setScale(1.0f);
            if (scaleX != nullptr) {
                *scaleX = *scaleY = 1.0f;
            }
        } else {
            // A texture with no area is left at scale 1 and not positioned, and the stored scales
            // keep their old values.
            if (!hasArea(textureSize)) {
                renderer->setScale(1.0f);
                return;
            }
            const float sx = _contentSize.width / textureSize.width;
            const float sy = _contentSize.height / textureSize.height;
            renderer->setScaleX(sx);
            renderer->setScaleY(sy);
            if (scaleX != nullptr) {
                *scaleX = sx;
                *scaleY = sy;
            }
        }
    } else if (!_scale9Enabled) {
        renderer->setScale(1.0f);
        if (scaleX != nullptr) {
            *scaleX = *scaleY = 1.0f;
        }
    }
    renderer->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
}

void Button::adaptRenderers()
{
    if (_normalTextureAdaptDirty) {
        fit(_buttonNormalRenderer, _normalTextureSize, &_normalTextureScaleXInSize, &_normalTextureScaleYInSize);
        _normalTextureAdaptDirty = false;
    }
    if (_pressedTextureAdaptDirty) {
        fit(_buttonClickedRenderer, _pressedTextureSize, &_pressedTextureScaleXInSize, &_pressedTextureScaleYInSize);
        _pressedTextureAdaptDirty = false;
    }
    if (_disabledTextureAdaptDirty) {
        // The disabled renderer's scale is not recorded, so the press-state hooks never restore
        // it.
        fit(_buttonDisableRenderer, _disabledTextureSize, nullptr, nullptr);
        _disabledTextureAdaptDirty = false;
    }
}

// ---- title ----

void Button::setTitleText(const std::string& text)
{
    if (text == _titleRenderer->getString()) {
        return;
    }
    _titleRenderer->setString(text);
    updateContentSize();
}

const std::string& Button::getTitleText() const { return _titleRenderer->getString(); }

void Button::setTitleColor(const Color3B& color) { _titleRenderer->setTextColor(Color4B(color)); }

Color3B Button::getTitleColor() const { return Color3B(_titleRenderer->getTextColor()); }

void Button::setTitleFontName(const std::string& fontName)
{
    _titleIsTrueType = WidgetFont::apply(_titleRenderer, fontName, _fontSize, _titleIsTrueType);
    if (!_titleIsTrueType) {
        _titleRenderer->setSystemFontSize(static_cast<float>(_fontSize));
    }
    _fontName = fontName;
    updateContentSize();
}

void Button::setTitleFontSize(float size)
{
    // The size is truncated to an int for true-type fonts and for storage, while a system font
    // gets it as given: 12.7 sets a system font to 12.7, but getTitleFontSize then returns 12.
    if (_titleIsTrueType) {
        WidgetFont::applySize(_titleRenderer, static_cast<int>(size), true);
    } else {
        _titleRenderer->setSystemFontSize(size);
    }
    updateContentSize();
    _fontSize = static_cast<int>(size);
}

// ---- cloning ----

Widget* Button::createCloneInstance() { return Button::create(); }

void Button::copySpecialProperties(Widget* widget)
{
    auto* model = dynamic_cast<Button*>(widget);
    if (model == nullptr) {
        return;
    }
    // If the model has nine-slice on, setScale9Enabled then replaces this with the clone's own
    // ignore flag.
    _prevIgnoreSize = model->_prevIgnoreSize;
    // Nine-slice is set before the insets so that they reach the renderers, and the images load
    // before the insets so that each inset is restricted against the newly loaded texture size.
    setScale9Enabled(model->_scale9Enabled);
    loadTextureNormal(model->_normalFileName, model->_normalTexType);
    loadTexturePressed(model->_clickedFileName, model->_pressedTexType);
    loadTextureDisabled(model->_disabledFileName, model->_disabledTexType);
    setCapInsetsNormalRenderer(model->_capInsetsNormal);
    setCapInsetsPressedRenderer(model->_capInsetsPressed);
    setCapInsetsDisabledRenderer(model->_capInsetsDisabled);
    setTitleText(model->getTitleText());
    setTitleFontName(model->_fontName);
    setTitleFontSize(static_cast<float>(model->_fontSize));
    setTitleColor(model->getTitleColor());
    _zoomScale = model->_zoomScale;
}

}  // namespace ui
}  // namespace reef
