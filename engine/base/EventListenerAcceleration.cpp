/*
 * Makes accelerometer listeners: create builds and autoreleases one, init wraps the typed callback
 * in the generic handler the dispatcher calls, and clone rebuilds from the stored callback.
 */
#include "base/EventListenerAcceleration.h"

#include <new>

#include "base/EventAcceleration.h"

namespace reef {

const std::string EventListenerAcceleration::LISTENER_ID = "__rf_acceleration";

EventListenerAcceleration* EventListenerAcceleration::create(const Callback& callback)
{
    // On allocation or init failure the object is deleted and null returned; deleting null does
    // nothing.
    auto* listener = new (std::nothrow) EventListenerAcceleration();
    if (listener && listener->init(callback)) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerAcceleration::init(const Callback& callback)
{
    // The wrapper reads onAccelerationEvent at call time, so assigning it after the base init is
    // enough.
    auto wrapper = [this](Event* event) {
        // An empty callback is skipped rather than called.
        if (onAccelerationEvent) {
            onAccelerationEvent(static_cast<EventAcceleration*>(event)->getAccelerationPointer(), event);
        }
    };
    if (!EventListener::init(Type::ACCELERATION, LISTENER_ID, wrapper)) {
        return false;
    }
    onAccelerationEvent = callback;
    return true;
}

bool EventListenerAcceleration::checkAvailable() { return true; }

EventListenerAcceleration* EventListenerAcceleration::clone() { return create(onAccelerationEvent); }

}  // namespace reef
