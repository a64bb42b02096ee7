// The client's one TCP connection: non-blocking connect with a time-out, a queue of outgoing
// blocks, a fixed receive buffer, and a per-frame poll that offers received bytes to a hook.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

#include "base/Ref.h"
#include "handle/ByteBuffer.h"
#include "handle/InetAddress.h"
#include "handle/TcpSocket.h"

namespace reef {

enum class NetState : int32_t {
    Closed = 0,         // initial; also after a read or write failure or a peer close
    Connected = 1,      // the stream is up
    Connecting = 2,     // a non-blocking connect is in progress
    Disconnected = 3,   // closed by close() or by the connect time-out
    ConnectFailed = 4,  // the connect was refused or failed
};

class NetDelegate : public Ref {
public:
    static constexpr float kConnectTimeoutSeconds = 30.0f;
    static constexpr int kReceiveBufferSize = 32768;
    // Most bytes one poll reads, so that a peer sending without pause cannot hold up the frame;
    // the rest waits in the socket for the next frame.
    static constexpr int kMaxReadBytesPerPoll = 4 * kReceiveBufferSize;

    // Runs or stops a connection's poll(delta) once per frame. The scheduler glue installs it;
    // without one nothing polls by itself and the owner (a test) calls poll() directly.
    using PollHook = void (*)(NetDelegate* connection, bool run);
    static void setPollHook(PollHook hook);
    // Told when a link starts (its connect has begun) and when it ends, for a harness that follows
    // every link (the lockstep of scripted runs); none by default.
    using LinkObserver = void (*)(NetDelegate* connection, bool up);
    static void setLinkObserver(LinkObserver observer);

    NetDelegate();
    ~NetDelegate() override;

    NetDelegate(const NetDelegate&) = delete;
    NetDelegate& operator=(const NetDelegate&) = delete;

    void setInetAddress(const InetAddress& address) { _address = address; }

    // Starts a non-blocking connect to the stored address on a fresh link (empty send queue and
    // receive buffer). False, changing nothing, while connecting or connected; false when the
    // connect cannot start (state ConnectFailed).
    bool connect();
    // Queues a copy of the bytes on a live link; true when they were queued. Nothing is queued
    // (false) when the link is not connected or is closing: the peer's close or a failure has
    // arrived, read or not, and nothing sent now would be read by the peer.
    bool send(const void* data, size_t length);
    // Connected, and neither the peer's close nor a failure has arrived.
    bool isLive() const { return _state == NetState::Connected && !_socket.isPeerClosing(); }
    // Closes a connected link (state Disconnected); does nothing in any other state.
    void close();
    // Ends the link whatever it is doing: a connect in progress is given up (state Disconnected,
    // no hook is called) and a connected link is closed as by close().
    void abandon();
    bool isConnected() const { return _state == NetState::Connected; }
    bool isConnecting() const { return _state == NetState::Connecting; }
    NetState getState() const { return _state; }
    // The link's socket (-1 when none) and the bytes taken from it and written to it since it started.
    int descriptor() const { return _socket.getDescriptor(); }
    uint64_t bytesReceived() const { return _bytesReceived; }
    uint64_t bytesSent() const { return _bytesSent; }
    // The most bytes the link may have taken in all; reading stops there until it is raised. No
    // limit by default; a lockstep run sets it to what the peer has sent for the frame.
    static constexpr uint64_t kNoReceiveLimit = UINT64_MAX;
    void setReceiveLimit(uint64_t total) { _receiveLimit = total; }

    // The per-frame step: finishes the connect, writes the blocks queued since the last step, reads
    // what the socket holds, then writes what the reading queued. The blocks queued before go out
    // before any read can find the peer's close: a block accepted on a live link is written.
    // delta: seconds since the last frame, the clock of the connect time-out.
    void poll(float delta);

    // Offered the unconsumed received bytes; returns how many it consumed (the rest stays pending
    // and is offered again, joined with the next bytes).
    virtual int onMessageReceived(uint8_t* data, int length) = 0;
    virtual void onConnected() {}
    virtual void onConnectTimeout() {}
    virtual void onDisconnected() {}
    virtual void onExceptionCaught(NetState state) { (void)state; }

protected:
    // Takes n bytes that were just received at the end of the stored bytes: offers the pending
    // bytes to onMessageReceived and keeps the rest. False when the hook ended or replaced the link.
    bool takeReceived(int n);
    // Where the next received bytes go and how many fit there.
    uint8_t* receiveSpace() { return _recvBuffer + _storedCount; }
    int receiveRoom() const { return kReceiveBufferSize - _storedCount; }
    int pendingCount() const { return _pendingCount; }
    void setReadLimitPerPoll(int bytes) { _readLimitPerPoll = bytes > 0 ? bytes : 1; }

private:
    struct SendBlock {
        std::vector<uint8_t> bytes;
        uint32_t written = 0;
    };

    // Reads at most `limit` bytes; adds what it read to `readCount`.
    bool readStep(int limit, int& readCount);
    bool writeStep();
    // Writes queued blocks while the socket takes them; false when that closed the link.
    bool writeQueued();
    void dropLink(NetState state);
    void clearReceived();
    void startPoll();
    void stopPoll();

    bool _pollScheduled = false;
    float _connectElapsed = 0.0f;
    float _connectTimeout = kConnectTimeoutSeconds;
    std::list<SendBlock> _sendQueue;
    ByteBuffer _byteBuffer;
    InetAddress _address;
    TcpSocket _socket;
    uint8_t _recvBuffer[kReceiveBufferSize];
    int32_t _storedCount = 0;
    int32_t _readOffset = 0;
    int32_t _pendingCount = 0;
    NetState _state = NetState::Closed;
    int _readLimitPerPoll = kMaxReadBytesPerPoll;
    // Changes whenever a link starts or ends, so a step can tell that a hook replaced the link.
    uint32_t _linkGeneration = 0;
    uint64_t _bytesReceived = 0;
    uint64_t _bytesSent = 0;
    uint64_t _receiveLimit = kNoReceiveLimit;
};

}  // namespace reef
