/*
 * Plain loops over raw float arrays that compute the matrix product, transpose, scaling, vector
 * transforms and cross product for Mat4 and Vec3.
 */
#include "math/MathUtil.h"

#include <cstring>

namespace reef {

namespace {
constexpr int kMatrixFloats = 16;
}

void MathUtil::multiplyMatrixByScalar(const float* m, float scalar, float* dst)
{
    for (int i = 0; i < kMatrixFloats; ++i) {
        dst[i] = m[i] * scalar;
    }
}

void MathUtil::multiplyMatrix(const float* m1, const float* m2, float* dst)
{
    // Built in a temporary so that dst may alias m1 or m2.
    float product[kMatrixFloats];
    for (int c = 0; c < 4; ++c) {
        const float* column = m2 + c * 4;
        for (int r = 0; r < 4; ++r) {
            // Entry (row r, column c) is row r of m1, read with a stride of 4, dotted with column
            // c of m2.
            product[c * 4 + r] = m1[r] * column[0] + m1[4 + r] * column[1] + m1[8 + r] * column[2] +
                                 m1[12 + r] * column[3];
        }
    }
    // The copy happens only after the whole product is built, because dst may alias m1 or m2.
    std::memcpy(dst, product, sizeof(product));
}

void MathUtil::transposeMatrix(const float* m, float* dst)
{
    float t[kMatrixFloats];
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            // Element (r, c) moves to (c, r). The temporary lets m and dst be the same array.
            t[r * 4 + c] = m[c * 4 + r];
        }
    }
    std::memcpy(dst, t, sizeof(t));
}

void MathUtil::transformVec4ToVec3(const float* m, float x, float y, float z, float w, float* dst)
{
    // Only three rows are computed: the output has no w and is not divided by w.
    const float rx = m[0] * x + m[4] * y + m[8] * z + m[12] * w;
    const float ry = m[1] * x + m[5] * y + m[9] * z + m[13] * w;
    const float rz = m[2] * x + m[6] * y + m[10] * z + m[14] * w;
    dst[0] = rx;
    dst[1] = ry;
    dst[2] = rz;
}

void MathUtil::transformVec4(const float* m, const float* v, float* dst)
{
    // The inputs are copied to locals first, so dst may be the same array as v.
    const float x = v[0], y = v[1], z = v[2], w = v[3];
    const float rx = m[0] * x + m[4] * y + m[8] * z + m[12] * w;
    const float ry = m[1] * x + m[5] * y + m[9] * z + m[13] * w;
    const float rz = m[2] * x + m[6] * y + m[10] * z + m[14] * w;
    const float rw = m[3] * x + m[7] * y + m[11] * z + m[15] * w;
    dst[0] = rx;
    dst[1] = ry;
    dst[2] = rz;
    dst[3] = rw;
}

void MathUtil::crossVec3(const float* a, const float* b, float* dst)
{
    const float x = a[1] * b[2] - a[2] * b[1];
    const float y = a[2] * b[0] - a[0] * b[2];
    const float z = a[0] * b[1] - a[1] * b[0];
    dst[0] = x;
    dst[1] = y;
    dst[2] = z;
}

}  // namespace reef
