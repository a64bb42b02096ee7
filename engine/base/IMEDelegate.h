// The mix-in of everything that can take typed text: it joins the input-method dispatcher when made,
// leaves it when destroyed, and takes part in attaching to the keyboard only if it overrides the two
// can-questions.
#pragma once

#include <cstddef>
#include <string>

#include "math/Rect.h"

namespace reef {

// A keyboard show or hide notification in design coordinates.
struct IMEKeyboardNotificationInfo {
    Rect begin;      // the keyboard's frame before its animation
    Rect end;        // its frame after the animation
    float duration;  // seconds
};

class IMEDelegate {
public:
    virtual ~IMEDelegate();

    virtual bool attachWithIME();
    virtual bool detachWithIME();

protected:
    friend class IMEDispatcher;

    IMEDelegate();

    virtual bool canAttachWithIME() { return false; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return false; }
    virtual void didDetachWithIME() {}
    // UTF-8 text and its length in bytes.
    virtual void insertText(const char* /*text*/, size_t /*len*/) {}
    virtual void deleteBackward() {}
    virtual const std::string& getContentText();
    virtual void keyboardWillShow(IMEKeyboardNotificationInfo& /*info*/) {}
    virtual void keyboardDidShow(IMEKeyboardNotificationInfo& /*info*/) {}
    virtual void keyboardWillHide(IMEKeyboardNotificationInfo& /*info*/) {}
    virtual void keyboardDidHide(IMEKeyboardNotificationInfo& /*info*/) {}
};

}  // namespace reef
