// Actions that turn a node over their duration, to an angle or by an angle (degrees, clockwise).
// Equal x and y angles drive the plain rotation; different ones drive the two rotation skews.
#pragma once

#include "2d/ActionInterval.h"
#include "math/Vec2.h"

namespace reef {

// Turns the node to a destination angle the short way round.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float angle);

    bool initWithDuration(float duration, float angleX, float angleY);

    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    RotateTo() = default;

    Vec2 _dstAngle;
    Vec2 _startAngle;  // reduced to one turn at start
    Vec2 _diffAngle;   // at most half a turn either way
};

// Turns the node by a given angle from wherever it is when started.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float angle);
    static RotateBy* create(float duration, float angleX, float angleY);

    bool initWithDuration(float duration, float angleX, float angleY);

    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    RotateBy() = default;

    Vec2 _deltaAngle;
    Vec2 _startAngle;
};

}  // namespace reef
