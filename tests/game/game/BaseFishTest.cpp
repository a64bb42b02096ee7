// The fish: looks and tints by kind, the movement modes against steps worked out by hand from their
// formulas, hit circles, the on-screen margins, death and reuse, and the death voices.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "2d/ActionManager.h"
#include "director/Director.h"
#include "game/BaseFish.h"
#include "game/FishGameGlobals.h"
#include "game/GameRandom.h"
#include "FishTestSupport.h"

using reef::Vec2;
using fish_test::FishFixture;
using fish_test::kDt;
using fish_test::kFrameSide;

namespace {

// Single-precision pi, used by the degree helpers and for headings.
constexpr float kPi = 3.14159265f;

// Converts degrees to radians before calling sin; 90 gives 1.
float sinDeg(float d)
{
    return std::sin(d * kPi / 180.0f);
}
// Converts degrees to radians before calling cos; 0 gives 1.
float cosDeg(float d)
{
    return std::cos(d * kPi / 180.0f);
}

// Compares each component separately, with a default tolerance of 1e-3.
void expectNear(const Vec2& got, const Vec2& want, float tolerance = 1e-3f)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
}

// Frame and animation numbers by kind. A swim number of -1 appears for kinds 17, 21 and -1. For
// kind -1 only the swim number and the tint are asked for.
TEST(FishLook, FrameAnimationAndTintNumbersByKind)
{
    struct Case {
        int kind, creation, setup, swim, death;
        bool red;
    };
    // Some kinds borrow another kind's frames: 11 is created with frame 10, 23 uses 0 throughout
    // and is tinted red, 31 uses 8, and 40 uses 17.
    const Case cases[] = {
        {0, 0, 0, 0, 0, false},     {10, 10, 10, 10, 10, false}, {11, 10, 11, 11, 11, false},
        {12, 12, 12, 12, 12, false}, {13, 14, 14, 14, 13, true},  {16, 16, 16, 16, 16, false},
        {17, 17, 17, -1, 17, false}, {21, 21, 21, -1, 21, false}, {22, 22, 22, 22, 22, false},
        {23, 0, 0, 0, 0, true},      {31, 8, 8, 8, 8, true},      {32, 9, 32, 32, 32, false},
        {40, 17, 17, 17, 17, false}, {-1, -1, -1, -1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        if (c.kind != -1) {
            EXPECT_EQ(BaseFish::creationFrameNumber(c.kind), c.creation);
            EXPECT_EQ(BaseFish::setupFrameNumber(c.kind), c.setup);
            EXPECT_EQ(BaseFish::deathAnimationNumber(c.kind), c.death);
        }
        EXPECT_EQ(BaseFish::swimAnimationNumber(c.kind), c.swim);
        EXPECT_EQ(BaseFish::isTintedRed(c.kind), c.red);
    }
}

// fish() comes from the fixture. Only kinds 17 and 18 get the fire, radiance and badge children,
// and they are scaled 1.8 and 1.4.
TEST_F(FishFixture, CreationTintScaleAndSpecialChildren)
{
    struct Case {
        int kind;
        reef::Color3B colour;
        float scale;
        bool special;
    };
    const reef::Color3B red(200, 0, 30), white(255, 255, 255);
    const Case cases[] = {{0, white, 1.0f, false}, {13, red, 1.0f, false}, {27, red, 1.0f, false},
                          {17, white, 1.8f, true}, {18, white, 1.4f, true}, {32, white, 1.0f, false},
                          {-1, white, 1.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        BaseFish* f = fish(c.kind);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->getColor(), c.colour);
        EXPECT_FLOAT_EQ(f->getScale(), c.scale);
        EXPECT_EQ(f->fireSprite != nullptr, c.special);
        EXPECT_EQ(f->radianceSprite != nullptr, c.special);
        EXPECT_EQ(f->badgeSprite != nullptr, c.special);
        EXPECT_EQ(f->turnRate, BaseFish::kDefaultTurnRate);
        EXPECT_EQ(f->variant, -1);
    }
    // A kind with no frame yields null. createStarter also gives null for 37, while 33 gives a
    // fish with movement mode -1.
    EXPECT_EQ(BaseFish::create(-5), nullptr);  // no frame: nothing made
    EXPECT_EQ(BaseFish::createStarter(37), nullptr);
    BaseFish* starter = BaseFish::createStarter(33);
    ASSERT_NE(starter, nullptr);
    EXPECT_EQ(starter->moveMode, -1);
}

// A red kind keeps (200, 0, 30) even in frozen mode. A frozen fish stays in place for 199 updates,
// and on the 200th it resumes its recorded mode and turns white.
TEST_F(FishFixture, RedKindsStayRedEvenFrozenAndFrozenFishResumeAfter200Updates)
{
    BaseFish* red = fish(13);
    red->moveMode = BaseFish::kMoveFrozen;
    red->update(kDt);
    EXPECT_EQ(red->getColor(), reef::Color3B(200, 0, 30));

    BaseFish* blue = fish(4);
    blue->setPath(Vec2(100, 100), {Vec2(900, 100)}, 0.1f);
    blue->moveMode = BaseFish::kMovePath;
    blue->update(kDt);  // records mode 0 as the one to resume
    blue->setColor(reef::Color3B(0, 0, 255));
    blue->moveMode = BaseFish::kMoveFrozen;
    const Vec2 before = blue->getPosition();
    // 199 frozen updates: mode, colour and position all stay unchanged.
    for (int i = 0; i < 199; ++i) {
        blue->update(kDt);
    }
    EXPECT_EQ(blue->moveMode, BaseFish::kMoveFrozen);
    EXPECT_EQ(blue->getColor(), reef::Color3B(0, 0, 255));
    expectNear(blue->getPosition(), before);
    blue->update(kDt);
    EXPECT_EQ(blue->moveMode, BaseFish::kMovePath);
    EXPECT_EQ(blue->getColor(), reef::Color3B::WHITE);

    BaseFish* steered = fish(5);
    steered->setPath(Vec2(100, 100), {Vec2(900, 100)}, 0.1f);
    steered->update(kDt);
    steered->moveMode = BaseFish::kMoveFrozen;
    // With 199 frames already counted, one update reaches the resume. setPath left this fish in
    // steered mode, and that is the mode it gets back.
    steered->freezeFrames = 199;
    steered->update(kDt);
    EXPECT_EQ(steered->moveMode, BaseFish::kMoveSteered);
}

TEST_F(FishFixture, PathModeTurnsGraduallyThenSwimsStraightAtTheTarget)
{
    BaseFish* f = fish(1);
    f->setStart(0, 0);
    f->setTarget(Vec2(1000, 0));
    f->moveMode = BaseFish::kMovePath;
    // Facing the target: a straight step at speed 80.
    f->update(kDt);
    expectNear(f->pathPos, Vec2(80 * kDt, 0));
    // Off by 0.012 rad: one turn of 0.005 leaves 0.007, within the 0.01 snap; the step went along
    // the old heading at the turn speed.
    f->heading = f->targetHeading + 0.012f;
    // y is negated because headings run clockwise from +x on screen: a positive heading moves the
    // fish down.
    const Vec2 along(std::cos(f->heading), -std::sin(f->heading));
    const Vec2 start = f->pathPos;
    f->update(kDt);
    expectNear(f->pathPos, start + along * (80 * kDt));
    // After the snap the heading is the one from the step's start point toward the target.
    EXPECT_FLOAT_EQ(f->heading, BaseFish::headingToward(start, Vec2(1000, 0)));
    // Rotation is in degrees: the heading times 57.29578, which is 180 divided by pi.
    EXPECT_FLOAT_EQ(f->getRotation(), f->heading * 57.29578f);
    // Within 30 points the next waypoint is taken without turning.
    f->waypoints = {Vec2(1000, 0), Vec2(1000, 500)};
    // (975, 0) is 25 from (1000, 0), inside 30, so the index moves on. The new target heading from
    // (975, 0) to (1000, 500) is -atan2(500, 25).
    f->pathPos = Vec2(975, 0);
    f->heading = 0.0f;
    f->update(kDt);
    EXPECT_EQ(f->waypointIndex, 1);
    expectNear(f->target, Vec2(1000, 500));
    EXPECT_FLOAT_EQ(f->heading, 0.0f);
    EXPECT_NEAR(f->targetHeading, -std::atan2(500.0f, 25.0f), 1e-5f);
}

// Turn step 0 and speed 3000 mean 100 points per update with no turning. The first waypoint, about
// 95.5 away, is reached within one step.
TEST_F(FishFixture, SteeredPathSnapsOntoWaypointsButNotTheLastOne)
{
    BaseFish* f = fish(2);
    f->setPath(Vec2(0, 0), {Vec2(95, 10), Vec2(180, 10), Vec2(300, 0)}, 0.0f);
    f->speed = 3000.0f;  // 100 points per update
    f->update(kDt);
    expectNear(f->pathPos, Vec2(95, 10));  // reached: snapped
    expectNear(f->target, Vec2(180, 10));
    const float heading = f->heading;  // turn step 0: the heading stays
    f->update(kDt);  // the next index is the last: it moves on along its heading instead
    expectNear(f->pathPos, Vec2(95, 10) + Vec2(std::cos(heading), -std::sin(heading)) * 100.0f, 1e-2f);
    EXPECT_EQ(f->waypointIndex, 2);
    expectNear(f->target, Vec2(300, 0));
}

// Wander mode stays in place for 59 updates and moves 80/30 along +x on the 60th.
TEST_F(FishFixture, WanderTurnsInPlaceAndSwimsOnTheSixtiethUpdate)
{
    BaseFish* f = fish(3);
    f->setPath(Vec2(100, 100), {Vec2(600, 100)}, 0.1f);
    f->setWander();
    for (int i = 0; i < 59; ++i) {
        f->update(kDt);
    }
    expectNear(f->pathPos, Vec2(100, 100));
    f->update(kDt);
    expectNear(f->pathPos, Vec2(100 + 80 * kDt, 100));

    // The list used up: random points at least 100 inside the screen.
    GameRandom::seed(7);
    f->pathPos = Vec2(600, 100);
    f->waypointIndex = 0;
    f->target = Vec2(600, 100);
    f->update(kDt);
    EXPECT_GE(f->target.x, 100.0f);
    EXPECT_LE(f->target.x, 1180.0f);
    EXPECT_GE(f->target.y, 100.0f);
    EXPECT_LE(f->target.y, 620.0f);
}

// At speed 90 each update moves 3 points along (sin, cos) of the angle after the update. A fish
// outside the lines is clamped onto them and its angle becomes 180 minus the angle, wrapped into 0
// to 360. So 150 becomes 30, 30 becomes 150 and 200 becomes 340. Between the lines nothing turns
// and the rotation is left as it was.
TEST_F(FishFixture, BounceBetweenTwoLines)
{
    BaseFish* f = fish(6);
    f->moveMode = BaseFish::kMoveBounce;
    f->bounceTop = 600;
    f->bounceBottom = 100;
    f->speed = 90;
    struct Case {
        float angle, y;
        float angleAfter, rotation;
        Vec2 velocity;
    };
    const Case cases[] = {
        {150, 90, 30, -60, Vec2(sinDeg(150), -cosDeg(150))},    // below the bottom: onto it, upward
        {30, 610, 150, 30, Vec2(sinDeg(30), -cosDeg(30))},      // above the top: onto it, downward
        {200, 610, 340, -340, Vec2(sinDeg(200), -cosDeg(200))}, // rotation -angle above 180
        {60, 300, 60, 0, Vec2(sinDeg(60), cosDeg(60))},         // between: straight on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        f->bounceAngle = c.angle;
        f->setRotation(0);
        f->setPosition(Vec2(500, c.y));
        f->update(kDt);
        // The expected start of the step: y clamped into the band from 100 to 600.
        const float line = c.y < 100 ? 100 : c.y > 600 ? 600 : c.y;
        EXPECT_FLOAT_EQ(f->bounceAngle, c.angleAfter);
        EXPECT_FLOAT_EQ(f->getRotation(), c.rotation);
        expectNear(f->getPosition(), Vec2(500, line) + c.velocity * (90 * kDt));
        expectNear(f->pathPos, f->getPosition());
    }
}

// Orbit with radius 200 around (640, 360). Chair 2 adds 0.4 degrees per update and chair 0
// subtracts 0.4, so 10 becomes 10.4 or 9.6. Chair 0 also places the fish 180 degrees round, at
// centre plus 200 times (sin a, cos a).
TEST_F(FishFixture, OrbitRunsByTheOwnChair)
{
    for (int chair : {2, 0}) {
        SCOPED_TRACE(chair);
        SelfChairID = chair;
        BaseFish* f = fish(7);
        f->moveMode = BaseFish::kMoveOrbit;
        f->orbitCentre = Vec2(640, 360);
        f->orbitRadius = 200;
        f->orbitAngle = 10;
        f->update(kDt);
        const float angle = chair == 0 ? 9.6f : 10.4f;
        const float a = angle - (chair == 0 ? 180.0f : 0.0f);
        EXPECT_FLOAT_EQ(f->orbitAngle, angle);
        EXPECT_FLOAT_EQ(f->getRotation(), angle);
        expectNear(f->getPosition(), Vec2(640 + 200 * sinDeg(a), 360 + 200 * cosDeg(a)));
    }
}

TEST_F(FishFixture, ArcRouteStagesAndExits)
{
    BaseFish* f = fish(8);
    f->moveMode = BaseFish::kMoveArcRoute;
    // Stage 0 of variants 1..4 runs to its target, then takes its first arc angle.
    const float firstArc[] = {-35, 35, 215, 144};
    for (int v = 1; v <= 4; ++v) {
        f->variant = v;
        f->stage = 0;
        f->pathPos = Vec2(100, 100);
        f->target = Vec2(120, 100);
        f->update(kDt);
        EXPECT_EQ(f->stage, 1);
        EXPECT_FLOAT_EQ(f->arcAngle, firstArc[v - 1]);
    }
    // Variant 1, stage 1: along the arc until x reaches 950, then stage 2 from 22 degrees.
    f->variant = 1;
    f->arcAngle = 30;
    f->setPosition(Vec2(900, 500));
    f->update(kDt);
    EXPECT_EQ(f->stage, 1);
    // Stage 1 adds 0.7 degrees, giving 30.7, and places the fish on a circle of radius 600 around
    // (640, 0).
    expectNear(f->getPosition(), Vec2(640 + 600 * sinDeg(30.7f), 600 * cosDeg(30.7f)), 1e-2f);
    f->setPosition(Vec2(950, 500));
    f->update(kDt);
    EXPECT_EQ(f->stage, 2);
    EXPECT_FLOAT_EQ(f->arcAngle, 22);
    expectNear(f->getPosition(), Vec2(950, 500));  // a stage change replaces the move
    // Variant 6 runs straight down the middle; variant 3 leaves to the left at stage 4.
    f->variant = 6;
    f->stage = 0;
    f->arcAngle = 0;
    f->update(kDt);
    EXPECT_FLOAT_EQ(f->getRotation(), 90);
    // Variant 6 at stage 0 is placed at (640, 712) and rotated to 90.
    expectNear(f->getPosition(), Vec2(640, 712));
    f->variant = 3;
    f->stage = 4;
    f->speed = 60;
    f->setPosition(Vec2(500, 300));
    f->pathPos = Vec2(500, 300);
    f->update(kDt);
    EXPECT_FLOAT_EQ(f->getRotation(), -180);
    // Stage 4 of variant 3 faces -180 and moves 60/30 = 2 points toward -x.
    expectNear(f->getPosition(), Vec2(500 - 60 * kDt, 300));
}

// Variant 0 moves the angle by -2 per update and variant 1 by +2. Crossing ±270 on the last circle
// finishes the route, for example -269 to -271. Other crossings jump to a new stage and angle,
// such as stage 4 at 62 to stage 0 at -118. pathDone is expected to be 1 only when the stage after
// is kFigureFinished.
TEST_F(FishFixture, FigureRouteFinishesOnItsLastCircle)
{
    BaseFish* f = fish(9);
    f->moveMode = BaseFish::kMoveFigure;
    struct Case {
        int variant, stage;
        float angle;
        int stageAfter;
        float angleAfter;
    };
    const Case cases[] = {
        {0, 5, -266, 5, -268},     {0, 5, -269, -2, -271}, {1, 4, 269, -2, 271}, {0, 4, 62, 0, -118},
        {1, 5, -62, 2, 118},      {0, 0, -232, 3, 307},   {1, 2, 232, 1, -308}, {1, 1, -427, 4, 114},
        {0, 3, 427, 5, -111},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.variant) + "/" + std::to_string(c.stage));
        f->variant = c.variant;
        f->stage = c.stage;
        f->arcAngle = c.angle;
        f->pathDone = 0;
        f->update(kDt);
        EXPECT_EQ(f->stage, c.stageAfter);
        EXPECT_FLOAT_EQ(f->arcAngle, c.angleAfter);
        EXPECT_EQ(f->pathDone, c.stageAfter == BaseFish::kFigureFinished ? 1 : 0);
    }
    // A finished figure no longer moves.
    const Vec2 at = f->getPosition();
    f->stage = BaseFish::kFigureFinished;
    f->update(kDt);
    expectNear(f->getPosition(), at);
}

// Band mode at speed 30 moves 1 point per update. For chair 0 both rails shift down by 58. Below
// the lower rail at 258 the fish is clamped to it and its rotation flips from 30 to -30; above the
// upper rail at 520 it is clamped and flips back.
TEST_F(FishFixture, BandBounceUsesTheRailOfTheTurnedView)
{
    for (int chair : {2, 0}) {
        SCOPED_TRACE(chair);
        SelfChairID = chair;
        const float o = chair == 0 ? 58.0f : 0.0f;
        BaseFish* f = fish(10);
        f->moveMode = BaseFish::kMoveBand;
        f->speed = 30;
        f->setRotation(30);
        f->setPosition(Vec2(500, 250 - o));
        f->update(kDt);
        EXPECT_FLOAT_EQ(f->getRotation(), -30);
        expectNear(f->getPosition(), Vec2(500, 258 - o) + Vec2(cosDeg(-30), -sinDeg(-30)) * (30 * kDt));
        f->setPosition(Vec2(500, 530 - o));
        f->update(kDt);
        EXPECT_FLOAT_EQ(f->getRotation(), 30);
        expectNear(f->getPosition(), Vec2(500, 520 - o) + Vec2(cosDeg(-(-30)), -sinDeg(30)) * (30 * kDt));
    }
}

// Heading pi/2 at speed 60 moves 2 points down, so y goes from 100 to 98.
TEST_F(FishFixture, StraightAndBrakingModes)
{
    BaseFish* f = fish(3);
    f->moveMode = BaseFish::kMoveStraight;
    f->pathPos = Vec2(100, 100);
    f->heading = kPi / 2;  // clockwise from +x: straight down the screen
    f->speed = 60;
    f->update(kDt);
    expectNear(f->pathPos, Vec2(100, 98));

    // Kind 3 brakes 2 per update while 900 or more from its anchor, stops, then speeds up again.
    f->setPath(Vec2(0, 0), {Vec2(2000, 0)}, 0.1f);
    f->moveMode = BaseFish::kMoveBraking;
    // The fish at (0, 0) is exactly 900 from the anchor, so it brakes: 3 to 1, then to 0 with
    // reaccelerate set, then up to 2.
    f->anchor = Vec2(-900, 0);
    f->speed = 3;
    f->update(kDt);
    EXPECT_FLOAT_EQ(f->speed, 1);
    f->update(kDt);
    EXPECT_FLOAT_EQ(f->speed, 0);
    EXPECT_EQ(f->reaccelerate, 1);
    f->update(kDt);
    EXPECT_FLOAT_EQ(f->speed, 2);
}

// Three circles of radius 20 sit 40 apart along the heading, centred on pathPos. (581, 300) is 41
// from the front centre and misses; (500, 325) is 25 away and misses, but hits once 5 is added to
// the radius.
TEST_F(FishFixture, HitCirclesAlongTheHeading)
{
    BaseFish* f = fish(4);
    f->pathPos = Vec2(500, 300);
    f->heading = 0;
    f->hitCount = 3;
    f->hitRadius = 20;
    struct Case {
        Vec2 point;
        float extra;
        bool hit;
    };
    const Case cases[] = {
        {Vec2(540, 300), 0, true}, {Vec2(460, 300), 0, true}, {Vec2(581, 300), 0, false},
        {Vec2(500, 325), 0, false}, {Vec2(500, 325), 5, true}, {Vec2(419, 300), 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f->hitTest(c.point, c.extra), c.hit) << c.point.x << "," << c.point.y;
    }
    f->hitTest(Vec2(0, 0), 0);
    ASSERT_EQ(f->hitCentres.size(), 3u);
    expectNear(f->hitCentres[0], Vec2(540, 300));
    expectNear(f->hitCentres[1], Vec2(500, 300));
    expectNear(f->hitCentres[2], Vec2(460, 300));
    f->hitCount = 0;
    // With no circles nothing can hit, however large the extra radius.
    EXPECT_FALSE(f->hitTest(Vec2(500, 300), 100));

    BaseFish* nine = fish(9);
    nine->pathPos = Vec2(500, 300);
    // The one circle of kind 9 lies off pathPos along the heading: a point 50 down hits, while
    // pathPos itself misses.
    nine->heading = kPi / 2;  // down: u = (0, -1)
    nine->hitCount = 1;
    nine->hitRadius = 10;
    EXPECT_TRUE(nine->hitTest(Vec2(500, 250), 0));
    EXPECT_FALSE(nine->hitTest(Vec2(500, 300), 0));
}

// The plain fish counts as on screen while within half a frame of the 1280 by 720 screen. Kind
// 17's margin reaches 50 further, so -half-49.5 is on and -half-50.5 is off.
TEST_F(FishFixture, OnScreenMarginsByKind)
{
    BaseFish* plain = fish(0);
    BaseFish* big = fish(17);
    const float half = kFrameSide / 2.0f;
    struct Case {
        Vec2 position;
        bool plainOn, bigOn;
    };
    const Case cases[] = {
        {Vec2(640, 360), true, true},
        {Vec2(-half + 0.5f, 360), true, true},
        {Vec2(-half - 0.5f, 360), false, true},
        {Vec2(-half - 49.5f, 360), false, true},
        {Vec2(-half - 50.5f, 360), false, false},
        {Vec2(640, 720 + half + 49.5f), false, true},
        {Vec2(1280 + half - 0.5f, 360), true, true},
    };
    for (const Case& c : cases) {
        plain->setPosition(c.position);
        big->setPosition(c.position);
        EXPECT_EQ(plain->isOnScreen(plain), c.plainOn) << c.position.x << "," << c.position.y;
        // The margin is the asking fish's; the node's own size counts.
        EXPECT_EQ(big->isOnScreen(plain), c.bigOn) << c.position.x << "," << c.position.y;
    }
}

// die() moves the fish to dying and removes its special children at once; a second call starts
// nothing new. The death actions end after 0.6 s, leaving the fish dead, hidden and pooled, until
// initWithKind makes it alive again at scale 1.
TEST_F(FishFixture, DeathRunsOnceAndPoolsTheFish)
{
    BaseFish* f = fish(18);
    auto* actions = reef::Director::getInstance()->getActionManager();
    f->die(18);
    EXPECT_EQ(f->lifeState, BaseFish::kDying);
    EXPECT_EQ(f->fireSprite, nullptr);  // the special children go at once
    EXPECT_EQ(f->badgeSprite, nullptr);
    f->die(18);  // a second death starts nothing
    actions->update(0.0f);  // the actions' first tick
    actions->update(0.3f);
    EXPECT_EQ(f->lifeState, BaseFish::kDying);
    actions->update(0.3f);
    EXPECT_EQ(f->lifeState, BaseFish::kDead);
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->pooled, 1);
    // Reuse: set up as another kind, alive again.
    f->initWithKind(5);
    EXPECT_EQ(f->lifeState, BaseFish::kAlive);
    EXPECT_EQ(f->pooled, 0);
    EXPECT_TRUE(f->isVisible());
    EXPECT_FLOAT_EQ(f->getScale(), 1.0f);
}

// The voice counters are shared by all fish, so they are reset first. Kind 15 with multiple 1
// cycles through 18 to 20 starting at 19. Kinds 5 and 14 with multiple 100 cycle through 21 to 28
// starting at 22. Kind 5 with multiple 99 gets -1.
TEST(FishVoices, DeathVoicesCycleAcrossAllFish)
{
    BaseFish::resetSharedCounters();
    std::vector<int> girl, man;
    for (int i = 0; i < 4; ++i) {
        girl.push_back(BaseFish::deathSoundIndex(15, 1));
    }
    for (int i = 0; i < 9; ++i) {
        man.push_back(BaseFish::deathSoundIndex(i % 2 ? 5 : 14, 100));
    }
    EXPECT_EQ(girl, (std::vector<int>{19, 20, 18, 19}));
    EXPECT_EQ(man, (std::vector<int>{22, 23, 24, 25, 26, 27, 28, 21, 22}));
    struct Case {
        int kind, multiple, sound;
    };
    const Case cases[] = {{9, 1, 8}, {12, 500, 8}, {17, 1, 1}, {21, 1, 1}, {22, 1, 16}, {5, 99, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(BaseFish::deathSoundIndex(c.kind, c.multiple), c.sound) << c.kind;
    }
}

// 500 points all fall inside [100, 1180] by [100, 620], and seeding with 11 again repeats them
// exactly.
TEST(FishRandom, ScreenPointsFromTheSeededSource)
{
    GameRandom::seed(11);
    std::vector<Vec2> first;
    for (int i = 0; i < 500; ++i) {
        const Vec2 p = BaseFish::randomScreenPoint();
        EXPECT_TRUE(p.x >= 100 && p.x <= 1180 && p.y >= 100 && p.y <= 620) << p.x << "," << p.y;
        first.push_back(p);
    }
    GameRandom::seed(11);
    for (const Vec2& p : first) {
        const Vec2 again = BaseFish::randomScreenPoint();
        EXPECT_EQ(again.x, p.x);
        EXPECT_EQ(again.y, p.y);
    }
}

}  // namespace
