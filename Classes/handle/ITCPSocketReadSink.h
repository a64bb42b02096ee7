// Receiver of the packets that the socket engine has unscrambled and checked.
#pragma once

#include <cstdint>

class ITCPSocketReadSink {
public:
    virtual ~ITCPSocketReadSink() = default;
    // One packet: its commands and its payload (the bytes after the header).
    virtual bool OnSocketRead(uint16_t main, uint16_t sub, void* data, uint16_t size) = 0;
};
