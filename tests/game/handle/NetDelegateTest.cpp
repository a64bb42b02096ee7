/*
 * Tests reef::NetDelegate through RecordConnection, a subclass that logs each read hook and
 * lifecycle callback, against a LoopbackServer on 127.0.0.1. The connect timeout is driven only by
 * the elapsed seconds passed to poll(), and a refused connect is reported through poll() as well.
 * Bytes the hook leaves unconsumed are offered again, joined with the next read. Sends queue only
 * on a live link, and each new link starts with an empty queue and read buffer. The static poll
 * hook is told when polling should start and stop, and the scheduler test shows it driving poll()
 * as a per-frame timer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "PeerLink.h"
#include "base/Scheduler.h"
#include "handle/NetDelegate.h"

using namespace handle_test;

namespace {

// A connection whose hook consumes whole 4-byte records and notes every call.
class RecordConnection : public reef::NetDelegate {
public:
    // Each offer is copied into offers and its start pointer is kept, so a test can see both the
    // bytes and where in the read buffer they lie. Only whole 4-byte records are consumed, and the
    // return value tells the delegate how many bytes it may drop.
    int onMessageReceived(uint8_t* data, int length) override
    {
        offers.emplace_back(data, data + length);
        offerStarts.push_back(data);
        // For example, length 6 gives 6 - 6 % 4 = 4, so bytes 5 and 6 stay unconsumed. The next
        // offer of 5 bytes gives 5 - 1 = 4.
        const int whole = length - length % 4;
        consumed.insert(consumed.end(), data, data + whole);
        return whole;
    }
    void onConnected() override { events += "connected;"; }
    void onConnectTimeout() override { events += "timeout;"; }
    void onDisconnected() override { events += "disconnected;"; }
    void onExceptionCaught(reef::NetState state) override
    {
        // The state's integer value is written into the event text. A refused connect arriving as
        // ConnectFailed shows up as "failed4;".
        events += "failed" + std::to_string(static_cast<int>(state)) + ";";
    }

    // Points the delegate at a loopback port and returns connect()'s result, which is false when a
    // link is already up.
    bool connectTo(uint16_t port)
    {
        reef::InetAddress address;
        address.setIp("127.0.0.1");
        address.setPort(port);
        setInetAddress(address);
        return connect();
    }

    // One entry per hook call, even when nothing was consumed.
    std::vector<Bytes> offers;
    std::vector<const uint8_t*> offerStarts;
    // Every consumed byte, in the order consumed.
    Bytes consumed;
    // Callback names in call order, each ending with ';'.
    std::string events;
};

// Polls until `done` holds or the bound runs out.
template <typename Done>
void pollUntil(reef::NetDelegate& connection, Done done)
{
    // The loop runs for at most kWaitMs rounds of about 1 ms each. It polls with 0 elapsed seconds
    // so that waiting here never moves the connect timeout on.
    for (int i = 0; i < LoopbackServer::kWaitMs && !done(); ++i) {
        connection.poll(0.0f);
        ::usleep(1000);
    }
}

// The hook lambda captures nothing, so it records its (connection, run) pairs here.
std::vector<std::pair<reef::NetDelegate*, bool>> g_hookCalls;

// The listener has backlog 0, so filler takes the only slot and the second connect stays pending.
// Elapsed time only comes from poll's argument. After poll(30) the total is 30, and poll(0.5)
// starts at exactly 30, which is not past the limit, so the total becomes 30.5. The following
// poll(0) starts past 30 and times out.
TEST(NetDelegate, ConnectTimesOutOnTheFrameThatStartsPastThirtySeconds)
{
    // A listener whose one-slot queue is already taken leaves further connects pending.
    LoopbackServer server(0);
    RecordConnection filler;
    ASSERT_TRUE(filler.connectTo(server.port()));
    pollUntil(filler, [&] { return filler.isConnected(); });
    ASSERT_TRUE(filler.isConnected());

    RecordConnection connection;
    ASSERT_TRUE(connection.connectTo(server.port()));
    connection.poll(reef::NetDelegate::kConnectTimeoutSeconds);  // 30 s elapsed, not past it
    connection.poll(0.5f);                                        // starts at exactly 30 s: goes on
    EXPECT_EQ(connection.getState(), reef::NetState::Connecting);
    EXPECT_EQ(connection.events, "");
    // close() on a pending connect changes nothing, so the timeout below still fires.
    connection.close();  // only a connected link closes
    EXPECT_EQ(connection.getState(), reef::NetState::Connecting);
    connection.poll(0.0f);  // starts at 30.5 s
    EXPECT_EQ(connection.getState(), reef::NetState::Disconnected);
    EXPECT_EQ(connection.events, "timeout;");

    // A new attempt counts from zero again.
    ASSERT_TRUE(connection.connectTo(server.port()));
    // The second attempt goes 29, then 29 + 1.5 = 30.5. The first of these polls starts at 29 and
    // the second at 30.5, so the timeout comes only on the poll after them.
    connection.poll(29.0f);
    connection.poll(1.5f);
    EXPECT_EQ(connection.getState(), reef::NetState::Connecting);
    connection.poll(0.0f);
    EXPECT_EQ(connection.getState(), reef::NetState::Disconnected);
}

// The listener is destroyed at the end of its scope, leaving a port with nothing behind it.
TEST(NetDelegate, RefusedConnectFailsThroughThePoll)
{
    uint16_t port;
    {
        LoopbackServer gone;
        port = gone.port();
    }
    RecordConnection connection;
    ASSERT_TRUE(connection.connectTo(port));  // loopback reports the refusal after connect returns
    EXPECT_EQ(connection.getState(), reef::NetState::Connecting);
    // connect() returned true, so the refusal only appears when a later poll finds it.
    pollUntil(connection, [&] { return connection.getState() != reef::NetState::Connecting; });
    EXPECT_EQ(connection.getState(), reef::NetState::ConnectFailed);
    // A single failure event is logged, with no timeout and no disconnect event.
    EXPECT_EQ(connection.events, "failed4;");
    EXPECT_FALSE(connection.isConnected());
}

// Each test in this fixture starts with connection linked to the one peer that server has
// accepted.
class ConnectionLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(connection.connectTo(server.port()));
        ASSERT_TRUE(server.accept());
        pollUntil(connection, [&] { return connection.isConnected(); });
        ASSERT_TRUE(connection.isConnected());
    }

    RecordConnection connection;
    LoopbackServer server;
};

// The second read is offered from the same buffer offset 4, so the unconsumed 5 and 6 are not
// moved between reads. Byte 9 is still pending at the end.
TEST_F(ConnectionLink, IncompleteBytesAreOfferedAgainJoinedWithTheNext)
{
    EXPECT_FALSE(connection.connectTo(server.port()));  // already connected: nothing changes
    EXPECT_TRUE(connection.isConnected());

    server.write({1, 2, 3, 4, 5, 6});
    pollUntil(connection, [&] { return connection.offers.size() == 1; });
    server.write({7, 8, 9});
    pollUntil(connection, [&] { return connection.offers.size() == 2; });

    ASSERT_EQ(connection.offers.size(), 2u);
    EXPECT_EQ(connection.offers[1], (Bytes{5, 6, 7, 8, 9}));
    EXPECT_EQ(connection.offerStarts[1], connection.offerStarts[0] + 4);  // same read offset
    EXPECT_EQ(connection.consumed, (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(ConnectionLink, NothingIsQueuedWithoutDataOrLink)
{
    // A null pointer or a zero length queues nothing, so only the 2 bytes of "ok" reach the peer.
    connection.send(nullptr, 4);
    connection.send("abc", 0);
    connection.send("ok", 2);
    EXPECT_EQ(server.readExactly(connection, 2), bytesOf("ok"));

    RecordConnection idle;
    idle.send("dropped", 7);  // never connected
    // An unconnected delegate takes no data and stays in its initial Closed state.
    EXPECT_EQ(idle.getState(), reef::NetState::Closed);
}

TEST_F(ConnectionLink, LargeBlockGoesOutOverSeveralStepsBeforeTheNext)
{
    // 8 << 20 is 8,388,608 bytes. readExactly polls the connection while it reads, and each poll
    // writes a further part of the queue.
    const Bytes big = pattern(8 << 20, 1);  // far more than one send takes on loopback
    connection.send(big.data(), big.size());
    connection.send("tail", 4);
    Bytes got = server.readExactly(connection, big.size() + 4);
    ASSERT_EQ(got.size(), big.size() + 4);
    EXPECT_TRUE(std::equal(big.begin(), big.end(), got.begin()));
    // "tail" comes after the whole block, so queued blocks keep their order.
    EXPECT_EQ(Bytes(got.end() - 4, got.end()), bytesOf("tail"));
}

TEST_F(ConnectionLink, NewLinkStartsWithEmptyQueueAndBuffer)
{
    // Four bytes are consumed and byte 5 is left in the read buffer.
    server.write({1, 2, 3, 4, 5});  // one byte stays pending
    pollUntil(connection, [&] { return connection.offers.size() == 1; });
    connection.send("old link", 8);  // queued, never written
    connection.close();
    EXPECT_EQ(connection.getState(), reef::NetState::Disconnected);
    // A local close of a live link ends in Disconnected and fires disconnected.
    EXPECT_EQ(connection.events, "connected;disconnected;");
    server.closePeer();

    ASSERT_TRUE(connection.connectTo(server.port()));
    ASSERT_TRUE(server.accept());
    pollUntil(connection, [&] { return connection.isConnected(); });
    connection.send("new", 3);
    // Only "new" arrives, so the old link's queued "old link" was dropped.
    EXPECT_EQ(server.readExactly(connection, 3), bytesOf("new"));
    server.write({6, 7, 8, 9});
    pollUntil(connection, [&] { return connection.offers.size() == 2; });
    ASSERT_EQ(connection.offers.size(), 2u);
    // Byte 5 from the old link is not joined to this offer.
    EXPECT_EQ(connection.offers[1], (Bytes{6, 7, 8, 9}));
}

// A block is taken only on a live link: once the peer's close has arrived, read or not, nothing is
// queued. A block taken before it goes out before the poll reads the close (the peer here still
// reads after ending its side).
TEST_F(ConnectionLink, BlocksAreTakenOnlyOnALiveLinkAndGoOutBeforeTheCloseIsRead)
{
    // send returns true because the link is live and the block is queued.
    EXPECT_TRUE(connection.send("shot", 4));
    server.write({1, 2, 3, 4});
    server.endWriting();
    ASSERT_TRUE(waitForPeerClose(connection));
    EXPECT_TRUE(connection.isConnected()) << "the close is not read yet";
    // The peer's close has reached the socket, so this block is refused even though no poll has
    // read the close yet.
    EXPECT_FALSE(connection.send("late", 4));
    // This one poll reads 1..4, writes the queued "shot" and then reads the end of stream, which
    // ends in Closed.
    connection.poll(0.0f);
    EXPECT_EQ(connection.getState(), reef::NetState::Closed);
    EXPECT_EQ(connection.consumed, (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(server.read(), bytesOf("shot"));
}

TEST_F(ConnectionLink, PeerCloseEndsTheLink)
{
    server.closePeer();
    // When the peer closes, the state becomes Closed. A local close gives Disconnected instead.
    pollUntil(connection, [&] { return !connection.isConnected(); });
    EXPECT_EQ(connection.getState(), reef::NetState::Closed);
    EXPECT_EQ(connection.events, "connected;disconnected;");
}

TEST(NetDelegate, PollHookRunsFromConnectUntilTheLinkEnds)
{
    g_hookCalls.clear();
    // The hook is static for every NetDelegate, so the test clears it again at the end so that
    // other tests are not affected.
    reef::NetDelegate::setPollHook([](reef::NetDelegate* c, bool run) { g_hookCalls.emplace_back(c, run); });
    {
        LoopbackServer server;
        RecordConnection connection;
        ASSERT_TRUE(connection.connectTo(server.port()));
        ASSERT_TRUE(server.accept());
        pollUntil(connection, [&] { return connection.isConnected(); });
        // By the time the link is up, exactly one call has been made: (connection, true).
        EXPECT_EQ(g_hookCalls.size(), 1u);
        connection.close();
        // close() makes the (connection, false) call at once, without a poll.
        ASSERT_EQ(g_hookCalls.size(), 2u);
        EXPECT_EQ(g_hookCalls[0], (std::pair<reef::NetDelegate*, bool>(&connection, true)));
        EXPECT_EQ(g_hookCalls[1], (std::pair<reef::NetDelegate*, bool>(&connection, false)));
    }
    reef::NetDelegate::setPollHook(nullptr);
}

// The hook as the director's glue installs it: poll() every frame on the scheduler.
reef::Scheduler* g_scheduler = nullptr;

TEST(NetDelegate, PollRunsAsAPerFrameTimerOfTheScheduler)
{
    reef::Scheduler scheduler;
    // The hook lambda captures nothing, so it reaches the scheduler through this global.
    g_scheduler = &scheduler;
    reef::NetDelegate::setPollHook([](reef::NetDelegate* c, bool run) {
        if (run) {
            // An interval of 0 with no pause makes poll run on every scheduler update for c.
            g_scheduler->schedule(REEF_SCHEDULE_SELECTOR(reef::NetDelegate::poll), c, 0.0f, false);
        } else {
            g_scheduler->unschedule(REEF_SCHEDULE_SELECTOR(reef::NetDelegate::poll), c);
        }
    });
    {
        LoopbackServer server;
        RecordConnection connection;
        ASSERT_TRUE(connection.connectTo(server.port()));
        ASSERT_TRUE(server.accept());
        for (int i = 0; i < LoopbackServer::kWaitMs && !connection.isConnected(); ++i) {
            // Each update passes 0.016 s to poll, which counts toward the connect timeout.
            scheduler.update(0.016f);
            ::usleep(1000);
        }
        ASSERT_TRUE(connection.isConnected());
        server.write({1, 2, 3, 4});
        for (int i = 0; i < LoopbackServer::kWaitMs && connection.consumed.empty(); ++i) {
            scheduler.update(0.016f);
            ::usleep(1000);
        }
        EXPECT_EQ(connection.consumed, (Bytes{1, 2, 3, 4}));

        server.closePeer();  // the poll ends the link, taking itself off the scheduler
        for (int i = 0; i < LoopbackServer::kWaitMs && connection.isConnected(); ++i) {
            scheduler.update(0.016f);
            ::usleep(1000);
        }
        EXPECT_EQ(connection.getState(), reef::NetState::Closed);
    }
    scheduler.update(0.016f);  // nothing left to poll: the connection is gone
    // The hook is cleared before g_scheduler is reset, because the hook dereferences g_scheduler.
    reef::NetDelegate::setPollHook(nullptr);
    g_scheduler = nullptr;
}

}  // namespace
