/*
 * Connects a window-sized node to the input system. Each enable setter does nothing when the flag
 * already matches. Otherwise it removes any listener it built before and, when enabling, registers
 * a new one with the event dispatcher at scene-graph priority for this node; the new listener's
 * lambdas call the virtual handlers. The touch mode and swallow flag are read only when a touch
 * listener is built, so changing either while touch is on rebuilds the listener by disabling and
 * then enabling touch. The accelerometer setter also switches the device sensor. A stored listener
 * pointer is cleared whenever its listener is removed.
 */
#include "2d/Layer.h"

#include <cstdio>
#include <new>

#include "2d/EventDispatcher.h"
#include "base/EventListenerAcceleration.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerTouchAllAtOnce.h"
#include "base/EventListenerTouchOneByOne.h"
#include "director/Director.h"
#include "platform/Device.h"

namespace reef {

Layer::Layer()
{
    // The ignore flag is written to the field directly, while the centred anchor goes through the
    // node's setter; both are in place before init sizes the layer to the window.
    _ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

// The dispatcher holds the listeners; the node's teardown removes every listener of this target.
Layer::~Layer() = default;

Layer* Layer::create()
{
    // Two-phase creation. A failed allocation gives null, and a failed init deletes the object
    // (deleting null does nothing). On success the object goes to the autorelease pool, so the
    // caller does not own it until it retains it.
    auto* layer = new (std::nothrow) Layer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool Layer::init()
{
    // Sized to the window as the director reports it when init runs.
    setContentSize(_director->getWinSize());
    return true;
}

std::string Layer::getDescription() const
{
    char text[48];
    // snprintf truncates to the 48-byte buffer and terminates it, and a signed int tag needs at
    // most eleven characters, so the text always fits.
    std::snprintf(text, sizeof(text), "<Layer | Tag = %d>", _tag);
    return text;
}

// Returning true means that, under a one-by-one listener, the base layer claims every touch and
// then receives its moved, ended and cancelled calls.
bool Layer::onTouchBegan(Touch*, Event*) { return true; }
void Layer::onTouchMoved(Touch*, Event*) {}
void Layer::onTouchEnded(Touch*, Event*) {}
void Layer::onTouchCancelled(Touch*, Event*) {}
void Layer::onTouchesBegan(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesMoved(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesEnded(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesCancelled(const std::vector<Touch*>&, Event*) {}
void Layer::onAcceleration(Acceleration*, Event*) {}
void Layer::onKeyPressed(EventKeyboard::KeyCode, Event*) {}
void Layer::onKeyReleased(EventKeyboard::KeyCode, Event*) {}

void Layer::setTouchEnabled(bool enabled)
{
    // Returning early on an unchanged flag keeps repeated calls from registering a second
    // listener.
    if (_touchEnabled == enabled) {
        return;
    }
    _touchEnabled = enabled;
    // Disabling removes the listener and forgets the pointer, so the next enable builds a fresh
    // one from the current mode and swallow setting.
    if (!enabled) {
        _eventDispatcher->removeEventListener(_touchListener);
        _touchListener = nullptr;
        return;
    }
    if (_touchListener != nullptr) {
        return;
    }
    // The callbacks go through the virtual handlers, so a subclass's overrides receive the input.
    if (_touchMode != kTouchesAllAtOnce) {
        // Any mode value other than kTouchesAllAtOnce, not only kTouchesOneByOne, gets a
        // one-by-one listener.
        auto* listener = EventListenerTouchOneByOne::create();
        // Only the one-by-one listener takes the swallow setting; the all-at-once listener ignores
        // it.
        listener->setSwallowTouches(_swallowsTouches);
        listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
        listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
        listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
        listener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
        _touchListener = listener;
    } else {
        auto* listener = EventListenerTouchAllAtOnce::create();
        listener->onTouchesBegan = [this](const std::vector<Touch*>& touches, Event* event) {
            onTouchesBegan(touches, event);
        };
        listener->onTouchesMoved = [this](const std::vector<Touch*>& touches, Event* event) {
            onTouchesMoved(touches, event);
        };
        listener->onTouchesEnded = [this](const std::vector<Touch*>& touches, Event* event) {
            onTouchesEnded(touches, event);
        };
        listener->onTouchesCancelled = [this](const std::vector<Touch*>& touches, Event* event) {
            onTouchesCancelled(touches, event);
        };
        _touchListener = listener;
    }
    // The listener is paired with this node, and dispatch order follows the node's place in the
    // scene graph.
    _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
}

void Layer::setTouchMode(int mode)
{
    if (_touchMode == mode) {
        return;
    }
    _touchMode = mode;
    if (_touchEnabled) {
        // Disabling first clears _touchEnabled, so the enable call that follows is not skipped and
        // builds its listener from the mode just stored.
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setSwallowsTouches(bool swallowsTouches)
{
    if (_swallowsTouches == swallowsTouches) {
        return;
    }
    _swallowsTouches = swallowsTouches;
    // The same rebuild as for the touch mode; only a one-by-one listener reads the new swallow
    // flag.
    if (_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setKeyboardEnabled(bool enabled)
{
    if (_keyboardEnabled == enabled) {
        return;
    }
    _keyboardEnabled = enabled;
    // The old listener is removed whichever way the flag changes, so this setter never leaves two
    // keyboard listeners registered.
    _eventDispatcher->removeEventListener(_keyboardListener);
    _keyboardListener = nullptr;
    if (enabled) {
        auto* listener = EventListenerKeyboard::create();
        listener->onKeyPressed = [this](EventKeyboard::KeyCode key, Event* event) { onKeyPressed(key, event); };
        listener->onKeyReleased = [this](EventKeyboard::KeyCode key, Event* event) { onKeyReleased(key, event); };
        _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
        _keyboardListener = listener;
    }
}

// The keypad and the keyboard share one flag and one listener.
void Layer::setKeypadEnabled(bool enabled) { setKeyboardEnabled(enabled); }

void Layer::setAccelerometerEnabled(bool enabled)
{
    if (_accelerometerEnabled == enabled) {
        return;
    }
    _accelerometerEnabled = enabled;
    // The sensor switch is a static Device call and is not scoped to this layer.
    Device::setAccelerometerEnabled(enabled);
    _eventDispatcher->removeEventListener(_accelerationListener);
    _accelerationListener = nullptr;
    if (enabled) {
        auto* listener = EventListenerAcceleration::create(
            [this](Acceleration* acceleration, Event* event) { onAcceleration(acceleration, event); });
        _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
        _accelerationListener = listener;
    }
}

void Layer::setAccelerometerInterval(double interval)
{
    // The interval is not stored. A call made while the accelerometer is off or the layer is not
    // running is dropped, and enabling later does not apply it. The double is narrowed to float
    // for the device.
    if (_accelerometerEnabled && _running) {
        Device::setAccelerometerInterval(static_cast<float>(interval));
    }
}

}  // namespace reef
