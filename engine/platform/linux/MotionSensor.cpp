#include "platform/linux/MotionSensor.h"

namespace reef {

void MotionSensor::startAccelerometerUpdates(const Handler& handler) { _handler = handler; }

void MotionSensor::stopAccelerometerUpdates() { _handler = nullptr; }

bool MotionSensor::feed(const Sample& sample)
{
    if (!_handler) {
        return false;
    }
    // A copy: the handler may stop the updates while it runs.
    Handler handler = _handler;
    handler(sample);
    return true;
}

}  // namespace reef
