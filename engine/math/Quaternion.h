// A rotation as a quaternion (x, y, z, w), w the scalar part; defaults to the identity rotation.
#pragma once

namespace reef {

class Mat4;

class Quaternion {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}

    // dst receives the rotation part of m (see Mat4::getRotation).
    static void createFromRotationMatrix(const Mat4& m, Quaternion* dst);

    static const Quaternion IDENTITY;
};

}  // namespace reef
