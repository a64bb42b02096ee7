// What a screen implements to learn how a request to the platform's servers ended. A screen
// overrides what it cares about; the other operation accepts the news and returns true.
#pragma once

class CMDCallback {
public:
    virtual ~CMDCallback() = default;
    // The request succeeded. The result is not used by the caller.
    virtual bool Callback() { return true; }
    // The request failed, or the server has something to say: a NUL-terminated UTF-16 text.
    virtual bool Error(const char16_t* text)
    {
        (void)text;
        return true;
    }
};
