/*
 * Makes mouse listeners whose generic handler picks one of four public callbacks by the event's
 * mouse kind and calls it when set; clone copies all four into a fresh listener.
 */
#include "base/EventListenerMouse.h"

#include <new>

#include "base/EventMouse.h"

namespace reef {

const std::string EventListenerMouse::LISTENER_ID = "__rf_mouse";

EventListenerMouse* EventListenerMouse::create()
{
    auto* listener = new (std::nothrow) EventListenerMouse();
    if (listener && listener->init()) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerMouse::init()
{
    auto wrapper = [this](Event* event) {
        // Points at the chosen member rather than copying the std::function on every event.
        const std::function<void(Event*)>* callback = nullptr;
        switch (static_cast<EventMouse*>(event)->getMouseEventType()) {
        case EventMouse::MouseEventType::MOUSE_DOWN:
            callback = &onMouseDown;
            break;
        case EventMouse::MouseEventType::MOUSE_UP:
            callback = &onMouseUp;
            break;
        case EventMouse::MouseEventType::MOUSE_MOVE:
            callback = &onMouseMove;
            break;
        case EventMouse::MouseEventType::MOUSE_SCROLL:
            callback = &onMouseScroll;
            break;
        // MOUSE_NONE and any value outside the enum select nothing, so the event is ignored.
        default:
            break;
        }
        if (callback && *callback) {
            (*callback)(event);
        }
    };
    return EventListener::init(Type::MOUSE, LISTENER_ID, wrapper);
}

// Always available, so a listener with no callbacks can be registered and simply ignores every
// event.
bool EventListenerMouse::checkAvailable() { return true; }

EventListenerMouse* EventListenerMouse::clone()
{
    auto* copy = create();
    if (copy) {
        copy->onMouseDown = onMouseDown;
        copy->onMouseUp = onMouseUp;
        copy->onMouseMove = onMouseMove;
        copy->onMouseScroll = onMouseScroll;
    }
    return copy;
}

}  // namespace reef
