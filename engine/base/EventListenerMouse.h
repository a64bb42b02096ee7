// A listener of mouse events, dispatched by the event's kind.
#pragma once

#include <functional>
#include <string>

#include "base/EventListener.h"

namespace reef {

class EventListenerMouse : public EventListener {
public:
    static const std::string LISTENER_ID;

    static EventListenerMouse* create();

    bool checkAvailable() override;
    EventListenerMouse* clone() override;

    std::function<void(Event*)> onMouseDown;
    std::function<void(Event*)> onMouseUp;
    std::function<void(Event*)> onMouseMove;
    std::function<void(Event*)> onMouseScroll;

protected:
    EventListenerMouse() = default;
    bool init();
};

}  // namespace reef
