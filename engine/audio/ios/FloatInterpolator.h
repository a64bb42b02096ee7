// Moves a float from a start value to an end value along one of three curves as t goes 0 to 1.
#pragma once

#include "base/Ref.h"

namespace audio {
namespace ios {

enum InterpolationType {
    kInterpolationLinear = 0,
    kInterpolationSmooth = 1,       // cubic ease in and out
    kInterpolationExponential = 2,  // slow start when rising, slow end when falling
};

class FloatInterpolator : public reef::Ref {
public:
    // Null when out of memory; not autoreleased.
    static FloatInterpolator* create(int type, float startVal, float endVal);

    // The value at t; the end value for t not below 1 (and for t that is not a number), 0 for an
    // unknown type.
    float interpolate(float t) const;

    float start() const { return _start; }
    void setStart(float start) { _start = start; }
    float end() const { return _end; }
    void setEnd(float end) { _end = end; }
    int interpolationType() const { return _interpolationType; }
    void setInterpolationType(int type) { _interpolationType = type; }

private:
    FloatInterpolator(int type, float startVal, float endVal)
        : _start(startVal), _end(endVal), _interpolationType(type)
    {
    }

    float _start;
    float _end;
    int _interpolationType;
};

}  // namespace ios
}  // namespace audio
