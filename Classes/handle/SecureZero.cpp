/*
 * Wipes secret bytes with explicit_bzero; the string overload wipes its characters, then empties
 * the string.
 */
#include "handle/SecureZero.h"

#include <cstring>

void secureZero(void* data, size_t size)
{
    if (data && size > 0) {
        explicit_bzero(data, size);
    }
}

void secureZero(std::string& text)
{
    if (!text.empty()) {
        explicit_bzero(&text[0], text.size());
    }
    text.clear();
}
