// Shared set-up of the widget tests: one headless GL context, the director attached to a view of
// 96 x 64 design points (one point per pixel), frames drawn through the main loop, pixel read-back and
// touches sent through the director's dispatcher.
#pragma once

#include "support/HeadlessDirector.h"

#include <ostream>
#include <string>

#include "base/EventTouch.h"
#include "base/Types.h"

namespace reef {

class Director;
class Scene;

namespace test {

// The shared headless director (see support/HeadlessDirector.h).
inline Director* uiDirector() { return headlessDirector(); }

// Sends one touch (id 0) at a point in GL coordinates through the director's event dispatcher.
void sendTouch(EventTouch::EventCode code, float x, float y);

// The colours of the two halves of the image made by halvesImage.
const Color4B kHalfLeft(255, 0, 0, 255);
const Color4B kHalfRight(0, 0, 255, 255);

// One Chinese character (U+4E2D), three bytes in UTF-8.
const std::string kZhong = "\xE4\xB8\xAD";

// An image file name whose texture (left half red, right half blue) is already in the texture cache:
// the file exists so that the name resolves, and the cache answers for it.
std::string halvesImage(int w, int h);
// The same for an image of one colour.
std::string solidImage(int w, int h, const Color4B& colour);

}  // namespace test
}  // namespace reef
