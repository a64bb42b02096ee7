/*
 * Checks the Vec2, Vec3, Vec4 and Quaternion value types: zero defaults and the identity
 * quaternion, in-place and operator arithmetic, normalisation, the equality tolerance, and the
 * Vec3 dot and cross products. Some normalisation results are compared bit for bit. This pins that
 * vectors already of unit length, or too short to normalise, come back untouched rather than
 * recomputed.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

#include "math/Quaternion.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

using reef::Quaternion;
using reef::Vec2;
using reef::Vec3;
using reef::Vec4;

namespace {
// Compares the stored bytes. Unlike ==, this separates 0.0f from -0.0f and treats identical NaNs
// as equal.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }
}  // namespace

TEST(VectorTest, DefaultsAndSharedConstants)
{
    Vec2 v2;
    EXPECT_EQ(v2.x, 0.0f);
    EXPECT_EQ(v2.y, 0.0f);
    EXPECT_TRUE(Vec2::ZERO.equals(Vec2(0.0f, 0.0f)));

    Vec3 v3;
    EXPECT_TRUE(v3.equals(Vec3(0.0f, 0.0f, 0.0f)));

    Vec4 v4;
    EXPECT_EQ(v4.x + v4.y + v4.z + v4.w, 0.0f);

    Quaternion q;
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_EQ(q.z, 0.0f);
    // The default quaternion is the identity rotation, with w = 1, not all zeros.
    EXPECT_EQ(q.w, 1.0f);
}

TEST(VectorTest, Vec2InPlaceArithmetic)
{
    Vec2 v(1.0f, 2.0f);
    v.add(Vec2(3.0f, -5.0f));
    EXPECT_EQ(v, Vec2(4.0f, -3.0f));
    v.subtract(Vec2(1.0f, 1.0f));
    EXPECT_EQ(v, Vec2(3.0f, -4.0f));
    // (3, -4) has length 5. Scaling by -0.5 then gives (-1.5, 2).
    EXPECT_FLOAT_EQ(v.length(), 5.0f);
    v.scale(-0.5f);
    EXPECT_EQ(v, Vec2(-1.5f, 2.0f));
    v.set(7.0f, 8.0f);
    EXPECT_EQ(v, Vec2(7.0f, 8.0f));

    EXPECT_EQ(Vec2(1.0f, 2.0f) + Vec2(3.0f, 4.0f), Vec2(4.0f, 6.0f));
    EXPECT_EQ(Vec2(1.0f, 2.0f) - Vec2(3.0f, 4.0f), Vec2(-2.0f, -2.0f));
    EXPECT_EQ(Vec2(1.0f, 2.0f) * 3.0f, Vec2(3.0f, 6.0f));
    EXPECT_FLOAT_EQ(Vec2(0.0f, 0.0f).distance(Vec2(3.0f, 4.0f)), 5.0f);
}

TEST(VectorTest, NormalizeLeavesUnitAndTinyVectorsAlone)
{
    struct Case {
        Vec2 in;
        Vec2 expected;
    } cases[] = {
        {Vec2(0.0f, 0.0f), Vec2(0.0f, 0.0f)},
        {Vec2(1e-38f, 0.0f), Vec2(1e-38f, 0.0f)},  // below the zero-length tolerance
        {Vec2(1.0f, 0.0f), Vec2(1.0f, 0.0f)},
        {Vec2(3.0f, 4.0f), Vec2(0.6f, 0.8f)},
        {Vec2(0.0f, -2.0f), Vec2(0.0f, -1.0f)},
    };
    for (const Case& c : cases) {
        Vec2 v = c.in;
        // The in-place normalize and the copying getNormalized must give identical results. (3, 4)
        // has length 5, so it becomes (0.6, 0.8).
        v.normalize();
        EXPECT_NEAR(v.x, c.expected.x, 1e-7f) << c.in.x << "," << c.in.y;
        EXPECT_NEAR(v.y, c.expected.y, 1e-7f) << c.in.x << "," << c.in.y;
        Vec2 copy = c.in.getNormalized();
        EXPECT_EQ(copy, v);
    }

    Vec2 tiny(1e-38f, 0.0f);
    tiny.normalize();
    // Bit-exact: the tiny vector is left as it was, not divided by its length.
    EXPECT_TRUE(sameBits(tiny.x, 1e-38f));

    Vec2 unit(1.0f, 0.0f);
    unit.normalize();
    // A unit vector must keep its exact bits.
    EXPECT_TRUE(sameBits(unit.x, 1.0f) && sameBits(unit.y, 0.0f));

    Vec3 v3(0.0f, 3.0f, 4.0f);
    v3.normalize();
    EXPECT_NEAR(v3.y, 0.6f, 1e-7f);
    EXPECT_NEAR(v3.z, 0.8f, 1e-7f);
    Vec3 zero3;
    zero3.normalize();
    // A zero Vec3 is left at zero.
    EXPECT_EQ(zero3, Vec3(0.0f, 0.0f, 0.0f));
}

TEST(VectorTest, EqualityToleranceIsStrictFltEpsilon)
{
    // 1 + FLT_EPSILON is representable, so the difference is exactly FLT_EPSILON.
    EXPECT_FALSE(Vec2(1.0f, 0.0f).equals(Vec2(1.0f + FLT_EPSILON, 0.0f)));
    EXPECT_FALSE(Vec2(0.0f, 0.0f).equals(Vec2(0.0f, FLT_EPSILON)));
    // Half of FLT_EPSILON in either direction is within the tolerance on each component.
    EXPECT_TRUE(Vec2(0.0f, 0.0f).equals(Vec2(FLT_EPSILON / 2, -FLT_EPSILON / 2)));
    EXPECT_TRUE(Vec3(1.0f, 2.0f, 3.0f).equals(Vec3(1.0f, 2.0f, 3.0f)));
    EXPECT_FALSE(Vec3(0.0f, 0.0f, 0.0f).equals(Vec3(0.0f, 0.0f, FLT_EPSILON)));
}

TEST(VectorTest, Vec3OperationsAndCross)
{
    Vec3 a(1.0f, 2.0f, 3.0f);
    Vec3 b(4.0f, 5.0f, 6.0f);
    // 1 x 4 + 2 x 5 + 3 x 6 = 32.
    EXPECT_FLOAT_EQ(a.dot(b), 32.0f);

    Vec3 d;
    Vec3::subtract(b, a, &d);
    EXPECT_EQ(d, Vec3(3.0f, 3.0f, 3.0f));

    // (1,2,3) x (4,5,6) = (2*6-3*5, 3*4-1*6, 1*5-2*4) = (-3, 6, -3).
    Vec3 c;
    Vec3::cross(a, b, &c);
    EXPECT_EQ(c, Vec3(-3.0f, 6.0f, -3.0f));
    // The result may be written over an input.
    Vec3::cross(a, b, &a);
    EXPECT_EQ(a, Vec3(-3.0f, 6.0f, -3.0f));

    Vec3 e(1.0f, -2.0f, 2.0f);
    EXPECT_FLOAT_EQ(e.length(), 3.0f);
    e.negate();
    EXPECT_EQ(e, Vec3(-1.0f, 2.0f, -2.0f));
    e.scale(2.0f);
    e.add(Vec3(2.0f, 0.0f, 4.0f));
    e.subtract(Vec3(0.0f, 4.0f, 0.0f));
    // (1, -2, 2) has length sqrt(1 + 4 + 4) = 3. Negated and doubled it is (-2, 4, -4); adding (2,
    // 0, 4) gives (0, 4, 0), and subtracting (0, 4, 0) leaves zero.
    EXPECT_EQ(e, Vec3(0.0f, 0.0f, 0.0f));
}
