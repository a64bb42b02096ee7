/*
 * Checks the Mat4 matrix type against hand-worked 4x4 data: column-major layout, determinant and
 * inverse, products and their order, vector transforms, view and projection builders, and
 * splitting a matrix into scale, rotation and translation. Two fixed matrices, one affine and one
 * with a full bottom row, feed several tests together with their inverses and both products. A
 * layout or operand-order mistake therefore shows up as a wrong element at a known index. Each
 * test builds its own Mat4 values. The only shared state is the constant tables and the two
 * comparison helpers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "math/Mat4.h"
#include "math/MathUtil.h"
#include "math/Quaternion.h"

using reef::Mat4;
using reef::Quaternion;
using reef::Vec3;
using reef::Vec4;

namespace {

// Expected values below were worked out by hand or with exact rational arithmetic, not taken
// from this code. Matrices are written column by column (m[0..3] is the first column).

// Rows (2 0 1 3 / 1 3 0 -1 / 0 1 4 2 / 0 0 0 1): an affine matrix with determinant 25.
const float kAffine[16] = {2, 1, 0, 0, 0, 3, 1, 0, 1, 0, 4, 0, 3, -1, 2, 1};
// Column-major like its source. The last column, (-29, 18, -17)/25, is minus the inverse linear
// part applied to the translation (3, -1, 2); for example the first row gives (36 - 1 - 6)/25 =
// 29/25, negated. The bottom row stays 0 0 0 1.
const float kAffineInverse[16] = {12.0f / 25, -4.0f / 25, 1.0f / 25, 0,
                                  1.0f / 25,  8.0f / 25,  -2.0f / 25, 0,
                                  -3.0f / 25, 1.0f / 25,  6.0f / 25, 0,
                                  -29.0f / 25, 18.0f / 25, -17.0f / 25, 1};
// Rows (1 2 0 1 / 0 1 3 0 / 2 0 1 1 / 1 1 0 2): a full (projective) matrix with determinant 16.
const float kFull[16] = {1, 0, 2, 1, 2, 1, 0, 1, 0, 3, 1, 0, 1, 0, 1, 2};
// Every entry is a multiple of 1/16, so these floats are exact. The comparisons still allow the
// default 1e-5 because the inversion itself rounds.
const float kFullInverse[16] = {5.0f / 16,  9.0f / 16,  -3.0f / 16, -7.0f / 16,
                                -3.0f / 16, 1.0f / 16,  5.0f / 16,  1.0f / 16,
                                9.0f / 16,  -3.0f / 16, 1.0f / 16,  -3.0f / 16,
                                -7.0f / 16, -3.0f / 16, 1.0f / 16,  13.0f / 16};
// kAffine x kFull and kFull x kAffine.
const float kAffineTimesFull[16] = {7, 0, 10, 1, 7, 4, 3, 1, 1, 9, 7, 0, 9, -1, 8, 2};
// This differs from kAffineTimesFull in every column, so a swapped operand order cannot pass. All
// entries are small integers that float arithmetic yields exactly, which lets the product tests
// compare with zero tolerance.
const float kFullTimesAffine[16] = {4, 1, 4, 3, 6, 6, 1, 3, 1, 12, 6, 1, 2, 5, 9, 4};

// Compares all 16 elements in storage order against a plain float array, so Mat4::IDENTITY.m can
// also serve as the expectation. A tolerance of 0 demands exact equality, and each failure names
// its element index.
void expectMatrixNear(const Mat4& actual, const float* expected, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual.m[i], expected[i], tolerance) << "element " << i;
    }
}

// Compares component by component with a fixed 1e-5. As a result q and -q, which describe the same
// rotation, count as different.
void expectQuaternionNear(const Quaternion& q, float x, float y, float z, float w)
{
    EXPECT_NEAR(q.x, x, 1e-5f);
    EXPECT_NEAR(q.y, y, 1e-5f);
    EXPECT_NEAR(q.z, z, 1e-5f);
    EXPECT_NEAR(q.w, w, 1e-5f);
}

}  // namespace

TEST(MatrixTest, ConstructionAndLayout)
{
    // A default-constructed Mat4 must be the identity, both by operator== and element by element
    // with zero tolerance.
    Mat4 identity;
    EXPECT_EQ(identity, Mat4::IDENTITY);
    const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    expectMatrixNear(identity, expected, 0.0f);

    float values[16];
    for (int i = 0; i < 16; ++i) {
        values[i] = static_cast<float>(i + 1);
    }
    // The array constructor keeps the given order, so the values 13, 14 and 15 land in m[12..14],
    // the translation slots of a column-major matrix.
    Mat4 m(values);
    EXPECT_EQ(m.m[12], 13.0f);
    EXPECT_EQ(m.m[13], 14.0f);
    EXPECT_EQ(m.m[14], 15.0f);
    Mat4 copy(m);
    EXPECT_EQ(copy, m);

    Mat4 t;
    // createTranslation writes into dst. It must put (4, 5, 6) in the fourth column and leave the
    // rest as identity.
    Mat4::createTranslation(4.0f, 5.0f, 6.0f, &t);
    const float translation[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1};
    expectMatrixNear(t, translation, 0.0f);
}

TEST(MatrixTest, DeterminantAndInverse)
{
    struct Case {
        const char* name;
        const float* matrix;
        float determinant;
        const float* inverse;
    } cases[] = {
        {"affine", kAffine, 25.0f, kAffineInverse},
        {"full", kFull, 16.0f, kFullInverse},
    };
    // For each case, the copying getInversed() and the in-place inverse() must both match the same
    // table. inverse() has to return true and overwrite m.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mat4 m(c.matrix);
        EXPECT_NEAR(m.determinant(), c.determinant, 1e-4f);
        expectMatrixNear(m.getInversed(), c.inverse);
        EXPECT_TRUE(m.inverse());
        expectMatrixNear(m, c.inverse);
    }
}

TEST(MatrixTest, SingularMatrixIsLeftAsItWas)
{
    // An affine matrix with a determinant of 1e-38. It is not zero, yet it must be refused as
    // singular just like the exactly singular one.
    const float tiny[16] = {1e-38f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1};
    // The second column is twice the first, so the determinant is exactly 0.
    const float rankTwo[16] = {1, 2, 3, 0, 2, 4, 6, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (const float* values : {tiny, rankTwo}) {
        Mat4 m(values);
        // A refused inversion returns false and leaves the matrix untouched. getInversed() then
        // returns an unchanged copy, not a zeroed or partial result.
        EXPECT_FALSE(m.inverse());
        EXPECT_EQ(m, Mat4(values));
        EXPECT_EQ(Mat4(values).getInversed(), Mat4(values));
    }
}

TEST(MatrixTest, ProductOrderAndAliasing)
{
    const Mat4 a(kAffine);
    const Mat4 b(kFull);
    Mat4 separate;
    // multiply(a, b, dst) computes a times b with a on the left. The first column of the result is
    // kAffine times (1, 0, 2, 1): 2 + 2 + 3 = 7, 1 - 1 = 0, 8 + 2 = 10, and 1.
    Mat4::multiply(a, b, &separate);
    expectMatrixNear(separate, kAffineTimesFull, 0.0f);
    // operator* keeps the same order, so b * a must match kFullTimesAffine.
    expectMatrixNear(b * a, kFullTimesAffine, 0.0f);

    Mat4 intoFirst = a;
    // Here dst aliases the left operand, and below it aliases the right one. Both results must
    // equal the separate product, so multiply must read all of its inputs before overwriting any
    // of them.
    Mat4::multiply(intoFirst, b, &intoFirst);
    EXPECT_EQ(intoFirst, separate);
    Mat4 intoSecond = b;
    Mat4::multiply(a, intoSecond, &intoSecond);
    EXPECT_EQ(intoSecond, separate);
    Mat4 member = a;
    // The member form must post-multiply, giving member * b.
    member.multiply(b);
    EXPECT_EQ(member, separate);

    // The matrix times its inverse is the identity.
    expectMatrixNear(a * a.getInversed(), Mat4::IDENTITY.m);
    // The inverse is also checked on the left, within the default 1e-5.
    expectMatrixNear(b.getInversed() * b, Mat4::IDENTITY.m);

    // translate() applies the translation before the existing transform: scale 2, then translate
    // (1, 2, 3) in the scaled space, lands at (2, 4, 6).
    Mat4 scaled;
    Mat4::createScale(2.0f, 2.0f, 2.0f, &scaled);
    scaled.translate(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(scaled.m[12], 2.0f);
    EXPECT_EQ(scaled.m[13], 4.0f);
    EXPECT_EQ(scaled.m[14], 6.0f);

    Mat4 transposed(kFull);
    transposed.transpose();
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Element (r, c) of kFull, read row-major, must appear at (c, r) of the transposed
            // matrix. Across all 16 cells this pins transpose() as an exact swap across the
            // diagonal.
            EXPECT_EQ(transposed.m[c * 4 + r], kFull[r * 4 + c]);
        }
    }

    float scaledByHalf[16];
    // The raw-array helper scales each of the 16 floats: kFull[12] = 1 becomes 0.5 and kFull[2] =
    // 2 becomes 1.
    reef::MathUtil::multiplyMatrixByScalar(kFull, 0.5f, scaledByHalf);
    EXPECT_EQ(scaledByHalf[12], 0.5f);
    EXPECT_EQ(scaledByHalf[2], 1.0f);
}

TEST(MatrixTest, VectorTransforms)
{
    const Mat4 a(kAffine);
    Vec3 point;
    // With w = 1 the translation column (3, -1, 2) is added. The first row gives 2 + 0 + 1 + 3 =
    // 6.
    a.transformVector(1.0f, 1.0f, 1.0f, 1.0f, &point);
    EXPECT_EQ(point, Vec3(6.0f, 3.0f, 7.0f));
    Vec3 direction;
    // With w = 0 the same input skips the translation, so the result is (6, 3, 7) minus (3, -1, 2)
    // = (3, 4, 5).
    a.transformVector(1.0f, 1.0f, 1.0f, 0.0f, &direction);
    EXPECT_EQ(direction, Vec3(3.0f, 4.0f, 5.0f));

    // Rows of kFull times (1, -1, 2, 3).
    const Mat4 b(kFull);
    Vec4 v(1.0f, -1.0f, 2.0f, 3.0f);
    Vec4 out;
    // The copying form and the in-place form must both produce all four components, including w.
    // The last row gives 1 - 1 + 0 + 6 = 6.
    b.transformVector(v, &out);
    b.transformVector(&v);
    for (const Vec4& r : {out, v}) {
        EXPECT_EQ(r.x, 2.0f);
        EXPECT_EQ(r.y, 5.0f);
        EXPECT_EQ(r.z, 7.0f);
        EXPECT_EQ(r.w, 6.0f);
    }
}

TEST(MatrixTest, LookAt)
{
    struct Case {
        const char* name;
        Vec3 eye, target, up;
        float expected[16];
    } cases[] = {
        {"down the z axis", Vec3(0, 0, 1), Vec3(0, 0, 0), Vec3(0, 1, 0),
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -1, 1}},
        // Shifted eye: only the translation changes.
        {"shifted", Vec3(1, 2, 3), Vec3(1, 2, 0), Vec3(0, 5, 0),
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1}},
        // Looking along +X with +Z up: zaxis = (-1,0,0), xaxis = up x zaxis = (0,-1,0),
        // yaxis = zaxis x xaxis = (0,0,1); translation -dot(axis, eye) = (0, 0, 2).
        {"along x, z up", Vec3(2, 0, 0), Vec3(3, 0, 0), Vec3(0, 0, 1),
         {0, 0, -1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mat4 view;
        // In the shifted case up is (0, 5, 0), yet the rotation part is still the identity. The
        // builder's axes therefore come out unit length whatever the length of up.
        Mat4::createLookAt(c.eye, c.target, c.up, &view);
        expectMatrixNear(view, c.expected);
        Mat4 fromFloats;
        Mat4::createLookAt(c.eye.x, c.eye.y, c.eye.z, c.target.x, c.target.y, c.target.z, c.up.x,
                           c.up.y, c.up.z, &fromFloats);
        // The nine-float overload must produce exactly the same matrix as the Vec3 overload, with
        // no tolerance.
        EXPECT_EQ(fromFloats, view);
    }

    // The target ends up straight ahead on the negative Z axis at its distance.
    Mat4 view;
    Mat4::createLookAt(Vec3(2, 0, 0), Vec3(3, 0, 0), Vec3(0, 0, 1), &view);
    Vec3 target;
    // The z row of this view is (-1, 0, 0) with a translation of 2, so the target at x = 3 gives
    // -3 + 2 = -1.
    view.transformVector(3.0f, 0.0f, 0.0f, 1.0f, &target);
    EXPECT_NEAR(target.x, 0.0f, 1e-6f);
    EXPECT_NEAR(target.y, 0.0f, 1e-6f);
    EXPECT_NEAR(target.z, -1.0f, 1e-6f);
}

TEST(MatrixTest, Perspective)
{
    struct Case {
        float fov, aspect, zNear, zFar;
        float m0, m5, m10, m14;
    } cases[] = {
        // 1/tan(30 deg) = sqrt(3); -(n+f)/(f-n) = -101/99; -2fn/(f-n) = -200/99.
        {60.0f, 1.0f, 1.0f, 100.0f, 1.7320508f, 1.7320508f, -1.0202020f, -2.0202020f},
        // 1/tan(45 deg) = 1, divided by the aspect for x.
        {90.0f, 2.0f, 1.0f, 100.0f, 0.5f, 1.0f, -1.0202020f, -2.0202020f},
        // near 10, far 30: -(40)/20 = -2, -2*300/20 = -30.
        {90.0f, 1.0f, 10.0f, 30.0f, 1.0f, 1.0f, -2.0f, -30.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fov);
        Mat4 p = Mat4::IDENTITY;
        Mat4::createPerspective(c.fov, c.aspect, c.zNear, c.zFar, &p);
        // Besides m0, m5, m10 and m14, the only nonzero element is m[11] = -1, which copies -z
        // into w. m[15] must become 0 even though p starts as the identity.
        const float expected[16] = {c.m0, 0, 0, 0, 0, c.m5, 0, 0, 0, 0, c.m10, -1, 0, 0, c.m14, 0};
        expectMatrixNear(p, expected);
        EXPECT_EQ(p.m[11], -1.0f);
        EXPECT_EQ(p.m[15], 0.0f);
    }

    // No finite projection exists for these: dst keeps what it had.
    for (float fov : {0.0f, 180.0f, 360.0f}) {
        // Starting from kFull rather than the identity lets the test tell an untouched dst apart
        // from a default-looking result.
        Mat4 p(kFull);
        Mat4::createPerspective(fov, 1.0f, 1.0f, 100.0f, &p);
        EXPECT_EQ(p, Mat4(kFull)) << fov;
    }
}

TEST(MatrixTest, Orthographic)
{
    Mat4 o;
    // Maps x 0..1280 and y 0..720 to -1..1. A near of -1024 and a far of 1024 give m10 = -2/2048 =
    // -1/1024. Because near + far = 0, the z offset is 0.
    Mat4::createOrthographicOffCenter(0.0f, 1280.0f, 0.0f, 720.0f, -1024.0f, 1024.0f, &o);
    const float expected[16] = {2.0f / 1280, 0, 0, 0, 0, 2.0f / 720, 0, 0,
                                0, 0, -1.0f / 1024, 0, -1, -1, 0, 1};
    expectMatrixNear(o, expected, 1e-7f);

    struct Case {
        Vec3 in;
        Vec3 clip;
    } cases[] = {
        {Vec3(0, 0, 0), Vec3(-1, -1, 0)},
        {Vec3(1280, 720, 0), Vec3(1, 1, 0)},
        {Vec3(640, 360, 1024), Vec3(0, 0, -1)},
        {Vec3(640, 360, -1024), Vec3(0, 0, 1)},
    };
    // The corners map to (-1, -1) and (1, 1). A point at z = 1024 lands at 1024 x (-1/1024) + 0 =
    // -1, and one at z = -1024 lands at +1.
    for (const Case& c : cases) {
        Vec3 out;
        o.transformVector(c.in.x, c.in.y, c.in.z, 1.0f, &out);
        EXPECT_NEAR(out.x, c.clip.x, 1e-6f) << c.in.x;
        EXPECT_NEAR(out.y, c.clip.y, 1e-6f) << c.in.y;
        EXPECT_NEAR(out.z, c.clip.z, 1e-6f) << c.in.z;
    }
}

TEST(MatrixTest, RotationFromQuaternion)
{
    const float h = std::sqrt(0.5f);
    // 90 degrees about Z: X goes to Y, Y goes to -X.
    Mat4 r;
    // h = sqrt(0.5) is both the sine and the cosine of 45 degrees, half the turn, so (0, 0, h, h)
    // is a unit quaternion.
    Mat4::createRotation(Quaternion(0, 0, h, h), &r);
    const float expected[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    expectMatrixNear(r, expected);

    Mat4 identity;
    // The default Quaternion is (0, 0, 0, 1), and it must yield exactly Mat4::IDENTITY.
    Mat4::createRotation(Quaternion(), &identity);
    EXPECT_EQ(identity, Mat4::IDENTITY);
}

TEST(MatrixTest, Decompose)
{
    const float h = std::sqrt(0.5f);

    // Uniform scale 2 with a 90-degree rotation about Z, translated by (5, 6, 7).
    const float scaledRotation[16] = {0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1};
    Mat4 m(scaledRotation);
    Vec3 scale, translation;
    Quaternion rotation;
    // Each of the first three columns has length 2, which decompose reports as the scale. Dividing
    // the scale out leaves the 90-degree Z rotation, and the fourth column is the translation.
    ASSERT_TRUE(m.decompose(&scale, &rotation, &translation));
    EXPECT_TRUE(scale.equals(Vec3(2, 2, 2)));
    EXPECT_EQ(translation, Vec3(5, 6, 7));
    expectQuaternionNear(rotation, 0, 0, h, h);

    Quaternion fromMatrix(1, 1, 1, 1);
    // fromMatrix starts at (1, 1, 1, 1) so that the overwrite is visible. The expected result is
    // the unit quaternion even though the matrix columns have length 2.
    Quaternion::createFromRotationMatrix(m, &fromMatrix);
    expectQuaternionNear(fromMatrix, 0, 0, h, h);

    // A mirror in Z reports a negative Z scale and no rotation.
    Mat4 mirrored;
    Mat4::createScale(1, 1, -1, &mirrored);
    // The translation pointer may be null. The negative determinant shows up as a negative Z scale
    // and leaves the identity quaternion.
    ASSERT_TRUE(mirrored.decompose(&scale, &rotation, nullptr));
    EXPECT_EQ(scale, Vec3(1, 1, -1));
    expectQuaternionNear(rotation, 0, 0, 0, 1);

    // Half turns take each of the non-trace branches.
    struct Case {
        Quaternion q;
    } halfTurns[] = {{Quaternion(1, 0, 0, 0)}, {Quaternion(0, 1, 0, 0)}, {Quaternion(0, 0, 1, 0)},
                     {Quaternion(0.5f, 0.5f, 0.5f, 0.5f)}};
    for (const Case& c : halfTurns) {
        Mat4 rot;
        Mat4::createRotation(c.q, &rot);
        Quaternion back;
        // Each of the first three has w = 0 and the same matrix as its negation, yet the exact
        // input sign must come back. The last case is a 120-degree turn about (1, 1, 1).
        ASSERT_TRUE(rot.getRotation(&back));
        expectQuaternionNear(back, c.q.x, c.q.y, c.q.z, c.q.w);
    }

    // Only the translation asked for: true even for a degenerate matrix.
    Vec3 onlyTranslation;
    // Mat4::ZERO has no usable scale or rotation. With both of those pointers null, the call still
    // returns true and writes the zero translation.
    EXPECT_TRUE(Mat4::ZERO.decompose(nullptr, nullptr, &onlyTranslation));
    EXPECT_EQ(onlyTranslation, Vec3(0, 0, 0));

    // A collapsed axis makes the rotation undefined: scale written, rotation untouched.
    Mat4 flat;
    Mat4::createScale(1, 0, 1, &flat);
    Quaternion untouched(9, 9, 9, 9);
    // The Y column is zero, so no rotation can be found. The call returns false, still writes the
    // scale (1, 0, 1), and the quaternion keeps its sentinel nines.
    EXPECT_FALSE(flat.decompose(&scale, &untouched, nullptr));
    EXPECT_EQ(scale, Vec3(1, 0, 1));
    EXPECT_EQ(untouched.x, 9.0f);
    // With no rotation requested, the same flat matrix decomposes successfully.
    EXPECT_TRUE(flat.decompose(&scale, nullptr, nullptr));
}
