#include "handle/ServerText.h"

#include <cstdint>

void readServerText(const void* payload, size_t size, size_t offset, char16_t* out, size_t outUnits)
{
    if (!out || outUnits == 0) {
        return;
    }
    size_t count = 0;
    if (payload && offset < size) {
        const auto* bytes = static_cast<const uint8_t*>(payload) + offset;
        const size_t available = (size - offset) / 2;  // a lone last byte is no unit
        while (count < available && count + 1 < outUnits) {
            const auto unit = static_cast<char16_t>(bytes[2 * count] | bytes[2 * count + 1] << 8);
            if (unit == 0) {
                break;
            }
            out[count++] = unit;
        }
    }
    out[count] = 0;
}
