#include "handle/ServerText.h"

#include <cstdint>

std::u16string readServerText(const void* payload, size_t size, size_t offset)
{
    // One unit more than the payload can hold, so nothing is ever cut.
    const size_t units = (offset < size ? (size - offset) / 2 : 0) + 1;
    std::u16string text(units, u'\0');
    readServerText(payload, size, offset, text.data(), units);
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    return text;
}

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
