/*
 * Tests the 2D affine helpers against hand-worked values: applying transforms to points and
 * rectangles, composing, translating, rotating and inverting them, and converting between
 * transforms and 4 x 4 matrices. Transforms are written as {a, b, c, d, tx, ty} and map (x, y) to
 * (a*x + c*y + tx, b*x + d*y + ty), as the first test's worked point shows. Comparisons allow a
 * small tolerance because rotation and inversion pass through floating-point trigonometry and
 * division.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "math/AffineTransform.h"

using reef::AffineTransform;
using reef::Mat4;
using reef::Rect;
using reef::Vec2;

namespace {

// Pi / 2 in single precision, close enough for the quarter turn to match {0, 1, -1, 0} within the
// default tolerance.
constexpr float kHalfPi = 1.5707963f;

// Compares all six fields within the tolerance. Passing 0 makes the check exact.
void expectTransform(const AffineTransform& t, const AffineTransform& e, float tolerance = 1e-5f)
{
    EXPECT_NEAR(t.a, e.a, tolerance);
    EXPECT_NEAR(t.b, e.b, tolerance);
    EXPECT_NEAR(t.c, e.c, tolerance);
    EXPECT_NEAR(t.d, e.d, tolerance);
    EXPECT_NEAR(t.tx, e.tx, tolerance);
    EXPECT_NEAR(t.ty, e.ty, tolerance);
}

void expectRectNear(const Rect& r, float x, float y, float w, float h)
{
    EXPECT_NEAR(r.origin.x, x, 1e-5f);
    EXPECT_NEAR(r.origin.y, y, 1e-5f);
    EXPECT_NEAR(r.size.width, w, 1e-5f);
    EXPECT_NEAR(r.size.height, h, 1e-5f);
}

}  // namespace

TEST(AffineTransformTest, ApplyToPointsAndRects)
{
    const AffineTransform t = {1, 2, 3, 4, 5, 6};
    // (1*1 + 3*1 + 5, 2*1 + 4*1 + 6)
    EXPECT_EQ(reef::pointApplyAffineTransform(Vec2(1, 1), t), Vec2(9, 12));

    // A quarter turn maps the corners (0,0), (10,0), (0,20), (10,20) to (0,0), (0,10), (-20,0),
    // (-20,10).
    const AffineTransform quarter = {0, 1, -1, 0, 0, 0};
    // The result is the box around the mapped corners: x from -20 to 0 and y from 0 to 10.
    expectRectNear(reef::rectApplyAffineTransform(Rect(0, 0, 10, 20), quarter), -20, 0, 20, 10);

    // Mirror in X, stretch Y by 2, then move by (5, 6): x in [-10, 0] + 5, y in [0, 40] + 6.
    Mat4 m;
    Mat4::createScale(-1, 2, 1, &m);
    // m[12] and m[13] are the X and Y translation. (1, 2) scales to (-1, 4), then moves to (4,
    // 10).
    m.m[12] = 5;
    m.m[13] = 6;
    m.m[14] = 100;  // Z plays no part in the 2D result
    EXPECT_EQ(reef::pointApplyTransform(Vec2(1, 2), m), Vec2(4, 10));
    expectRectNear(reef::rectApplyTransform(Rect(0, 0, 10, 20), m), -5, 6, 10, 40);
}

TEST(AffineTransformTest, BuildAndConcat)
{
    const AffineTransform scale2 = {2, 0, 0, 2, 0, 0};
    const AffineTransform move = {1, 0, 0, 1, 5, 7};

    // Scale first, then move: (1,1) -> (2,2) -> (7,9).
    expectTransform(reef::affineTransformConcat(scale2, move), {2, 0, 0, 2, 5, 7});
    // Move first, then scale: (1,1) -> (6,8) -> (12,16).
    expectTransform(reef::affineTransformConcat(move, scale2), {2, 0, 0, 2, 10, 14});

    // The translation applies before the existing scale.
    expectTransform(reef::affineTransformTranslate(scale2, 3, 4), {2, 0, 0, 2, 6, 8});

    // A quarter turn counter-clockwise: X goes to Y, Y goes to -X.
    const AffineTransform turned =
        reef::affineTransformRotate(AffineTransform::IDENTITY, kHalfPi);
    expectTransform(turned, {0, 1, -1, 0, 0, 0});
    const Vec2 p = reef::pointApplyAffineTransform(Vec2(1, 0), turned);
    EXPECT_NEAR(p.x, 0, 1e-6f);
    EXPECT_NEAR(p.y, 1, 1e-6f);
}

TEST(AffineTransformTest, InvertUndoesTheTransform)
{
    // Halving and then moving by (-5, -10) undoes doubling and moving by (10, 20): 0.5 * (2x + 10)
    // - 5 = x.
    expectTransform(reef::affineTransformInvert({2, 0, 0, 2, 10, 20}), {0.5f, 0, 0, 0.5f, -5, -10});

    const AffineTransform cases[] = {
        {2, 0, 0, 2, 10, 20},
        {0, 1, -1, 0, 3, -4},
        {1.5f, 0.5f, -0.25f, 2, 7, 9},
    };
    for (const AffineTransform& t : cases) {
        const AffineTransform inverse = reef::affineTransformInvert(t);
        // Both orders must give the identity, so the inverse is checked from both sides, including
        // for the rotation and the skewed case.
        expectTransform(reef::affineTransformConcat(t, inverse), AffineTransform::IDENTITY);
        expectTransform(reef::affineTransformConcat(inverse, t), AffineTransform::IDENTITY);
    }
}

TEST(AffineTransformTest, MatrixForms)
{
    Mat4 m;
    Mat4::createTranslation(5, 6, 7, &m);
    m.m[0] = 2;
    m.m[1] = 3;
    m.m[4] = 4;
    m.m[5] = 5;
    AffineTransform t;
    // a, b, c and d come from m[0], m[1], m[4] and m[5], and tx and ty from m[12] and m[13]. The Z
    // translation of 7 is dropped.
    reef::affineTransformFromMatrix(m, &t);
    expectTransform(t, {2, 3, 4, 5, 5, 6}, 0.0f);

    Mat4 scale;
    Mat4::createScale(2, 2, 2, &scale);
    const Mat4 product = reef::transformConcat(m, scale);
    Mat4 expected;
    Mat4::multiply(m, scale, &expected);
    // transformConcat(m, scale) must equal Mat4::multiply with the operands in the same order.
    EXPECT_EQ(product, expected);
    EXPECT_EQ(product.m[0], 4.0f);   // m's 2 times the scale
    EXPECT_EQ(product.m[12], 5.0f);  // the translation column of m is kept
}
