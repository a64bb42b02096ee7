/*
 * Builds a mouse event that carries only its kind.
 */
#include "base/EventMouse.h"

namespace reef {

EventMouse::EventMouse(MouseEventType mouseEventType) : Event(Type::MOUSE), _mouseEventType(mouseEventType) {}

}  // namespace reef
