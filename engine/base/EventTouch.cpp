/*
 * Builds an empty BEGAN batch with room reserved for MAX_TOUCHES touches.
 */
#include "base/EventTouch.h"

namespace reef {

EventTouch::EventTouch() : Event(Type::TOUCH) { _touches.reserve(MAX_TOUCHES); }

}  // namespace reef
