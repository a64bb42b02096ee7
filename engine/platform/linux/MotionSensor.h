// The accelerometer stand-in: a desktop has no sensor, so samples arrive only when fed (tests and
// scripted runs), and only while updates are on.
#pragma once

#include <functional>

namespace reef {

class MotionSensor {
public:
    // One raw sample in units of gravity, with the sensor's time stamp in seconds.
    struct Sample {
        double x;
        double y;
        double z;
        double timestamp;
    };
    using Handler = std::function<void(const Sample&)>;

    // Updates go to the handler, on the thread that feeds them, until stopped.
    void startAccelerometerUpdates(const Handler& handler);
    void stopAccelerometerUpdates();
    bool isAccelerometerActive() const { return static_cast<bool>(_handler); }

    void setAccelerometerUpdateInterval(double seconds) { _updateInterval = seconds; }
    double getAccelerometerUpdateInterval() const { return _updateInterval; }

    // Hands a sample to the handler when updates are on; false otherwise.
    bool feed(const Sample& sample);

private:
    Handler _handler;
    double _updateInterval = 0.01;  // the sensor's own default, seconds
};

}  // namespace reef
