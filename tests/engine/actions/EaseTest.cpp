// Easing curves by number (values worked out independently) and the exponential ease action.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "2d/ActionEase.h"
#include "2d/ActionMove.h"
#include "2d/ActionRotate.h"
#include "2d/TweenFunction.h"
#include "ActionTestSupport.h"

namespace reef {
namespace {

using tweenfunc::TweenType;
using tweenfunc::tweenTo;

// Float evaluation against the double-precision reference.
constexpr float kTolerance = 2e-6f;

// Each row gives a tween type number and its values at the five times above. Types 31, 10000 and
// −2 lie outside the named types and match the row of type 3.
TEST(TweenFunctionTest, CurveValues)
{
    const float times[] = {0.0f, 0.2f, 0.5f, 0.7f, 1.0f};
    const struct {
        int type;
        float values[5];
    } cases[] = {
        {0, {0.0f, 0.2f, 0.5f, 0.7f, 1.0f}},
        {1, {0.0f, 0.04894349f, 0.2928932f, 0.5460095f, 1.0f}},
        {2, {0.0f, 0.309017f, 0.7071068f, 0.8910065f, 1.0f}},
        {3, {0.0f, 0.09549151f, 0.5f, 0.7938926f, 1.0f}},
        {4, {0.0f, 0.04f, 0.25f, 0.49f, 1.0f}},
        {5, {0.0f, 0.36f, 0.75f, 0.91f, 1.0f}},
        {6, {0.0f, 0.08f, 0.5f, 0.82f, 1.0f}},
        {7, {0.0f, 0.008f, 0.125f, 0.343f, 1.0f}},
        {8, {0.0f, 0.488f, 0.875f, 0.973f, 1.0f}},
        {9, {0.0f, 0.032f, 0.5f, 0.892f, 1.0f}},
        {10, {0.0f, 0.0016f, 0.0625f, 0.2401f, 1.0f}},
        {11, {0.0f, 0.5904f, 0.9375f, 0.9919f, 1.0f}},
        {12, {0.0f, 0.0128f, 0.5f, 0.9352f, 1.0f}},
        {13, {0.0f, 0.00032f, 0.03125f, 0.16807f, 1.0f}},
        {14, {0.0f, 0.67232f, 0.96875f, 0.99757f, 1.0f}},
        {15, {0.0f, 0.00512f, 0.5f, 0.96112f, 1.0f}},
        {16, {0.0f, 0.00290625f, 0.03025f, 0.124f, 0.999f}},
        {17, {0.0f, 0.75f, 0.96875f, 0.9921875f, 1.0f}},
        {18, {0.0f, 0.0078125f, 0.5f, 0.96875f, 1.0f}},
        {19, {0.0f, 0.0202041f, 0.1339746f, 0.2858572f, 1.0f}},
        {20, {0.0f, 0.6f, 0.8660254f, 0.9539392f, 1.0f}},
        {21, {0.0f, 0.04174243f, 0.5f, 0.9f, 1.0f}},
        {22, {0.0f, -0.001953124f, -0.015625f, 0.125f, 1.0f}},
        {23, {0.0f, 1.125f, 1.015625f, 1.003906f, 1.0f}},
        {24, {0.0f, 0.0078125f, 0.5f, 1.015625f, 1.0f}},
        {25, {0.0f, -0.04645056f, -0.0876975f, 0.09286774f, 1.0f}},
        {26, {0.0f, 0.7058022f, 1.087697f, 1.0802f, 1.0f}},
        {27, {0.0f, -0.09255565f, 0.5f, 1.078833f, 1.0f}},
        {28, {0.0f, 0.06f, 0.234375f, 0.319375f, 1.0f}},
        {29, {0.0f, 0.3025f, 0.765625f, 0.930625f, 1.0f}},
        {30, {0.0f, 0.11375f, 0.5f, 0.955f, 1.0f}},
        // Unknown types ease as sine in-out.
        {31, {0.0f, 0.09549151f, 0.5f, 0.7938926f, 1.0f}},
        {10000, {0.0f, 0.09549151f, 0.5f, 0.7938926f, 1.0f}},
        {-2, {0.0f, 0.09549151f, 0.5f, 0.7938926f, 1.0f}},
    };
    for (const auto& c : cases) {
        for (size_t i = 0; i < 5; ++i) {
            // The integer is cast straight to the tween type, so unnamed values reach the function
            // too.
            EXPECT_NEAR(tweenTo(times[i], static_cast<TweenType>(c.type), nullptr), c.values[i], kTolerance)
                << "type " << c.type << " at " << times[i];
        }
    }
}

TEST(TweenFunctionTest, ExactEndValues)
{
    // The exponential ease-in stops at 0.999 at the end, not at 1.
    EXPECT_EQ(tweenTo(1.0f, tweenfunc::Expo_EaseIn, nullptr), 0.999f);
    EXPECT_EQ(tweenTo(0.0f, tweenfunc::Expo_EaseOut, nullptr), 0.0f);
    EXPECT_EQ(tweenTo(0.0f, tweenfunc::Bounce_EaseOut, nullptr), 0.0f);
    EXPECT_EQ(tweenTo(1.0f, tweenfunc::Bounce_EaseOut, nullptr), 1.0f);
    // 1.5 / 2.75 is where the second bounce arc peaks, at 0.75.
    EXPECT_EQ(tweenTo(1.5f / 2.75f, tweenfunc::Bounce_EaseOut, nullptr), 0.75f) << "top of the second arc";
    // Exponential in-out reaches both ends exactly (the bare formula stops 2^-11 short).
    EXPECT_EQ(tweenfunc::expoEaseInOut(0.0f), 0.0f);
    EXPECT_EQ(tweenfunc::expoEaseInOut(1.0f), 1.0f);
    // Half of 2^(10·(2·0.25 − 1)) = 0.5 · 2^−5 = 0.015625.
    EXPECT_EQ(tweenfunc::expoEaseInOut(0.25f), 0.015625f);
    for (TweenType elastic : {tweenfunc::Elastic_EaseIn, tweenfunc::Elastic_EaseOut, tweenfunc::Elastic_EaseInOut}) {
        EXPECT_EQ(tweenTo(0.0f, elastic, nullptr), 0.0f);
        EXPECT_EQ(tweenTo(1.0f, elastic, nullptr), 1.0f);
    }
}

TEST(TweenFunctionTest, CurveParameters)
{
    // Bezier y values at indices 1, 3, 5 and 7.
    float bezier[] = {0.0f, 0.1f, 0.0f, 0.9f, 0.0f, 0.2f, 0.0f, 1.0f};
    const float times[] = {0.0f, 0.2f, 0.5f, 0.7f, 1.0f};
    const float bezierValues[] = {0.1f, 0.424f, 0.55f, 0.604f, 1.0f};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(tweenTo(times[i], tweenfunc::CUSTOM_EASING, bezier), bezierValues[i], kTolerance);
        // Without control points the custom easing returns the time unchanged.
        EXPECT_EQ(tweenTo(times[i], tweenfunc::CUSTOM_EASING, nullptr), times[i]) << "linear without params";
    }

    float period[] = {0.5f};
    float zeroPeriod[] = {0.0f};
    const struct {
        TweenType type;
        float withPeriod;
        float withZero;  // in-out takes 0.45, in and out their usual 0.3
    } elastic[] = {{tweenfunc::Elastic_EaseIn, -0.006320446f, -0.003906252f},
                   {tweenfunc::Elastic_EaseOut, 1.101127f, 0.875f},
                   {tweenfunc::Elastic_EaseInOut, 0.009656784f, 0.02393889f}};
    for (const auto& c : elastic) {
        EXPECT_NEAR(tweenTo(0.3f, c.type, period), c.withPeriod, kTolerance) << c.type;
        // A zero period falls back to the default period instead of dividing by zero, so the value
        // must not be NaN.
        const float zero = tweenTo(0.3f, c.type, zeroPeriod);
        EXPECT_FALSE(std::isnan(zero)) << c.type;
        EXPECT_NEAR(zero, c.withZero, kTolerance) << c.type;
    }
}

class EaseActionTest : public test::ActionFixture {};

TEST_F(EaseActionTest, ExponentialInOutEasesAMoveAndReachesItsEnd)
{
    node->setPosition(Vec2(0, 0));
    // run() hands back the ease so its duration and inner action can be checked afterwards.
    auto* ease = run(EaseExponentialInOut::create(MoveBy::create(1.0f, Vec2(1000, 0))));
    EXPECT_EQ(ease->getDuration(), 1.0f);
    // 1000 × 0.015625 = 15.625 at a quarter; by symmetry, 1000 − 15.625 = 984.375 at three
    // quarters.
    const float expected[] = {0.0f, 15.625f, 500.0f, 984.375f, 1000.0f};
    tick(0.0f);
    EXPECT_FLOAT_EQ(node->getPositionX(), expected[0]);
    // Four quarter-second ticks after the start tick bring the move to its 1 s end.
    for (size_t i = 1; i < 5; ++i) {
        tick(0.25f);
        EXPECT_FLOAT_EQ(node->getPositionX(), expected[i]);
    }
    EXPECT_EQ(ease->getInnerAction()->getTarget(), nullptr) << "the inner action is stopped with the ease";
}

TEST_F(EaseActionTest, ReverseAndClone)
{
    node->setPosition(Vec2(0, 0));
    EaseExponentialInOut* ease = EaseExponentialInOut::create(MoveBy::create(1.0f, Vec2(10, 20)));
    EaseExponentialInOut* copy = ease->clone();
    EaseExponentialInOut* back = ease->reverse();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(back, nullptr);
    // The clone wraps its own copy of the inner move.
    EXPECT_NE(copy->getInnerAction(), ease->getInnerAction());
    run(copy);
    tick(0.0f);
    tick(1.0f);
    EXPECT_EQ(node->getPosition(), Vec2(10, 20));
    run(back);
    tick(0.0f);
    tick(1.0f);
    // The reverse eases the inner move's reverse, (−10, −20), back to the origin.
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
    // Without an inner reverse there is no eased reverse.
    EXPECT_EQ(EaseExponentialInOut::create(RotateTo::create(1.0f, 10))->reverse(), nullptr);
    // An ease needs an inner action; null gives no action.
    EXPECT_EQ(EaseExponentialInOut::create(nullptr), nullptr);
}

}  // namespace
}  // namespace reef
