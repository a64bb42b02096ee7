#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>

#include "PeerLink.h"
#include "handle/SocketkEngineImpl.h"

using namespace handle_test;

namespace {

constexpr size_t kFirstPacketExtra = kPacketKeySize;

// An engine connected over loopback to a test server that plays the platform's side.
class EngineLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine.SetReadSink(&sink);
        connect();
    }

    void connect()
    {
        ASSERT_TRUE(engine.Connect("127.0.0.1", server.port()));
        ASSERT_TRUE(server.accept());
        pollWhileConnecting(engine);
        ASSERT_TRUE(engine.IsConnected());
    }

    // Polls the engine until the sink holds `count` messages or the link drops (bounded).
    void pollUntilMessages(size_t count)
    {
        for (int i = 0; i < LoopbackServer::kWaitMs && sink.messages.size() < count && engine.IsConnected(); ++i) {
            engine.poll(0.0f);
            ::usleep(1000);
        }
    }

    // Reads what the client sent and unscrambles it as the server would.
    std::vector<Message> clientMessages(size_t wireBytes)
    {
        std::vector<Message> got;
        EXPECT_TRUE(peer.unpack(server.readExactly(engine, wireBytes), got));
        return got;
    }

    TestEngine engine;
    RecordingSink sink;
    LoopbackServer server;
    PeerScrambler peer;
};

TEST_F(EngineLink, FirstPacketCarriesTheKeyAndTheSecondDoesNot)
{
    EXPECT_TRUE(engine.Send(0, 1, "abc", 3));
    const uint8_t word[] = {0x04, 0x03, 0x02, 0x01};
    EXPECT_TRUE(engine.Send(3, 404, word, sizeof(word)));
    Bytes expected = hexBytes("01 d9 0f 00 78 5b 57 ad 96 3c 5a a5 b6 a4 2c 01 5e 0c 00 32 66 e3 43 46 3f 82 b6");
    EXPECT_EQ(server.readExactly(engine, expected.size()), expected);
}

TEST_F(EngineLink, HeartbeatIsAnsweredAndNotPassedOn)
{
    server.write(hexBytes("01 f0 0d 00 78 5b 57 ad a8 cc 8e 32 46"));  // the server's first heartbeat
    std::vector<Message> got = clientMessages(kPacketHeadSize + 5 + kFirstPacketExtra);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (Message{0, 1, {1, 2, 3, 4, 5}}));
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_TRUE(engine.IsConnected());
}

TEST_F(EngineLink, RoundTripsEveryLengthBothWays)
{
    size_t wire = kFirstPacketExtra;
    std::vector<Message> sent;
    for (size_t n = 0; n <= 64; ++n) {
        const Bytes payload = pattern(n, 3);
        sent.push_back(Message{9, static_cast<uint16_t>(n), payload});
        ASSERT_TRUE(engine.Send(9, static_cast<uint16_t>(n), payload.data(), n));
        wire += kPacketHeadSize + n;
        server.write(peer.pack(200, static_cast<uint16_t>(n), payload));
    }
    EXPECT_EQ(clientMessages(wire), sent);
    pollUntilMessages(sent.size());
    ASSERT_EQ(sink.messages.size(), sent.size());
    for (size_t n = 0; n <= 64; ++n) {
        EXPECT_EQ(sink.messages[n], (Message{200, static_cast<uint16_t>(n), pattern(n, 3)}));
    }
}

TEST_F(EngineLink, BatchAndCutPacketsAreDeliveredInOrder)
{
    Bytes batch = peer.pack(200, 1, bytesOf("one"));
    Bytes second = peer.pack(200, 2, bytesOf("second packet"));
    batch.insert(batch.end(), second.begin(), second.end());
    server.write(batch);
    pollUntilMessages(2);

    const Bytes cut = peer.pack(200, 3, pattern(40, 9));
    server.write(Bytes(cut.begin(), cut.begin() + 21));
    for (int i = 0; i < 50; ++i) {
        engine.poll(0.0f);
        ::usleep(1000);
    }
    EXPECT_EQ(sink.messages.size(), 2u);  // half a packet waits
    server.write(Bytes(cut.begin() + 21, cut.end()));
    pollUntilMessages(3);

    ASSERT_EQ(sink.messages.size(), 3u);
    EXPECT_EQ(sink.messages[0], (Message{200, 1, bytesOf("one")}));
    EXPECT_EQ(sink.messages[1], (Message{200, 2, bytesOf("second packet")}));
    EXPECT_EQ(sink.messages[2], (Message{200, 3, pattern(40, 9)}));
}

// A packet that fails its check, or a size no packet can have, leaves the receive state out of
// step with the server for good: the link is closed rather than kept open and deaf.
TEST_F(EngineLink, UnreadablePacketClosesTheLinkAndDropsTheRest)
{
    struct Case {
        const char* name;
        void (*spoil)(Bytes&);
    };
    const Case cases[] = {
        {"check byte", [](Bytes& b) { b[1] ^= 0x01; }},
        {"size below a header", [](Bytes& b) { b[2] = 7, b[3] = 0; }},
        {"size past the largest packet", [](Bytes& b) { b[2] = 0x01, b[3] = 0x40; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!engine.IsConnected()) {
            server.closePeer();
            peer = PeerScrambler();
            connect();
        }
        Bytes batch = peer.pack(200, 1, bytesOf("spoilt"));
        c.spoil(batch);
        Bytes next = peer.pack(200, 2, bytesOf("after"));
        batch.insert(batch.end(), next.begin(), next.end());
        server.write(batch);
        for (int i = 0; i < LoopbackServer::kWaitMs && engine.IsConnected(); ++i) {
            engine.poll(0.0f);
            ::usleep(1000);
        }
        EXPECT_FALSE(engine.IsConnected());
        EXPECT_EQ(engine.getState(), reef::NetState::Disconnected);
        EXPECT_TRUE(sink.messages.empty());
        EXPECT_EQ(engine.getCipher().getReceiveKey(), PacketCipher::kInitialKey);
    }
}

// A plain packet is taken without a check byte, so only the size bound keeps a header-less size
// from reaching the handlers with a payload length that wrapped below zero.
TEST_F(EngineLink, PlainPacketSizedBelowAHeaderIsRefused)
{
    const Bytes plainAfter = {0x00, 0x00, 0x08, 0x00, 0xc8, 0x00, 0x02, 0x00};
    for (uint8_t size = 4; size < kPacketHeadSize; ++size) {
        SCOPED_TRACE(int(size));
        if (!engine.IsConnected()) {
            server.closePeer();
            peer = PeerScrambler();
            connect();
        }
        Bytes batch = {0x00, 0x00, size, 0x00, 0xc8, 0x00, 0x01, 0x00};
        batch.insert(batch.end(), plainAfter.begin(), plainAfter.end());
        server.write(batch);
        for (int i = 0; i < LoopbackServer::kWaitMs && engine.IsConnected(); ++i) {
            engine.poll(0.0f);
            ::usleep(1000);
        }
        EXPECT_FALSE(engine.IsConnected());
        EXPECT_TRUE(sink.messages.empty());
    }
}

// A spoilt packet with nothing behind it in the batch: both sides' receive state moved over it
// alike, so it is dropped and the link goes on.
TEST_F(EngineLink, FailedCheckAtTheBatchEndDropsOnlyThatPacket)
{
    Bytes spoilt = peer.pack(200, 1, bytesOf("spoilt"));
    spoilt[1] ^= 0x01;  // the check byte
    server.write(spoilt);
    for (int i = 0; i < LoopbackServer::kWaitMs && engine.getCipher().getReceiveKey() == PacketCipher::kInitialKey;
         ++i) {
        engine.poll(0.0f);
        ::usleep(1000);
    }
    ASSERT_NE(engine.getCipher().getReceiveKey(), PacketCipher::kInitialKey);  // it was read
    EXPECT_TRUE(engine.IsConnected());
    EXPECT_TRUE(sink.messages.empty());

    server.write(peer.pack(200, 2, bytesOf("after")));
    pollUntilMessages(1);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0], (Message{200, 2, bytesOf("after")}));
    EXPECT_TRUE(engine.IsConnected());
}

// A server that sends without pause cannot hold one frame's poll: each poll reads a bounded amount
// and the rest is read by later polls, in order.
TEST_F(EngineLink, EachPollReadsABoundedAmount)
{
    constexpr int kLimit = 4096;
    constexpr size_t kPackets = 64;
    const Bytes payload = pattern(1000, 1);
    engine.setReadLimitPerPoll(kLimit);
    Bytes flood;
    for (size_t i = 0; i < kPackets; ++i) {
        const Bytes p = peer.pack(200, static_cast<uint16_t>(i), payload);
        flood.insert(flood.end(), p.begin(), p.end());
    }
    server.write(flood);
    ::usleep(50000);  // let it all reach the client's socket
    // At most the limit plus one partly read packet: five whole packets of 1008 bytes.
    const size_t mostPerPoll = (kLimit + kPacketHeadSize + payload.size() - 1) / (kPacketHeadSize + payload.size());
    size_t most = 0;
    for (int i = 0; i < LoopbackServer::kWaitMs && sink.messages.size() < kPackets; ++i) {
        const size_t before = sink.messages.size();
        engine.poll(0.0f);
        most = std::max(most, sink.messages.size() - before);
        ::usleep(1000);
    }
    ASSERT_EQ(sink.messages.size(), kPackets);
    EXPECT_LE(most, mostPerPoll);
    for (size_t i = 0; i < kPackets; ++i) {
        EXPECT_EQ(sink.messages[i].sub, i);
    }
}

TEST_F(EngineLink, NewConnectStartsTheScramblerAndKeyAgain)
{
    ASSERT_TRUE(engine.Send(100, 2));
    server.readExactly(engine, 12);
    EXPECT_TRUE(engine.Close());
    EXPECT_FALSE(engine.IsConnected());
    server.closePeer();

    connect();
    ASSERT_TRUE(engine.Send(100, 2));
    EXPECT_EQ(server.readExactly(engine, 12), hexBytes("01 9a 0c 00 aa 5b 0e ad 96 3c 5a a5"));
}

// A second Connect on a live link must not reset the scrambler under it.
TEST_F(EngineLink, ConnectOnALiveLinkIsRefusedAndKeepsItInStep)
{
    ASSERT_TRUE(engine.Send(5, 1, "x", 1));
    EXPECT_FALSE(engine.Connect("127.0.0.1", server.port()));
    ASSERT_TRUE(engine.Send(5, 2, "yz", 2));
    server.write(peer.pack(200, 7, bytesOf("still in step")));

    std::vector<Message> got = clientMessages(kFirstPacketExtra + 2 * kPacketHeadSize + 3);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1], (Message{5, 2, bytesOf("yz")}));
    pollUntilMessages(1);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0], (Message{200, 7, bytesOf("still in step")}));
}

TEST_F(EngineLink, LargestPacketIsSentAndLargerOnesRefused)
{
    const size_t largestFirst = kMaxPacketSize - kPacketHeadSize - kPacketKeySize;
    const Bytes big = pattern(kMaxPacketSize, 5);
    EXPECT_FALSE(engine.Send(1, 1, big.data(), largestFirst + 1));
    ASSERT_TRUE(engine.Send(1, 1, big.data(), largestFirst));
    EXPECT_FALSE(engine.Send(1, 2, big.data(), kMaxPacketSize - kPacketHeadSize + 1));
    ASSERT_TRUE(engine.Send(1, 2, big.data(), kMaxPacketSize - kPacketHeadSize));

    std::vector<Message> got = clientMessages(2 * kMaxPacketSize);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].payload, Bytes(big.begin(), big.begin() + static_cast<long>(largestFirst)));
    EXPECT_EQ(got[1].payload, Bytes(big.begin(), big.end() - kPacketHeadSize));
}

TEST_F(EngineLink, PeerCloseAndSendsAfterItEndTheLinkWithoutASignal)
{
    // The default action of SIGPIPE would end this test process.
    ASSERT_EQ(std::signal(SIGPIPE, SIG_DFL), SIG_DFL);
    server.closePeer();
    const Bytes block = pattern(60000, 1);
    for (int i = 0; i < LoopbackServer::kWaitMs && engine.IsConnected(); ++i) {
        engine.Send(1, 1, block.data(), 8000);
        engine.poll(0.0f);
        ::usleep(1000);
    }
    EXPECT_EQ(engine.getState(), reef::NetState::Closed);
}

// Once the peer's close has arrived, though not read yet, a packet is refused before it is
// scrambled: the caller hears that it did not go, and the scrambler stays where it was.
TEST_F(EngineLink, APacketIsRefusedOnceThePeersCloseHasArrived)
{
    ASSERT_TRUE(engine.Send(100, 2));
    server.endWriting();
    ASSERT_TRUE(waitForPeerClose(engine));
    const uint32_t packets = engine.getCipher().getPacketsSent();
    EXPECT_FALSE(engine.Send(200, 2, "shot", 4));
    EXPECT_EQ(engine.getCipher().getPacketsSent(), packets);
    engine.poll(0.0f);
    EXPECT_EQ(engine.getState(), reef::NetState::Closed);
    EXPECT_EQ(server.read(), hexBytes("01 9a 0c 00 aa 5b 0e ad 96 3c 5a a5"));
}

TEST(SocketEngine, PacketSentBeforeTheLinkIsUpDoesNotSpendTheKey)
{
    LoopbackServer server;
    TestEngine engine;
    ASSERT_TRUE(engine.Connect("127.0.0.1", server.port()));
    EXPECT_FALSE(engine.Connect("127.0.0.1", server.port()));  // still connecting
    EXPECT_FALSE(engine.Send(100, 2));                          // not taken, as the link is not up
    ASSERT_TRUE(server.accept());
    pollWhileConnecting(engine);
    ASSERT_TRUE(engine.IsConnected());
    ASSERT_TRUE(engine.Send(100, 2));
    EXPECT_EQ(server.readExactly(engine, 12), hexBytes("01 9a 0c 00 aa 5b 0e ad 96 3c 5a a5"));
}

// A connect in progress can be given up so that another one starts at once, on a fresh scrambler.
TEST(SocketEngine, AbandonGivesUpAConnectInProgress)
{
    LoopbackServer first;
    LoopbackServer second;
    TestEngine engine;
    ASSERT_TRUE(engine.Connect("127.0.0.1", first.port()));
    EXPECT_TRUE(engine.IsConnecting());
    EXPECT_TRUE(engine.Abandon());
    EXPECT_FALSE(engine.IsConnecting());
    EXPECT_EQ(engine.getState(), reef::NetState::Disconnected);
    engine.poll(1.0f);  // nothing is polled for the given-up link
    EXPECT_EQ(engine.getState(), reef::NetState::Disconnected);

    ASSERT_TRUE(engine.Connect("127.0.0.1", second.port()));
    ASSERT_TRUE(second.accept());
    pollWhileConnecting(engine);
    ASSERT_TRUE(engine.IsConnected());
    ASSERT_TRUE(engine.Send(100, 2));
    EXPECT_EQ(second.readExactly(engine, 12), hexBytes("01 9a 0c 00 aa 5b 0e ad 96 3c 5a a5"));
    EXPECT_TRUE(engine.Abandon());  // on a live link: closed as by Close
    EXPECT_EQ(engine.getState(), reef::NetState::Disconnected);
}

// Framing straight from memory: every packet lies in a heap block of its exact size, so reading or
// writing one byte past it is caught.
TEST(SocketEngine, FramingNeverTouchesBytesPastTheStream)
{
    TestEngine engine;
    RecordingSink sink;
    engine.SetReadSink(&sink);
    PeerScrambler peer;
    for (size_t n = 0; n <= 11; ++n) {
        const Bytes wire = peer.pack(200, static_cast<uint16_t>(n), pattern(n, 2));
        auto exact = std::make_unique<uint8_t[]>(wire.size());
        std::memcpy(exact.get(), wire.data(), wire.size());
        EXPECT_EQ(engine.onMessageReceived(exact.get(), static_cast<int>(wire.size())), static_cast<int>(wire.size()));
    }
    EXPECT_EQ(sink.messages.size(), 12u);
}

// Packets at the end of the receive buffer: one that ends on its last byte (its last word is
// partial, so unscrambling must not reach past the buffer), and one that runs past the end, whose
// first part must be kept until the rest arrives.
TEST(SocketEngine, PacketsAtTheReceiveBufferEnd)
{
    constexpr size_t kBuffer = reef::NetDelegate::kReceiveBufferSize;
    struct Case {
        const char* name;
        size_t lastEndsAt;  // where the last packet ends, counted from the buffer start
    };
    for (const Case& c : {Case{"ends on the last byte", kBuffer}, Case{"runs past the end", kBuffer + 31}}) {
        SCOPED_TRACE(c.name);
        TestEngine engine;
        RecordingSink sink;
        engine.SetReadSink(&sink);
        PeerScrambler peer;
        Bytes stream;
        std::vector<Message> expected;
        while (stream.size() + 3 * 13 <= kBuffer) {
            expected.push_back(Message{200, 1, pattern(5, static_cast<unsigned>(expected.size()))});
            Bytes p = peer.pack(200, 1, expected.back().payload);
            stream.insert(stream.end(), p.begin(), p.end());
        }
        const size_t lastPayload = c.lastEndsAt - stream.size() - kPacketHeadSize;
        ASSERT_NE(lastPayload % 4, 0u);  // the last word is partial
        expected.push_back(Message{200, 2, pattern(lastPayload, 4)});
        Bytes last = peer.pack(200, 2, expected.back().payload);
        stream.insert(stream.end(), last.begin(), last.end());
        expected.push_back(Message{200, 3, bytesOf("after the end")});
        Bytes after = peer.pack(200, 3, expected.back().payload);
        stream.insert(stream.end(), after.begin(), after.end());

        // The socket hands over everything up to 3 bytes before the buffer end, then the rest.
        for (size_t pos = 0, n = kBuffer - 3; pos < stream.size(); pos += n) {
            n = std::min({n, stream.size() - pos, static_cast<size_t>(engine.receiveRoom())});
            std::memcpy(engine.receiveSpace(), stream.data() + pos, n);
            engine.takeReceived(static_cast<int>(n));
        }
        EXPECT_EQ(sink.messages, expected);
    }
}

}  // namespace
