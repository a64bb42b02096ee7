// An editable text label: shows a grey placeholder while empty, takes typed UTF-8 text while attached to
// the keyboard through the input-method dispatcher, deletes whole characters on backspace, can mask its
// content, and lets a TextFieldDelegate veto each step.
#pragma once

#include <cstddef>
#include <string>

#include "2d/Label.h"
#include "2d/TextFieldDelegate.h"
#include "base/IMEDelegate.h"

namespace reef {

class TextFieldTTF : public Label, public IMEDelegate {
public:
    // The mask shown per byte of input while secure entry is on: U+2022.
    static const char* const kBulletString;

    TextFieldTTF();
    ~TextFieldTTF() override;

    static TextFieldTTF* textFieldWithPlaceHolder(const std::string& placeholder, const std::string& fontName,
                                                  float fontSize);
    bool initWithPlaceHolder(const std::string& placeholder, const std::string& fontName, float fontSize);

    void setDelegate(TextFieldDelegate* delegate) { _delegate = delegate; }
    TextFieldDelegate* getDelegate() const { return _delegate; }
    // Number of UTF-8 characters in the input text.
    int getCharCount() const { return _charCount; }

    // Attach or detach through the dispatcher; on success the keyboard is shown or hidden.
    bool attachWithIME() override;
    bool detachWithIME() override;

    virtual const Color4B& getColorSpaceHolder() const { return _colorSpaceHolder; }
    virtual void setColorSpaceHolder(const Color3B& color);
    virtual void setColorSpaceHolder(const Color4B& color);
    void setTextColor(const Color4B& color) override;

    virtual void setPlaceHolder(const std::string& text);
    virtual const std::string& getPlaceHolder() const { return _placeHolder; }
    virtual void setSecureTextEntry(bool value);
    virtual bool isSecureTextEntry() const { return _secureTextEntry; }

    // The input text, never the mask or the placeholder.
    void setString(const std::string& text) override;
    const std::string& getString() const override { return _inputText; }

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;

    bool canAttachWithIME() override;
    bool canDetachWithIME() override;
    // UTF-8 text of len bytes; nothing is read past len.
    void insertText(const char* text, size_t len) override;
    void deleteBackward() override;
    const std::string& getContentText() override { return _inputText; }

    // Characters of a UTF-8 text: the bytes that are not continuation bytes.
    static int countCharacters(const std::string& text);

protected:
    // Shows the placeholder in its colour (the field holds no input).
    void showPlaceHolder();

    TextFieldDelegate* _delegate = nullptr;
    int _charCount = 0;
    std::string _inputText;
    std::string _placeHolder;
    Color4B _colorSpaceHolder = Color4B(127, 127, 127, 255);
    Color4B _colorText = Color4B(255, 255, 255, 255);
    bool _secureTextEntry = false;

private:
    REEF_DISALLOW_COPY_AND_ASSIGN(TextFieldTTF)
};

}  // namespace reef
