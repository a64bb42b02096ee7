// The interface the owner of an editable text label implements to veto or take over each step: each
// answer is true to veto (or to say the step was handled), false to let the field go on.
#pragma once

#include <cstddef>
#include <cstdint>

namespace reef {

class Mat4;
class Renderer;
class TextFieldTTF;

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;

    // Before the field attaches to the keyboard.
    virtual bool onTextFieldAttachWithIME(TextFieldTTF* /*sender*/) { return false; }
    // Before it detaches.
    virtual bool onTextFieldDetachWithIME(TextFieldTTF* /*sender*/) { return false; }
    // Before typed text (UTF-8, byte length) is appended; also with the one byte "\n" for a typed newline.
    virtual bool onTextFieldInsertText(TextFieldTTF* /*sender*/, const char* /*text*/, size_t /*nLen*/)
    {
        return false;
    }
    // Before a backspace deletes the given bytes (the last character).
    virtual bool onTextFieldDeleteBackward(TextFieldTTF* /*sender*/, const char* /*delText*/, size_t /*nLen*/)
    {
        return false;
    }
    // Before the field is visited for drawing; true skips the field's own visit.
    virtual bool onVisit(TextFieldTTF* /*sender*/, Renderer* /*renderer*/, const Mat4& /*transform*/,
                         uint32_t /*flags*/)
    {
        return false;
    }
};

}  // namespace reef
