// Grid actions on a grid node: the grid they attach and switch on (or reuse), the ripple's vertices
// at chosen times, and its reverse.
#include <gtest/gtest.h>

#include <cmath>

#include "2d/ActionGrid.h"
#include "2d/Grid3D.h"
#include "2d/NodeGrid.h"
#include "ActionTestSupport.h"

namespace reef {
namespace {

// The 32 x 24 cells give 33 x 25 vertices, indexed 0..32 by 0..24, which is why the loops below
// run to 32 and 24 inclusive.
const Size kGridSize(32, 24);
// With the 96 x 60 window a 32 x 24 grid has cells of 3 x 2.5 points.
const Vec2 kCentre(48, 30);  // grid point (16, 12)
// Point (26, 12) sits 10 columns of 3 points right of the centre column, 30 points away, so it
// lies on the radius and must not be lifted.
constexpr float kRadius = 30.0f;  // exactly the distance to grid point (26, 12)
constexpr float kAmplitude = 5.0f;

// The ripple's lift of a point at distance d below the radius, at normalised time t.
float liftAt(float distance, unsigned int waves, float t)
{
    // fromEdge grows toward the centre, and the squared fade falls to zero at the radius; at the
    // centre with t = 0 the lift is sin(3) * 5, about 0.706, whatever the wave count.
    const double fromEdge = kRadius - distance;
    const double fade = (fromEdge / kRadius) * (fromEdge / kRadius);
    // The phase advances 2π per wave over normalised time, so a whole number of waves at t = 1
    // gives back the t = 0 shape.
    return static_cast<float>(std::sin(fromEdge * 0.1 + 2.0 * waves * M_PI * t) * kAmplitude * fade);
}

class GridActionTest : public test::ActionFixture {
protected:
    // The node is retained so autorelease cannot free it during the test, and it is entered before
    // any action runs on it.
    void SetUp() override
    {
        // Without a headless context the test is skipped before grid is created, which is why
        // TearDown checks grid for null.
        if (!test::attachHeadlessView()) {
            GTEST_SKIP() << "no headless GL context";
        }
        grid = NodeGrid::create();
        grid->retain();
        grid->onEnter();
        ActionFixture::SetUp();
    }
    void TearDown() override
    {
        if (grid != nullptr) {
            grid->stopAllActions();
            grid->onExit();
            grid->release();
        }
        ActionFixture::TearDown();
    }
    // Null when the node holds no grid or holds one that is not a Grid3D.
    Grid3D* grid3D() const { return dynamic_cast<Grid3D*>(grid->getGrid()); }
    static Ripple3D* ripple(unsigned int waves)
    {
        return Ripple3D::create(1.0f, kGridSize, kCentre, kRadius, waves, kAmplitude);
    }

    NodeGrid* grid = nullptr;
};

TEST_F(GridActionTest, StartAttachesAnActiveGridThatOutlivesTheAction)
{
    grid->runAction(ripple(2));
    Grid3D* attached = grid3D();
    ASSERT_NE(attached, nullptr);
    EXPECT_TRUE(attached->isActive());
    EXPECT_TRUE(attached->getGridSize().equals(kGridSize));
    // The first tick starts the clock and the second covers the whole one-second duration, ending
    // the action.
    tick(0.0f);
    tick(1.0f);
    EXPECT_EQ(grid->getGrid(), attached);
    EXPECT_TRUE(attached->isActive()) << "the grid stays on with the last shape";
}

TEST_F(GridActionTest, RippleWritesEveryVertexFromTheBaseShape)
{
    Ripple3D* action = ripple(2);
    grid->runAction(action);
    Grid3D* attached = grid3D();
    ASSERT_NE(attached, nullptr);
    for (int i = 0; i <= 32; ++i) {
        for (int j = 0; j <= 24; ++j) {
            // Every vertex gets a marker position and a z of 999, so any vertex the ripple skips
            // stays detectable.
            attached->setVertex(Vec2(i, j), Vec3(-1, -1, 999));
        }
    }
    tick(0.0f);
    int written = 0;
    for (int i = 0; i <= 32; ++i) {
        for (int j = 0; j <= 24; ++j) {
            const Vec3 base = attached->getOriginalVertex(Vec2(i, j));
            const Vec3 vertex = attached->getVertex(Vec2(i, j));
            written += vertex.x == base.x && vertex.y == base.y && vertex.z != 999 ? 1 : 0;
        }
    }
    // 33 * 25 = 825, one for each vertex, including those outside the radius, which must also lose
    // the marker z.
    EXPECT_EQ(written, 33 * 25);
}

TEST_F(GridActionTest, RippleLiftsAtChosenTimes)
{
    const struct {
        unsigned int waves;
        float t;
    } cases[] = {{1, 0.0f}, {1, 0.5f}, {2, 0.25f}, {3, 1.0f}};
    const Vec2 points[] = {Vec2(16, 12), Vec2(20, 12), Vec2(16, 20), Vec2(26, 12), Vec2(0, 0)};
    for (const auto& c : cases) {
        // Stopping and dropping the grid makes each case start from a freshly attached grid with
        // untouched base vertices.
        grid->stopAllActions();
        grid->setGrid(nullptr);
        grid->runAction(ripple(c.waves));
        tick(0.0f);
        // The first tick sets the start and the second advances by t seconds, which equals t in
        // normalised time because the ripple lasts one second.
        if (c.t > 0.0f) {
            tick(c.t);
        }
        Grid3D* attached = grid3D();
        ASSERT_NE(attached, nullptr);
        for (const Vec2& point : points) {
            const Vec3 base = attached->getOriginalVertex(point);
            // Distances use the base vertex in points: (20, 12) is 12 points from the centre, (16,
            // 20) is 20, and (0, 0) is about 56.6, beyond the radius.
            const float distance = kCentre.distance(Vec2(base.x, base.y));
            const float expected = distance < kRadius ? liftAt(distance, c.waves, c.t) : 0.0f;
            EXPECT_NEAR(attached->getVertex(point).z, expected, 1e-4f)
                << c.waves << " waves at t " << c.t << ", point " << point.x << ", " << point.y;
        }
        // The edge keeps its base z; whole periods make the end shape the start shape.
        EXPECT_EQ(attached->getVertex(Vec2(26, 12)).z, 0.0f);
    }
    // With 3 waves the phase at t = 1 is 6π further on, so the centre lift equals its start value.
    EXPECT_NEAR(liftAt(0.0f, 3, 1.0f), liftAt(0.0f, 3, 0.0f), 1e-4f);
}

TEST_F(GridActionTest, AnActiveGridIsSwitchedOffAndReplaced)
{
    // The old grid is retained so its pointer stays valid for the checks after the node drops it;
    // the release at the end balances that.
    Grid3D* old = Grid3D::create(Size(4, 4));
    ASSERT_NE(old, nullptr);
    old->retain();
    grid->setGrid(old);
    old->setActive(true);
    grid->runAction(ripple(1));
    EXPECT_FALSE(old->isActive());
    ASSERT_NE(grid->getGrid(), old);
    EXPECT_TRUE(grid->getGrid()->isActive());
    old->release();
}

TEST_F(GridActionTest, AGridKeptForReuseContinuesFromItsDisplacedVertices)
{
    grid->runAction(ripple(1));
    tick(0.0f);
    // At t = 0.3 with one wave the centre lift is sin(3 + 0.6π) * 5, which is not zero, so the
    // displaced shape differs from the flat base.
    tick(0.3f);
    Grid3D* first = grid3D();
    ASSERT_NE(first, nullptr);
    const float displaced = first->getVertex(Vec2(16, 12)).z;
    ASSERT_NE(displaced, 0.0f);
    grid->stopAllActions();

    // A reuse count of 1 makes the next same-sized grid action keep this grid, take its current
    // vertices as the new base and consume the count.
    first->setReuseGrid(1);
    grid->runAction(ripple(1));
    EXPECT_EQ(grid->getGrid(), first) << "reused, not replaced";
    EXPECT_EQ(first->getOriginalVertex(Vec2(16, 12)).z, displaced);
    EXPECT_EQ(first->getReuseGrid(), 0);
    grid->stopAllActions();

    // A different size leaves the kept grid alone, unused.
    first->setReuseGrid(1);
    // The 8 x 8 size does not match the kept 32 x 24 grid, so neither the grid nor its count
    // changes.
    grid->runAction(Ripple3D::create(1.0f, Size(8, 8), kCentre, kRadius, 1, kAmplitude));
    EXPECT_EQ(grid->getGrid(), first);
    EXPECT_EQ(first->getReuseGrid(), 1);
}

TEST_F(GridActionTest, ReverseIsTheRipplePlayedBackwards)
{
    Ripple3D* original = ripple(1);
    FiniteTimeAction* reversed = original->reverse();
    ASSERT_NE(dynamic_cast<ReverseTime*>(reversed), nullptr);
    EXPECT_EQ(reversed->getDuration(), 1.0f);
    grid->runAction(reversed);
    tick(0.0f);
    tick(0.25f);  // the inner ripple at t = 0.75
    EXPECT_NEAR(grid3D()->getVertex(Vec2(16, 12)).z, liftAt(0.0f, 1, 0.75f), 1e-4f);
    // The original never gets a target, because the reversed action runs a copy of it.
    EXPECT_EQ(original->getTarget(), nullptr) << "a copy runs";

    // clone keeps the amplitude rate and the grid size of the source.
    Ripple3D* copy = original->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getAmplitudeRate(), 1.0f);
    EXPECT_TRUE(copy->getGridSize().equals(kGridSize));
}

TEST_F(GridActionTest, OnANodeWithoutAGridNothingHappens)
{
    // run() is the fixture's helper rather than grid->runAction; the test passes if the ripple
    // runs its whole duration there without crashing.
    run(ripple(1));
    tick(0.0f);
    tick(1.0f);
    SUCCEED();
}

TEST_F(GridActionTest, AGridThatCannotBeMadeLeavesTheNodeWithoutOne)
{
    // 300 x 300 cells are more points than the mesh's 16-bit indices can address.
    grid->runAction(Ripple3D::create(1.0f, Size(300, 300), kCentre, kRadius, 1, kAmplitude));
    // 301 * 301 = 90601 vertices exceed the 65536 a 16-bit index reaches, so no grid is attached,
    // and the later ticks must cope with its absence.
    EXPECT_EQ(grid->getGrid(), nullptr);
    tick(0.0f);
    tick(1.0f);
}

}  // namespace
}  // namespace reef
