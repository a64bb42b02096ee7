/*
 * Wraps the base editable text label with a per-instance character limit and a password mask, and
 * acts as its own delegate. Keyboard input reaches insertText and deleteBackward, which enforce
 * the limit and redraw the mask after the base class has changed the input text. The delegate
 * callbacks only raise one of four flags, which the owning widget reads and clears later.
 */
#include "ui/UITextFieldTTF.h"

#include <new>

#include "ui/Helper.h"

namespace reef {
namespace ui {

namespace {

constexpr unsigned char kFirstVisibleAscii = 33;
constexpr unsigned char kDeleteAscii = 127;

bool isLoneNewline(const char* text, size_t len) { return len == 1 && text[0] == '\n'; }

}  // namespace

UITextFieldTTF* UITextFieldTTF::create(const std::string& placeholder, const std::string& fontName, float fontSize)
{
    // Construction cannot throw; a failed allocation or a failed init yields nullptr, and a
    // half-built object is deleted here.
    auto* field = new (std::nothrow) UITextFieldTTF();
    if (field != nullptr && field->initWithPlaceHolder("", fontName, fontSize)) {
        field->autorelease();
        // The label is initialised with an empty placeholder, and a real one is applied only when
        // it is non-empty.
        if (!placeholder.empty()) {
            field->setPlaceHolder(placeholder);
        }
        return field;
    }
    delete field;
    return nullptr;
}

void UITextFieldTTF::onEnter() { setDelegate(this); }

void UITextFieldTTF::insertText(const char* text, size_t len)
{
    if (text == nullptr || len == 0) {
        return;
    }
    std::string input(text, len);
    // A lone newline is never counted against the limit, so it still gets through when the field
    // is full.
    if (_maxLengthEnabled && !isLoneNewline(text, len)) {
        const int present = countCharacters(_inputText);
        // Already full: the input is dropped, and only the mask is redrawn when the password mode
        // is on.
        if (present >= _maxLength) {
            if (_passwordEnabled) {
                setPasswordText(_inputText);
            }
            return;
        }
        // With a limit of 5, 3 characters present and "abcd" typed, 3 + 4 > 5, so the input is cut
        // to its first 2 characters, "ab".
        if (present + countCharacters(input) > _maxLength) {
            // Whole characters only: the cut never splits a multi-byte character.
            input = Helper::getSubStringOfUTF8String(input, 0, static_cast<size_t>(_maxLength - present));
        }
    }
    TextFieldTTF::insertText(input.data(), input.size());
    // After the base insert the label's displayed string is replaced by the mask; an empty field
    // is left to the base class.
    if (_passwordEnabled && _charCount > 0) {
        setPasswordText(_inputText);
    }
}

void UITextFieldTTF::deleteBackward()
{
    TextFieldTTF::deleteBackward();
    if (_charCount > 0 && _passwordEnabled) {
        setPasswordText(_inputText);
    }
}

bool UITextFieldTTF::onTextFieldAttachWithIME(TextFieldTTF* /*sender*/)
{
    _attachWithIME = true;
    return false;
}

bool UITextFieldTTF::onTextFieldDetachWithIME(TextFieldTTF* /*sender*/)
{
    _detachWithIME = true;
    return false;
}

bool UITextFieldTTF::onTextFieldInsertText(TextFieldTTF* /*sender*/, const char* text, size_t nLen)
{
    if (isLoneNewline(text, nLen)) {
        return false;  // the field detaches itself
    }
    _insertText = true;
    // This returns true only when the limit is on and the count has already reached it.
    return _maxLengthEnabled && _charCount >= _maxLength;
}

bool UITextFieldTTF::onTextFieldDeleteBackward(TextFieldTTF* /*sender*/, const char* /*delText*/, size_t /*nLen*/)
{
    _deleteBackward = true;
    return false;
}

void UITextFieldTTF::setPasswordStyleText(const std::string& styleText)
{
    // Anything other than exactly one byte is ignored: "**" and "" both leave the current style
    // unchanged.
    if (styleText.size() != 1) {
        return;
    }
    const auto code = static_cast<unsigned char>(styleText[0]);
    // Only codes 33 through 126 are accepted; a space (32) or DEL (127) is rejected.
    if (code < kFirstVisibleAscii || code >= kDeleteAscii) {
        return;
    }
    _passwordStyleText = styleText;
}

void UITextFieldTTF::setPasswordText(const std::string& text)
{
    // The mask length is capped at the limit: 8 input characters with a limit of 5 give 5 style
    // characters.
    int count = countCharacters(text);
    if (_maxLengthEnabled && _maxLength < count) {
        count = _maxLength;
    }
    std::string mask;
    for (int i = 0; i < count; ++i) {
        mask.append(_passwordStyleText);
    }
    Label::setString(mask);
}

}  // namespace ui
}  // namespace reef
