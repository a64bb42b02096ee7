// A three-component float vector: 3D positions, axes and directions.
#pragma once

namespace reef {

class Vec3 {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}

    void set(float xx, float yy, float zz)
    {
        x = xx;
        y = yy;
        z = zz;
    }

    float dot(const Vec3& v) const { return x * v.x + y * v.y + z * v.z; }
    void add(const Vec3& v);
    void subtract(const Vec3& v);
    void scale(float s);
    void negate();

    // dst = a - b.
    static void subtract(const Vec3& a, const Vec3& b, Vec3* dst);
    // dst = a x b.
    static void cross(const Vec3& a, const Vec3& b, Vec3* dst);

    float length() const;
    // Same rule as Vec2::normalize: unit and (near) zero vectors are left unchanged.
    void normalize();
    Vec3 getNormalized() const;

    // True when every component differs by less than FLT_EPSILON.
    bool equals(const Vec3& v) const;

    Vec3 operator+(const Vec3& v) const;
    Vec3 operator-(const Vec3& v) const;
    Vec3 operator-() const { return Vec3(-x, -y, -z); }
    Vec3 operator*(float s) const;
    bool operator==(const Vec3& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vec3& v) const { return !(*this == v); }

    static const Vec3 ZERO;
};

}  // namespace reef
