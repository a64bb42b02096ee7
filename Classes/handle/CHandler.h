// A handler interface the lobby-side layers carry beside their result callbacks; its one operation
// accepts whatever is handed to it.
#pragma once

class CHandler {
public:
    virtual ~CHandler() = default;
    virtual bool Handle() { return true; }
};
