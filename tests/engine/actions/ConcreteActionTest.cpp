// The actions that drive one property of a node: values at chosen times, what they read at start,
// and their reverses and copies.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "2d/ActionFade.h"
#include "2d/ActionInterval.h"
#include "2d/ActionMove.h"
#include "2d/ActionRotate.h"
#include "2d/ScaleTo.h"
#include "ActionTestSupport.h"

namespace reef {
namespace {

class ConcreteTest : public test::ActionFixture {
protected:
    // Runs the action and steps it to normalised time t (duration 1 s assumed), from time 0.
    void runTo(FiniteTimeAction* action, float t)
    {
        // The zero tick starts the action at time 0; with a 1 s duration, the second tick then
        // lands at normalised time t. When t is 0, the second tick is skipped.
        run(action);
        tick(0.0f);
        if (t > 0.0f) {
            tick(t);
        }
    }
};

TEST_F(ConcreteTest, RotateToTakesTheShortWayRound)
{
    const struct {
        float from;
        float to;
        float halfway;
        float end;
    } cases[] = {
        {350, 10, 360, 370},   // +20
        {10, 350, 0, -10},     // -20
        {720, 0, 0, 0},        // reduced start 0: no turn
        {-90, 180, -135, -180},  // 270 is more than half a turn: -90
        {-400, 0, -20, 0},     // reduced start -40
    };
    for (const auto& c : cases) {
        // Each case begins with no action left over from the one before.
        node->stopAllActions();
        node->setRotation(c.from);
        runTo(RotateTo::create(1.0f, c.to), 0.5f);
        EXPECT_FLOAT_EQ(node->getRotation(), c.halfway) << c.from << " -> " << c.to;
        // The second half-second brings the action to its end at 1 s.
        tick(0.5f);
        EXPECT_FLOAT_EQ(node->getRotation(), c.end) << c.from << " -> " << c.to;
    }
}

TEST_F(ConcreteTest, RotationsDriveTheSkewsSeparatelyWhenTheyDiffer)
{
    node->setRotationSkewX(10);
    node->setRotationSkewY(20);
    // The skews differ, so the 90° is applied to each one: halfway adds 45, giving 55 and 65.
    runTo(RotateBy::create(1.0f, 90), 0.5f);
    EXPECT_FLOAT_EQ(node->getRotationSkewX(), 55);
    EXPECT_FLOAT_EQ(node->getRotationSkewY(), 65);

    node->stopAllActions();
    node->setRotation(0);
    runTo(RotateBy::create(1.0f, 30, 60), 1.0f);
    EXPECT_FLOAT_EQ(node->getRotationSkewX(), 30);
    EXPECT_FLOAT_EQ(node->getRotationSkewY(), 60);

    node->stopAllActions();
    // The reverse turns by -30 and -60 from the skews the last action left, bringing both back to
    // 0.
    runTo(RotateBy::create(1.0f, 30, 60)->reverse(), 1.0f);
    EXPECT_FLOAT_EQ(node->getRotationSkewX(), 0);
    EXPECT_FLOAT_EQ(node->getRotationSkewY(), 0);
    // RotateTo has no reverse.
    EXPECT_EQ(RotateTo::create(1.0f, 30)->reverse(), nullptr);
}

TEST_F(ConcreteTest, MovesAddUp)
{
    node->setPosition(Vec2(10, 10));
    run(MoveBy::create(1.0f, Vec2(100, 0)));
    run(MoveBy::create(1.0f, Vec2(0, 50)));
    tick(0.0f);
    tick(0.5f);
    // The two moves run together and each adds its own share: (10 + 50, 10 + 25) at half time.
    EXPECT_EQ(node->getPosition(), Vec2(60, 35));
    tick(0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(110, 60));
}

TEST_F(ConcreteTest, MoveToCarriesAlongWhatOthersDoToThePosition)
{
    node->setPosition(Vec2(0, 0));
    runTo(MoveTo::create(1.0f, Vec2(100, 40)), 0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(50, 20));
    // A shift of +10 in y made from outside mid-move is kept: the end becomes (100, 40) + (0, 10).
    node->setPosition(node->getPosition() + Vec2(0, 10));
    tick(0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(100, 50)) << "the end plus the outside offset";
    EXPECT_FLOAT_EQ(node->getPositionZ(), 0);
}

TEST_F(ConcreteTest, MoveReverses)
{
    node->setPosition(Vec2(5, 5));
    MoveTo* moveTo = MoveTo::create(1.0f, Vec2(25, 45));
    // The reverse of a move-to made before it starts moves by nothing; after it ends, the offset
    // is start − end = (−20, −40).
    MoveBy* beforeStart = moveTo->reverse();
    runTo(moveTo, 1.0f);
    MoveBy* afterStart = moveTo->reverse();
    EXPECT_EQ(node->getPosition(), Vec2(25, 45));

    runTo(beforeStart, 1.0f);
    EXPECT_EQ(node->getPosition(), Vec2(25, 45)) << "no offset known before the move-to started";
    runTo(afterStart, 1.0f);
    EXPECT_EQ(node->getPosition(), Vec2(5, 5));
    runTo(MoveBy::create(1.0f, Vec2(-3, 7))->reverse(), 1.0f);
    // The reverse of a move by (−3, 7) moves by (3, −7), from (5, 5) to (8, −2).
    EXPECT_EQ(node->getPosition(), Vec2(8, -2));
}

TEST_F(ConcreteTest, ScaleToDrivesAllThreeScales)
{
    node->setScale(1.0f);
    node->setScaleZ(3.0f);
    // The two-scale form drives z from 3 toward 1 alongside x 1→2 and y 1→0.5: halfway gives 1.5,
    // 0.75 and 2.
    runTo(ScaleTo::create(1.0f, 2.0f, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 0.75f);
    EXPECT_FLOAT_EQ(node->getScaleZ(), 2.0f);
    tick(0.5f);
    EXPECT_FLOAT_EQ(node->getScaleZ(), 1.0f) << "two-scale form ends z at 1";

    node->stopAllActions();
    // The clone keeps the single scale 4, and that form drives all three scales, z included.
    runTo(ScaleTo::create(1.0f, 4.0f)->clone(), 1.0f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 4.0f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 4.0f);
    EXPECT_FLOAT_EQ(node->getScaleZ(), 4.0f);
}

TEST_F(ConcreteTest, FadeValuesAreTruncated)
{
    const struct {
        uint8_t from;
        uint8_t to;
        float t;
        uint8_t expected;
    } cases[] = {{255, 0, 0.5f, 127}, {0, 255, 0.5f, 127}, {100, 200, 0.25f, 125}, {10, 11, 0.99f, 10},
                 {0, 255, 1.0f, 255}};
    for (const auto& c : cases) {
        node->stopAllActions();
        node->setOpacity(c.from);
        runTo(FadeTo::create(1.0f, c.to), c.t);
        EXPECT_EQ(node->getOpacity(), c.expected) << int(c.from) << " -> " << int(c.to) << " at " << c.t;
    }
}

TEST_F(ConcreteTest, AFadeFollowedByItsReverseReturnsToWhereItBegan)
{
    node->setOpacity(100);
    FadeIn* in = FadeIn::create(1.0f);
    // The reverse of the fade-in fades back to the opacity the fade-in began from, 100, not to 0.
    run(Sequence::create(in, in->reverse(), nullptr));
    tick(0.0f);
    tick(1.0f);
    EXPECT_EQ(node->getOpacity(), 255);
    tick(1.0f);
    EXPECT_EQ(node->getOpacity(), 100);

    node->setOpacity(60);
    FadeOut* out = FadeOut::create(1.0f);
    // A single 2 s step runs the fade-out to 0 and its reverse back to 60.
    runTo(Sequence::create(out, out->reverse(), nullptr), 2.0f);
    EXPECT_EQ(node->getOpacity(), 60);

    // Made on their own, fades go all the way.
    node->setOpacity(60);
    runTo(FadeIn::create(1.0f)->clone(), 1.0f);
    EXPECT_EQ(node->getOpacity(), 255);
    runTo(FadeOut::create(1.0f)->clone(), 1.0f);
    EXPECT_EQ(node->getOpacity(), 0);
    // FadeTo has no reverse.
    EXPECT_EQ(FadeTo::create(1.0f, 9)->reverse(), nullptr);
}

TEST_F(ConcreteTest, AReversedFadeKeepsItsPartnerAlive)
{
    FiniteTimeAction* reversed = FadeIn::create(1.0f)->reverse();
    reversed->retain();
    // Only the reverse is retained here; after the pool is drained, the fade-in lives on only
    // through the reverse.
    drainPool();  // the fade-in's own reference is gone
    node->setOpacity(30);
    runTo(reversed, 1.0f);
    EXPECT_EQ(node->getOpacity(), 0) << "the partner never ran: its starting opacity is 0";
    reversed->release();
}

TEST_F(ConcreteTest, UpdatesWithoutATargetDoNothing)
{
    FiniteTimeAction* actions[] = {RotateTo::create(1, 10), RotateBy::create(1, 10), MoveBy::create(1, Vec2(1, 1)),
                                   MoveTo::create(1, Vec2(1, 1)), ScaleTo::create(1, 2), FadeTo::create(1, 9)};
    for (FiniteTimeAction* action : actions) {
        // These actions never started, so they have no target; the test only requires that the
        // calls return.
        action->update(0.5f);
    }
    SUCCEED();
}

}  // namespace
}  // namespace reef
