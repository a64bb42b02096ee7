// A point or vector of two floats, the coordinate type passed between all engine and game code.
#pragma once

#include <cmath>

#include "base/Macros.h"

namespace reef {

class Vec2 {
public:
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float xx, float yy) : x(xx), y(yy) {}

    void set(float xx, float yy)
    {
        x = xx;
        y = yy;
    }

    void add(const Vec2& v);
    void subtract(const Vec2& v);
    void scale(float s);

    float length() const;
    float lengthSquared() const { return x * x + y * y; }
    float dot(const Vec2& v) const { return x * v.x + y * v.y; }
    float distance(const Vec2& v) const;

    // Scales to unit length; a vector of length 1 or of (near) zero length is left as it is.
    void normalize();
    Vec2 getNormalized() const;

    // True when both components differ by less than FLT_EPSILON. Inline: asked for every moved node.
    bool equals(const Vec2& v) const
    {
        return std::fabs(x - v.x) < REEF_FLT_EPSILON && std::fabs(y - v.y) < REEF_FLT_EPSILON;
    }

    Vec2 operator+(const Vec2& v) const;
    Vec2 operator-(const Vec2& v) const;
    Vec2 operator-() const { return Vec2(-x, -y); }
    Vec2 operator*(float s) const;
    Vec2 operator/(float s) const;
    Vec2& operator+=(const Vec2& v);
    Vec2& operator-=(const Vec2& v);
    Vec2& operator*=(float s);
    // Exact component comparison; use equals() for the tolerant one.
    bool operator==(const Vec2& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vec2& v) const { return !(*this == v); }

    static const Vec2 ZERO;
};

inline Vec2 operator*(float s, const Vec2& v) { return v * s; }

}  // namespace reef
