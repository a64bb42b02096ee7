// An axis-aligned rectangle: an origin point and a size (x, y, width, height). Width and height
// are taken as they are; a negative size is not normalised and contains nothing.
#pragma once

#include "math/Size.h"
#include "math/Vec2.h"

namespace reef {

class Rect {
public:
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float width, float height)
        : origin(x, y), size(width, height)
    {
    }
    constexpr Rect(const Vec2& pos, const Size& dimension) : origin(pos), size(dimension) {}
    Rect(const Rect& other) = default;
    Rect& operator=(const Rect& other) = default;

    void setRect(float x, float y, float width, float height);

    float getMinX() const { return origin.x; }
    float getMidX() const { return origin.x + size.width / 2.0f; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMidY() const { return origin.y + size.height / 2.0f; }
    float getMaxY() const { return origin.y + size.height; }

    // Origins equal by Vec2::equals and both dimensions within FLT_EPSILON.
    bool equals(const Rect& rect) const;
    // All four edges count as inside.
    bool containsPoint(const Vec2& point) const;
    // Rectangles that merely touch intersect.
    bool intersectsRect(const Rect& rect) const;
    // The smallest rectangle holding both.
    Rect unionWithRect(const Rect& rect) const;

    static const Rect ZERO;
};

}  // namespace reef
