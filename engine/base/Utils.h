// Small numeric and text utilities shared across the engine.
#pragma once

#include <string>

namespace reef {

// The shared empty string.
extern const std::string STD_STRING_EMPTY;

// Smallest power of two that is >= x (x > 0).
int nextPowerOfTwo(int x);

// Reads a decimal number, keeping at most 7 digits after the decimal point.
double truncatedAtof(const char* str);

}  // namespace reef
