// The packet engine on the client's one connection: builds, scrambles and queues packets, cuts the
// received stream into packets, unscrambles and checks them, answers heartbeats and hands every
// other packet to its read sink.
#pragma once

#include <cstddef>
#include <cstdint>

#include "handle/ISocketEngine.h"
#include "handle/ITCPSocketReadSink.h"
#include "handle/NetDelegate.h"
#include "handle/PacketCipher.h"

class SocketkEngineImpl : public ISocketEngine, public reef::NetDelegate {
public:
    // The process's engine, made on first use and never destroyed.
    static SocketkEngineImpl* getInstance();

    bool Connect(const char* ip, uint16_t port) override;
    bool Close() override;
    bool Send(uint16_t main, uint16_t sub, const void* data = nullptr, size_t length = 0) override;
    bool IsConnected() override;
    void SetParamA(uint32_t value) override { _paramA = value; }
    void SetParamB(uint32_t value) override { _paramB = value; }
    void SetFlagC(uint8_t value) override { _flagC = value; }
    void ResetCipher() override { _cipher.reset(); }
    bool IsConnecting() override { return isConnecting(); }
    bool Abandon() override;

    // Where checked packets go: the plaza object, once it is made.
    void SetReadSink(ITCPSocketReadSink* sink) { _readSink = sink; }

    // Cuts the stream into packets and handles each. A packet that fails its check is dropped when
    // nothing follows it in the batch; a size no packet can have, or a failed packet with bytes
    // behind it, closes the link.
    int onMessageReceived(uint8_t* data, int length) override;

    const PacketCipher& getCipher() const { return _cipher; }

protected:
    SocketkEngineImpl() = default;
    ~SocketkEngineImpl() override = default;

    // One whole packet; false when it fails its check.
    bool handlePacket(uint8_t* packet, size_t size);

private:
    void closeBroken(const char* reason, unsigned value);

    ITCPSocketReadSink* _readSink = nullptr;
    [[maybe_unused]] uint32_t _paramA = 0;
    [[maybe_unused]] uint32_t _paramB = 0;
    [[maybe_unused]] uint8_t _flagC = 0;
    PacketCipher _cipher;
};
