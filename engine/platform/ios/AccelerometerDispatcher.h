// Receives accelerometer samples from the motion sensor, rotates them into the interface orientation
// and sends them as acceleration events through the director's event dispatcher. One shared instance.
#pragma once

#include <memory>

#include "platform/linux/MotionSensor.h"

namespace reef {

class Acceleration;

class AccelerometerDispatcher {
public:
    // The shared dispatcher, made on first use.
    static AccelerometerDispatcher* sharedAccelerometerDispather();

    void setAccelerometerEnabled(bool isEnabled);
    void setAccelerometerInterval(float interval);
    // One sample: rotate, then dispatch.
    void accelerometer(const MotionSensor::Sample& data);

    MotionSensor& motionManager() { return _motionManager; }

    ~AccelerometerDispatcher();

private:
    AccelerometerDispatcher();
    AccelerometerDispatcher(const AccelerometerDispatcher&) = delete;
    AccelerometerDispatcher& operator=(const AccelerometerDispatcher&) = delete;

    std::unique_ptr<Acceleration> _acceleration;
    MotionSensor _motionManager;
};

}  // namespace reef
