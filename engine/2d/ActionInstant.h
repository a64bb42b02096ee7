// Actions of no duration, and the callback actions among them: a call into game code from inside a
// sequence, with no arguments, with the node the action runs on, or with a fixed object.
#pragma once

#include <functional>

#include "2d/FiniteTimeAction.h"

namespace reef {

class Node;

// Member functions a callback action can call on its selector target.
using SEL_CallFunc = void (Ref::*)();
using SEL_CallFuncN = void (Ref::*)(Node*);
using SEL_CallFuncO = void (Ref::*)(Ref*);
#define REEF_CALLFUNC_SELECTOR(_SELECTOR) static_cast<reef::SEL_CallFunc>(&_SELECTOR)
#define REEF_CALLFUNCN_SELECTOR(_SELECTOR) static_cast<reef::SEL_CallFuncN>(&_SELECTOR)
#define REEF_CALLFUNCO_SELECTOR(_SELECTOR) static_cast<reef::SEL_CallFuncO>(&_SELECTOR)

// An action that is done as soon as it is stepped: its one step applies time 1.
class ActionInstant : public FiniteTimeAction {
public:
    ActionInstant* clone() const override { return nullptr; }
    // An instant action undoes nothing: its reverse is a copy of itself.
    ActionInstant* reverse() const override;
    bool isDone() const override { return true; }
    void step(float dt) override;

protected:
    ActionInstant() = default;
};

// Calls a member function of a retained target, or a stored function, without arguments.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(const std::function<void()>& function);
    static CallFunc* create(Ref* selectorTarget, SEL_CallFunc selector);

    ~CallFunc() override;

    // Retains the new target before releasing the previous one.
    void setTargetCallback(Ref* selectorTarget);
    Ref* getTargetCallback() const { return _selectorTarget; }

    CallFunc* clone() const override;
    void startWithTarget(Node* target) override;
    // Executes the call, once per start of the action, whatever the time.
    void update(float time) override;
    // The call itself.
    virtual void execute();

protected:
    CallFunc() = default;

    Ref* _selectorTarget = nullptr;  // retained
    SEL_CallFunc _callFunc = nullptr;
    std::function<void()> _function;
    // Combinators update an instant action more than once (a spawn on each of its steps, a time
    // reversal at both ends); the call must still happen only once for each start.
    bool _executed = false;
};

// Calls a member function of a retained target, or a stored function, with the node it runs on.
class CallFuncN : public CallFunc {
public:
    static CallFuncN* create(const std::function<void(Node*)>& function);
    static CallFuncN* create(Ref* selectorTarget, SEL_CallFuncN selector);

    CallFuncN* clone() const override;
    void execute() override;

protected:
    CallFuncN() = default;

    SEL_CallFuncN _callFuncN = nullptr;
    std::function<void(Node*)> _functionN;
};

// Calls a member function of a retained target with a fixed, retained object (which may be null).
class __CallFuncO : public CallFunc {
public:
    static __CallFuncO* create(Ref* selectorTarget, SEL_CallFuncO selector, Ref* object);

    ~__CallFuncO() override;

    Ref* getObject() const { return _object; }

    __CallFuncO* clone() const override;
    void execute() override;

protected:
    __CallFuncO() = default;

    Ref* _object = nullptr;  // retained
    SEL_CallFuncO _callFuncO = nullptr;
};

}  // namespace reef
