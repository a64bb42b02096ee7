// Shared set-up of the scene tests: one headless GL context, a GL view that hands the viewport to GL,
// the director attached to it with a 2D projection, frames run through the director's main loop, and
// pixel read-back.
#pragma once

#include "support/HeadlessDirector.h"

#include <array>
#include <cstdint>
#include <ostream>

#include "base/Types.h"

namespace reef {

class Director;
class Scene;

namespace test {

// The shared headless director (see support/HeadlessDirector.h).
inline Director* sceneDirector() { return headlessDirector(); }

// The colour of a pixel nothing was drawn on.
const Color4B kClear(0, 0, 0, 0);

}  // namespace test
}  // namespace reef
