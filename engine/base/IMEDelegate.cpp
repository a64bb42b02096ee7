/*
 * Ties each text-input delegate's lifetime to the dispatcher's list and forwards attach and detach
 * requests to it.
 */
#include "base/IMEDelegate.h"

#include "base/IMEDispatcher.h"
#include "base/Utils.h"

namespace reef {

IMEDelegate::IMEDelegate() { IMEDispatcher::getInstance()->addDelegate(this); }

IMEDelegate::~IMEDelegate() { IMEDispatcher::getInstance()->removeDelegate(this); }

bool IMEDelegate::attachWithIME() { return IMEDispatcher::getInstance()->attachDelegateWithIME(this); }

bool IMEDelegate::detachWithIME() { return IMEDispatcher::getInstance()->detachDelegateWithIME(this); }

// Returns the shared empty string, so the reference outlives the call.
const std::string& IMEDelegate::getContentText() { return STD_STRING_EMPTY; }

}  // namespace reef
