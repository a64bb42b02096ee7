// Easing actions: an interval action wrapped so that it runs on eased time (gentle starts and ends).
#pragma once

#include "2d/ActionInterval.h"

namespace reef {

// Wraps an interval action and passes time to it; subclasses reshape the time first.
class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;

    // Takes the action's duration and keeps (retains) it; false when the action is null.
    bool initWithAction(ActionInterval* action);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;
    virtual ActionInterval* getInnerAction();

protected:
    ActionEase() = default;

    ActionInterval* _inner = nullptr;  // retained
};

// Exponential ease-in-out: slow at both ends, fast in the middle.
class EaseExponentialInOut : public ActionEase {
public:
    // Null when the action is null.
    static EaseExponentialInOut* create(ActionInterval* action);

    EaseExponentialInOut* clone() const override;
    // Null when the inner action has no interval reverse.
    EaseExponentialInOut* reverse() const override;
    void update(float time) override;

protected:
    EaseExponentialInOut() = default;
};

}  // namespace reef
