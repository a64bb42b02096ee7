// Actions that move a node's 3D position (points) over their duration, by an offset or to a point.
// Moves add up: whatever else moves the node between frames is carried along.
#pragma once

#include "2d/ActionInterval.h"
#include "math/Vec2.h"
#include "math/Vec3.h"

namespace reef {

// Moves the node by an offset from where it is when started.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& deltaPosition);

    bool initWithDuration(float duration, const Vec3& deltaPosition);

    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    MoveBy() = default;

    Vec3 _positionDelta;
    Vec3 _startPosition;
    Vec3 _previousPosition;  // where this action put the node last
};

// Moves the node to a point; the offset is fixed when the action starts.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);

    bool initWithDuration(float duration, const Vec3& position);

    MoveTo* clone() const override;
    void startWithTarget(Node* target) override;

protected:
    MoveTo() = default;

    Vec3 _endPosition;
};

}  // namespace reef
