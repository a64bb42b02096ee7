// An accelerometer event carrying its own copy of the sample.
#pragma once

#include "base/Acceleration.h"
#include "base/Event.h"

namespace reef {

class EventAcceleration : public Event {
public:
    explicit EventAcceleration(const Acceleration& acc);

    const Acceleration& getAcceleration() const { return _acc; }
    Acceleration* getAccelerationPointer() { return &_acc; }

private:
    Acceleration _acc;
};

}  // namespace reef
