// What game code asks of the socket engine: one link at a time, packets by main and sub command.
#pragma once

#include <cstddef>
#include <cstdint>

class ISocketEngine {
public:
    virtual ~ISocketEngine() = default;

    // Resets the scrambler and starts connecting to a numeric IPv4 address; false while a link is
    // connecting or connected (nothing changes then) or when the connect cannot start.
    virtual bool Connect(const char* ip, uint16_t port) = 0;
    // Closes a connected link and resets the scrambler; true.
    virtual bool Close() = 0;
    // Frames, scrambles and queues one packet on a live link; false when nothing was queued: the
    // packet would exceed the largest one, or the link is not connected or is closing (the peer's
    // close has arrived, read or not). Whatever a caller does only once a record went (a shot
    // charged and drawn) waits for true.
    virtual bool Send(uint16_t main, uint16_t sub, const void* data = nullptr, size_t length = 0) = 0;
    virtual bool IsConnected() = 0;
    // Stored and never read.
    virtual void SetParamA(uint32_t value) = 0;
    virtual void SetParamB(uint32_t value) = 0;
    virtual void SetFlagC(uint8_t value) = 0;
    virtual void ResetCipher() = 0;
    // A connect has started and the link is not up yet.
    virtual bool IsConnecting() = 0;
    // Ends the link whatever it is doing (a connect in progress is given up, a connected link
    // closed) and resets the scrambler; true. Lets a new link start while the old one still connects.
    virtual bool Abandon() = 0;
};
