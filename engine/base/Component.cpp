/*
 * Defaults for a component: init succeeds, the attach, detach and per-frame hooks do nothing,
 * serialize reports success, and enabling only flips the stored flag.
 */
#include "base/Component.h"

#include <new>

namespace reef {

Component::Component() = default;

Component::~Component() = default;

bool Component::init() { return true; }

void Component::onEnter() {}

void Component::onExit() {}

void Component::update(float /*delta*/) {}

bool Component::serialize(void* /*data*/) { return true; }

bool Component::isEnabled() const { return _enabled; }

void Component::setEnabled(bool enabled) { _enabled = enabled; }

}  // namespace reef
