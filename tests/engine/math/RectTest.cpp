/*
 * Checks Size arithmetic and the Rect type built from an origin and a size. The tests cover edge
 * and midpoint getters, tolerance-based equality, point containment, intersection and union. Most
 * checks run over tables of cases through one shared assertion, and each test builds its own
 * values.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "math/Rect.h"
#include "math/Size.h"

using reef::Rect;
using reef::Size;
using reef::Vec2;

TEST(SizeTest, ArithmeticAndEquality)
{
    EXPECT_TRUE(Size().equals(Size::ZERO));
    const Size a(4.0f, 6.0f);
    EXPECT_TRUE((a + Size(1.0f, 2.0f)).equals(Size(5.0f, 8.0f)));
    EXPECT_TRUE((a - Size(1.0f, 2.0f)).equals(Size(3.0f, 4.0f)));
    EXPECT_TRUE((a * 0.5f).equals(Size(2.0f, 3.0f)));
    EXPECT_TRUE((a / 2.0f).equals(Size(2.0f, 3.0f)));

    Size b;
    b.setSize(1.0f, 1.0f);
    EXPECT_TRUE(b.equals(Size(1.0f, 1.0f)));
    // A difference of exactly FLT_EPSILON already fails while half of it passes, so the tolerance
    // is a strict less-than.
    EXPECT_FALSE(b.equals(Size(1.0f, 1.0f + FLT_EPSILON)));
    EXPECT_TRUE(Size(0.0f, 0.0f).equals(Size(FLT_EPSILON / 2, 0.0f)));
}

TEST(RectTest, EdgesAndEquality)
{
    Rect r(10.0f, 20.0f, 30.0f, 40.0f);
    EXPECT_EQ(r.getMinX(), 10.0f);
    // Max is origin plus size (10 + 30 = 40, 20 + 40 = 60). Mid is origin plus half the size (10 +
    // 15 = 25, 20 + 20 = 40).
    EXPECT_EQ(r.getMaxX(), 40.0f);
    EXPECT_EQ(r.getMinY(), 20.0f);
    EXPECT_EQ(r.getMaxY(), 60.0f);
    EXPECT_EQ(r.getMidX(), 25.0f);
    EXPECT_EQ(r.getMidY(), 40.0f);

    EXPECT_TRUE(Rect().equals(Rect::ZERO));
    r.setRect(1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_TRUE(r.equals(Rect(Vec2(1.0f, 2.0f), Size(3.0f, 4.0f))));
    // Near 4, adjacent floats are 4 x FLT_EPSILON apart. This height is the next float up, which
    // is already outside the tolerance.
    EXPECT_FALSE(r.equals(Rect(1.0f, 2.0f, 3.0f, 4.0f + 4 * FLT_EPSILON)));
    EXPECT_FALSE(Rect::ZERO.equals(Rect(FLT_EPSILON, 0.0f, 0.0f, 0.0f)));
}

TEST(RectTest, ContainsPointCountsEdgesAsInside)
{
    const Rect r(0.0f, 0.0f, 100.0f, 50.0f);
    struct Case {
        Vec2 point;
        bool inside;
    } cases[] = {
        {Vec2(0.0f, 0.0f), true},        {Vec2(100.0f, 0.0f), true},
        {Vec2(0.0f, 50.0f), true},       {Vec2(100.0f, 50.0f), true},
        {Vec2(50.0f, 25.0f), true},      {Vec2(-0.001f, 25.0f), false},
        {Vec2(100.001f, 25.0f), false},  {Vec2(50.0f, -0.001f), false},
        {Vec2(50.0f, 50.001f), false},
    };
    for (const Case& c : cases) {
        // Every boundary point, corners included, counts as inside. A point 0.001 beyond any edge
        // is outside.
        EXPECT_EQ(r.containsPoint(c.point), c.inside) << c.point.x << "," << c.point.y;
    }
    // A negative width is not normalised: nothing is inside in X.
    EXPECT_FALSE(Rect(10.0f, 0.0f, -5.0f, 10.0f).containsPoint(Vec2(7.0f, 5.0f)));
}

TEST(RectTest, IntersectionAndUnion)
{
    const Rect r(0.0f, 0.0f, 10.0f, 10.0f);
    struct Case {
        const char* name;
        Rect other;
        bool intersects;
        Rect unionRect;
    } cases[] = {
        {"overlap", Rect(5, 5, 10, 10), true, Rect(0, 0, 15, 15)},
        {"inside", Rect(2, 2, 3, 3), true, Rect(0, 0, 10, 10)},
        {"shared edge", Rect(10, 0, 5, 10), true, Rect(0, 0, 15, 10)},
        {"shared corner", Rect(10, 10, 5, 5), true, Rect(0, 0, 15, 15)},
        {"apart in x", Rect(10.001f, 0, 5, 10), false, Rect(0, 0, 15.001f, 10)},
        {"apart in y", Rect(0, -5.001f, 10, 5), false, Rect(0, -5.001f, 10, 15.001f)},
        {"far away", Rect(-30, -30, 5, 5), false, Rect(-30, -30, 40, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Checked in both directions. A shared edge or a single shared corner counts as
        // intersecting.
        EXPECT_EQ(r.intersectsRect(c.other), c.intersects);
        EXPECT_EQ(c.other.intersectsRect(r), c.intersects);
        // The union is the bounding box of both, even when the rectangles are apart. For example,
        // y from -5.001 to 10 gives a height of 15.001, compared within 1e-4 because the float
        // sums round.
        const Rect u = r.unionWithRect(c.other);
        EXPECT_NEAR(u.origin.x, c.unionRect.origin.x, 1e-4f);
        EXPECT_NEAR(u.origin.y, c.unionRect.origin.y, 1e-4f);
        EXPECT_NEAR(u.size.width, c.unionRect.size.width, 1e-4f);
        EXPECT_NEAR(u.size.height, c.unionRect.size.height, 1e-4f);
    }
}
