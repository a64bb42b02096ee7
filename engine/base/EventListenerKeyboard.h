// A listener of key presses and releases.
#pragma once

#include <functional>
#include <string>

#include "base/EventKeyboard.h"
#include "base/EventListener.h"

namespace reef {

class EventListenerKeyboard : public EventListener {
public:
    static const std::string LISTENER_ID;

    // Returns an autoreleased listener with no callbacks; set one before registering, or
    // checkAvailable reports false.
    static EventListenerKeyboard* create();

    bool checkAvailable() override;
    EventListenerKeyboard* clone() override;

    // Read at each call, so assigning later takes effect; an empty one is skipped.
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

protected:
    EventListenerKeyboard() = default;
    bool init();
};

}  // namespace reef
