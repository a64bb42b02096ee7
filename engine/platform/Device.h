// The few device services the engine asks for: the screen's dots per inch, the accelerometer and
// system-font text rendered into a bitmap.
#pragma once

#include "base/Data.h"

namespace reef {

struct FontDefinition;

class Device {
public:
    // The screen's dots per inch, computed once per process.
    static int getDPI();
    // Starts or stops accelerometer samples, which arrive as acceleration events.
    static void setAccelerometerEnabled(bool isEnabled);
    // Seconds between accelerometer samples.
    static void setAccelerometerInterval(float interval);
    // Renders text into width x height RGBA pixels; an empty Data on failure.
    static Data getTextureDataForText(const char* text, const FontDefinition& textDefinition, int alignment,
                                      int& width, int& height, bool& hasPremultipliedAlpha);

private:
    Device() = delete;
};

}  // namespace reef
