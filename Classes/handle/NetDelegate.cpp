#include "handle/NetDelegate.h"

#include <cerrno>
#include <cstring>

namespace reef {

namespace {

NetDelegate::PollHook s_pollHook = nullptr;
NetDelegate::LinkObserver s_linkObserver = nullptr;

// recv/send answered -1 only because nothing could move right now: the link is still fine.
bool isTransient(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

}  // namespace

void NetDelegate::setPollHook(PollHook hook)
{
    s_pollHook = hook;
}

void NetDelegate::setLinkObserver(LinkObserver observer)
{
    s_linkObserver = observer;
}

NetDelegate::NetDelegate()
{
    std::memset(_recvBuffer, 0, sizeof(_recvBuffer));
}

NetDelegate::~NetDelegate()
{
    stopPoll();
    _socket.close();
}

void NetDelegate::startPoll()
{
    if (!_pollScheduled) {
        _pollScheduled = true;
        if (s_pollHook) {
            s_pollHook(this, true);
        }
        if (s_linkObserver) {
            s_linkObserver(this, true);
        }
    }
}

void NetDelegate::stopPoll()
{
    if (_pollScheduled) {
        _pollScheduled = false;
        if (s_pollHook) {
            s_pollHook(this, false);
        }
        if (s_linkObserver) {
            s_linkObserver(this, false);
        }
    }
}

void NetDelegate::clearReceived()
{
    _storedCount = 0;
    _readOffset = 0;
    _pendingCount = 0;
}

bool NetDelegate::connect()
{
    if (_state == NetState::Connecting || _state == NetState::Connected) {
        return false;
    }
    // Blocks and bytes of an earlier link were scrambled for that link; they mean nothing on this one.
    ++_linkGeneration;
    _sendQueue.clear();
    clearReceived();
    _connectElapsed = 0.0f;
    _bytesReceived = 0;
    _bytesSent = 0;
    _receiveLimit = kNoReceiveLimit;
    _socket.setInetAddress(_address);
    if (!_socket.connect()) {
        _socket.close();
        _state = NetState::ConnectFailed;
        onExceptionCaught(NetState::ConnectFailed);
        return false;
    }
    startPoll();
    _state = NetState::Connecting;
    return true;
}

bool NetDelegate::send(const void* data, size_t length)
{
    if (!data || length == 0 || !isLive()) {
        return false;
    }
    SendBlock block;
    const auto* bytes = static_cast<const uint8_t*>(data);
    block.bytes.assign(bytes, bytes + length);
    _sendQueue.push_back(std::move(block));
    return true;
}

void NetDelegate::dropLink(NetState state)
{
    ++_linkGeneration;
    stopPoll();
    _socket.close();
    clearReceived();
    _state = state;
    onDisconnected();
}

void NetDelegate::close()
{
    if (_state == NetState::Connected) {
        dropLink(NetState::Disconnected);
    }
}

void NetDelegate::abandon()
{
    if (_state == NetState::Connecting) {
        ++_linkGeneration;
        stopPoll();
        _socket.close();
        clearReceived();
        _state = NetState::Disconnected;
        _connectElapsed = 0.0f;
    } else {
        close();
    }
}

void NetDelegate::poll(float delta)
{
    if (_state == NetState::Connecting) {
        switch (static_cast<NetState>(_socket.checkConnect())) {
        case NetState::ConnectFailed:
            stopPoll();
            _socket.close();
            _state = NetState::ConnectFailed;
            onExceptionCaught(NetState::ConnectFailed);
            break;
        case NetState::Connected:
            _state = NetState::Connected;
            onConnected();
            break;
        default:
            // The comparison comes before the addition: the time-out fires on the first frame
            // that starts with more than the time-out elapsed.
            if (_connectElapsed > _connectTimeout) {
                stopPoll();
                _socket.close();
                _state = NetState::Disconnected;
                onConnectTimeout();
                _connectElapsed = 0.0f;
            } else {
                _connectElapsed += delta;
            }
            break;
        }
        return;
    }
    if (_state != NetState::Connected || !writeQueued()) {
        return;
    }
    int readCount = 0;
    while (readCount < _readLimitPerPoll && _bytesReceived < _receiveLimit && _socket.isReadable()) {
        const uint64_t allowed = _receiveLimit - _bytesReceived;
        const int limit = _readLimitPerPoll - readCount;
        if (!readStep(allowed < static_cast<uint64_t>(limit) ? static_cast<int>(allowed) : limit, readCount)) {
            return;
        }
    }
    writeQueued();
}

bool NetDelegate::writeQueued()
{
    while (!_sendQueue.empty() && _socket.isWritable()) {
        if (!writeStep()) {
            return false;
        }
    }
    return true;
}

// True while the link is up and reading may go on in this frame.
bool NetDelegate::readStep(int limit, int& readCount)
{
    const int room = receiveRoom() < limit ? receiveRoom() : limit;
    ssize_t n = _socket.read(receiveSpace(), static_cast<size_t>(room));
    if (n < 0 && isTransient(errno)) {
        return false;  // nothing to read after all; the link stays, writing still runs next frame
    }
    if (n <= 0) {
        dropLink(NetState::Closed);
        return false;
    }
    readCount += static_cast<int>(n);
    _bytesReceived += static_cast<uint64_t>(n);
    return takeReceived(static_cast<int>(n));
}

bool NetDelegate::takeReceived(int n)
{
    const uint32_t generation = _linkGeneration;
    const int offered = _pendingCount + n;
    const int consumed = onMessageReceived(_recvBuffer + _readOffset, offered);
    if (generation != _linkGeneration) {
        // The hook closed the link (and maybe started another); these counters belong to the new one.
        return false;
    }
    if (consumed == offered || consumed < 0 || consumed > offered) {
        clearReceived();  // all consumed, or a count that cannot be trusted
    } else {
        _readOffset += consumed;
        _pendingCount = offered - consumed;
        _storedCount += n;
        if (_storedCount >= kReceiveBufferSize) {
            // Move the unconsumed tail to the front so the rest of a message still fits; dropping it
            // would put the stream out of step with the peer.
            if (_pendingCount < kReceiveBufferSize) {
                std::memmove(_recvBuffer, _recvBuffer + _readOffset, static_cast<size_t>(_pendingCount));
                _readOffset = 0;
                _storedCount = _pendingCount;
            } else {
                clearReceived();
            }
        }
    }
    return _state == NetState::Connected;
}

// True while the link is up and writing may go on in this frame.
bool NetDelegate::writeStep()
{
    SendBlock& block = _sendQueue.front();
    const size_t remaining = block.bytes.size() - block.written;
    ssize_t sent = _socket.write(block.bytes.data() + block.written, remaining);
    if (sent < 0 && isTransient(errno)) {
        return false;  // the socket is full for now; the block goes on next frame
    }
    if (sent < 0) {
        dropLink(NetState::Closed);
        return false;
    }
    _bytesSent += static_cast<uint64_t>(sent);
    if (static_cast<size_t>(sent) == remaining) {
        _sendQueue.pop_front();
    } else {
        block.written += static_cast<uint32_t>(sent);
    }
    return true;
}

}  // namespace reef
