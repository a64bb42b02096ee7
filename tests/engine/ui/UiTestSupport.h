// Shared set-up of the widget tests: one headless GL context, the director attached to a view of
// 96 x 64 design points (one point per pixel), frames drawn through the main loop, pixel read-back and
// touches sent through the director's dispatcher.
#pragma once

#include <ostream>
#include <string>

#include "base/EventTouch.h"
#include "base/Types.h"

namespace reef {

inline void PrintTo(const Color4B& c, std::ostream* os)
{
    *os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

class Director;
class Scene;

namespace test {

constexpr int kWindowWidth = 96;
constexpr int kWindowHeight = 64;

// The director with its view attached and a 2D projection; null when no GL context could be made.
Director* uiDirector();

// Makes the scene the running one (when it is not) and draws one frame through the main loop.
void drawFrame(Scene* scene);

// The pixel at (x, y), origin bottom-left, after the last frame.
Color4B pixel(int x, int y);

// Sends one touch (id 0) at a point in GL coordinates through the director's event dispatcher.
void sendTouch(EventTouch::EventCode code, float x, float y);

// The colours of the two halves of the image made by halvesImage.
const Color4B kHalfLeft(255, 0, 0, 255);
const Color4B kHalfRight(0, 0, 255, 255);

// An image file name whose texture (left half red, right half blue) is already in the texture cache:
// the file exists so that the name resolves, and the cache answers for it.
std::string halvesImage(int w, int h);

}  // namespace test
}  // namespace reef
