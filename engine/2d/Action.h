// The base of every action: something that changes a node over time, stepped once per frame by the
// action manager.
#pragma once

#include <string>

#include "base/Ref.h"

namespace reef {

class Node;

class Action : public Ref, public Clonable {
public:
    ~Action() override;

    // "<Action | Tag = %d" with the tag; concrete actions describe themselves.
    virtual std::string description() const;
    // A new autoreleased copy with the same parameters; null in the base.
    Action* clone() const override;
    // A new action that undoes this one; null in the base.
    virtual Action* reverse() const;
    // Whether the action has finished; true in the base.
    virtual bool isDone() const;
    // Binds the action to the node it works on.
    virtual void startWithTarget(Node* target);
    // Unbinds the action; the original target is kept.
    virtual void stop();
    // Advances the action by a frame's delta in seconds; nothing in the base.
    virtual void step(float dt);
    // Applies the effect for a progress from 0 to 1; nothing in the base.
    virtual void update(float time);

    Node* getTarget() const { return _target; }
    void setTarget(Node* target) { _target = target; }
    Node* getOriginalTarget() const { return _originalTarget; }
    void setOriginalTarget(Node* originalTarget) { _originalTarget = originalTarget; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

    // Tag of an action that was never given one.
    static constexpr int INVALID_TAG = -1;

protected:
    Action();

    Node* _originalTarget = nullptr;  // not retained
    Node* _target = nullptr;          // not retained; null once stopped
    int _tag = INVALID_TAG;
};

}  // namespace reef
