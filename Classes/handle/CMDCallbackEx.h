// What a screen implements to receive a reply record as the server sent it (the transfer look-up).
#pragma once

#include <cstddef>

class CMDCallbackEx {
public:
    virtual ~CMDCallbackEx() = default;
    // The reply's payload and its size in bytes; the bytes live only for the call.
    virtual bool Callback(const void* data, size_t size) = 0;
    // A NUL-terminated UTF-16 text.
    virtual bool Error(const char16_t* text) = 0;
};
