// What a screen implements to learn how a request to the platform's servers ended.
#pragma once

class CMDCallback {
public:
    virtual ~CMDCallback() = default;
    // The request succeeded. The result is not used by the caller.
    virtual bool Callback() = 0;
    // The request failed, or the server has something to say: a NUL-terminated UTF-16 text.
    virtual bool Error(const char16_t* text) = 0;
};
