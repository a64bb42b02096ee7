/*
 * Builds and operates on 4x4 column-major matrices. This covers view, projection, rotation,
 * translation and scale factories, a split into scale, rotation and translation, the determinant
 * and the inverse, and products and vector transforms. Because of the column-major layout,
 * m[12..14] hold the translation and the upper-left 3x3 columns are the transformed X, Y and Z
 * axes. Arithmetic goes through MathUtil kernels, which accept a destination equal to an input, so
 * the in-place multiply and transformVector need no temporaries here. The Minors helper computes
 * the twelve 2x2 minors once, and both determinant and inverse use them.
 */
#include "math/Mat4.h"

#include <cmath>
#include <cstring>

#include "base/Macros.h"
#include "math/MathUtil.h"

namespace reef {

namespace {

// Trace test of decompose and angle test of the perspective factory.
constexpr float kAngleEpsilon = 1e-6f;
// Degrees to radians and a quarter turn, both as single-precision constants.
constexpr double kPi = 3.14159265358979323846;
constexpr float kDegreesToRadians = static_cast<float>(kPi / 180.0);
constexpr float kHalfPi = static_cast<float>(kPi / 2.0);

// The six 2x2 minors of columns 0-1 (a) and of columns 2-3 (b) of a column-major matrix.
struct Minors {
    // Each minor pairs two rows within its column pair: index 0 uses rows 0 and 1, then 0 and 2, 0
    // and 3, 1 and 2, 1 and 3, and index 5 uses rows 2 and 3.
    float a0, a1, a2, a3, a4, a5;
    float b0, b1, b2, b3, b4, b5;

    explicit Minors(const float* m)
        : a0(m[0] * m[5] - m[1] * m[4]),
          a1(m[0] * m[6] - m[2] * m[4]),
          a2(m[0] * m[7] - m[3] * m[4]),
          a3(m[1] * m[6] - m[2] * m[5]),
          a4(m[1] * m[7] - m[3] * m[5]),
          a5(m[2] * m[7] - m[3] * m[6]),
          b0(m[8] * m[13] - m[9] * m[12]),
          b1(m[8] * m[14] - m[10] * m[12]),
          b2(m[8] * m[15] - m[11] * m[12]),
          b3(m[9] * m[14] - m[10] * m[13]),
          b4(m[9] * m[15] - m[11] * m[13]),
          b5(m[10] * m[15] - m[11] * m[14])
    {
    }

    // This is a Laplace expansion over the first two columns: each column-0/1 minor is multiplied
    // by the column-2/3 minor on the remaining rows. For the identity, a0 = b5 = 1 and every other
    // minor is 0, so the result is 1.
    float determinant() const { return a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0; }
};

}  // namespace

const Mat4 Mat4::IDENTITY;
const Mat4 Mat4::ZERO(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                      0.0f, 0.0f, 0.0f);

// Copies exactly 16 floats, so mat must point to at least that many.
Mat4::Mat4(const float* mat) { std::memcpy(m, mat, sizeof(m)); }

void Mat4::createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst)
{
    createLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z, dst);
}

void Mat4::createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY,
                        float targetZ, float upX, float upY, float upZ, Mat4* dst)
{
    const Vec3 eye(eyeX, eyeY, eyeZ);
    Vec3 up(upX, upY, upZ);
    up.normalize();

    Vec3 zaxis;
    // zaxis points from the target back to the eye, so the camera looks down its negative Z.
    Vec3::subtract(eye, Vec3(targetX, targetY, targetZ), &zaxis);
    zaxis.normalize();

    Vec3 xaxis;
    // y is recomputed as z cross x, so the axes are orthogonal even when up is not perpendicular
    // to the view direction. For eye (0,0,5), target at the origin and up (0,1,0): z = (0,0,1), x
    // = (1,0,0), y = (0,1,0).
    Vec3::cross(up, zaxis, &xaxis);
    xaxis.normalize();

    Vec3 yaxis;
    Vec3::cross(zaxis, xaxis, &yaxis);
    yaxis.normalize();

    float* d = dst->m;
    // The axes are stored as rows of the 3x3 block, which is the transpose and therefore the
    // inverse of the orthonormal camera basis.
    d[0] = xaxis.x;
    d[1] = yaxis.x;
    d[2] = zaxis.x;
    d[3] = 0.0f;
    d[4] = xaxis.y;
    d[5] = yaxis.y;
    d[6] = zaxis.y;
    d[7] = 0.0f;
    d[8] = xaxis.z;
    d[9] = yaxis.z;
    d[10] = zaxis.z;
    d[11] = 0.0f;
    // The eye expressed in the new axes and negated moves the eye to the origin. In the example
    // above, d[14] = -5.
    d[12] = -xaxis.dot(eye);
    d[13] = -yaxis.dot(eye);
    d[14] = -zaxis.dot(eye);
    d[15] = 1.0f;
}

void Mat4::createPerspective(float fieldOfView, float aspectRatio, float zNearPlane,
                             float zFarPlane, Mat4* dst)
{
    // For example, a field of view of 90 gives a half angle of pi/4, tan = 1 and factor = 1. With
    // aspect 2, d[0] = 0.5 and d[5] = 1.
    const float halfAngle = fieldOfView * kDegreesToRadians * 0.5f;
    const double theta = halfAngle;
    // fmod by a quarter turn is near zero when the half angle is a multiple of 90 degrees, where
    // tan is zero or has no finite value. fabs handles negative angles, for which fmod is
    // negative.
    if (std::fabs(std::fmod(theta, static_cast<double>(kHalfPi))) <
        static_cast<double>(kAngleEpsilon)) {
        return;
    }
    const float fn = 1.0f / (zFarPlane - zNearPlane);
    const float factor = 1.0f / static_cast<float>(std::tan(theta));

    float* d = dst->m;
    // Entries not set below, d[15] included, stay zero.
    std::memset(d, 0, sizeof(dst->m));
    d[0] = (1.0f / aspectRatio) * factor;
    d[5] = factor;
    d[10] = -(zNearPlane + zFarPlane) * fn;
    // This entry copies -z into w, so a later division by w gives the perspective. Together with
    // d[10] and d[14], z = -near ends at depth -1 and z = -far at +1.
    d[11] = -1.0f;
    d[14] = -2.0f * zFarPlane * zNearPlane * fn;
}

void Mat4::createOrthographicOffCenter(float left, float right, float bottom, float top,
                                       float zNearPlane, float zFarPlane, Mat4* dst)
{
    float* d = dst->m;
    std::memset(d, 0, sizeof(dst->m));
    // Maps left to -1 and right to +1. With left 0 and right 100, d[0] = 0.02 and d[12] = -1, so x
    // = 0 gives -1 and x = 100 gives 1. Y and Z follow the same pattern, with z = -near mapping to
    // -1.
    d[0] = 2.0f / (right - left);
    d[5] = 2.0f / (top - bottom);
    d[10] = 2.0f / (zNearPlane - zFarPlane);
    d[12] = (left + right) / (left - right);
    d[13] = (bottom + top) / (bottom - top);
    d[14] = (zNearPlane + zFarPlane) / (zNearPlane - zFarPlane);
    d[15] = 1.0f;
}

void Mat4::createRotation(const Quaternion& q, Mat4* dst)
{
    // Doubling the components lets each entry be a single product. For 90 degrees about Z (z = w =
    // sqrt(0.5)), zz2 = wz2 = 1, so d[0] = 0, d[1] = 1 and d[4] = -1: X maps to Y.
    const float x2 = q.x + q.x;
    const float y2 = q.y + q.y;
    const float z2 = q.z + q.z;

    const float xx2 = q.x * x2;
    const float yy2 = q.y * y2;
    const float zz2 = q.z * z2;
    const float xy2 = q.x * y2;
    const float xz2 = q.x * z2;
    const float yz2 = q.y * z2;
    const float wx2 = q.w * x2;
    const float wy2 = q.w * y2;
    const float wz2 = q.w * z2;

    float* d = dst->m;
    d[0] = 1.0f - yy2 - zz2;
    d[1] = xy2 + wz2;
    d[2] = xz2 - wy2;
    d[3] = 0.0f;
    d[4] = xy2 - wz2;
    d[5] = 1.0f - xx2 - zz2;
    d[6] = yz2 + wx2;
    d[7] = 0.0f;
    d[8] = xz2 + wy2;
    d[9] = yz2 - wx2;
    d[10] = 1.0f - xx2 - yy2;
    d[11] = 0.0f;
    d[12] = 0.0f;
    d[13] = 0.0f;
    d[14] = 0.0f;
    d[15] = 1.0f;
}

void Mat4::createTranslation(float x, float y, float z, Mat4* dst)
{
    *dst = IDENTITY;
    // dst was reset to IDENTITY just above, so its earlier contents do not matter.
    dst->m[12] = x;
    dst->m[13] = y;
    dst->m[14] = z;
}

void Mat4::createScale(float x, float y, float z, Mat4* dst)
{
    *dst = IDENTITY;
    dst->m[0] = x;
    dst->m[5] = y;
    dst->m[10] = z;
}

bool Mat4::decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const
{
    if (translation) {
        // Translation is written first and stays written even when the call later returns false.
        translation->set(m[12], m[13], m[14]);
    }
    if (!scale && !rotation) {
        return true;
    }

    Vec3 xaxis(m[0], m[1], m[2]);
    Vec3 yaxis(m[4], m[5], m[6]);
    Vec3 zaxis(m[8], m[9], m[10]);
    const float scaleX = xaxis.length();
    const float scaleY = yaxis.length();
    float scaleZ = zaxis.length();
    // A mirrored matrix reports its mirroring as a negative Z scale.
    if (determinant() < 0.0f) {
        scaleZ = -scaleZ;
    }

    if (scale) {
        // Scale is set before the zero-length check, so it is filled even when false is returned.
        scale->set(scaleX, scaleY, scaleZ);
    }
    if (!rotation) {
        return true;
    }
    if (scaleX < REEF_MATH_TOLERANCE || scaleY < REEF_MATH_TOLERANCE ||
        std::fabs(scaleZ) < REEF_MATH_TOLERANCE) {
        return false;
    }

    xaxis.scale(1.0f / scaleX);
    yaxis.scale(1.0f / scaleY);
    // Dividing by the signed scaleZ flips a mirrored Z axis back, which leaves a proper rotation.
    zaxis.scale(1.0f / scaleZ);

    // For a rotation, trace = 4w squared, so s = 1/(4w) and w = sqrt(trace)/2. The identity gives
    // trace 4, s = 0.25, w = 1 and x = y = z = 0.
    const float trace = xaxis.x + yaxis.y + zaxis.z + 1.0f;
    if (trace > kAngleEpsilon) {
        const float s = static_cast<float>(0.5 / std::sqrt(static_cast<double>(trace)));
        rotation->w = 0.25f / s;
        rotation->x = (yaxis.z - zaxis.y) * s;
        rotation->y = (zaxis.x - xaxis.z) * s;
        rotation->z = (xaxis.y - yaxis.x) * s;
    } else if (xaxis.x > yaxis.y && xaxis.x > zaxis.z) {
        const float s = static_cast<float>(
            0.5 / std::sqrt(static_cast<double>(1.0f + xaxis.x - yaxis.y - zaxis.z)));
        rotation->w = (yaxis.z - zaxis.y) * s;
        rotation->x = 0.25f / s;
        rotation->y = (yaxis.x + xaxis.y) * s;
        rotation->z = (zaxis.x + xaxis.z) * s;
    } else if (yaxis.y > zaxis.z) {
        const float s = static_cast<float>(
            0.5 / std::sqrt(static_cast<double>(1.0f + yaxis.y - xaxis.x - zaxis.z)));
        rotation->w = (zaxis.x - xaxis.z) * s;
        rotation->x = (yaxis.x + xaxis.y) * s;
        rotation->y = 0.25f / s;
        rotation->z = (zaxis.y + yaxis.z) * s;
    } else {
        const float s = static_cast<float>(
            0.5 / std::sqrt(static_cast<double>(1.0f + zaxis.z - xaxis.x - yaxis.y)));
        rotation->w = (xaxis.y - yaxis.x) * s;
        rotation->x = (zaxis.x + xaxis.z) * s;
        rotation->y = (zaxis.y + yaxis.z) * s;
        rotation->z = 0.25f / s;
    }
    return true;
}

float Mat4::determinant() const { return Minors(m).determinant(); }

// Only rotation is requested, so decompose skips scale and translation.
bool Mat4::getRotation(Quaternion* rotation) const { return decompose(nullptr, rotation, nullptr); }

bool Mat4::inverse()
{
    const Minors n(m);
    const float det = n.determinant();
    // Nothing is written before this check, so a singular matrix is left as it was.
    if (std::fabs(det) <= REEF_MATH_TOLERANCE) {
        return false;
    }

    // Adjugate (transposed cofactors) from the minors.
    float adjugate[16];
    // Each entry is a 3x3 cofactor that reuses the minors of the complementary columns, stored in
    // transposed order.
    adjugate[0] = m[5] * n.b5 - m[6] * n.b4 + m[7] * n.b3;
    adjugate[1] = -m[1] * n.b5 + m[2] * n.b4 - m[3] * n.b3;
    adjugate[2] = m[13] * n.a5 - m[14] * n.a4 + m[15] * n.a3;
    adjugate[3] = -m[9] * n.a5 + m[10] * n.a4 - m[11] * n.a3;

    adjugate[4] = -m[4] * n.b5 + m[6] * n.b2 - m[7] * n.b1;
    adjugate[5] = m[0] * n.b5 - m[2] * n.b2 + m[3] * n.b1;
    adjugate[6] = -m[12] * n.a5 + m[14] * n.a2 - m[15] * n.a1;
    adjugate[7] = m[8] * n.a5 - m[10] * n.a2 + m[11] * n.a1;

    adjugate[8] = m[4] * n.b4 - m[5] * n.b2 + m[7] * n.b0;
    adjugate[9] = -m[0] * n.b4 + m[1] * n.b2 - m[3] * n.b0;
    adjugate[10] = m[12] * n.a4 - m[13] * n.a2 + m[15] * n.a0;
    adjugate[11] = -m[8] * n.a4 + m[9] * n.a2 - m[11] * n.a0;

    adjugate[12] = -m[4] * n.b3 + m[5] * n.b1 - m[6] * n.b0;
    adjugate[13] = m[0] * n.b3 - m[1] * n.b1 + m[2] * n.b0;
    adjugate[14] = -m[12] * n.a3 + m[13] * n.a1 - m[14] * n.a0;
    adjugate[15] = m[8] * n.a3 - m[9] * n.a1 + m[10] * n.a0;

    // All reads of m happened above, so writing the result straight into m changes no input.
    MathUtil::multiplyMatrixByScalar(adjugate, 1.0f / det, m);
    return true;
}

Mat4 Mat4::getInversed() const
{
    Mat4 copy(*this);
    copy.inverse();
    return copy;
}

void Mat4::setIdentity() { *this = IDENTITY; }

// The comparison is exact, so a matrix that differs from the identity only by rounding is not the
// identity.
bool Mat4::isIdentity() const { return *this == IDENTITY; }

void Mat4::multiply(const Mat4& mat) { MathUtil::multiplyMatrix(m, mat.m, m); }

void Mat4::multiply(const Mat4& m1, const Mat4& m2, Mat4* dst)
{
    MathUtil::multiplyMatrix(m1.m, m2.m, dst->m);
}

void Mat4::transformVector(float x, float y, float z, float w, Vec3* dst) const
{
    // With w = 1 the translation is included. The fourth row is not computed, and no division by w
    // is done.
    MathUtil::transformVec4ToVec3(m, x, y, z, w, &dst->x);
}

// The same Vec4 is both input and output. transformVec4 reads all four components before it
// writes.
void Mat4::transformVector(Vec4* vector) const { transformVector(*vector, vector); }

void Mat4::transformVector(const Vec4& vector, Vec4* dst) const
{
    MathUtil::transformVec4(m, &vector.x, &dst->x);
}

void Mat4::translate(float x, float y, float z)
{
    Mat4 t;
    createTranslation(x, y, z, &t);
    // The translation goes on the right, so on the identity, translate(1, 2, 3) sets m[12..14] to
    // 1, 2, 3.
    multiply(t);
}

void Mat4::transpose() { MathUtil::transposeMatrix(m, m); }

Mat4 Mat4::operator*(const Mat4& mat) const
{
    Mat4 r;
    multiply(*this, mat, &r);
    return r;
}

Mat4& Mat4::operator*=(const Mat4& mat)
{
    multiply(mat);
    return *this;
}

bool Mat4::operator==(const Mat4& mat) const
{
    for (int i = 0; i < 16; ++i) {
        // The comparison is exact: 0 and -0 count as equal, and a NaN entry makes a matrix unequal
        // even to itself.
        if (m[i] != mat.m[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace reef
