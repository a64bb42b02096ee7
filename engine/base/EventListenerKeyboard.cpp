/*
 * Makes keyboard listeners whose single generic handler routes each event to onKeyPressed or
 * onKeyReleased by its pressed flag; the two callbacks are public and set after create.
 */
#include "base/EventListenerKeyboard.h"

#include <new>

namespace reef {

const std::string EventListenerKeyboard::LISTENER_ID = "__rf_keyboard";

EventListenerKeyboard* EventListenerKeyboard::create()
{
    auto* listener = new (std::nothrow) EventListenerKeyboard();
    if (listener && listener->init()) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerKeyboard::init()
{
    // A press with no onKeyPressed, or a release with no onKeyReleased, is dropped; the other
    // callback is never tried.
    auto wrapper = [this](Event* event) {
        auto* keyboardEvent = static_cast<EventKeyboard*>(event);
        if (keyboardEvent->isPressed()) {
            if (onKeyPressed) {
                onKeyPressed(keyboardEvent->getKeyCode(), event);
            }
        } else if (onKeyReleased) {
            onKeyReleased(keyboardEvent->getKeyCode(), event);
        }
    };
    return EventListener::init(Type::KEYBOARD, LISTENER_ID, wrapper);
}

// Available once at least one of the two callbacks is set.
bool EventListenerKeyboard::checkAvailable() { return onKeyPressed || onKeyReleased; }

EventListenerKeyboard* EventListenerKeyboard::clone()
{
    // The copy's own wrapper captures the copy, so it calls the callbacks copied here.
    auto* copy = create();
    if (copy) {
        copy->onKeyPressed = onKeyPressed;
        copy->onKeyReleased = onKeyReleased;
    }
    return copy;
}

}  // namespace reef
