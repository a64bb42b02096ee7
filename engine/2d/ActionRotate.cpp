/*
 * Turns a node over the action's progress by interpolating from a start angle. RotateTo first
 * reduces its start to within one turn and picks the shorter direction to its destination.
 * RotateBy adds its delta to the node's current skews. Both write through one helper, which sets
 * the plain rotation when the two axes agree and sets the two skews separately otherwise.
 */
#include "2d/ActionRotate.h"

#include <cmath>
#include <new>

#include "2d/AutoreleasedAction.h"
#include "2d/Node.h"

namespace reef {

namespace {

constexpr float kFullTurnDegrees = 360.0f;
constexpr float kHalfTurnDegrees = 180.0f;

// The start reduced to one turn (keeping its sign), and the turn to the destination the short way.
void shortestTurn(float destination, float* start, float* difference)
{
    *start = *start > 0.0f ? std::fmod(*start, kFullTurnDegrees) : std::fmod(*start, -kFullTurnDegrees);
    *difference = destination - *start;
    // Example: start -200, destination 90. The remainder keeps the sign, so the start stays -200.
    // The difference of 290 exceeds half a turn and becomes -70, so the node ends at -270, which
    // faces the same way as 90.
    if (*difference > kHalfTurnDegrees) {
        *difference -= kFullTurnDegrees;
    }
    if (*difference < -kHalfTurnDegrees) {
        *difference += kFullTurnDegrees;
    }
}

void applyRotation(Node* target, const Vec2& start, const Vec2& difference, float time)
{
    if (target == nullptr) {
        return;
    }
    // When both starts and both differences are equal, the axes stay in step and one rotation
    // value is enough. Any difference between the axes needs the skews set apart.
    if (start.x == start.y && difference.x == difference.y) {
        target->setRotation(start.x + difference.x * time);
    } else {
        target->setRotationSkewX(start.x + difference.x * time);
        target->setRotationSkewY(start.y + difference.y * time);
    }
}

}  // namespace

// RotateTo

RotateTo* RotateTo::create(float duration, float angle)
{
    // One angle serves both axes, so the destination alone never forces the skew path.
    return autoreleasedAction(new (std::nothrow) RotateTo(),
                              [&](RotateTo* action) { return action->initWithDuration(duration, angle, angle); });
}

bool RotateTo::initWithDuration(float duration, float angleX, float angleY)
{
    ActionInterval::initWithDuration(duration);
    _dstAngle = Vec2(angleX, angleY);
    return true;
}

RotateTo* RotateTo::clone() const
{
    return autoreleasedAction(new (std::nothrow) RotateTo(), [this](RotateTo* action) {
        return action->initWithDuration(_duration, _dstAngle.x, _dstAngle.y);
    });
}

void RotateTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Read from the two skews, so a node skewed unevenly turns each axis on its own to the same
    // destination.
    _startAngle = Vec2(target->getRotationSkewX(), target->getRotationSkewY());
    shortestTurn(_dstAngle.x, &_startAngle.x, &_diffAngle.x);
    shortestTurn(_dstAngle.y, &_startAngle.y, &_diffAngle.y);
}

void RotateTo::update(float time) { applyRotation(_target, _startAngle, _diffAngle, time); }

// RotateBy

RotateBy* RotateBy::create(float duration, float angle) { return create(duration, angle, angle); }

RotateBy* RotateBy::create(float duration, float angleX, float angleY)
{
    return autoreleasedAction(new (std::nothrow) RotateBy(),
                              [&](RotateBy* action) { return action->initWithDuration(duration, angleX, angleY); });
}

bool RotateBy::initWithDuration(float duration, float angleX, float angleY)
{
    ActionInterval::initWithDuration(duration);
    _deltaAngle = Vec2(angleX, angleY);
    return true;
}

RotateBy* RotateBy::clone() const { return create(_duration, _deltaAngle.x, _deltaAngle.y); }

// Same duration with both deltas negated, so playing this after the original returns the node to
// its start angles.
RotateBy* RotateBy::reverse() const { return create(_duration, -_deltaAngle.x, -_deltaAngle.y); }

void RotateBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _startAngle = Vec2(target->getRotationSkewX(), target->getRotationSkewY());
}

void RotateBy::update(float time) { applyRotation(_target, _startAngle, _deltaAngle, time); }

}  // namespace reef
