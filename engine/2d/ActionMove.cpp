/*
 * Moves a node's 3D position over the action's progress. MoveBy adds a fixed offset, scaled by
 * time, to a start point; MoveTo reuses that stepping once it has turned its end point into an
 * offset at start. On every update the start point shifts by however far the node moved since this
 * action last placed it, so changes made by anything else are kept.
 */
#include "2d/ActionMove.h"

#include <new>

#include "2d/AutoreleasedAction.h"
#include "2d/Node.h"

namespace reef {

// MoveBy

MoveBy* MoveBy::create(float duration, const Vec2& deltaPosition)
{
    // The 2D offset is lifted to 3D with no change in depth.
    const Vec3 delta(deltaPosition.x, deltaPosition.y, 0.0f);
    return autoreleasedAction(new (std::nothrow) MoveBy(),
                              [&](MoveBy* action) { return action->initWithDuration(duration, delta); });
}

bool MoveBy::initWithDuration(float duration, const Vec3& deltaPosition)
{
    ActionInterval::initWithDuration(duration);
    _positionDelta = deltaPosition;
    return true;
}

MoveBy* MoveBy::clone() const
{
    return autoreleasedAction(new (std::nothrow) MoveBy(),
                              [this](MoveBy* action) { return action->initWithDuration(_duration, _positionDelta); });
}

// Same duration with the opposite offset: (30, -10) reverses to (-30, 10).
MoveBy* MoveBy::reverse() const
{
    return autoreleasedAction(new (std::nothrow) MoveBy(),
                              [this](MoveBy* action) { return action->initWithDuration(_duration, -_positionDelta); });
}

void MoveBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _previousPosition = _startPosition = target->getPosition3D();
}

void MoveBy::update(float time)
{
    if (_target == nullptr) {
        return;
    }
    const Vec3 current = _target->getPosition3D();
    // Worked: start (0,0) and delta (100,0) put the node at (50,0) at 0.5. If something else then
    // moves it to (50,10), at 0.75 the start becomes (0,10) and the node goes to (75,10).
    _startPosition = _startPosition + (current - _previousPosition);
    const Vec3 position = _startPosition + _positionDelta * time;
    _target->setPosition3D(position);
    _previousPosition = position;
}

// MoveTo

MoveTo* MoveTo::create(float duration, const Vec2& position)
{
    const Vec3 end(position.x, position.y, 0.0f);
    return autoreleasedAction(new (std::nothrow) MoveTo(),
                              [&](MoveTo* action) { return action->initWithDuration(duration, end); });
}

bool MoveTo::initWithDuration(float duration, const Vec3& position)
{
    ActionInterval::initWithDuration(duration);
    _endPosition = position;
    return true;
}

MoveTo* MoveTo::clone() const
{
    return autoreleasedAction(new (std::nothrow) MoveTo(),
                              [this](MoveTo* action) { return action->initWithDuration(_duration, _endPosition); });
}

void MoveTo::startWithTarget(Node* target)
{
    MoveBy::startWithTarget(target);
    // Computed after the base start so the offset runs from where the node is now: from (10,20) to
    // an end of (50,20) gives (40,0).
    _positionDelta = _endPosition - target->getPosition3D();
}

}  // namespace reef
