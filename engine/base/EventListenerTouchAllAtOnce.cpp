/*
 * Makes touch listeners that take whole batches; they carry no generic handler, and the four phase
 * callbacks are set after create.
 */
#include "base/EventListenerTouchAllAtOnce.h"

#include <new>

namespace reef {

const std::string EventListenerTouchAllAtOnce::LISTENER_ID = "__rf_touch_all_at_once";

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create()
{
    auto* listener = new (std::nothrow) EventListenerTouchAllAtOnce();
    if (listener && listener->init()) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

// No generic handler is given; the phase callbacks are the only handlers this listener holds.
bool EventListenerTouchAllAtOnce::init() { return EventListener::init(Type::TOUCH_ALL_AT_ONCE, LISTENER_ID, nullptr); }

bool EventListenerTouchAllAtOnce::checkAvailable()
{
    // Any one phase callback is enough for registration.
    return onTouchesBegan || onTouchesMoved || onTouchesEnded || onTouchesCancelled;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::clone()
{
    // Null when create fails.
    auto* copy = create();
    if (!copy) {
        return nullptr;
    }
    copy->onTouchesBegan = onTouchesBegan;
    copy->onTouchesMoved = onTouchesMoved;
    copy->onTouchesEnded = onTouchesEnded;
    copy->onTouchesCancelled = onTouchesCancelled;
    return copy;
}

}  // namespace reef
