// A 4x4 float matrix in column-major order (element (row r, column c) is m[c * 4 + r]); node
// transforms, view and projection matrices. Products and factories write into a caller's dst.
#pragma once

#include "math/Quaternion.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

namespace reef {

class Mat4 {
public:
    float m[16];

    // The identity.
    constexpr Mat4()
        : m{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
            0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}
    {
    }
    // Reads 16 floats in column-major order.
    explicit Mat4(const float* mat);
    // Sixteen floats in column-major order (m[0], m[1], ..., m[15]).
    constexpr Mat4(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7,
                   float m8, float m9, float m10, float m11, float m12, float m13, float m14,
                   float m15)
        : m{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15}
    {
    }
    Mat4(const Mat4& copy) = default;
    Mat4& operator=(const Mat4& copy) = default;

    // View matrix looking from eye towards target with the given up direction.
    static void createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst);
    static void createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY,
                             float targetZ, float upX, float upY, float upZ, Mat4* dst);
    // Perspective projection, field of view in degrees. dst is left untouched when the field of
    // view is a multiple of 180 degrees (no finite projection exists).
    static void createPerspective(float fieldOfView, float aspectRatio, float zNearPlane,
                                  float zFarPlane, Mat4* dst);
    static void createOrthographicOffCenter(float left, float right, float bottom, float top,
                                            float zNearPlane, float zFarPlane, Mat4* dst);
    // Rotation of a quaternion, taken as it is (not normalised first).
    static void createRotation(const Quaternion& q, Mat4* dst);
    static void createTranslation(float x, float y, float z, Mat4* dst);
    static void createScale(float x, float y, float z, Mat4* dst);

    // Splits an affine matrix into scale, rotation and translation; any pointer may be null.
    // False when a rotation is asked for and an axis has (near) zero length.
    bool decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const;
    float determinant() const;
    bool getRotation(Quaternion* rotation) const;

    // Inverts in place; false (matrix unchanged) when the determinant is (near) zero.
    bool inverse();
    // A copy inverted; an unchanged copy when the matrix is singular.
    Mat4 getInversed() const;

    void setIdentity();
    bool isIdentity() const;

    // this = this x mat.
    void multiply(const Mat4& mat);
    // dst = m1 x m2; dst may be m1 or m2.
    static void multiply(const Mat4& m1, const Mat4& m2, Mat4* dst);

    // dst = first three components of this x (x, y, z, w): w = 1 for a point, 0 for a direction.
    void transformVector(float x, float y, float z, float w, Vec3* dst) const;
    void transformVector(Vec4* vector) const;
    void transformVector(const Vec4& vector, Vec4* dst) const;

    // this = this x translation(x, y, z): the translation applies before the existing transform.
    void translate(float x, float y, float z);
    void transpose();

    Mat4 operator*(const Mat4& mat) const;
    Mat4& operator*=(const Mat4& mat);
    // Exact element comparison.
    bool operator==(const Mat4& mat) const;
    bool operator!=(const Mat4& mat) const { return !(*this == mat); }

    static const Mat4 IDENTITY;
    static const Mat4 ZERO;
};

}  // namespace reef
