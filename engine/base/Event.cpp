/*
 * Builds the base event with its kind; the stop flag starts cleared.
 */
#include "base/Event.h"

namespace reef {

Event::Event(Type type) : _type(type) {}

Event::~Event() = default;

}  // namespace reef
