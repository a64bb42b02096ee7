// The base of actions that last a known time: it only holds the duration, in seconds.
#pragma once

#include "2d/Action.h"
#include "base/Macros.h"

namespace reef {

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }

    // The copies and reversals of an action with a duration have one too; null in this base.
    FiniteTimeAction* clone() const override { return nullptr; }
    FiniteTimeAction* reverse() const override { return nullptr; }

protected:
    FiniteTimeAction() = default;

    float _duration = 0.0f;

private:
    REEF_DISALLOW_COPY_AND_ASSIGN(FiniteTimeAction)
};

}  // namespace reef
