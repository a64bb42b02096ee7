/*
 * Keeps the typed text of an editable label apart from what the label shows. setString() stores
 * the input and displays it, a row of bullets, or the placeholder when the input is empty.
 * Input-method events arrive through insertText() and deleteBackward(), which offer each change to
 * the delegate first and then go through setString(), keeping the character count and the display
 * in step. attachWithIME() and detachWithIME() wrap the dispatcher's attach and detach, and toggle
 * the platform keyboard only when that succeeds.
 */
#include "2d/TextFieldTTF.h"

#include <new>

#include "director/Director.h"
#include "platform/GLView.h"

namespace reef {

namespace {

constexpr char kNewline = '\n';

// UTF-8 continuation bytes have the form 10xxxxxx; every other byte starts a character.
bool isContinuationByte(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

}  // namespace

const char* const TextFieldTTF::kBulletString = "\xE2\x80\xA2";

TextFieldTTF::TextFieldTTF() : Label(nullptr, TextHAlignment::LEFT, TextVAlignment::TOP, false, false) {}

TextFieldTTF::~TextFieldTTF() = default;

TextFieldTTF* TextFieldTTF::textFieldWithPlaceHolder(const std::string& placeholder, const std::string& fontName,
                                                     float fontSize)
{
    // On success the field is autoreleased; if init fails the object is deleted and null is
    // returned.
    auto* field = new (std::nothrow) TextFieldTTF();
    if (field != nullptr && field->initWithPlaceHolder(placeholder, fontName, fontSize)) {
        field->autorelease();
        return field;
    }
    delete field;
    return nullptr;
}

bool TextFieldTTF::initWithPlaceHolder(const std::string& placeholder, const std::string& fontName, float fontSize)
{
    _placeHolder = placeholder;
    setSystemFontName(fontName);
    setSystemFontSize(fontSize);
    // The field starts out showing the placeholder in its colour; initialisation never fails.
    Label::setTextColor(_colorSpaceHolder);
    Label::setString(_placeHolder);
    return true;
}

int TextFieldTTF::countCharacters(const std::string& text)
{
    int count = 0;
    // Counting stops at the first zero byte; the three bytes of the bullet string count as one
    // character.
    for (char c : text) {
        if (c == '\0') {
            break;
        }
        if (!isContinuationByte(static_cast<unsigned char>(c))) {
            ++count;
        }
    }
    return count;
}

bool TextFieldTTF::attachWithIME()
{
    const bool attached = IMEDelegate::attachWithIME();
    if (attached) {
        // The keyboard is shown only when the dispatcher accepted the attach and a view exists.
        if (GLView* view = Director::getInstance()->getOpenGLView()) {
            view->setIMEKeyboardState(true);
        }
    }
    return attached;
}

bool TextFieldTTF::detachWithIME()
{
    const bool detached = IMEDelegate::detachWithIME();
    if (detached) {
        if (GLView* view = Director::getInstance()->getOpenGLView()) {
            view->setIMEKeyboardState(false);
        }
    }
    return detached;
}

bool TextFieldTTF::canAttachWithIME()
{
    // A delegate answering true vetoes the attach; with no delegate the attach is allowed.
    return _delegate == nullptr || !_delegate->onTextFieldAttachWithIME(this);
}

bool TextFieldTTF::canDetachWithIME()
{
    return _delegate == nullptr || !_delegate->onTextFieldDetachWithIME(this);
}

void TextFieldTTF::showPlaceHolder()
{
    Label::setTextColor(_colorSpaceHolder);
    Label::setString(_placeHolder);
}

void TextFieldTTF::setString(const std::string& text)
{
    std::string display;
    // An empty text clears the input, so the placeholder is shown instead.
    if (!text.empty()) {
        _inputText = text;
        if (_secureTextEntry) {
            // One bullet per byte, as the platform's own secure field does.
            display.reserve(_inputText.size() * 3);
            for (size_t i = 0; i < _inputText.size(); ++i) {
                display.append(kBulletString);
            }
        } else {
            display = text;
        }
    } else {
        _inputText.clear();
    }
    if (_inputText.empty()) {
        showPlaceHolder();
    } else {
        Label::setTextColor(_colorText);
        Label::setString(display);
    }
    // Counted from the input text, not from the bullets or the placeholder.
    _charCount = countCharacters(_inputText);
}

void TextFieldTTF::insertText(const char* text, size_t len)
{
    if (text == nullptr || len == 0) {
        return;
    }
    // Copied by the given length: the text need not be zero-terminated.
    std::string inserted(text, len);
    // Only the text before the first newline is inserted: for "ab\ncd", "ab" is appended, the
    // newline is offered to the delegate and then detaches the field, and "cd" is dropped.
    const size_t newline = inserted.find(kNewline);
    const bool hasNewline = newline != std::string::npos;
    if (hasNewline) {
        inserted.resize(newline);
    }
    if (!inserted.empty()) {
        if (_delegate != nullptr && _delegate->onTextFieldInsertText(this, inserted.data(), inserted.size())) {
            return;  // refused, and a newline that came with it is not processed either
        }
        setString(_inputText + inserted);
    }
    if (!hasNewline) {
        return;
    }
    // The newline reaches the delegate as a one-byte text; unless the delegate vetoes it, it ends
    // editing by detaching from the keyboard.
    const char newlineText[] = {kNewline, '\0'};
    if (_delegate != nullptr && _delegate->onTextFieldInsertText(this, newlineText, 1)) {
        return;
    }
    detachWithIME();
}

void TextFieldTTF::deleteBackward()
{
    const size_t length = _inputText.size();
    if (length == 0) {
        return;
    }
    // The last character's bytes; a text of continuation bytes only is deleted whole.
    size_t deleted = 1;
    // Steps back over continuation bytes to the start of the last character: for "a" followed by
    // the three-byte bullet, indexes 3 and 2 are continuation bytes and index 1 is not, so deleted
    // becomes 3 and "a" remains.
    while (deleted < length && isContinuationByte(static_cast<unsigned char>(_inputText[length - deleted]))) {
        ++deleted;
    }
    if (_delegate != nullptr &&
        _delegate->onTextFieldDeleteBackward(this, _inputText.data() + (length - deleted), deleted)) {
        return;
    }
    // Deleting the whole text goes straight to the placeholder.
    if (length <= deleted) {
        _inputText.clear();
        _charCount = 0;
        showPlaceHolder();
        return;
    }
    setString(_inputText.substr(0, length - deleted));
}

void TextFieldTTF::setTextColor(const Color4B& color)
{
    _colorText = color;
    // While the placeholder shows, the new colour is only stored, and it is applied once input
    // arrives.
    if (!_inputText.empty()) {
        Label::setTextColor(_colorText);
    }
}

void TextFieldTTF::setColorSpaceHolder(const Color3B& color)
{
    // A colour given without alpha becomes fully opaque.
    setColorSpaceHolder(Color4B(color.r, color.g, color.b, 255));
}

void TextFieldTTF::setColorSpaceHolder(const Color4B& color)
{
    _colorSpaceHolder = color;
    if (_inputText.empty()) {
        Label::setTextColor(_colorSpaceHolder);
    }
}

void TextFieldTTF::setPlaceHolder(const std::string& text)
{
    _placeHolder = text;
    // The label changes only while no input is shown.
    if (_inputText.empty()) {
        showPlaceHolder();
    }
}

void TextFieldTTF::setSecureTextEntry(bool value)
{
    if (_secureTextEntry == value) {
        return;
    }
    _secureTextEntry = value;
    // Re-displays the current input, so the mask appears or disappears at once.
    setString(_inputText);
}

void TextFieldTTF::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // A delegate answering true takes over drawing, and the label is not visited.
    if (_delegate != nullptr && _delegate->onVisit(this, renderer, parentTransform, parentFlags)) {
        return;
    }
    Label::visit(renderer, parentTransform, parentFlags);
}

}  // namespace reef
