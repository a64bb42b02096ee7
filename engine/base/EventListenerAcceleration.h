// A listener of accelerometer samples.
#pragma once

#include <functional>
#include <string>

#include "base/EventListener.h"

namespace reef {

class Acceleration;

class EventListenerAcceleration : public EventListener {
public:
    static const std::string LISTENER_ID;

    using Callback = std::function<void(Acceleration*, Event*)>;

    static EventListenerAcceleration* create(const Callback& callback);

    // Always usable; a listener made with an empty callback simply never calls it.
    bool checkAvailable() override;
    EventListenerAcceleration* clone() override;

protected:
    EventListenerAcceleration() = default;
    bool init(const Callback& callback);

    Callback onAccelerationEvent;
};

}  // namespace reef
