// The two-phase construction every action factory shares: an action allocated without throwing is
// initialised, then handed to the autorelease pool, or released (and null returned) when allocation
// or initialisation fails.
#pragma once

namespace reef {

template <typename T, typename Init>
T* autoreleasedAction(T* action, Init init)
{
    if (action == nullptr) {
        return nullptr;
    }
    if (!init(action)) {
        action->release();
        return nullptr;
    }
    action->autorelease();
    return action;
}

}  // namespace reef
