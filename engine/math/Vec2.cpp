/*
 * Defines Vec2's out-of-line arithmetic. The in-place add, subtract and scale do the work. The
 * binary operators apply them to a copy of *this, and the compound assignments apply them to *this
 * and return it.
 */
#include "math/Vec2.h"

#include <cmath>

#include "base/Macros.h"

namespace reef {

const Vec2 Vec2::ZERO(0.0f, 0.0f);

void Vec2::add(const Vec2& v)
{
    x += v.x;
    y += v.y;
}

void Vec2::subtract(const Vec2& v)
{
    x -= v.x;
    y -= v.y;
}

void Vec2::scale(float s)
{
    x *= s;
    y *= s;
}

float Vec2::length() const { return std::sqrt(x * x + y * y); }

float Vec2::distance(const Vec2& v) const
{
    // Works on a copy, so the caller's vector is untouched; e.g. from (3,4) to (0,0) d stays (3,4)
    // and the result is 5.
    Vec2 d(*this);
    d.subtract(v);
    return d.length();
}

void Vec2::normalize()
{
    float n = x * x + y * y;
    // Already unit length: keep the components bit for bit.
    if (n == 1.0f) {
        return;
    }
    n = std::sqrt(n);
    // Too short to divide by safely.
    if (n < REEF_MATH_TOLERANCE) {
        return;
    }
    // One division, then a multiply per component: for (3,4), n is 5, so both are scaled by 0.2 to
    // give (0.6, 0.8).
    n = 1.0f / n;
    x *= n;
    y *= n;
}

Vec2 Vec2::getNormalized() const
{
    Vec2 v(*this);
    v.normalize();
    return v;
}

Vec2 Vec2::operator+(const Vec2& v) const
{
    Vec2 r(*this);
    r.add(v);
    return r;
}

Vec2 Vec2::operator-(const Vec2& v) const
{
    Vec2 r(*this);
    r.subtract(v);
    return r;
}

Vec2 Vec2::operator*(float s) const
{
    Vec2 r(*this);
    r.scale(s);
    return r;
}

Vec2 Vec2::operator/(float s) const { return Vec2(x / s, y / s); }

Vec2& Vec2::operator+=(const Vec2& v)
{
    add(v);
    return *this;
}

Vec2& Vec2::operator-=(const Vec2& v)
{
    subtract(v);
    return *this;
}

Vec2& Vec2::operator*=(float s)
{
    scale(s);
    return *this;
}

}  // namespace reef
