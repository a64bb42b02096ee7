// Kernels on raw column-major 4x4 float matrices and small vectors that Mat4 and Vec3 run on.
// Every kernel reads all of its inputs before it writes, so dst may be the same array as any input.
#pragma once

namespace reef {

class MathUtil {
public:
    // dst[i] = m[i] * scalar for all 16 entries.
    static void multiplyMatrixByScalar(const float* m, float scalar, float* dst);
    // dst = m1 x m2: column j of dst is m1 applied to column j of m2.
    static void multiplyMatrix(const float* m1, const float* m2, float* dst);
    // dst = transpose of m.
    static void transposeMatrix(const float* m, float* dst);
    // dst (3 floats) = first three components of m x (x, y, z, w).
    static void transformVec4ToVec3(const float* m, float x, float y, float z, float w, float* dst);
    // dst (4 floats) = m x v (4 floats).
    static void transformVec4(const float* m, const float* v, float* dst);
    // dst (3 floats) = a x b.
    static void crossVec3(const float* a, const float* b, float* dst);
};

}  // namespace reef
