/*
 * Implements the interval timing core and the combinators. step turns elapsed seconds into a
 * normalised time from 0 to 1 and passes it to update. Each combinator maps its own normalised
 * time onto its children's update, and starts or stops children as boundaries are crossed.
 * Argument lists are chained from the left into nested two-action pairs. Combinators retain their
 * children and release them in their destructors; clone and reverse build new trees from the
 * children's clones or reverses.
 */
#include "2d/ActionInterval.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "2d/ActionInstant.h"
#include "2d/AutoreleasedAction.h"

namespace reef {

namespace {

// The further actions of a null-terminated argument list.
std::vector<FiniteTimeAction*> collectList(va_list further)
{
    // The terminating null is kept as the last entry, so data() can be handed to createWithList,
    // which stops at it; the caller's list must end with null.
    std::vector<FiniteTimeAction*> actions;
    for (;;) {
        auto* action = va_arg(further, FiniteTimeAction*);
        actions.push_back(action);
        if (action == nullptr) {
            return actions;
        }
    }
}

// Chains (a, b, c, ...) from the left into pairs made by makePair; a single action is paired with
// an ExtraAction.
template <typename Pair, typename MakePair>
Pair* chainList(FiniteTimeAction* first, FiniteTimeAction* const* further, MakePair makePair)
{
    if (first == nullptr) {
        return nullptr;
    }
    // Pairing with a zero-duration ExtraAction keeps the whole duration equal to the single
    // action's.
    if (further[0] == nullptr) {
        return makePair(first, ExtraAction::create());
    }
    FiniteTimeAction* chained = first;
    // For (a, b, c), this builds pair(pair(a, b), c).
    for (FiniteTimeAction* const* next = further; *next != nullptr; ++next) {
        chained = makePair(chained, *next);
        // If any pair cannot be made, the whole chain is null.
        if (chained == nullptr) {
            return nullptr;
        }
    }
    // The loop ran at least once, so chained came from makePair.
    return static_cast<Pair*>(chained);
}

}  // namespace

// ActionInterval

bool ActionInterval::initWithDuration(float duration)
{
    // For example, 0 becomes kMinimumDuration, while 2.5 or -1 are stored as they are.
    _duration = duration == 0.0f ? kMinimumDuration : duration;
    _elapsed = 0.0f;
    _firstTick = true;
    return true;
}

// Done is judged in seconds, so a negative duration counts as done from the start.
bool ActionInterval::isDone() const { return _elapsed >= _duration; }

void ActionInterval::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0.0f;
    // Resetting _firstTick makes the first step after each start apply time 0.
    _firstTick = true;
}

void ActionInterval::step(float dt)
{
    if (_firstTick) {
        _firstTick = false;
        // The first frame's dt is discarded: a first step with dt 0.016 applies time 0, and only
        // the second step brings elapsed to its dt.
        _elapsed = 0.0f;
    } else {
        _elapsed += dt;
    }
    // Example: duration 2 with elapsed 0.5 gives time 0.25. The max keeps a negative duration from
    // flipping the sign of the time.
    const float time = _elapsed / std::max(_duration, kMinimumDuration);
    // Below 0 gives 0; 1 and above, and NaN, give 1.
    update(time < 0.0f ? 0.0f : (time < 1.0f ? time : 1.0f));
}

// Sequence

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two)
{
    return autoreleasedAction(new (std::nothrow) Sequence(),
                              [&](Sequence* s) { return s->initWithTwoActions(one, two); });
}

Sequence* Sequence::createWithVariableList(FiniteTimeAction* first, va_list further)
{
    const std::vector<FiniteTimeAction*> list = collectList(further);
    return createWithList(first, list.data());
}

Sequence* Sequence::createWithList(FiniteTimeAction* first, FiniteTimeAction* const* further)
{
    return chainList<Sequence>(first, further, &Sequence::createWithTwoActions);
}

Sequence::~Sequence()
{
    REEF_SAFE_RELEASE(_actions[0]);
    REEF_SAFE_RELEASE(_actions[1]);
}

bool Sequence::initWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two)
{
    // A missing half (such as the reverse of an action that has none) makes no sequence.
    if (one == nullptr || two == nullptr) {
        return false;
    }
    // The sequence lasts as long as both halves together: 1 s and 3 s make 4 s.
    initWithDuration(one->getDuration() + two->getDuration());
    // The new actions are retained before the old ones are released, so re-initialising with the
    // same actions keeps them alive.
    one->retain();
    two->retain();
    REEF_SAFE_RELEASE(_actions[0]);
    REEF_SAFE_RELEASE(_actions[1]);
    _actions[0] = one;
    _actions[1] = two;
    return true;
}

// A clone is a deep copy: both children are cloned.
Sequence* Sequence::clone() const { return createWithTwoActions(_actions[0]->clone(), _actions[1]->clone()); }

// The reverse runs the second action's reverse first; if either child has no reverse, the result
// is null.
Sequence* Sequence::reverse() const { return createWithTwoActions(_actions[1]->reverse(), _actions[0]->reverse()); }

void Sequence::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // The split is where the first action's share ends in normalised time: 1 s then 3 s gives
    // 0.25.
    _split = _actions[0]->getDuration() / _duration;
    _last = -1;
}

void Sequence::stop()
{
    // Only the child that ran last can still be running, so it is the only one stopped.
    if (_last != -1) {
        _actions[_last]->stop();
    }
    ActionInterval::stop();
}

void Sequence::update(float time)
{
    int found = 0;
    float newTime = 0.0f;
    // With split 0.25, time 0.1 maps to 0.4 in the first action, and time 0.625 maps to (0.625 -
    // 0.25) / 0.75 = 0.5 in the second.
    if (time < _split) {
        newTime = _split != 0.0f ? time / _split : 1.0f;
    } else {
        found = 1;
        // A split of 1 means the second action takes no time, so it is given its end time.
        newTime = _split == 1.0f ? 1.0f : (time - _split) / (1.0f - _split);
    }

    if (found == 1) {
        // The first action ends before the second one starts, even when one frame jumps the split.
        if (_last == -1) {
            _actions[0]->startWithTarget(_target);
            _actions[0]->update(1.0f);
            _actions[0]->stop();
        } else if (_last == 0) {
            _actions[0]->update(1.0f);
            _actions[0]->stop();
        }
    } else if (_last == 1) {
        // Time went back past the split (played in reverse): the second action goes back to its start.
        _actions[1]->update(0.0f);
        _actions[1]->stop();
    }

    // A child that has already finished is not updated again while time stays on its side of the
    // split.
    if (found == _last && _actions[found]->isDone()) {
        return;
    }
    if (found != _last) {
        // A child is started only when control passes to it, not on every frame.
        _actions[found]->startWithTarget(_target);
    }
    _actions[found]->update(newTime);
    _last = found;
}

// Spawn

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two)
{
    return autoreleasedAction(new (std::nothrow) Spawn(), [&](Spawn* s) { return s->initWithTwoActions(one, two); });
}

Spawn* Spawn::createWithVariableList(FiniteTimeAction* first, va_list further)
{
    const std::vector<FiniteTimeAction*> list = collectList(further);
    return createWithList(first, list.data());
}

Spawn* Spawn::createWithList(FiniteTimeAction* first, FiniteTimeAction* const* further)
{
    return chainList<Spawn>(first, further, &Spawn::createWithTwoActions);
}

Spawn::~Spawn()
{
    REEF_SAFE_RELEASE(_one);
    REEF_SAFE_RELEASE(_two);
}

bool Spawn::initWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two)
{
    if (one == nullptr || two == nullptr) {
        return false;
    }
    const float d1 = one->getDuration();
    const float d2 = two->getDuration();
    // The spawn lasts as long as the longer action. With 2 s and 5 s, the shorter one is padded
    // with a 3 s delay, so one normalised time gives the same second to both.
    initWithDuration(std::max(d1, d2));
    if (d1 > d2) {
        two = Sequence::createWithTwoActions(two, DelayTime::create(d1 - d2));
    } else if (d1 < d2) {
        one = Sequence::createWithTwoActions(one, DelayTime::create(d2 - d1));
    }
    // Building the padding sequence can fail, and then the spawn is not made.
    if (one == nullptr || two == nullptr) {
        return false;
    }
    one->retain();
    two->retain();
    REEF_SAFE_RELEASE(_one);
    REEF_SAFE_RELEASE(_two);
    _one = one;
    _two = two;
    return true;
}

Spawn* Spawn::clone() const { return createWithTwoActions(_one->clone(), _two->clone()); }

Spawn* Spawn::reverse() const { return createWithTwoActions(_one->reverse(), _two->reverse()); }

void Spawn::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Both children start on the same target at the same moment, which the shared normalised time
    // in update relies on.
    _one->startWithTarget(target);
    _two->startWithTarget(target);
}

void Spawn::stop()
{
    _one->stop();
    _two->stop();
    ActionInterval::stop();
}

void Spawn::update(float time)
{
    if (_one != nullptr) {
        _one->update(time);
    }
    if (_two != nullptr) {
        _two->update(time);
    }
}

// Repeat

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times)
{
    return autoreleasedAction(new (std::nothrow) Repeat(),
                              [&](Repeat* r) { return r->initWithAction(action, times); });
}

Repeat::~Repeat() { REEF_SAFE_RELEASE(_innerAction); }

bool Repeat::initWithAction(FiniteTimeAction* action, unsigned int times)
{
    if (action == nullptr) {
        return false;
    }
    // The whole duration is one run times the count: 0.5 s repeated 4 times lasts 2 s.
    initWithDuration(action->getDuration() * static_cast<float>(times));
    // An instant action runs as often as asked: every repetition executes it once, all of them on
    // the repeat's second step.
    _times = times;
    action->retain();
    REEF_SAFE_RELEASE(_innerAction);
    _innerAction = action;
    // Whether the inner action is instant is recorded once here, for update to use.
    _actionInstant = dynamic_cast<ActionInstant*>(action) != nullptr;
    _total = 0;
    return true;
}

Repeat* Repeat::clone() const { return create(_innerAction->clone(), _times); }

Repeat* Repeat::reverse() const { return create(_innerAction->reverse(), _times); }

// Done is judged by completed repetitions, not by elapsed time.
bool Repeat::isDone() const { return _total == _times; }

void Repeat::startWithTarget(Node* target)
{
    _total = 0;
    // The end of the first repetition in normalised time: an inner action of 0.5 s repeated 4
    // times gives 0.25.
    _nextDt = _innerAction->getDuration() / _duration;
    ActionInterval::startWithTarget(target);
    _innerAction->startWithTarget(target);
}

void Repeat::stop()
{
    _innerAction->stop();
    ActionInterval::stop();
}

void Repeat::update(float time)
{
    // One repetition's share of the whole normalised time.
    const float share = _innerAction->getDuration() / _duration;
    if (time < _nextDt) {
        // Inside the first repetition, its own time is the fractional part of time × times: time
        // 0.1 with 4 repetitions gives 0.4.
        _innerAction->update(std::fmod(time * static_cast<float>(_times), 1.0f));
        return;
    }
    // Every boundary the frame has passed is finished in turn. With share 0.25, a jump to time 0.6
    // completes repetitions 1 and 2, and _nextDt becomes 0.75.
    while (time > _nextDt && _total < _times) {
        _innerAction->update(1.0f);
        ++_total;
        _innerAction->stop();
        // The inner action is restarted right away, so the next repetition begins from its start.
        _innerAction->startWithTarget(_target);
        _nextDt = share * static_cast<float>(_total + 1);
    }
    // The loop needs time strictly past the boundary, so at time 1 the last repetition is counted
    // here.
    if (time >= 1.0f && _total < _times) {
        ++_total;
    }
    // An instant inner action has already executed inside the loop, so there is nothing left to
    // update.
    if (_actionInstant) {
        return;
    }
    if (_total == _times) {
        // After the last repetition, the inner action is left at its end state and stopped.
        _innerAction->update(1.0f);
        _innerAction->stop();
    } else {
        // How far the new repetition has got, in its own time.
        const float intoRepetition = time - (_nextDt - share);
        // Continuing the jump to 0.6: intoRepetition is 0.6 - (0.75 - 0.25) = 0.1, giving 0.4 in
        // the third repetition. The guard avoids dividing by a zero share.
        _innerAction->update(share > 0.0f ? intoRepetition / share : intoRepetition);
    }
}

// RepeatForever

RepeatForever* RepeatForever::create(ActionInterval* action)
{
    return autoreleasedAction(new (std::nothrow) RepeatForever(),
                              [&](RepeatForever* r) { return r->initWithAction(action); });
}

RepeatForever::~RepeatForever() { REEF_SAFE_RELEASE(_innerAction); }

bool RepeatForever::initWithAction(ActionInterval* action)
{
    if (action == nullptr) {
        return false;
    }
    // No duration is set here; step drives the inner action directly and never uses this action's
    // own elapsed time.
    action->retain();
    REEF_SAFE_RELEASE(_innerAction);
    _innerAction = action;
    return true;
}

RepeatForever* RepeatForever::clone() const { return create(_innerAction->clone()); }

RepeatForever* RepeatForever::reverse() const
{
    // When the reverse is not an interval action, the cast gives null and create returns null.
    return create(dynamic_cast<ActionInterval*>(_innerAction->reverse()));
}

void RepeatForever::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _innerAction->startWithTarget(target);
}

void RepeatForever::step(float dt)
{
    _innerAction->step(dt);
    if (_innerAction->isDone()) {
        const float duration = _innerAction->getDuration();
        // Example: inner duration 1 and elapsed 1.2 give an overshoot of 0.2; elapsed 3.5 gives
        // 2.5, which fmod cuts to 0.5.
        float overshoot = _innerAction->getElapsed() - duration;
        if (overshoot > duration) {
            overshoot = std::fmod(overshoot, duration);
        }
        _innerAction->startWithTarget(_target);
        // The first step of a started action applies time 0 and ignores its dt.
        _innerAction->step(0.0f);
        _innerAction->step(overshoot);
    }
}

// ReverseTime

ReverseTime* ReverseTime::create(FiniteTimeAction* action)
{
    if (action == nullptr) {
        return nullptr;
    }
    // A clone is wrapped, so the caller's own action is never driven by the reversal.
    FiniteTimeAction* copy = action->clone();
    return autoreleasedAction(new (std::nothrow) ReverseTime(),
                              [&](ReverseTime* r) { return r->initWithAction(copy); });
}

ReverseTime::~ReverseTime() { REEF_SAFE_RELEASE(_other); }

bool ReverseTime::initWithAction(FiniteTimeAction* action)
{
    if (action == nullptr) {
        return false;
    }
    initWithDuration(action->getDuration());
    action->retain();
    REEF_SAFE_RELEASE(_other);
    _other = action;
    return true;
}

// create clones _other again, so the copy has its own inner action.
ReverseTime* ReverseTime::clone() const { return create(_other); }

// Reversing a reversal plays a fresh copy of the wrapped action forwards.
FiniteTimeAction* ReverseTime::reverse() const { return _other->clone(); }

void ReverseTime::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _other->startWithTarget(target);
}

void ReverseTime::stop()
{
    _other->stop();
    ActionInterval::stop();
}

void ReverseTime::update(float time)
{
    if (_other != nullptr) {
        // Time is mirrored: 0.25 here reaches the wrapped action as 0.75.
        _other->update(1.0f - time);
    }
}

// DelayTime

DelayTime* DelayTime::create(float duration)
{
    return autoreleasedAction(new (std::nothrow) DelayTime(),
                              [&](DelayTime* d) { return d->initWithDuration(duration); });
}

DelayTime* DelayTime::clone() const { return create(_duration); }

// Waiting backwards is the same wait, so the reverse is just another delay of the same duration.
DelayTime* DelayTime::reverse() const { return create(_duration); }

void DelayTime::update(float /*time*/) {}

// ExtraAction

ExtraAction* ExtraAction::create()
{
    return autoreleasedAction(new (std::nothrow) ExtraAction(), [](ExtraAction*) { return true; });
}

ExtraAction* ExtraAction::clone() const { return create(); }

ExtraAction* ExtraAction::reverse() const { return create(); }

void ExtraAction::update(float /*time*/) {}

// step does nothing, so this action never calls update, even once.
void ExtraAction::step(float /*dt*/) {}

}  // namespace reef
