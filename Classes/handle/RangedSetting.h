// Numeric settings from the user defaults taken into a range: how every bound a player or a test
// may set is read, so that a stored text, an overflowing number or a huge value never turns a bound
// into something else.
#pragma once

namespace reef {
class UserDefault;
}

struct RangedSetting {
    // The stored value clamped to [least, most]; zero, a negative value or one that is not a number
    // gives the fallback.
    static double from(double stored, double fallback, double least, double most);
    // The user default `key` read as a number (a stored text counts by its number; a whole number,
    // stored as one or as a text, is read exactly, not through a float) and taken into its range as
    // above; the fallback when the store or the key is missing.
    static double read(reef::UserDefault* defaults, const char* key, double fallback, double least, double most);
};
