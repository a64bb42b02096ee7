// The immediate-mode drawing path: polylines drawn at once, outside the render queues, with one
// shared program and a uniform colour. Used for debug outlines such as armature colliders.
#pragma once

#include "base/Types.h"
#include "math/Vec2.h"

namespace reef {
namespace DrawPrimitives {

// Draws the n points as connected segments, closing the loop when asked.
void drawPoly(const Vec2* points, unsigned int numberOfPoints, bool closePolygon);

// Releases the shared program; the next draw sets it up again.
void free();

}  // namespace DrawPrimitives
}  // namespace reef
