// A mouse event; listeners read only its kind and pass the whole event to their callbacks.
#pragma once

#include "base/Event.h"

namespace reef {

class EventMouse : public Event {
public:
    enum class MouseEventType {
        MOUSE_NONE = 0,
        MOUSE_DOWN = 1,
        MOUSE_UP = 2,
        MOUSE_MOVE = 3,
        MOUSE_SCROLL = 4,
    };

    explicit EventMouse(MouseEventType mouseEventType);

    MouseEventType getMouseEventType() const { return _mouseEventType; }

private:
    MouseEventType _mouseEventType;
};

}  // namespace reef
