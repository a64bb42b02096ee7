/*
 * Base-class behaviour for actions: a tag description, null clone and reverse, done at once, and
 * target binding, where startWithTarget sets both targets and stop clears only the current one.
 */
#include "2d/Action.h"

#include <cstdio>

namespace reef {

Action::Action() = default;

Action::~Action() = default;

std::string Action::description() const
{
    char text[48];
    // The prefix is 16 characters, so even an 11-character negative tag fits in the 48-byte
    // buffer.
    std::snprintf(text, sizeof(text), "<Action | Tag = %d", _tag);
    return text;
}

Action* Action::clone() const { return nullptr; }

Action* Action::reverse() const { return nullptr; }

bool Action::isDone() const { return true; }

void Action::startWithTarget(Node* target)
{
    _originalTarget = target;
    _target = target;
}

void Action::stop() { _target = nullptr; }

void Action::step(float /*dt*/) {}

void Action::update(float /*time*/) {}

}  // namespace reef
