/*
 * Turns text into a form safe for URL query values and back: percentEncode writes each byte other
 * than ASCII letters, digits and "-._~" as "%" and two upper-case hex digits, and percentDecode
 * turns each valid %XX back into its byte.
 */
#include "ui/PercentEncoding.h"

#include "base/String.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string percentEncode(const std::string& text)
{
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if (isUnreserved(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            // High nibble first, then low nibble: a space (0x20) becomes "%20", and byte 0xE4
            // becomes "%E4".
            out.push_back(kHexDigits[c >> 4]);
            out.push_back(kHexDigits[c & 0x0F]);
        }
    }
    return out;
}

std::string percentDecode(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Two characters must follow the "%": one too near the end, or followed by a non-hex
        // digit, is copied as it is.
        const int high = text[i] == '%' && i + 2 < text.size() ? reef::StringUtils::hexDigitValue(text[i + 1]) : -1;
        const int low = high >= 0 ? reef::StringUtils::hexDigitValue(text[i + 2]) : -1;
        if (low >= 0) {
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}
