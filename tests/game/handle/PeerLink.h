// Test helpers: the server's side of a link (scrambling built on the client's cipher, with the key
// handling a server does), a loopback listener that plays that server, and a recording read sink.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "handle/ITCPSocketReadSink.h"
#include "handle/PacketCipher.h"
#include "handle/PacketHead.h"
#include "handle/SocketkEngineImpl.h"

namespace handle_test {

using Bytes = std::vector<uint8_t>;

struct Message {
    uint16_t main;
    uint16_t sub;
    Bytes payload;
    bool operator==(const Message& o) const { return main == o.main && sub == o.sub && payload == o.payload; }
};

inline Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

inline Bytes hexBytes(const char* hex)
{
    Bytes out;
    for (const char* p = hex; *p;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        out.push_back(static_cast<uint8_t>(std::stoul(std::string(p, 2), nullptr, 16)));
        p += 2;
    }
    return out;
}

inline Bytes pattern(size_t n, unsigned salt)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) {
        b[i] = static_cast<uint8_t>(i * 7 + salt);
    }
    return b;
}

// The server's view of one link. A server scrambles exactly as the client does but sends no key,
// and takes the key out of the client's first packet before unscrambling it.
class PeerScrambler {
public:
    Bytes pack(uint16_t main, uint16_t sub, const Bytes& payload)
    {
        Bytes buffer(kPacketHeadSize + payload.size() + PacketCipher::kEncryptSlack);
        const tagPacketHead head{1, 0, 0, main, sub};
        std::memcpy(buffer.data(), &head, sizeof(head));
        if (!payload.empty()) {
            std::memcpy(buffer.data() + kPacketHeadSize, payload.data(), payload.size());
        }
        const bool first = _out.getPacketsSent() == 0;
        size_t size = _out.encryptPacket(buffer.data(), kPacketHeadSize + payload.size());
        if (first) {
            buffer.erase(buffer.begin() + kPacketHeadSize, buffer.begin() + kPacketHeadSize + kPacketKeySize);
            size -= kPacketKeySize;
            buffer[2] = static_cast<uint8_t>(size);
            buffer[3] = static_cast<uint8_t>(size >> 8);
        }
        buffer.resize(size);
        return buffer;
    }

    // Cuts and unscrambles everything in `stream`; false when anything is not a valid packet.
    bool unpack(const Bytes& stream, std::vector<Message>& out, uint32_t* firstKey = nullptr)
    {
        size_t pos = 0;
        while (pos < stream.size()) {
            if (stream.size() - pos < kPacketHeadSize) {
                return false;
            }
            Bytes packet(stream.begin() + pos, stream.begin() + pos + (stream[pos + 2] | stream[pos + 3] << 8));
            pos += packet.size();
            if (_receivedAny == false) {
                uint32_t key;
                std::memcpy(&key, packet.data() + kPacketHeadSize, sizeof(key));
                if (firstKey) {
                    *firstKey = key;
                }
                packet.erase(packet.begin() + kPacketHeadSize, packet.begin() + kPacketHeadSize + kPacketKeySize);
            }
            _receivedAny = true;
            if (!_in.decryptPacket(packet.data(), packet.size())) {
                return false;
            }
            out.push_back(Message{static_cast<uint16_t>(packet[4] | packet[5] << 8),
                                  static_cast<uint16_t>(packet[6] | packet[7] << 8),
                                  Bytes(packet.begin() + kPacketHeadSize, packet.end())});
        }
        return true;
    }

    const PacketCipher& outgoing() const { return _out; }

private:
    PacketCipher _out;
    PacketCipher _in;
    bool _receivedAny = false;
};

// Records what the engine hands on.
class RecordingSink : public ITCPSocketReadSink {
public:
    bool OnSocketRead(uint16_t main, uint16_t sub, void* data, uint16_t size) override
    {
        const auto* p = static_cast<const uint8_t*>(data);
        messages.push_back(Message{main, sub, Bytes(p, p + size)});
        return true;
    }
    std::vector<Message> messages;
};

// The engine, made directly so that every test has its own.
class TestEngine : public SocketkEngineImpl {
public:
    TestEngine() = default;
    ~TestEngine() override = default;
    using SocketkEngineImpl::handlePacket;
    using SocketkEngineImpl::pendingCount;
    using SocketkEngineImpl::receiveRoom;
    using SocketkEngineImpl::receiveSpace;
    using SocketkEngineImpl::setReadLimitPerPoll;
    using SocketkEngineImpl::takeReceived;
};

// A listener on 127.0.0.1 that accepts one client and talks raw bytes with it.
class LoopbackServer {
public:
    static constexpr int kWaitMs = 5000;

    LoopbackServer(int backlog = 4)
    {
        _listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(_listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        socklen_t len = sizeof(addr);
        ::getsockname(_listener, reinterpret_cast<sockaddr*>(&addr), &len);
        _port = ntohs(addr.sin_port);
        ::listen(_listener, backlog);
    }
    ~LoopbackServer()
    {
        closePeer();
        if (_listener >= 0) {
            ::close(_listener);
        }
    }

    uint16_t port() const { return _port; }

    bool accept()
    {
        pollfd entry{_listener, POLLIN, 0};
        if (::poll(&entry, 1, kWaitMs) <= 0) {
            return false;
        }
        _peer = ::accept(_listener, nullptr, nullptr);
        return _peer >= 0;
    }

    void write(const Bytes& data)
    {
        size_t done = 0;
        while (done < data.size()) {
            ssize_t n = ::send(_peer, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n <= 0) {
                return;
            }
            done += static_cast<size_t>(n);
        }
    }

    // Reads whatever arrives within waitMs.
    Bytes read(int waitMs = 200)
    {
        Bytes out;
        uint8_t chunk[65536];
        pollfd entry{_peer, POLLIN, 0};
        while (::poll(&entry, 1, waitMs) > 0) {
            ssize_t n = ::recv(_peer, chunk, sizeof(chunk), 0);
            if (n <= 0) {
                break;
            }
            out.insert(out.end(), chunk, chunk + n);
            waitMs = 20;
        }
        return out;
    }

    // Reads until `size` bytes have arrived or nothing more comes, polling `engine` meanwhile.
    Bytes readExactly(reef::NetDelegate& engine, size_t size)
    {
        Bytes out;
        uint8_t chunk[65536];
        for (int idle = 0; out.size() < size && idle < kWaitMs;) {
            engine.poll(0.0f);
            pollfd entry{_peer, POLLIN, 0};
            if (::poll(&entry, 1, 1) > 0) {
                ssize_t n = ::recv(_peer, chunk, sizeof(chunk), 0);
                if (n <= 0) {
                    break;
                }
                out.insert(out.end(), chunk, chunk + n);
                idle = 0;
            } else {
                ++idle;
            }
        }
        return out;
    }

    // Ends the peer's sending side only: it still reads what the client writes.
    void endWriting()
    {
        if (_peer >= 0) {
            ::shutdown(_peer, SHUT_WR);
        }
    }

    void closePeer()
    {
        if (_peer >= 0) {
            ::close(_peer);
            _peer = -1;
        }
    }

    int listener() const { return _listener; }

private:
    int _listener = -1;
    int _peer = -1;
    uint16_t _port = 0;
};

// Waits, without polling, until the peer's close has reached the connection's socket (bounded).
inline bool waitForPeerClose(const reef::NetDelegate& connection)
{
    for (int i = 0; i < LoopbackServer::kWaitMs && connection.isLive(); ++i) {
        ::usleep(1000);
    }
    return !connection.isLive();
}

// Polls until the engine leaves Connecting (bounded).
inline void pollWhileConnecting(reef::NetDelegate& engine)
{
    for (int i = 0; i < LoopbackServer::kWaitMs && engine.getState() == reef::NetState::Connecting; ++i) {
        engine.poll(0.0f);
        ::usleep(1000);
    }
}

}  // namespace handle_test
