/*
 * Builds a custom event whose name picks the listeners it reaches.
 */
#include "base/EventCustom.h"

namespace reef {

EventCustom::EventCustom(const std::string& eventName) : Event(Type::CUSTOM), _eventName(eventName) {}

}  // namespace reef
