// The headless set-up that drawing tests share: one offscreen GL context per process, a GL view that
// hands the viewport to GL and keeps each frame in the buffer, the director attached to it with a 2D
// projection, frames run through the director's main loop, and pixel read-back.
#pragma once

#include <ostream>

#include "base/Types.h"

namespace reef {

// Readable colours in assertion messages.
inline void PrintTo(const Color4B& c, std::ostream* os)
{
    *os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

class Director;
class Scene;

namespace test {

// The window in design points and in pixels (content scale 1); not a power of two on purpose, so
// that grid textures are larger than the window.
constexpr int kWindowWidth = 96;
constexpr int kWindowHeight = 64;

// The director with its view attached and a 2D projection; null when no GL context could be made.
Director* headlessDirector();

// Makes the scene the running one (if it is not already) and draws one frame through the main loop.
void drawFrame(Scene* scene);
// Draws one more frame of the running scene.
void drawFrame();

// The pixel at (x, y), origin bottom-left, after the last frame.
Color4B pixel(int x, int y);

}  // namespace test
}  // namespace reef
