/*
 * Builds an acceleration event holding its own copy of the sample.
 */
#include "base/EventAcceleration.h"

namespace reef {

EventAcceleration::EventAcceleration(const Acceleration& acc) : Event(Type::ACCELERATION), _acc(acc) {}

}  // namespace reef
