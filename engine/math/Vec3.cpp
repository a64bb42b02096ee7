/*
 * Implements Vec3's component arithmetic and the static subtract and cross that write into a
 * caller-given destination. normalize follows the same unit and near-zero rule as Vec2. The binary
 * operators copy *this and apply the in-place methods.
 */
#include "math/Vec3.h"

#include <cmath>

#include "base/Macros.h"
#include "math/MathUtil.h"

namespace reef {

const Vec3 Vec3::ZERO(0.0f, 0.0f, 0.0f);

void Vec3::add(const Vec3& v)
{
    x += v.x;
    y += v.y;
    z += v.z;
}

void Vec3::subtract(const Vec3& v)
{
    x -= v.x;
    y -= v.y;
    z -= v.z;
}

void Vec3::scale(float s)
{
    x *= s;
    y *= s;
    z *= s;
}

void Vec3::negate()
{
    x = -x;
    y = -y;
    z = -z;
}

void Vec3::subtract(const Vec3& a, const Vec3& b, Vec3* dst)
{
    dst->x = a.x - b.x;
    dst->y = a.y - b.y;
    dst->z = a.z - b.z;
}

void Vec3::cross(const Vec3& a, const Vec3& b, Vec3* dst)
{
    // Hands MathUtil the address of each x, so each vector's three floats are reached as one array
    // in x, y, z order.
    MathUtil::crossVec3(&a.x, &b.x, &dst->x);
}

float Vec3::length() const { return std::sqrt(x * x + y * y + z * z); }

void Vec3::normalize()
{
    float n = x * x + y * y + z * z;
    // n is the squared length, so an exact 1 means unit length and the vector is returned
    // unchanged; e.g. (0,0,1) skips the square root.
    if (n == 1.0f) {
        return;
    }
    n = std::sqrt(n);
    if (n < REEF_MATH_TOLERANCE) {
        return;
    }
    n = 1.0f / n;
    x *= n;
    y *= n;
    z *= n;
}

Vec3 Vec3::getNormalized() const
{
    Vec3 v(*this);
    v.normalize();
    return v;
}

bool Vec3::equals(const Vec3& v) const
{
    return std::fabs(x - v.x) < REEF_FLT_EPSILON && std::fabs(y - v.y) < REEF_FLT_EPSILON &&
           std::fabs(z - v.z) < REEF_FLT_EPSILON;
}

Vec3 Vec3::operator+(const Vec3& v) const
{
    Vec3 r(*this);
    r.add(v);
    return r;
}

Vec3 Vec3::operator-(const Vec3& v) const
{
    Vec3 r(*this);
    r.subtract(v);
    return r;
}

Vec3 Vec3::operator*(float s) const
{
    Vec3 r(*this);
    r.scale(s);
    return r;
}

}  // namespace reef
