/*
 * Drives one property of a retained target along a FloatInterpolator curve from a start to an end
 * value. init must run first; the owner then calls modify with the fraction done, and subclasses
 * supply the property setter and the stop action. Start and end are kept both here and in the
 * interpolator, so the end value still applies when no interpolator exists.
 */
#include "audio/ios/PropertyModifier.h"

#include "audio/ios/FloatInterpolator.h"
#include "base/Macros.h"

namespace audio {
namespace ios {

PropertyModifier::~PropertyModifier()
{
    REEF_SAFE_RELEASE_NULL(_target);
    REEF_SAFE_RELEASE_NULL(_interpolator);
}

bool PropertyModifier::init(reef::Ref* target, int interpolationType, float startValue, float endValue)
{
    // Retaining the new target before releasing the old one stops a re-init with the same target
    // from freeing it in between.
    REEF_SAFE_RETAIN(target);
    REEF_SAFE_RELEASE(_target);
    _target = target;
    _startValue = startValue;
    _endValue = endValue;
    REEF_SAFE_RELEASE_NULL(_interpolator);
    _interpolator = FloatInterpolator::create(interpolationType, startValue, endValue);
    _stopTargetWhenComplete = false;
    return _interpolator != nullptr;
}

void PropertyModifier::modify(float t)
{
    // From t = 1 on, the exact end value is set instead of the curve's value, and only then may
    // the target be stopped.
    if (t < 1.0f) {
        _setTargetProperty(_interpolator ? _interpolator->interpolate(t) : _endValue);
        return;
    }
    _setTargetProperty(_endValue);
    if (_stopTargetWhenComplete) {
        _stopTarget();
    }
}

void PropertyModifier::setStartValue(float startValue)
{
    _startValue = startValue;
    if (_interpolator) {
        _interpolator->setStart(startValue);
    }
}

void PropertyModifier::setEndValue(float endValue)
{
    _endValue = endValue;
    if (_interpolator) {
        _interpolator->setEnd(endValue);
    }
}

int PropertyModifier::interpolationType() const
{
    return _interpolator ? _interpolator->interpolationType() : kInterpolationLinear;
}

void PropertyModifier::setInterpolationType(int type)
{
    if (_interpolator) {
        _interpolator->setInterpolationType(type);
    }
}

}  // namespace ios
}  // namespace audio
