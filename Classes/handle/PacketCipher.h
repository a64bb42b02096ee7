// The packet scrambler: a byte substitution with a rolling offset, then a chained XOR over
// 32-bit words whose key follows the scrambled words. One running state per direction and link.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class PacketCipher {
public:
    // The fixed values shared with every server.
    static constexpr uint32_t kInitialKey = 0xA55A3C96u;
    static constexpr uint8_t kRollIncrement = 0x35;
    static constexpr uint32_t kStepMultiplier = 0x9E3779B1u;
    static constexpr uint32_t kStepAddend = 0x7F4A7C15u;
    static constexpr uint32_t kStepMask = 0xC3A5C85Cu;
    static constexpr uint32_t kTableSeed = 0x2015060Bu;

    // Room that encryptPacket needs past the packet: the inserted key and up to 3 pad bytes.
    static constexpr size_t kEncryptSlack = 4 + 3;

    using Table = std::array<uint8_t, 256>;
    static const Table& sendTable();
    static const Table& receiveTable();

    // The key step: the next key from a scrambled word.
    static uint32_t step(uint32_t word);

    PacketCipher() { reset(); }

    // Both keys to the initial key, both roll indices and the packet count to 0.
    void reset();

    // Scrambles the packet of `length` bytes (header included) in place and returns its size on
    // the wire. The first packet since the reset gets the send key inserted after the header.
    // `packet` must have room for length + kEncryptSlack bytes; 8 <= length.
    uint16_t encryptPacket(uint8_t* packet, size_t length);

    // Unscrambles a scrambled packet of `size` bytes in place (never touching a byte past it) and
    // checks it. The receive state advances whether or not the check succeeds.
    bool decryptPacket(uint8_t* packet, size_t size);

    uint32_t getSendKey() const { return _sendKey; }
    uint32_t getReceiveKey() const { return _receiveKey; }
    uint8_t getSendRoll() const { return _sendRoll; }
    uint8_t getReceiveRoll() const { return _receiveRoll; }
    uint32_t getPacketsSent() const { return _packetsSent; }

private:
    uint32_t _sendKey;
    uint32_t _receiveKey;
    uint8_t _sendRoll;
    uint8_t _receiveRoll;
    uint32_t _packetsSent;
};
