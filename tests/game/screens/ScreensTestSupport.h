// Shared set-up of the screen tests: the pictures the shared screen pieces load (made with Pillow and
// scrambled into ".start" files under a temporary resource folder on the search path), the game's
// 1280 x 720 design size over the headless surface, touches in design points and frame stepping.
#pragma once

#include <string>

#include "base/EventTouch.h"
#include "base/Types.h"
#include "support/HeadlessDirector.h"

namespace reef {
class Action;
}

namespace screens_test {

// The design size of the game's screens.
constexpr float kDesignWidth = 1280.0f;
constexpr float kDesignHeight = 720.0f;

// The flat colours the picture script gives each picture.
reef::Color4B spinnerColour(int frame);
reef::Color4B digitColour(int digit);
constexpr int kDigitCellWidth = 20;
constexpr int kDigitCellHeight = 24;

// The temporary resource folder, made once per process and on the search path; empty on failure.
const std::string& resourceRoot();

// While alive, the director lays out in 1280 x 720 design points over the small headless surface.
class GameDesignSize {
public:
    GameDesignSize();
    ~GameDesignSize();
};

// Sends one touch (id 0) at a point in design coordinates, origin bottom left.
void sendTouch(reef::EventTouch::EventCode code, float x, float y);
// Runs the action manager by dt seconds without drawing.
void stepActions(float dt);

}  // namespace screens_test
