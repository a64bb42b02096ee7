// The editable label under the text-field widget: its own delegate, it adds a character limit and a
// password display, and raises flags for attach, detach, insert and delete that the widget turns into
// events one frame later.
#pragma once

#include <string>

#include "2d/TextFieldTTF.h"

namespace reef {
namespace ui {

class UITextFieldTTF : public TextFieldTTF, public TextFieldDelegate {
public:
    static constexpr const char* kDefaultPasswordStyleText = "*";

    static UITextFieldTTF* create(const std::string& placeholder, const std::string& fontName, float fontSize);

    // Only makes the field its own delegate.
    void onEnter() override;

    // Text from the keyboard: len bytes, nothing read past them. Cut at the limit on a character boundary.
    void insertText(const char* text, size_t len) override;
    void deleteBackward() override;

    bool onTextFieldAttachWithIME(TextFieldTTF* sender) override;
    bool onTextFieldDetachWithIME(TextFieldTTF* sender) override;
    bool onTextFieldInsertText(TextFieldTTF* sender, const char* text, size_t nLen) override;
    bool onTextFieldDeleteBackward(TextFieldTTF* sender, const char* delText, size_t nLen) override;

    void setMaxLengthEnabled(bool enable) { _maxLengthEnabled = enable; }
    bool isMaxLengthEnabled() const { return _maxLengthEnabled; }
    void setMaxLength(int length) { _maxLength = length; }
    int getMaxLength() const { return _maxLength; }
    void setPasswordEnabled(bool enable) { _passwordEnabled = enable; }
    bool isPasswordEnabled() const { return _passwordEnabled; }
    // Accepted only when it is one visible ASCII character.
    void setPasswordStyleText(const std::string& styleText);
    const std::string& getPasswordStyleText() const { return _passwordStyleText; }
    // Shows the mask for text (one style character per character, at most the limit) without changing
    // the input text.
    void setPasswordText(const std::string& text);

    // The event flags; the widget reads and clears them.
    void setAttachWithIME(bool attach) { _attachWithIME = attach; }
    bool getAttachWithIME() const { return _attachWithIME; }
    void setDetachWithIME(bool detach) { _detachWithIME = detach; }
    bool getDetachWithIME() const { return _detachWithIME; }
    void setInsertText(bool insert) { _insertText = insert; }
    bool getInsertText() const { return _insertText; }
    void setDeleteBackward(bool deleteBackward) { _deleteBackward = deleteBackward; }
    bool getDeleteBackward() const { return _deleteBackward; }


protected:
    UITextFieldTTF() = default;

    bool _maxLengthEnabled = false;
    int _maxLength = 0;
    bool _passwordEnabled = false;
    std::string _passwordStyleText = kDefaultPasswordStyleText;
    bool _attachWithIME = false;
    bool _detachWithIME = false;
    bool _insertText = false;
    bool _deleteBackward = false;
};

}  // namespace ui
}  // namespace reef
