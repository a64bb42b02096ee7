#include "handle/PacketCipher.h"

#include <cstring>

#include "handle/PacketHead.h"

namespace {

constexpr size_t kWordSize = 4;
constexpr size_t kScrambledFrom = 4;  // data kind, check byte and size travel plain

// A xorshift-driven shuffle of the byte values; the servers build the same table.
constexpr PacketCipher::Table makeSendTable()
{
    PacketCipher::Table table{};
    for (int i = 0; i < 256; ++i) {
        table[i] = static_cast<uint8_t>(i);
    }
    uint32_t x = PacketCipher::kTableSeed;
    for (uint32_t i = 255; i >= 1; --i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        uint32_t j = x % (i + 1);
        uint8_t t = table[i];
        table[i] = table[j];
        table[j] = t;
    }
    return table;
}

constexpr PacketCipher::Table makeReceiveTable(const PacketCipher::Table& send)
{
    PacketCipher::Table table{};
    for (int i = 0; i < 256; ++i) {
        table[send[i]] = static_cast<uint8_t>(i);
    }
    return table;
}

constexpr PacketCipher::Table kSendTable = makeSendTable();
constexpr PacketCipher::Table kReceiveTable = makeReceiveTable(kSendTable);

uint32_t loadLe32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void storeLe32(uint8_t* p, uint32_t value, size_t bytes = kWordSize)
{
    for (size_t i = 0; i < bytes; ++i) {
        p[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// The key step; the scrambling loops call it inline, one word after another.
inline uint32_t keyStep(uint32_t word)
{
    const uint32_t low = (word & 0xFFFFu) * PacketCipher::kStepMultiplier + PacketCipher::kStepAddend;
    const uint32_t high = (word >> 16) * PacketCipher::kStepMultiplier + PacketCipher::kStepAddend;
    return ((high & 0xFFFF0000u) | (low >> 16)) ^ PacketCipher::kStepMask;
}

void storeLe16(uint8_t* p, uint16_t value)
{
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

const PacketCipher::Table& PacketCipher::sendTable()
{
    return kSendTable;
}

const PacketCipher::Table& PacketCipher::receiveTable()
{
    return kReceiveTable;
}

uint32_t PacketCipher::step(uint32_t word)
{
    return keyStep(word);
}

void PacketCipher::reset()
{
    _sendKey = kInitialKey;
    _receiveKey = kInitialKey;
    _sendRoll = 0;
    _receiveRoll = 0;
    _packetsSent = 0;
}

// The running state lives in locals for the whole packet: the packet bytes are written through a
// byte pointer, which could alias the members, so members would be reloaded after every store.
// Each word is substituted byte by byte and then chained while it is still in a register.
uint16_t PacketCipher::encryptPacket(uint8_t* packet, size_t length)
{
    const size_t pad = (kWordSize - length % kWordSize) % kWordSize;
    std::memset(packet + length, 0, pad);

    uint8_t roll = _sendRoll;
    uint8_t sum = 0;
    const uint32_t firstKey = _sendKey;
    uint32_t key = firstKey;
    // The pad bytes are not substituted (they stay 0) but are chained with the rest; they are never
    // sent, and the receiver stands in for them.
    for (size_t off = kScrambledFrom; off < length + pad; off += kWordSize) {
        uint8_t* at = packet + off;
        const size_t present = length - off < kWordSize ? length - off : kWordSize;
        uint32_t substituted = 0;
        for (size_t b = 0; b < present; ++b) {
            const uint8_t plain = at[b];
            sum = static_cast<uint8_t>(sum + plain);
            substituted |= uint32_t(kSendTable[static_cast<uint8_t>(plain + roll)]) << (8 * b);
            roll = static_cast<uint8_t>(roll + kRollIncrement);
        }
        const uint32_t word = substituted ^ key;
        storeLe32(at, word);
        key = keyStep(word);
    }
    _sendRoll = roll;
    packet[0] = kDataKindScrambled;
    packet[1] = static_cast<uint8_t>(-sum);
    storeLe16(packet + 2, static_cast<uint16_t>(length));

    size_t wireSize = length;
    if (_packetsSent == 0) {
        std::memmove(packet + kPacketHeadSize + kPacketKeySize, packet + kPacketHeadSize,
                     length + pad - kPacketHeadSize);
        storeLe32(packet + kPacketHeadSize, firstKey);
        wireSize += kPacketKeySize;
        storeLe16(packet + 2, static_cast<uint16_t>(wireSize));
    }
    ++_packetsSent;
    _sendKey = key;
    return static_cast<uint16_t>(wireSize);
}

// As in encryptPacket, the state stays in locals; each word is unchained and then substituted back
// byte by byte while it is still in a register.
bool PacketCipher::decryptPacket(uint8_t* packet, size_t size)
{
    if (size < kScrambledFrom) {
        return false;
    }
    const size_t pad = (kWordSize - size % kWordSize) % kWordSize;
    const size_t words = (size + pad) / kWordSize - 1;

    uint32_t key = _receiveKey;
    uint8_t roll = _receiveRoll;
    uint8_t sum = packet[1];
    for (size_t k = 0; k < words; ++k) {
        uint8_t* at = packet + kScrambledFrom + k * kWordSize;
        const bool partial = (k + 1 == words) && pad != 0;
        const size_t present = partial ? kWordSize - pad : kWordSize;
        uint32_t scrambled;
        if (partial) {
            // The sender's zero pad bytes became the key's high bytes under the XOR; take them from
            // the key rather than from memory past the packet.
            uint8_t word[kWordSize];
            std::memcpy(word, at, present);
            storeLe32(word + present, key >> (8 * present), pad);
            scrambled = loadLe32(word);
        } else {
            scrambled = loadLe32(at);
        }
        const uint32_t unchained = scrambled ^ key;
        key = keyStep(scrambled);
        for (size_t b = 0; b < present; ++b) {
            const uint8_t plain = static_cast<uint8_t>(kReceiveTable[static_cast<uint8_t>(unchained >> (8 * b))] - roll);
            roll = static_cast<uint8_t>(roll + kRollIncrement);
            at[b] = plain;
            sum = static_cast<uint8_t>(sum + plain);
        }
    }
    _receiveKey = key;
    _receiveRoll = roll;
    return sum == 0;
}
