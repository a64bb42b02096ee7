// The one input-method dispatcher of the process: keeps every live text-input delegate, attaches at
// most one of them to the keyboard, sends it typed text and backspaces, and sends keyboard show and
// hide notifications to all of them, newest first.
#pragma once

#include <cstddef>
#include <list>
#include <memory>

#include "base/IMEDelegate.h"

namespace reef {

class IMEDispatcher {
public:
    // Made on first use (guarded); lives to the end of the process.
    static IMEDispatcher* getInstance();

    // Null or already listed: nothing. Otherwise the delegate goes to the front of the list.
    void addDelegate(IMEDelegate* delegate);
    // Unlists the delegate; an attached one is detached without being told.
    void removeDelegate(IMEDelegate* delegate);
    bool attachDelegateWithIME(IMEDelegate* delegate);
    bool detachDelegateWithIME(IMEDelegate* delegate);

    void dispatchInsertText(const char* text, size_t len);
    void dispatchDeleteBackward();
    const std::string& getContentText();

    void dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info);

    // The attached delegate, or null.
    IMEDelegate* getAttachedDelegate() const { return _delegateWithIme; }

private:
    IMEDispatcher() = default;
    // At exit the list is freed and marked absent; from then on every operation does nothing.
    static void releaseAtExit();
    IMEDispatcher(const IMEDispatcher&) = delete;
    IMEDispatcher& operator=(const IMEDispatcher&) = delete;

    bool isListed(IMEDelegate* delegate) const;
    template <class Notify>
    void notifyAll(Notify notify);

    // Not owned; newest first. Null once the process is exiting.
    std::unique_ptr<std::list<IMEDelegate*>> _delegateList = std::make_unique<std::list<IMEDelegate*>>();
    IMEDelegate* _delegateWithIme = nullptr;
};

}  // namespace reef
