// The few device services the engine asks for: the screen's dots per inch and the accelerometer.
// (Rendering text into a bitmap joins this class with the textures.)
#pragma once

namespace reef {

class Device {
public:
    // The screen's dots per inch, computed once per process.
    static int getDPI();
    // Starts or stops accelerometer samples, which arrive as acceleration events.
    static void setAccelerometerEnabled(bool isEnabled);
    // Seconds between accelerometer samples.
    static void setAccelerometerInterval(float interval);

private:
    Device() = delete;
};

}  // namespace reef
