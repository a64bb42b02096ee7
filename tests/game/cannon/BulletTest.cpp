// Bullets: setup by visual kind, flight and rebound (edges, corners, the rail, the turned view, the
// laser's margin), arming after four updates, and the endings.
#include <climits>

#include "WeaponTestSupport.h"
#include "game/CBullet.h"
#include "game/FishGameGlobals.h"

using weapon_test::WeaponFixture;

namespace {

constexpr float kDt = 0.1f;  // 30 points of flight per update

class BulletTest : public WeaponFixture {
protected:
    // A bullet of `visualKind` set up and placed, with the view of `ownChair`.
    CBullet* flying(int visualKind, int fireKind, float x, float y, float rotation, int ownChair = 2)
    {
        SelfChairID = ownChair;
        CBullet* bullet = keep(CBullet::create());
        EXPECT_TRUE(bullet->initWithKind(visualKind, 1, 2, fireKind));
        bullet->setPosition(x, y);
        bullet->setRotation(rotation);
        return bullet;
    }
};

TEST_F(BulletTest, SetupByVisualKind)
{
    struct Case {
        int chair;
        int kind;
        float scale;
        reef::Color3B tint;
        float radius;
        const char* frame;
    };
    const Case cases[] = {
        {2, 3, 0.9f, reef::Color3B(128, 0, 64), 10, "bullet0 (1).png"},
        {2, 9, 1.0f, reef::Color3B::WHITE, 19, "SuperBullet (1).png"},
        {0, 8, 0.7f, reef::Color3B(0, 255, 0), 15, "Laser (1).png"},
        {1, 0, 0.6f, reef::Color3B(0, 255, 255), 7, "bullet0 (1).png"},
        {3, 7, 1.3f, reef::Color3B(192, 192, 192), 13, "bullet0 (1).png"},
        {3, 10, 1.0f, reef::Color3B::WHITE, 22, "sunFlowerBullet (1).png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "chair " << c.chair << " kind " << c.kind);
        CBullet* bullet = keep(CBullet::create());
        ASSERT_NE(bullet, nullptr);
        EXPECT_EQ(bullet->m_state, CBullet::kFree);
        // Left over from an earlier shot: the setup clears it.
        bullet->m_shotMode = 2;
        bullet->m_bulletId = 77;
        bullet->m_reportChair = 1;
        bullet->m_bArmed = true;
        ASSERT_TRUE(bullet->initWithKind(c.kind, 5, c.chair, c.kind));
        EXPECT_FLOAT_EQ(bullet->getScale(), c.scale);
        EXPECT_EQ(bullet->getColor(), c.tint);
        EXPECT_FLOAT_EQ(bullet->m_hitRadius, c.radius);
        EXPECT_TRUE(shows(bullet, c.frame));
        EXPECT_EQ(bullet->m_state, CBullet::kFlying);
        EXPECT_EQ(bullet->m_visualKind, c.kind);
        EXPECT_EQ(bullet->m_fireKind, c.kind);
        EXPECT_EQ(bullet->m_chair, c.chair);
        EXPECT_EQ(bullet->m_multiple, 5);
        EXPECT_FLOAT_EQ(bullet->m_speed, 300.0f);
        EXPECT_EQ(bullet->m_shotMode, 0);
        EXPECT_EQ(bullet->m_bulletId, 0);
        EXPECT_EQ(bullet->m_reportChair, 0xFFFF);
        EXPECT_FALSE(bullet->m_bArmed);
        EXPECT_EQ(bullet->m_flightFrames, 0);
    }
}

// The server's copy of a shot passes its fire kind on as the visual kind: kinds without a look are
// refused and the bullet stays free, so no table is read past its end.
TEST_F(BulletTest, VisualKindsOutsideTheTablesAreRefused)
{
    for (int kind : {-1, 11, 12, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(kind);
        CBullet* bullet = keep(CBullet::create());
        EXPECT_FALSE(bullet->initWithKind(kind, 1, 2, kind));
        EXPECT_EQ(bullet->m_state, CBullet::kFree);
        bullet->move(kind, kDt);  // a stray step reads no margin either
    }
}

TEST_F(BulletTest, ReboundTable)
{
    struct Case {
        const char* what;
        int ownChair;
        int kind;
        float x, y, rotation;
        float endX, endY, endRotation;
    };
    const Case cases[] = {
        {"right wall", 2, 0, 1270, 300, 90, 1235, 300, 270},
        {"ceiling", 2, 0, 600, 705, 30, 615, 679.019f, 150},
        {"rail", 2, 0, 600, 73, 200, 589.739f, 101.191f, 340},
        {"rail not reached", 2, 0, 600, 74, 200, 589.739f, 45.809f, 200},
        {"below the ceiling", 2, 0, 600, 700, 30, 615, 725.981f, 30},
        {"left wall", 2, 0, 15, 400, 270, 45, 400, 90},
        {"sunflower wall", 2, 10, 1215, 400, 90, 1180, 400, 270},
        {"special ceiling", 2, 9, 600, 672, 0, 600, 642, 180},
        {"turned: rail at the top", 0, 0, 600, 647, 30, 615, 621.019f, 150},
        {"turned: floor", 1, 0, 600, 15, 200, 589.739f, 43.191f, 340},
        {"turned: the upright rail is open", 0, 0, 600, 20, 200, 589.739f, -8.191f, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBullet* bullet = flying(c.kind, c.kind, c.x, c.y, c.rotation, c.ownChair);
        bullet->update(kDt);
        EXPECT_NEAR(bullet->getPositionX(), c.endX, 0.01f);
        EXPECT_NEAR(bullet->getPositionY(), c.endY, 0.01f);
        EXPECT_NEAR(bullet->getRotation(), c.endRotation, 0.001f);
    }
}

TEST_F(BulletTest, ACornerRebouncesFromTheWallFirstAndTheRailNext)
{
    CBullet* bullet = flying(0, 0, 10, 60, 200);
    bullet->update(kDt);
    EXPECT_NEAR(bullet->getPositionX(), 25.261f, 0.01f);  // x = 15, then along 160 degrees
    EXPECT_NEAR(bullet->getPositionY(), 31.809f, 0.01f);  // below the rail: not corrected yet
    EXPECT_NEAR(bullet->getRotation(), 160.0f, 0.001f);
    bullet->update(kDt);
    EXPECT_NEAR(bullet->getPositionX(), 35.521f, 0.01f);
    EXPECT_NEAR(bullet->getPositionY(), 101.191f, 0.01f);  // y = 73, then up
    EXPECT_NEAR(bullet->getRotation(), 20.0f, 0.001f);     // 540 - 160 - 360
}

// The laser rebounds 50 points from the walls until a bullet of a triple shot has moved once;
// from then on every laser bullet rebounds at 25.
TEST_F(BulletTest, TheLaserMarginNarrowsForGoodAfterATripleShot)
{
    CBullet* before = flying(CBullet::kLaserKind, 8, 45, 300, 270);
    before->update(kDt);
    EXPECT_NEAR(before->getPositionX(), 80.0f, 0.01f);  // put at 50, then right

    CBullet* triple = flying(4, 9, 640, 300, 0);
    triple->update(kDt);
    EXPECT_EQ(BulletEdgeMargins[CBullet::kLaserKind], 25);
    EXPECT_EQ(BulletEdgeMargins[4], 25);

    CBullet* open = flying(CBullet::kLaserKind, 8, 45, 300, 270);
    open->update(kDt);
    EXPECT_NEAR(open->getPositionX(), 15.0f, 0.01f);  // no rebound at 45 any more
    CBullet* rebound = flying(CBullet::kLaserKind, 8, 20, 300, 270);
    rebound->update(kDt);
    EXPECT_NEAR(rebound->getPositionX(), 55.0f, 0.01f);
    EXPECT_EQ(BulletEdgeMargins[0], 15);
}

TEST_F(BulletTest, ArmedFromTheFourthUpdateOn)
{
    CBullet* bullet = flying(0, 0, 640, 300, 0);
    bullet->setVisible(false);  // hidden by the last ending of a reused bullet
    for (int update = 1; update <= 8; ++update) {
        bullet->update(weapon_test::kFrameDt);
        EXPECT_TRUE(bullet->isVisible());
        EXPECT_EQ(bullet->m_bArmed, update >= 4) << "update " << update;
        EXPECT_EQ(bullet->m_flightFrames, update < 4 ? update : 4) << "update " << update;
    }
}

TEST_F(BulletTest, EndingsFreeAndHide)
{
    // The special bullet: free and hidden at once.
    CBullet* special = flying(CBullet::kSpecialKind, 11, 640, 300, 0);
    special->playEnd(CBullet::kSpecialKind);
    EXPECT_EQ(special->m_state, CBullet::kFree);
    EXPECT_FALSE(special->isVisible());

    // A normal bullet opens its net (0.45 s), is free, and is hidden 0.3 s later; an ending bullet
    // does not move.
    CBullet* normal = flying(0, 0, 640, 300, 0);
    normal->playEnd(0);
    EXPECT_EQ(normal->m_state, CBullet::kEnding);
    normal->update(kDt);
    EXPECT_FLOAT_EQ(normal->getPositionY(), 300.0f);
    stepActions(0.4f);
    EXPECT_EQ(normal->m_state, CBullet::kEnding);
    stepActions(0.1f);
    EXPECT_EQ(normal->m_state, CBullet::kFree);
    EXPECT_TRUE(normal->isVisible());
    stepActions(0.2f);
    EXPECT_TRUE(normal->isVisible());
    stepActions(0.1f);
    EXPECT_FALSE(normal->isVisible());

    // The laser: free and hidden after its end animation.
    CBullet* laser = flying(CBullet::kLaserKind, 8, 640, 300, 0);
    laser->playEnd(CBullet::kLaserKind);
    stepActions(0.35f);
    EXPECT_EQ(laser->m_state, CBullet::kFree);
    EXPECT_FALSE(laser->isVisible());
}

TEST_F(BulletTest, ASetupCutsOffThePendingHide)
{
    CBullet* bullet = flying(0, 0, 640, 300, 0);
    bullet->playEnd(0);
    stepActions(0.5f);
    ASSERT_EQ(bullet->m_state, CBullet::kFree);
    ASSERT_TRUE(bullet->initWithKind(0, 1, 2, 0));
    stepActions(0.5f);
    EXPECT_TRUE(bullet->isVisible());
    EXPECT_EQ(bullet->m_state, CBullet::kFlying);
}

TEST_F(BulletTest, PointAlongAnAngle)
{
    const reef::Vec2 right = CBullet::pointAlong(reef::Vec2(100, 100), 90.0f, 66);
    EXPECT_NEAR(right.x, 166.0f, 1e-3f);
    EXPECT_NEAR(right.y, 100.0f, 1e-3f);
    const reef::Vec2 down = CBullet::pointAlong(reef::Vec2(100, 100), 180.0f, 66);
    EXPECT_NEAR(down.x, 100.0f, 1e-3f);
    EXPECT_NEAR(down.y, 34.0f, 1e-3f);
}

}  // namespace
