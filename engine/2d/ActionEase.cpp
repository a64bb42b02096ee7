/*
 * Ease actions wrap a retained inner interval action. They take its duration, forward start, stop
 * and time to it, and share their target with it. EaseExponentialInOut reshapes the time with an
 * exponential curve before passing it on.
 */
#include "2d/ActionEase.h"

#include <new>

#include "2d/AutoreleasedAction.h"
#include "2d/TweenFunction.h"

namespace reef {

// ActionEase

ActionEase::~ActionEase() { REEF_SAFE_RELEASE(_inner); }

bool ActionEase::initWithAction(ActionInterval* action)
{
    if (action == nullptr) {
        return false;
    }
    ActionInterval::initWithDuration(action->getDuration());
    action->retain();
    // The new action is retained before the old one is released, so passing the action already
    // held does not free it.
    REEF_SAFE_RELEASE(_inner);
    _inner = action;
    return true;
}

void ActionEase::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(_target);
}

void ActionEase::stop()
{
    _inner->stop();
    ActionInterval::stop();
}

void ActionEase::update(float time) { _inner->update(time); }

ActionInterval* ActionEase::getInnerAction() { return _inner; }

// EaseExponentialInOut

EaseExponentialInOut* EaseExponentialInOut::create(ActionInterval* action)
{
    return autoreleasedAction(new (std::nothrow) EaseExponentialInOut(),
                              [&](EaseExponentialInOut* ease) { return ease->initWithAction(action); });
}

// The clone wraps a clone of the inner action, so the copy shares no inner state with this one.
EaseExponentialInOut* EaseExponentialInOut::clone() const { return create(_inner->clone()); }

EaseExponentialInOut* EaseExponentialInOut::reverse() const
{
    // When the inner reverse is not an interval action, dynamic_cast yields null and create then
    // returns null.
    return create(dynamic_cast<ActionInterval*>(_inner->reverse()));
}

void EaseExponentialInOut::update(float time) { _inner->update(tweenfunc::expoEaseInOut(time)); }

}  // namespace reef
