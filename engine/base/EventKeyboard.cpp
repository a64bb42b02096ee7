/*
 * Builds a keyboard event from a key code and whether it is pressed.
 */
#include "base/EventKeyboard.h"

namespace reef {

EventKeyboard::EventKeyboard(KeyCode keyCode, bool isPressed)
    : Event(Type::KEYBOARD), _keyCode(keyCode), _isPressed(isPressed)
{
}

}  // namespace reef
