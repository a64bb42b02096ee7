#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "PeerLink.h"
#include "handle/PacketCipher.h"

using namespace handle_test;

namespace {

// Scrambles one client packet with `cipher` and returns the bytes on the wire.
Bytes clientPacket(PacketCipher& cipher, uint16_t main, uint16_t sub, const Bytes& payload)
{
    Bytes buffer(kPacketHeadSize + payload.size() + PacketCipher::kEncryptSlack, 0xEE);
    const tagPacketHead head{1, 0, 0, main, sub};
    std::memcpy(buffer.data(), &head, sizeof(head));
    std::copy(payload.begin(), payload.end(), buffer.begin() + kPacketHeadSize);
    buffer.resize(cipher.encryptPacket(buffer.data(), kPacketHeadSize + payload.size()));
    return buffer;
}

TEST(PacketCipher, TablesAndKeyStepKnownAnswers)
{
    const auto& send = PacketCipher::sendTable();
    EXPECT_EQ(Bytes(send.begin(), send.begin() + 16), hexBytes("ee 94 bb 2b ce a0 9b 6c e6 36 75 65 aa 5e 31 d5"));
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(PacketCipher::receiveTable()[send[i]], i);
    }
    EXPECT_EQ(PacketCipher::step(0), 0xBCEFB716u);
    EXPECT_EQ(PacketCipher::step(PacketCipher::kInitialKey), 0x239FFC0Du);
}

TEST(PacketCipher, ClientPacketsKnownAnswers)
{
    PacketCipher cipher;
    EXPECT_EQ(clientPacket(cipher, 0, 1, bytesOf("abc")), hexBytes("01 d9 0f 00 78 5b 57 ad 96 3c 5a a5 b6 a4 2c"));
    EXPECT_EQ(clientPacket(cipher, 3, 404, {0x04, 0x03, 0x02, 0x01}),
              hexBytes("01 5e 0c 00 32 66 e3 43 46 3f 82 b6"));
    EXPECT_EQ(cipher.getSendKey(), 0x845FA134u);
    EXPECT_EQ(cipher.getSendRoll(), 0x1B);

    PacketCipher logon;
    EXPECT_EQ(clientPacket(logon, 100, 2, {}), hexBytes("01 9a 0c 00 aa 5b 0e ad 96 3c 5a a5"));
}

TEST(PacketCipher, ServerFirstPacketKnownAnswer)
{
    const Bytes wire = hexBytes("01 f0 0d 00 78 5b 57 ad a8 cc 8e 32 46");
    PeerScrambler server;
    EXPECT_EQ(server.pack(0, 1, {1, 2, 3, 4, 5}), wire);

    // Exactly the packet's bytes on the heap: unscrambling its last, partial word must not reach past it.
    auto packet = std::make_unique<uint8_t[]>(wire.size());
    std::memcpy(packet.get(), wire.data(), wire.size());
    PacketCipher client;
    ASSERT_TRUE(client.decryptPacket(packet.get(), wire.size()));
    EXPECT_EQ(Bytes(packet.get() + 4, packet.get() + wire.size()), hexBytes("00 00 01 00 01 02 03 04 05"));
}

// Every length from an empty payload to 64 bytes, both ways, with the running state carried over.
// Lengths that are not a multiple of 4 make the receiver stand in for the unsent pad bytes; it
// must end on the very key and roll index that the sender has.
TEST(PacketCipher, RoundTripsEveryLengthBothWays)
{
    PacketCipher client;
    PeerScrambler server;
    for (size_t n = 0; n <= 64; ++n) {
        SCOPED_TRACE(n);
        const Bytes payload = pattern(n, static_cast<unsigned>(n));

        std::vector<Message> got;
        ASSERT_TRUE(server.unpack(clientPacket(client, 9, static_cast<uint16_t>(n), payload), got));
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], (Message{9, static_cast<uint16_t>(n), payload}));

        Bytes wire = server.pack(200, static_cast<uint16_t>(n), payload);
        ASSERT_EQ(wire.size(), kPacketHeadSize + n);
        auto packet = std::make_unique<uint8_t[]>(wire.size());
        std::memcpy(packet.get(), wire.data(), wire.size());
        ASSERT_TRUE(client.decryptPacket(packet.get(), wire.size()));
        EXPECT_EQ(Bytes(packet.get() + kPacketHeadSize, packet.get() + wire.size()), payload);
        EXPECT_EQ(client.getReceiveKey(), server.outgoing().getSendKey());
        EXPECT_EQ(client.getReceiveRoll(), server.outgoing().getSendRoll());
    }
}

TEST(PacketCipher, CorruptedPacketFailsItsCheck)
{
    for (size_t flip : {1u, 4u, 8u, 12u}) {
        SCOPED_TRACE(flip);
        Bytes wire = PeerScrambler().pack(7, 7, pattern(9, 1));
        wire[flip] ^= 0x10;
        PacketCipher client;
        EXPECT_FALSE(client.decryptPacket(wire.data(), wire.size()));
    }
}

}  // namespace
