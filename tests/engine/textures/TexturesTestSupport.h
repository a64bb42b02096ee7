// Shared set-up of the texture and sprite tests: one headless GL context, the director attached to
// a view of 96 x 64 design points (one point per pixel), frames drawn through the main loop, pixel
// read-back, touches sent through the director's dispatcher, and the fixtures made by Pillow.
#pragma once

#include "support/HeadlessDirector.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "base/EventTouch.h"
#include "base/Types.h"

namespace reef {

class Director;
class Scene;

namespace test {

// The shared headless director (see support/HeadlessDirector.h).
inline Director* texturesDirector() { return headlessDirector(); }

// Pure colours the tests draw with and look for.
const Color4B kRed(255, 0, 0, 255);
const Color4B kGreen(0, 255, 0, 255);
const Color4B kBlue(0, 0, 255, 255);

// Every pixel of the window, rows bottom first.
std::vector<uint8_t> readWindow();

// Channels within tolerance of each other.
bool near(const Color4B& a, const Color4B& b, int tolerance = 3);

// Sends one touch (id 0) at a point in GL coordinates through the director's event dispatcher.
void sendTouch(EventTouch::EventCode code, float x, float y);

// Folder of the fixtures (ends with "/"); empty when they could not be made.
const std::string& fixturesDir();
std::string fixture(const std::string& name);

}  // namespace test
}  // namespace reef
