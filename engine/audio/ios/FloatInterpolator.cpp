/*
 * Computes a value between a start and an end for a given t, using the curve that the stored type
 * selects.
 */
#include "audio/ios/FloatInterpolator.h"

#include <cmath>
#include <new>

namespace audio {
namespace ios {

namespace {
// Steepness of the exponential curve and the offset that makes the rising curve start near 0.
constexpr float kExponentialSteepness = 10.0f;
constexpr float kExponentialOffset = 0.001f;
}  // namespace

FloatInterpolator* FloatInterpolator::create(int type, float startVal, float endVal)
{
    return new (std::nothrow) FloatInterpolator(type, startVal, endVal);
}

float FloatInterpolator::interpolate(float t) const
{
    // Written as a negated test so that a t that is not a number also takes the end value.
    if (!(t < 1.0f)) {
        return _end;
    }
    const float s = _start;
    const float e = _end;
    switch (_interpolationType) {
    case kInterpolationLinear:
        return s + (e - s) * t;
    case kInterpolationSmooth: {
        // Smoothstep: t=0.25 gives 0.0625 × 2.5 = 0.15625, so from 0 to 10 the value is about
        // 1.56.
        double factor = static_cast<double>(t) * t * (3.0 - 2.0 * t);
        return s + (e - s) * static_cast<float>(factor);
    }
    case kInterpolationExponential:
        if (e > s) {
            if (t == 0.0f) {
                return s;
            }
            // Rising: t=0.9 gives 2^-1 - 0.001 = 0.499 of the way.
            return s + (e - s) * (std::pow(2.0f, kExponentialSteepness * (t - 1.0f)) - kExponentialOffset);
        }
        // Falling: t=0.1 gives 1 - 2^-1, so half the drop is done by a tenth of the time.
        return s + (e - s) * (1.0f - std::pow(2.0f, -kExponentialSteepness * t));
    default:
        return 0.0f;
    }
}

}  // namespace ios
}  // namespace audio
