/*
 * Implements the helpers declared in Utils.h: the shared empty string, rounding up to a power of
 * two, and reading a number with its decimals capped.
 */
#include "base/Utils.h"

#include <cstdlib>
#include <cstring>

namespace reef {

const std::string STD_STRING_EMPTY;

// Subtracting one and then copying the top set bit into every lower bit gives all ones, and adding
// one carries up to the next power. For example, 5 becomes 4, then 7, then 8, and 8 gives 8. An
// input of 0 wraps around and gives 0.
int nextPowerOfTwo(int x)
{
    unsigned int v = static_cast<unsigned int>(x) - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return static_cast<int>(v + 1);
}

double truncatedAtof(const char* str)
{
    if (!str) {
        return 0.0;
    }
    constexpr size_t kBufferSize = 256;
    // Example: for "3.123456789" the point is at index 1, so a NUL at index 9 leaves "3.1234567".
    // The extra digits are cut off, not rounded. Inputs longer than 255 characters are cut short
    // by strncpy first.
    constexpr size_t kKeptAfterPoint = 8;  // the point and at most 7 digits
    char buffer[kBufferSize];
    strncpy(buffer, str, kBufferSize - 1);
    buffer[kBufferSize - 1] = '\0';

    if (char* point = strchr(buffer, '.')) {
        size_t index = static_cast<size_t>(point - buffer);
        if (index + kKeptAfterPoint <= kBufferSize - 1) {
            buffer[index + kKeptAfterPoint] = '\0';
        }
    }
    return strtod(buffer, nullptr);
}

}  // namespace reef
