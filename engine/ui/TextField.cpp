/*
 * Implements an editable text field widget around a UITextFieldTTF renderer. A touch that hits the
 * field attaches the keyboard and one that misses detaches it; the renderer raises flags for
 * attach, detach, insert and delete, and update, scheduled on entering the scene, turns them into
 * events each frame through dispatchEvent. Text, font and placeholder setters change the renderer
 * and call rendererChanged, which resizes the widget and marks it for re-fitting in
 * adaptRenderers. Max length and password masking are applied in setString, which the limit and
 * mask setters call again on the current text.
 */
#include "ui/TextField.h"

#include <algorithm>
#include <new>

#include "ui/Helper.h"
#include "ui/UITextFieldTTF.h"
#include "ui/WidgetFont.h"

namespace reef {
namespace ui {

namespace {

constexpr int kRendererZOrder = -1;
constexpr int kRendererTag = -1;
constexpr const char* kRendererPlaceHolder = "input words here";
constexpr float kRendererFontSize = 20.0f;

}  // namespace

TextField* TextField::create()
{
    auto* widget = new (std::nothrow) TextField();
    if (widget != nullptr && widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

TextField* TextField::create(const std::string& placeholder, const std::string& fontName, int fontSize)
{
    auto* widget = new (std::nothrow) TextField();
    // The object is autoreleased before the setters run, matching the ownership of the plain
    // create.
    if (widget == nullptr || !widget->init()) {
        delete widget;
        return nullptr;
    }
    widget->autorelease();
    widget->setFontName(fontName);
    widget->setFontSize(fontSize);
    // The placeholder is set on the renderer directly, followed by one rendererChanged so the
    // widget takes its size.
    widget->_textFieldRenderer->setPlaceHolder(placeholder);
    widget->rendererChanged();
    return widget;
}

bool TextField::init()
{
    if (!Widget::init()) {
        return false;
    }
    setTouchEnabled(true);
    return true;
}

void TextField::initRenderer()
{
    // Every field starts with a default placeholder, font name and font size of 20.
    _textFieldRenderer = UITextFieldTTF::create(kRendererPlaceHolder, kDefaultFontName, kRendererFontSize);
    addProtectedChild(_textFieldRenderer, kRendererZOrder, kRendererTag);
}

void TextField::onEnter()
{
    Widget::onEnter();
    // Without this schedule update never runs, and no keyboard or edit events are sent.
    scheduleUpdate();
}

void TextField::rendererChanged()
{
    _textFieldRendererAdaptDirty = true;
    updateContentSizeWithTextureSize(_textFieldRenderer->getContentSize());
}

// ---- keyboard ----

bool TextField::hitTest(const Vec2& worldPoint) const { return Widget::hitTest(worldPoint); }

bool TextField::onTouchBegan(Touch* touch, Event* event)
{
    const bool claimed = Widget::onTouchBegan(touch, event);
    // A touch on the field opens the keyboard; a touch that misses it closes the keyboard.
    if (_hitted) {
        _textFieldRenderer->attachWithIME();
    } else {
        detachFromIME();
    }
    return claimed;
}

void TextField::detachFromIME() { _textFieldRenderer->detachWithIME(); }

void TextField::dispatchEvent(EventType type)
{
    // Retained so a callback that releases the field cannot free it mid-dispatch. The TextField
    // callback is called before the generic one.
    retain();
    if (_textFieldEventCallback) {
        _textFieldEventCallback(this, type);
    }
    if (_eventCallback) {
        _eventCallback(this, static_cast<int>(type));
    }
    release();
}

void TextField::update(float /*dt*/)
{
    // A callback may remove the field from the scene; it stays alive until every flag is handled.
    // Each flag is cleared before its event, so a step the callback causes is reported next frame.
    retain();
    // Detach is checked before attach, so when both flags are set in one frame DETACH_WITH_IME is
    // sent first.
    if (_textFieldRenderer->getDetachWithIME()) {
        _textFieldRenderer->setDetachWithIME(false);
        dispatchEvent(EventType::DETACH_WITH_IME);
    }
    if (_textFieldRenderer->getAttachWithIME()) {
        _textFieldRenderer->setAttachWithIME(false);
        dispatchEvent(EventType::ATTACH_WITH_IME);
    }
    if (_textFieldRenderer->getInsertText()) {
        _textFieldRenderer->setInsertText(false);
        // The size is refreshed before the event, so a callback sees the widget sized to the new
        // text.
        rendererChanged();
        dispatchEvent(EventType::INSERT_TEXT);
    }
    if (_textFieldRenderer->getDeleteBackward()) {
        _textFieldRenderer->setDeleteBackward(false);
        rendererChanged();
        dispatchEvent(EventType::DELETE_BACKWARD);
    }
    release();
}

// ---- text ----

void TextField::setString(const std::string& text)
{
    std::string value = text;
    if (_textFieldRenderer->isPasswordEnabled()) {
        // Fed through the keyboard path below, where a newline would close the keyboard: a password
        // is one line, so line breaks are dropped.
        value.erase(std::remove(value.begin(), value.end(), '\n'), value.end());
    }
    if (_textFieldRenderer->isMaxLengthEnabled()) {
        // The limit is read from the renderer, which setMaxLength also updates.
        const int maxLength = _textFieldRenderer->getMaxLength();
        const int total = TextFieldTTF::countCharacters(value) + TextFieldTTF::countCharacters(getString());
        if (maxLength < total) {
            // A negative limit is clamped to 0 before the size_t conversion, so it never becomes a
            // huge length.
            value = Helper::getSubStringOfUTF8String(value, 0, static_cast<size_t>(std::max(maxLength, 0)));
        }
    }
    if (_textFieldRenderer->isPasswordEnabled()) {
        _textFieldRenderer->setPasswordText(value);
        // The renderer's text is cleared first so insertText builds the field from this value
        // alone, as keyboard input would.
        _textFieldRenderer->TextFieldTTF::setString("");
        _textFieldRenderer->insertText(value.data(), value.size());
    } else {
        // The base TextFieldTTF::setString is named explicitly, bypassing any override in
        // UITextFieldTTF.
        _textFieldRenderer->TextFieldTTF::setString(value);
    }
    rendererChanged();
}

const std::string& TextField::getString() const { return _textFieldRenderer->getString(); }

void TextField::setPlaceHolder(const std::string& value)
{
    _textFieldRenderer->setPlaceHolder(value);
    rendererChanged();
}

const std::string& TextField::getPlaceHolder() const { return _textFieldRenderer->getPlaceHolder(); }

void TextField::setPlaceHolderColor(const Color4B& color) { _textFieldRenderer->setColorSpaceHolder(color); }

void TextField::setTextColor(const Color4B& color) { _textFieldRenderer->setTextColor(color); }

void TextField::setFontName(const std::string& name)
{
    _fontIsTrueType = WidgetFont::apply(_textFieldRenderer, name, _fontSize, _fontIsTrueType);
    _fontName = name;
    rendererChanged();
}

void TextField::setFontSize(int size)
{
    WidgetFont::applySize(_textFieldRenderer, size, _fontIsTrueType);
    _fontSize = size;
    rendererChanged();
}

void TextField::setTextAreaSize(const Size& size) { setContentSize(size); }

void TextField::setTextHorizontalAlignment(TextHAlignment alignment)
{
    _textFieldRenderer->setAlignment(alignment, _textFieldRenderer->getVerticalAlignment());
}

void TextField::setTextVerticalAlignment(TextVAlignment alignment)
{
    _textFieldRenderer->setAlignment(_textFieldRenderer->getHorizontalAlignment(), alignment);
}

// ---- limit and mask ----

void TextField::setMaxLengthEnabled(bool enable) { _textFieldRenderer->setMaxLengthEnabled(enable); }

bool TextField::isMaxLengthEnabled() const { return _textFieldRenderer->isMaxLengthEnabled(); }

void TextField::setMaxLength(int length)
{
    _textFieldRenderer->setMaxLength(length);
    // Re-applies the current text so the new limit takes effect at once.
    setString(getString());
}

int TextField::getMaxLength() const { return _textFieldRenderer->getMaxLength(); }

void TextField::setPasswordEnabled(bool enable)
{
    if (enable == _textFieldRenderer->isPasswordEnabled()) {
        return;
    }
    _textFieldRenderer->setPasswordEnabled(enable);
    // The display follows at once, so a remembered password filled in before masking is never shown.
    const std::string& text = getString();
    // With no text there is nothing to re-display, and the return also skips rendererChanged.
    if (text.empty()) {
        return;
    }
    if (enable) {
        _textFieldRenderer->setPasswordText(text);
    } else {
        _textFieldRenderer->TextFieldTTF::setString(text);
    }
    rendererChanged();
}

bool TextField::isPasswordEnabled() const { return _textFieldRenderer->isPasswordEnabled(); }

void TextField::setPasswordStyleText(const char* styleText)
{
    // A null style is treated as an empty string; the current text is then re-set so the new style
    // shows at once.
    const std::string style = styleText != nullptr ? styleText : "";
    _textFieldRenderer->setPasswordStyleText(style);
    _passwordStyleText = style;
    setString(getString());
}

void TextField::setTouchSize(const Size& size)
{
    _touchWidth = size.width;
    _touchHeight = size.height;
}

// ---- size and fitting ----

Size TextField::getNaturalSize()
{
    if (_ignoreSize) {
        return _textFieldRenderer->getContentSize();
    }
    // Clears the dimensions to measure the text unwrapped, then restores them to the widget size.
    _textFieldRenderer->setDimensions(0.0f, 0.0f);
    const Size natural = _textFieldRenderer->getContentSize();
    _textFieldRenderer->setDimensions(_contentSize.width, _contentSize.height);
    return natural;
}

Node* TextField::getVirtualRenderer() { return _textFieldRenderer; }

Size TextField::getVirtualRendererSize() const { return _textFieldRenderer->getContentSize(); }

void TextField::onSizeChanged()
{
    Widget::onSizeChanged();
    _textFieldRendererAdaptDirty = true;
}

void TextField::adaptRenderers()
{
    if (!_textFieldRendererAdaptDirty) {
        return;
    }
    _textFieldRendererAdaptDirty = false;
    // When the size is ignored the renderer keeps its own dimensions; it is recentered in both
    // cases.
    if (!_ignoreSize) {
        _textFieldRenderer->setDimensions(_contentSize.width, _contentSize.height);
    }
    _textFieldRenderer->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
}

// ---- cloning ----

Widget* TextField::createCloneInstance() { return TextField::create(); }

void TextField::copySpecialProperties(Widget* widget)
{
    auto* model = dynamic_cast<TextField*>(widget);
    if (model == nullptr) {
        return;
    }
    // The string is copied before the limit and password settings, so setMaxLength and
    // setPasswordEnabled then re-process it.
    setString(model->getString());
    setPlaceHolder(model->getPlaceHolder());
    setFontSize(model->_fontSize);
    setFontName(model->_fontName);
    setMaxLengthEnabled(model->isMaxLengthEnabled());
    setMaxLength(model->getMaxLength());
    setPasswordEnabled(model->isPasswordEnabled());
    setPasswordStyleText(model->_passwordStyleText.c_str());
    UITextFieldTTF* from = model->_textFieldRenderer;
    // Pending keyboard and edit flags are copied, so the clone's update reports events the model
    // had not yet handled.
    _textFieldRenderer->setAttachWithIME(from->getAttachWithIME());
    _textFieldRenderer->setDetachWithIME(from->getDetachWithIME());
    _textFieldRenderer->setInsertText(from->getInsertText());
    _textFieldRenderer->setDeleteBackward(from->getDeleteBackward());
    _textFieldEventCallback = model->_textFieldEventCallback;
    _eventCallback = model->_eventCallback;
}

}  // namespace ui
}  // namespace reef
