#include "handle/SocketkEngineImpl.h"

#include <cstring>
#include <new>

#include "base/Log.h"
#include "handle/PacketHead.h"

namespace {

uint16_t loadLe16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

SocketkEngineImpl* SocketkEngineImpl::getInstance()
{
    static SocketkEngineImpl* instance = new SocketkEngineImpl();
    return instance;
}

bool SocketkEngineImpl::Connect(const char* ip, uint16_t port)
{
    const reef::NetState state = getState();
    if (state == reef::NetState::Connecting || state == reef::NetState::Connected) {
        // The link in progress keeps its scrambler state; resetting it would put it out of step.
        return false;
    }
    _cipher.reset();
    reef::InetAddress address;
    address.setIp(ip);
    address.setPort(port);
    setInetAddress(address);
    return connect();
}

bool SocketkEngineImpl::Close()
{
    close();
    _cipher.reset();
    return true;
}

bool SocketkEngineImpl::Abandon()
{
    abandon();
    _cipher.reset();
    return true;
}

bool SocketkEngineImpl::IsConnected()
{
    return isConnected();
}

bool SocketkEngineImpl::Send(uint16_t main, uint16_t sub, const void* data, size_t length)
{
    const size_t key = _cipher.getPacketsSent() == 0 ? kPacketKeySize : 0;
    if (length > kMaxPacketSize - kPacketHeadSize - key || (length > 0 && !data)) {
        return false;
    }
    if (!isLive()) {
        // Not connected, or the peer's close has arrived: the bytes could not reach the peer, and
        // scrambling them anyway would advance the scrambler (and spend the key-bearing first
        // packet) past what the peer will ever see. The caller hears that nothing went.
        return false;
    }
    uint8_t buffer[kMaxPacketSize + PacketCipher::kEncryptSlack] = {};
    const tagPacketHead head{kDataKindScrambled, 0, static_cast<uint16_t>(length + kPacketHeadSize),
                             main, sub};
    std::memcpy(buffer, &head, sizeof(head));
    if (length > 0) {
        std::memcpy(buffer + kPacketHeadSize, data, length);
    }
    const uint16_t wireSize = _cipher.encryptPacket(buffer, length + kPacketHeadSize);
    return send(buffer, wireSize);
}

void SocketkEngineImpl::closeBroken(const char* reason, unsigned value)
{
    // The receive state can no longer match the peer's: keeping the link would leave it dead.
    reef::log("SocketkEngineImpl: %s (%u), closing the link", reason, value);
    Close();
}

int SocketkEngineImpl::onMessageReceived(uint8_t* data, int length)
{
    int position = 0;
    while (length - position >= static_cast<int>(kPacketHeadSize)) {
        uint8_t* packet = data + position;
        const uint16_t size = loadLe16(packet + 2);
        if (size < kMinPacketSize || size > kMaxPacketSize) {
            closeBroken("packet size out of range", size);
            return length;
        }
        if (length - position < size) {
            break;
        }
        const reef::NetState stateBefore = getState();
        if (!handlePacket(packet, size)) {
            if (position + size == length) {
                // Nothing follows it: both sides' receive state has moved over it alike, so the
                // link is still in step once the packet is dropped.
                reef::log("SocketkEngineImpl: packet failed its check, dropped");
                return length;
            }
            // The bytes behind it may hold further packets that can no longer be read in step.
            closeBroken("packet failed its check", size);
            return length;
        }
        position += size;
        if (getState() != stateBefore) {
            // The sink ended this link (and maybe started another): the rest belonged to the old one.
            return length;
        }
    }
    return position;
}

bool SocketkEngineImpl::handlePacket(uint8_t* packet, size_t size)
{
    if ((packet[0] & kDataKindScrambled) && !_cipher.decryptPacket(packet, size)) {
        return false;
    }
    const uint16_t main = loadLe16(packet + 4);
    const uint16_t sub = loadLe16(packet + 6);
    uint8_t* payload = packet + kPacketHeadSize;
    const auto payloadSize = static_cast<uint16_t>(size - kPacketHeadSize);
    if (main != MDM_KN_COMMAND) {
        if (_readSink) {
            _readSink->OnSocketRead(main, sub, payload, payloadSize);
        }
    } else if (sub == SUB_KN_DETECT_SOCKET) {
        Send(MDM_KN_COMMAND, SUB_KN_DETECT_SOCKET, payload, payloadSize);
    }
    return true;
}
