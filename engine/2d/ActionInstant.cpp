/*
 * Implements the zero-duration actions and the callback actions that call into game code. Each
 * create builds the action through autoreleasedAction and stores either a member-function pointer
 * with a retained selector target or a std::function. execute prefers the member pointer. update
 * runs execute at most once between starts, guarded by _executed, which startWithTarget clears.
 */
#include "2d/ActionInstant.h"

#include <functional>
#include <new>

#include "2d/AutoreleasedAction.h"

namespace reef {

// ActionInstant

ActionInstant* ActionInstant::reverse() const { return clone(); }

// dt is ignored; the single step jumps straight to the end time.
void ActionInstant::step(float /*dt*/) { update(1.0f); }

// CallFunc

CallFunc* CallFunc::create(const std::function<void()>& function)
{
    return autoreleasedAction(new (std::nothrow) CallFunc(), [&](CallFunc* action) {
        action->_function = function;
        return true;
    });
}

CallFunc* CallFunc::create(Ref* selectorTarget, SEL_CallFunc selector)
{
    return autoreleasedAction(new (std::nothrow) CallFunc(), [&](CallFunc* action) {
        action->setTargetCallback(selectorTarget);
        action->_callFunc = selector;
        return true;
    });
}

CallFunc::~CallFunc() { REEF_SAFE_RELEASE(_selectorTarget); }

void CallFunc::setTargetCallback(Ref* selectorTarget)
{
    // Passing the current target again changes nothing. Retaining first keeps a new target alive
    // even if releasing the old one drops its last reference elsewhere.
    if (selectorTarget != _selectorTarget) {
        REEF_SAFE_RETAIN(selectorTarget);
        REEF_SAFE_RELEASE(_selectorTarget);
        _selectorTarget = selectorTarget;
    }
}

CallFunc* CallFunc::clone() const
{
    // A copy keeps the member-pointer form whenever there is a target, and the stored function
    // otherwise.
    return _selectorTarget != nullptr ? create(_selectorTarget, _callFunc) : create(_function);
}

void CallFunc::startWithTarget(Node* target)
{
    ActionInstant::startWithTarget(target);
    // Clearing the flag on each start lets a restarted action, such as one inside a Repeat, call
    // again.
    _executed = false;
}

void CallFunc::update(float /*time*/)
{
    if (_executed) {
        return;
    }
    _executed = true;
    execute();
}

void CallFunc::execute()
{
    // With neither a member pointer nor a function set, nothing is called.
    if (_callFunc != nullptr) {
        // std::invoke with a member pointer calls it on the selector target, like
        // (_selectorTarget->*_callFunc)().
        std::invoke(_callFunc, _selectorTarget);
    } else if (_function) {
        _function();
    }
}

// CallFuncN

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& function)
{
    return autoreleasedAction(new (std::nothrow) CallFuncN(), [&](CallFuncN* action) {
        action->_functionN = function;
        return true;
    });
}

CallFuncN* CallFuncN::create(Ref* selectorTarget, SEL_CallFuncN selector)
{
    return autoreleasedAction(new (std::nothrow) CallFuncN(), [&](CallFuncN* action) {
        action->setTargetCallback(selectorTarget);
        action->_callFuncN = selector;
        return true;
    });
}

CallFuncN* CallFuncN::clone() const
{
    return _selectorTarget != nullptr ? create(_selectorTarget, _callFuncN) : create(_functionN);
}

void CallFuncN::execute()
{
    if (_callFuncN != nullptr) {
        // _target is the node passed to startWithTarget, so the callback receives the node the
        // action runs on.
        std::invoke(_callFuncN, _selectorTarget, _target);
    } else if (_functionN) {
        _functionN(_target);
    }
}

// __CallFuncO

__CallFuncO* __CallFuncO::create(Ref* selectorTarget, SEL_CallFuncO selector, Ref* object)
{
    return autoreleasedAction(new (std::nothrow) __CallFuncO(), [&](__CallFuncO* action) {
        action->setTargetCallback(selectorTarget);
        action->_callFuncO = selector;
        // The object is retained before it is stored, and the destructor releases it; null is
        // allowed.
        REEF_SAFE_RETAIN(object);
        action->_object = object;
        return true;
    });
}

__CallFuncO::~__CallFuncO() { REEF_SAFE_RELEASE(_object); }

// The copy shares the same target and object, and each is retained again by the copy.
__CallFuncO* __CallFuncO::clone() const { return create(_selectorTarget, _callFuncO, _object); }

void __CallFuncO::execute()
{
    // Only the member-pointer form exists here; without a selector, nothing is called.
    if (_callFuncO != nullptr) {
        std::invoke(_callFuncO, _selectorTarget, _object);
    }
}

}  // namespace reef
