/*
 * Interpolates a node's x, y and z scale in a straight line, from the scales the node holds when
 * the action starts to fixed end scales. startWithTarget must run before update: it records the
 * start scales and the per-axis deltas that update multiplies by the progress.
 */
#include "2d/ScaleTo.h"

#include <new>

#include "2d/AutoreleasedAction.h"
#include "2d/Node.h"

namespace reef {

ScaleTo* ScaleTo::create(float duration, float scale)
{
    return autoreleasedAction(new (std::nothrow) ScaleTo(), [&](ScaleTo* action) {
        // One value feeds all three axes, so create(2, 3) ends at scale 3 on x, y and z.
        return action->initWithDuration(duration, scale, scale, scale);
    });
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY)
{
    return autoreleasedAction(new (std::nothrow) ScaleTo(), [&](ScaleTo* action) {
        return action->initWithDuration(duration, scaleX, scaleY, 1.0f);
    });
}

bool ScaleTo::initWithDuration(float duration, float scaleX, float scaleY, float scaleZ)
{
    ActionInterval::initWithDuration(duration);
    _endScaleX = scaleX;
    _endScaleY = scaleY;
    _endScaleZ = scaleZ;
    return true;
}

ScaleTo* ScaleTo::clone() const
{
    return autoreleasedAction(new (std::nothrow) ScaleTo(), [this](ScaleTo* action) {
        // Only the duration and end scales are copied; start scales and deltas come from the
        // copy's own startWithTarget.
        return action->initWithDuration(_duration, _endScaleX, _endScaleY, _endScaleZ);
    });
}

void ScaleTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _startScaleX = target->getScaleX();
    _startScaleY = target->getScaleY();
    _startScaleZ = target->getScaleZ();
    // Example: start 2, end 5 gives delta 3, so update(0.5) sets 2 + 3 * 0.5 = 3.5 and update(1)
    // lands exactly on 5.
    _deltaX = _endScaleX - _startScaleX;
    _deltaY = _endScaleY - _startScaleY;
    _deltaZ = _endScaleZ - _startScaleZ;
}

void ScaleTo::update(float time)
{
    // Without a target there is nothing to scale, so the call does nothing.
    if (_target == nullptr) {
        return;
    }
    _target->setScaleX(_startScaleX + _deltaX * time);
    _target->setScaleY(_startScaleY + _deltaY * time);
    _target->setScaleZ(_startScaleZ + _deltaZ * time);
}

}  // namespace reef
