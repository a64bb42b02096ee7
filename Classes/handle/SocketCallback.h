// What the game scene implements to receive the room's game messages (main commands 100 and 200).
#pragma once

#include <cstdint>

class SocketCallback {
public:
    virtual ~SocketCallback() = default;
    // One message; the payload lives only for the call.
    virtual bool Callback(uint16_t main, uint16_t sub, const void* data, int size) = 0;
};
