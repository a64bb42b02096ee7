// A message handler interface of the lobby-side screens; nothing calls it, its default accepts.
#pragma once

class CHandler {
public:
    virtual ~CHandler() = default;
    virtual bool Handle() { return true; }
};
