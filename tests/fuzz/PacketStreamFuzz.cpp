// Feeds arbitrary byte streams to the packet engine's framing and unscrambling, the way the
// connection hands received bytes over: in chunks, into the fixed receive buffer.
//
// Input layout: byte 0 picks the mode; the rest is either the raw stream (mode even) or a list of
// messages that are scrambled properly as a server would and then spoilt at chosen bytes (mode
// odd), so that the fuzzer reaches deep into valid packets as well as garbage.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "handle/ITCPSocketReadSink.h"
#include "handle/PacketCipher.h"
#include "handle/PacketHead.h"
#include "handle/SocketkEngineImpl.h"

namespace {

class CountingSink : public ITCPSocketReadSink {
public:
    bool OnSocketRead(uint16_t, uint16_t, void* data, uint16_t size) override
    {
        // Touch every payload byte so that a wrong size shows up under the address sanitizer.
        const auto* p = static_cast<const uint8_t*>(data);
        for (uint16_t i = 0; i < size; ++i) {
            sum += p[i];
        }
        return true;
    }
    unsigned sum = 0;
};

class FuzzEngine : public SocketkEngineImpl {
public:
    // Hands `stream` over in chunks whose sizes come from `sizes`, as consecutive receives would.
    void receive(const std::vector<uint8_t>& stream, const uint8_t* sizes, size_t sizeCount)
    {
        size_t pos = 0;
        size_t next = 0;
        while (pos < stream.size()) {
            size_t chunk = sizeCount ? 1 + sizes[next++ % sizeCount] * 61u : stream.size();
            chunk = std::min({chunk, stream.size() - pos, static_cast<size_t>(receiveRoom())});
            std::memcpy(receiveSpace(), stream.data() + pos, chunk);
            takeReceived(static_cast<int>(chunk));
            pos += chunk;
        }
    }

    // The whole stream at once, from a heap block of its exact size.
    void receiveExact(const std::vector<uint8_t>& stream)
    {
        if (stream.empty()) {
            return;
        }
        std::vector<uint8_t> exact(stream);
        exact.shrink_to_fit();
        onMessageReceived(exact.data(), static_cast<int>(exact.size()));
    }
};

// Scrambles messages as a server would (same scheme, no key) from the fuzz input.
std::vector<uint8_t> serverStream(const uint8_t* data, size_t size, std::vector<uint8_t>& spoil)
{
    PacketCipher cipher;
    std::vector<uint8_t> stream;
    size_t pos = 0;
    while (pos + 3 <= size) {
        const uint8_t length = data[pos];
        const uint16_t main = data[pos + 1] % 4 == 0 ? 0 : 200;  // heartbeats too
        const uint16_t sub = data[pos + 2];
        pos += 3;
        const size_t n = std::min<size_t>(length, size - pos);
        std::vector<uint8_t> buffer(kPacketHeadSize + n + PacketCipher::kEncryptSlack);
        const tagPacketHead head{1, 0, 0, main, sub};
        std::memcpy(buffer.data(), &head, sizeof(head));
        std::memcpy(buffer.data() + kPacketHeadSize, data + pos, n);
        pos += n;
        const bool first = cipher.getPacketsSent() == 0;
        size_t wire = cipher.encryptPacket(buffer.data(), kPacketHeadSize + n);
        if (first) {
            buffer.erase(buffer.begin() + kPacketHeadSize, buffer.begin() + kPacketHeadSize + kPacketKeySize);
            wire -= kPacketKeySize;
            buffer[2] = static_cast<uint8_t>(wire);
            buffer[3] = static_cast<uint8_t>(wire >> 8);
        }
        stream.insert(stream.end(), buffer.begin(), buffer.begin() + static_cast<long>(wire));
        if (length == 0xFF && pos < size) {
            spoil.push_back(data[pos++]);  // an occasional byte to spoil, by its position
        }
    }
    return stream;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The engine logs every link it gives up; a fuzz run would drown in those lines.
    if (!std::freopen("/dev/null", "w", stdout)) {
        return 0;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) {
        return 0;
    }
    const uint8_t mode = data[0];
    const uint8_t chunkSeed[] = {data[1], static_cast<uint8_t>(data[1] * 7 + 3), static_cast<uint8_t>(data[1] ^ 0x5A)};
    data += 2;
    size -= 2;

    std::vector<uint8_t> stream;
    if (mode % 2 == 0) {
        stream.assign(data, data + size);
    } else {
        std::vector<uint8_t> spoil;
        stream = serverStream(data, size, spoil);
        for (uint8_t at : spoil) {
            if (!stream.empty()) {
                stream[(at * 131u) % stream.size()] ^= static_cast<uint8_t>(at | 1);
            }
        }
    }

    CountingSink sink;
    {
        FuzzEngine engine;
        engine.SetReadSink(&sink);
        engine.receive(stream, chunkSeed, mode & 0x80 ? 0 : sizeof(chunkSeed));
    }
    {
        FuzzEngine engine;
        engine.SetReadSink(&sink);
        engine.receiveExact(stream);
    }
    return 0;
}
