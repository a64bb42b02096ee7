// Moves one audio property of a target (a gain, a pan, a pitch, a volume) from a start value to an
// end value as its owner advances it, optionally stopping the target at the end. Subclasses say
// which property of which kind of target.
#pragma once

#include "base/Ref.h"

namespace audio {
namespace ios {

class FloatInterpolator;

class PropertyModifier : public reef::Ref {
public:
    ~PropertyModifier() override;

    // Retains the target (giving up any earlier one); false when out of memory.
    bool init(reef::Ref* target, int interpolationType, float startValue, float endValue);

    // t is the fraction of the change done: below 1 the property follows the curve; from 1 on it
    // takes the end value and the target stops when asked to.
    void modify(float t);

    float startValue() const { return _startValue; }
    void setStartValue(float startValue);
    float endValue() const { return _endValue; }
    void setEndValue(float endValue);
    int interpolationType() const;
    void setInterpolationType(int type);
    bool stopTargetWhenComplete() const { return _stopTargetWhenComplete; }
    void setStopTargetWhenComplete(bool stop) { _stopTargetWhenComplete = stop; }
    reef::Ref* target() const { return _target; }

protected:
    PropertyModifier() = default;

    virtual void _setTargetProperty(float /*value*/) {}
    virtual float _getTargetProperty() { return 0.0f; }
    virtual void _stopTarget() {}

    FloatInterpolator* _interpolator = nullptr;
    float _startValue = 0.0f;
    float _endValue = 0.0f;
    reef::Ref* _target = nullptr;
    bool _stopTargetWhenComplete = false;
};

}  // namespace ios
}  // namespace audio
