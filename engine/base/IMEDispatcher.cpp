/*
 * Keeps the process-wide list of text-input delegates and the one attached to the keyboard.
 * Delegates add and remove themselves; attaching needs the current holder's consent to detach and
 * the newcomer's consent to attach, and each side is told afterwards. Typed text, backspace and
 * content queries go only to the attached delegate, while keyboard notifications go to every
 * listed one. Once the list is freed at exit, every operation returns without effect.
 */
#include "base/IMEDispatcher.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/Utils.h"

namespace reef {

namespace {
// File-level handle so the static releaseAtExit can reach the instance.
IMEDispatcher* s_instance = nullptr;
}

IMEDispatcher* IMEDispatcher::getInstance()
{
    // The object itself outlives every static (delegates destroyed during exit still reach it); only
    // its list goes at exit. The local static makes concurrent first calls create it once.
    static IMEDispatcher* instance = [] {
        s_instance = new IMEDispatcher();
        // Registered once, inside the one-time initializer.
        std::atexit(&IMEDispatcher::releaseAtExit);
        return s_instance;
    }();
    return instance;
}

void IMEDispatcher::releaseAtExit()
{
    // A null list is the flag every method checks before touching delegates.
    s_instance->_delegateList.reset();
    s_instance->_delegateWithIme = nullptr;
}

// Linear search; callers make sure the list exists.
bool IMEDispatcher::isListed(IMEDelegate* delegate) const
{
    return std::find(_delegateList->begin(), _delegateList->end(), delegate) != _delegateList->end();
}

void IMEDispatcher::addDelegate(IMEDelegate* delegate)
{
    if (!_delegateList || delegate == nullptr || isListed(delegate)) {
        return;
    }
    _delegateList->push_front(delegate);
}

void IMEDispatcher::removeDelegate(IMEDelegate* delegate)
{
    if (!_delegateList || delegate == nullptr) {
        return;
    }
    auto found = std::find(_delegateList->begin(), _delegateList->end(), delegate);
    if (found == _delegateList->end()) {
        return;
    }
    if (_delegateWithIme == delegate) {
        _delegateWithIme = nullptr;
    }
    _delegateList->erase(found);
}

bool IMEDispatcher::attachDelegateWithIME(IMEDelegate* delegate)
{
    if (!_delegateList || delegate == nullptr || !isListed(delegate)) {
        return false;
    }
    // Switching needs both answers; a delegate whose canDetachWithIME stays false holds the
    // keyboard until it is removed or agrees. Asking again for the already attached delegate also
    // takes this path and calls its didDetach then didAttach.
    if (IMEDelegate* attached = _delegateWithIme) {
        if (!attached->canDetachWithIME() || !delegate->canAttachWithIME()) {
            return false;
        }
        // The pointer is cleared before the old delegate is told, so during its didDetachWithIME
        // no delegate is reported as attached.
        _delegateWithIme = nullptr;
        attached->didDetachWithIME();
        _delegateWithIme = delegate;
        delegate->didAttachWithIME();
        return true;
    }
    if (!delegate->canAttachWithIME()) {
        return false;
    }
    _delegateWithIme = delegate;
    delegate->didAttachWithIME();
    return true;
}

bool IMEDispatcher::detachDelegateWithIME(IMEDelegate* delegate)
{
    // Only the attached delegate can detach itself, and only if it agrees.
    if (!_delegateList || delegate == nullptr || delegate != _delegateWithIme) {
        return false;
    }
    if (!delegate->canDetachWithIME()) {
        return false;
    }
    _delegateWithIme = nullptr;
    delegate->didDetachWithIME();
    return true;
}

void IMEDispatcher::dispatchInsertText(const char* text, size_t len)
{
    // Empty or null text is dropped, as is any text with no attached delegate.
    if (_delegateList && text != nullptr && len > 0 && _delegateWithIme != nullptr) {
        _delegateWithIme->insertText(text, len);
    }
}

void IMEDispatcher::dispatchDeleteBackward()
{
    if (_delegateList && _delegateWithIme != nullptr) {
        _delegateWithIme->deleteBackward();
    }
}

const std::string& IMEDispatcher::getContentText()
{
    if (_delegateList && _delegateWithIme != nullptr) {
        return _delegateWithIme->getContentText();
    }
    // With none attached, a reference to the shared empty string.
    return STD_STRING_EMPTY;
}

template <class Notify>
void IMEDispatcher::notifyAll(Notify notify)
{
    if (!_delegateList) {
        return;
    }
    // A delegate may be destroyed by a notification: walk a copy and skip those gone from the list.
    const std::vector<IMEDelegate*> delegates(_delegateList->begin(), _delegateList->end());
    // The copy keeps the list's order, so the newest delegate hears first.
    for (IMEDelegate* delegate : delegates) {
        if (isListed(delegate)) {
            notify(delegate);
        }
    }
}

void IMEDispatcher::dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info)
{
    notifyAll([&info](IMEDelegate* delegate) { delegate->keyboardWillShow(info); });
}

void IMEDispatcher::dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info)
{
    notifyAll([&info](IMEDelegate* delegate) { delegate->keyboardDidShow(info); });
}

void IMEDispatcher::dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info)
{
    notifyAll([&info](IMEDelegate* delegate) { delegate->keyboardWillHide(info); });
}

void IMEDispatcher::dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info)
{
    notifyAll([&info](IMEDelegate* delegate) { delegate->keyboardDidHide(info); });
}

}  // namespace reef
