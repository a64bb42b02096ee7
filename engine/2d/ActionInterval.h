// Actions that last a while, and the actions that combine them: the timing core every interval
// action shares (elapsed time, a first frame at time 0, normalised time), sequences, spawns,
// repeats, time reversal, waiting, and the empty filler a one-action sequence is padded with.
#pragma once

#include <cstdarg>

#include "2d/FiniteTimeAction.h"

namespace reef {

class ActionInterval : public FiniteTimeAction {
public:
    // The single-precision epsilon: a duration of exactly 0 is stored as this, so that normalised
    // time never divides by zero.
    static constexpr float kMinimumDuration = 1.1920929e-07f;

    // Duration in seconds (0 becomes kMinimumDuration, negatives are kept); always true.
    bool initWithDuration(float duration);

    float getElapsed() const { return _elapsed; }

    // A copy of an interval action lasts a while too; the reverse may be any finite-time action
    // (the reverse of a time reversal is a copy of what it wraps).
    ActionInterval* clone() const override { return nullptr; }
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    // The first step applies time 0 and ignores dt; later steps add dt to the elapsed time.
    void step(float dt) override;

protected:
    ActionInterval() = default;

    float _elapsed = 0.0f;
    bool _firstTick = true;
};

// Two actions one after the other; longer lists are chained from the left.
class Sequence : public ActionInterval {
public:
    // The actions end at the first null; null when the first one is null. A single action is paired
    // with an ExtraAction.
    template <typename... Rest>
    static Sequence* create(FiniteTimeAction* first, Rest... rest)
    {
        FiniteTimeAction* further[] = {rest..., nullptr};
        return createWithList(first, further);
    }
    static Sequence* createWithVariableList(FiniteTimeAction* first, va_list further);
    // Null when either action is null.
    static Sequence* createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);

    ~Sequence() override;

    bool initWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);

    Sequence* clone() const override;
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

protected:
    Sequence() = default;

    // further ends with a null entry.
    static Sequence* createWithList(FiniteTimeAction* first, FiniteTimeAction* const* further);

    FiniteTimeAction* _actions[2] = {nullptr, nullptr};  // retained
    float _split = 0.0f;  // the first action's share of the whole duration
    int _last = -1;       // which action ran last; -1 none yet
};

// Two actions at the same time; the shorter one is padded with a delay to the longer one's duration.
class Spawn : public ActionInterval {
public:
    template <typename... Rest>
    static Spawn* create(FiniteTimeAction* first, Rest... rest)
    {
        FiniteTimeAction* further[] = {rest..., nullptr};
        return createWithList(first, further);
    }
    static Spawn* createWithVariableList(FiniteTimeAction* first, va_list further);
    // Null when either action is null.
    static Spawn* createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);

    ~Spawn() override;

    bool initWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);

    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

protected:
    Spawn() = default;

    static Spawn* createWithList(FiniteTimeAction* first, FiniteTimeAction* const* further);

    FiniteTimeAction* _one = nullptr;  // retained
    FiniteTimeAction* _two = nullptr;  // retained
};

// An action run a given number of times in a row.
class Repeat : public ActionInterval {
public:
    // Null when the action is null.
    static Repeat* create(FiniteTimeAction* action, unsigned int times);

    ~Repeat() override;

    bool initWithAction(FiniteTimeAction* action, unsigned int times);

    FiniteTimeAction* getInnerAction() const { return _innerAction; }

    Repeat* clone() const override;
    Repeat* reverse() const override;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

protected:
    Repeat() = default;

    unsigned int _times = 0;
    unsigned int _total = 0;  // completed repetitions
    float _nextDt = 0.0f;     // normalised time at which the running repetition ends
    bool _actionInstant = false;
    FiniteTimeAction* _innerAction = nullptr;  // retained
};

// An interval action restarted each time it ends, for ever; only removal ends it.
class RepeatForever : public ActionInterval {
public:
    // Null when the action is null.
    static RepeatForever* create(ActionInterval* action);

    ~RepeatForever() override;

    bool initWithAction(ActionInterval* action);

    ActionInterval* getInnerAction() const { return _innerAction; }

    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    // Steps the inner action; once it ends it is restarted and given the time it overshot by.
    void step(float dt) override;

protected:
    RepeatForever() = default;

    ActionInterval* _innerAction = nullptr;  // retained
};

// Plays a copy of an action backwards in time.
class ReverseTime : public ActionInterval {
public:
    // Keeps a clone of the action, not the action itself; null when the action is null.
    static ReverseTime* create(FiniteTimeAction* action);

    ~ReverseTime() override;

    bool initWithAction(FiniteTimeAction* action);

    ReverseTime* clone() const override;
    FiniteTimeAction* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

protected:
    ReverseTime() = default;

    FiniteTimeAction* _other = nullptr;  // retained
};

// Waits for its duration and changes nothing.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);

    DelayTime* clone() const override;
    DelayTime* reverse() const override;
    void update(float time) override;

protected:
    DelayTime() = default;
};

// The empty action of duration 0: done at once, does nothing.
class ExtraAction : public FiniteTimeAction {
public:
    static ExtraAction* create();

    ExtraAction* clone() const override;
    ExtraAction* reverse() const override;
    void update(float time) override;
    void step(float dt) override;

protected:
    ExtraAction() = default;
};

}  // namespace reef
