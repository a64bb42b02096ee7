/*
 * Easing curves that map a normalised time to animation progress, mostly from 0 at time 0 to 1 at
 * time 1, though the back and elastic curves leave that range on the way. tweenTo() picks a curve
 * by TweenType, and the curves in the unnamed namespace are reachable only through it. The params
 * array is read only by the custom curve, as Bézier weights, and by the elastic curves, as their
 * period. Most in-out curves double the time and run the in-curve at half height on the first half
 * and a mirrored out-curve on the second, so both halves meet at 0.5.
 */
#include "2d/TweenFunction.h"

#include <cmath>

namespace reef {
namespace tweenfunc {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = kPi / 2.0f;
constexpr float kTwoPi = kPi * 2.0f;

// Overshoot of the back curves, and its in-out form (1.525 times as much).
constexpr float kBackOvershoot = 1.70158f;
constexpr float kBackOvershootPlusOne = 2.70158f;
constexpr float kBackInOutOvershoot = 2.5949094f;
constexpr float kBackInOutOvershootPlusOne = 3.5949094f;

// Period of the elastic curves without parameters, and of the in-out curve given a period of 0.
constexpr float kElasticPeriod = 0.3f;
constexpr float kElasticInOutPeriod = 0.45f;

// Offset that makes the exponential ease-in start at about 0 (2^-10 is close to 0.001).
constexpr float kExpoInOffset = 0.001f;

// At t = 0 the cosine is 1, giving 0; at t = 1 it is 0, giving 1.
float sineEaseIn(float t) { return -1.0f * std::cos(t * kHalfPi) + 1.0f; }
float sineEaseOut(float t) { return std::sin(t * kHalfPi); }
float sineEaseInOut(float t) { return -0.5f * (std::cos(kPi * t) - 1.0f); }

float quadEaseIn(float t) { return t * t; }
// Equal to 1 - (1 - t)^2: t = 0.5 gives -0.5 * -1.5 = 0.75.
float quadEaseOut(float t) { return -1.0f * t * (t - 2.0f); }
float quadEaseInOut(float t)
{
    t *= 2.0f;
    if (t < 1.0f) {
        return 0.5f * t * t;
    }
    // The second half mirrors the ease-out: t = 0.75 doubles to 1.5, becomes 0.5, and gives -0.5 *
    // (0.5 * -1.5 - 1) = 0.875.
    --t;
    return -0.5f * (t * (t - 2.0f) - 1.0f);
}

float cubicEaseIn(float t) { return t * t * t; }
float cubicEaseOut(float t)
{
    // Shifts the cube so that it ends at 1: t = 0.5 gives -0.125 + 1 = 0.875.
    t -= 1.0f;
    return t * t * t + 1.0f;
}
float cubicEaseInOut(float t)
{
    t *= 2.0f;
    if (t < 1.0f) {
        return 0.5f * t * t * t;
    }
    // Shifting by 2 puts the second half's cube on -1 to 0, so 0.5 * (t^3 + 2) runs from 0.5 to 1.
    t -= 2.0f;
    return 0.5f * (t * t * t + 2.0f);
}

float quartEaseIn(float t) { return t * t * t * t; }
float quartEaseOut(float t)
{
    t -= 1.0f;
    return -(t * t * t * t - 1.0f);
}
float quartEaseInOut(float t)
{
    t *= 2.0f;
    if (t < 1.0f) {
        return 0.5f * t * t * t * t;
    }
    t -= 2.0f;
    return -0.5f * (t * t * t * t - 2.0f);
}

float quintEaseIn(float t) { return t * t * t * t * t; }
float quintEaseOut(float t)
{
    t -= 1.0f;
    return t * t * t * t * t + 1.0f;
}
float quintEaseInOut(float t)
{
    t *= 2.0f;
    if (t < 1.0f) {
        return 0.5f * t * t * t * t * t;
    }
    t -= 2.0f;
    return 0.5f * (t * t * t * t * t + 2.0f);
}

// The pow term alone would give 2^-10 at t = 0, so t = 0 returns exactly 0.
float expoEaseIn(float t) { return t == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f)) - kExpoInOffset; }
// The formula alone would stop at 1 - 2^-10, so t = 1 returns exactly 1.
float expoEaseOut(float t) { return t == 1.0f ? 1.0f : -std::pow(2.0f, -10.0f * t) + 1.0f; }

// The square roots are taken in double precision.
float circEaseIn(float t) { return static_cast<float>(-1.0 * (std::sqrt(static_cast<double>(1.0f - t * t)) - 1.0)); }
float circEaseOut(float t)
{
    // After the shift t runs from -1 to 0, so 1 - t^2 stays between 0 and 1 and the root is real.
    t -= 1.0f;
    return static_cast<float>(std::sqrt(static_cast<double>(1.0f - t * t)));
}
float circEaseInOut(float t)
{
    t *= 2.0f;
    if (t < 1.0f) {
        return static_cast<float>(-0.5 * (std::sqrt(static_cast<double>(1.0f - t * t)) - 1.0));
    }
    t -= 2.0f;
    return static_cast<float>(0.5 * (std::sqrt(static_cast<double>(1.0f - t * t)) + 1.0));
}

// A period of exactly 0 would divide by zero; such a period takes the curve's default.
float elasticPeriod(const float* params, float zeroPeriod)
{
    // Only params[0] is read.
    const float period = params != nullptr ? params[0] : kElasticPeriod;
    return period == 0.0f ? zeroPeriod : period;
}

float elasticEaseIn(float t, float period)
{
    // The ends are returned exactly, so the sine's float rounding cannot leave the curve short of
    // 0 or 1.
    if (t == 0.0f || t == 1.0f) {
        return t;
    }
    // A quarter-period shift sets the phase to -π/2 as t nears 1: with t - 1 = 0 the sine is -1
    // and the pow factor is 1, so the curve approaches 1.
    const float s = period / 4.0f;
    t -= 1.0f;
    return -std::pow(2.0f, 10.0f * t) * std::sin((t - s) * kTwoPi / period);
}
float elasticEaseOut(float t, float period)
{
    if (t == 0.0f || t == 1.0f) {
        return t;
    }
    const float s = period / 4.0f;
    // Near t = 0 the same phase gives 1 * sin(-π/2) + 1 = 0, so the out-curve starts from 0.
    return std::pow(2.0f, -10.0f * t) * std::sin((t - s) * kTwoPi / period) + 1.0f;
}
float elasticEaseInOut(float t, float period)
{
    if (t == 0.0f || t == 1.0f) {
        return t;
    }
    const float s = period / 4.0f;
    // Maps the time to -1..1; the negative half runs the ease-in and the rest runs the ease-out,
    // each at half height.
    t = t * 2.0f - 1.0f;
    if (t < 0.0f) {
        return -0.5f * std::pow(2.0f, 10.0f * t) * std::sin((t - s) * kTwoPi / period);
    }
    return std::pow(2.0f, -10.0f * t) * std::sin((t - s) * kTwoPi / period) * 0.5f + 1.0f;
}

// Dips below 0 before rising: t = 0.5 gives 0.25 * (1.35079 - 1.70158) ≈ -0.088, and t = 1 gives
// 2.70158 - 1.70158 = 1.
float backEaseIn(float t) { return t * t * (kBackOvershootPlusOne * t - kBackOvershoot); }
float backEaseOut(float t)
{
    t -= 1.0f;
    // Mirror of the ease-in, overshooting past 1 before it settles at 1.
    return t * t * (kBackOvershootPlusOne * t + kBackOvershoot) + 1.0f;
}
float backEaseInOut(float t)
{
    t *= 2.0f;
    if (t < 1.0f) {
        return t * t * (kBackInOutOvershootPlusOne * t - kBackInOutOvershoot) / 2.0f;
    }
    t -= 2.0f;
    return t * t * (kBackInOutOvershootPlusOne * t + kBackInOutOvershoot) / 2.0f + 1.0f;
}

// The four arcs of a bounce; the thresholds are compared in double precision.
float bounceTime(float t)
{
    // Each arc is a parabola with coefficient 7.5625 = 2.75^2, so the first arc reaches 1 exactly
    // at t = 1/2.75.
    if (t < 1 / 2.75) {
        return 7.5625f * t * t;
    }
    if (t < 2 / 2.75) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    // At t = 1 the shift leaves 0.125 / 2.75, and 7.5625 times its square is 0.015625, which with
    // 0.984375 gives 1.
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
// Mirrors the bounce in both time and value, so the bounces come at the start.
float bounceEaseIn(float t) { return 1.0f - bounceTime(1.0f - t); }
float bounceEaseOut(float t) { return bounceTime(t); }
float bounceEaseInOut(float t)
{
    // Each half runs a full bounce curve on doubled time, scaled to half height.
    if (t < 0.5f) {
        return (1.0f - bounceTime(1.0f - t * 2.0f)) * 0.5f;
    }
    return bounceTime(t * 2.0f - 1.0f) * 0.5f + 0.5f;
}

float customEase(float t, const float* params)
{
    // Without params the curve is linear.
    if (params == nullptr) {
        return t;
    }
    // A cubic Bézier in Bernstein form that weights only the odd entries params[1], [3], [5] and
    // [7], so params needs at least eight floats; with weights 0, 0, 1, 1, t = 0.5 gives 3 * 0.25
    // * 0.5 + 0.125 = 0.5.
    const float u = 1.0f - t;
    return u * u * u * params[1] + 3.0f * t * u * u * params[3] + 3.0f * t * t * u * params[5] +
           t * t * t * params[7];
}

}  // namespace

float expoEaseInOut(float time)
{
    // Exactly at the ends the curve gives the ends, so that an eased action reaches its start and
    // its end state (the formula alone stops 2^-11 short of both).
    if (time == 0.0f || time == 1.0f) {
        return time;
    }
    time *= 2.0f;
    if (time < 1.0f) {
        // First half: 0.5 * 2^(10(t - 1)), which reaches 0.5 at the midpoint.
        return 0.5f * std::pow(2.0f, 10.0f * (time - 1.0f));
    }
    // The second half mirrors the first half up to 1.
    return 0.5f * (-std::pow(2.0f, -10.0f * (time - 1.0f)) + 2.0f);
}

float tweenTo(float time, TweenType type, float* params)
{
    switch (type) {
    // params reaches only the custom and elastic cases; every other curve ignores it.
    case CUSTOM_EASING: return customEase(time, params);
    case Linear: return time;
    case Sine_EaseIn: return sineEaseIn(time);
    case Sine_EaseOut: return sineEaseOut(time);
    case Sine_EaseInOut: return sineEaseInOut(time);
    case Quad_EaseIn: return quadEaseIn(time);
    case Quad_EaseOut: return quadEaseOut(time);
    case Quad_EaseInOut: return quadEaseInOut(time);
    case Cubic_EaseIn: return cubicEaseIn(time);
    case Cubic_EaseOut: return cubicEaseOut(time);
    case Cubic_EaseInOut: return cubicEaseInOut(time);
    case Quart_EaseIn: return quartEaseIn(time);
    case Quart_EaseOut: return quartEaseOut(time);
    case Quart_EaseInOut: return quartEaseInOut(time);
    case Quint_EaseIn: return quintEaseIn(time);
    case Quint_EaseOut: return quintEaseOut(time);
    case Quint_EaseInOut: return quintEaseInOut(time);
    case Expo_EaseIn: return expoEaseIn(time);
    case Expo_EaseOut: return expoEaseOut(time);
    case Expo_EaseInOut: return expoEaseInOut(time);
    case Circ_EaseIn: return circEaseIn(time);
    case Circ_EaseOut: return circEaseOut(time);
    case Circ_EaseInOut: return circEaseInOut(time);
    case Elastic_EaseIn: return elasticEaseIn(time, elasticPeriod(params, kElasticPeriod));
    case Elastic_EaseOut: return elasticEaseOut(time, elasticPeriod(params, kElasticPeriod));
    case Elastic_EaseInOut: return elasticEaseInOut(time, elasticPeriod(params, kElasticInOutPeriod));
    case Back_EaseIn: return backEaseIn(time);
    case Back_EaseOut: return backEaseOut(time);
    case Back_EaseInOut: return backEaseInOut(time);
    case Bounce_EaseIn: return bounceEaseIn(time);
    case Bounce_EaseOut: return bounceEaseOut(time);
    case Bounce_EaseInOut: return bounceEaseInOut(time);
    }
    // A type value outside the listed cases falls back to the sine in-out curve.
    return sineEaseInOut(time);
}

}  // namespace tweenfunc
}  // namespace reef
