// The client's lockstep link against the local world run on its frames: a game link the client ends
// is reported in the next frame's line, and the world answers that frame only once it has handled
// the link's end.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "Lockstep.h"
#include "game/handle/WorldProcess.h"
#include "handle/InetAddress.h"
#include "handle/NetDelegate.h"

namespace {

// A game link that takes whatever the world sends.
class TakingLink : public reef::NetDelegate {
public:
    int onMessageReceived(uint8_t* /*data*/, int length) override { return length; }
};

uint16_t boundPort(int fd)
{
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    return ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 ? ntohs(address.sin_port) : 0;
}

TEST(LockstepWorld, ALinkTheClientEndsIsReportedAndTheWorldHandlesItsEndBeforeTheFrame)
{
    char folder[] = "/tmp/reef-lockstep-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string portFile = std::string(folder) + "/lockstep.port";
    handle_test::WorldProcess world;
    // The world writes its lockstep port before its game port, which start() waits for.
    ASSERT_TRUE(world.start({"--service", "echo", "--max-lifetime", "60", "--lockstep-port-file", portFile}))
        << world.log();
    const std::string controlPort = handle_test::readTextFile(portFile);
    ASSERT_FALSE(controlPort.empty()) << world.log();

    {
        Lockstep lockstep;
        std::string error;
        ASSERT_TRUE(lockstep.connect(static_cast<uint16_t>(std::stoi(controlPort)), error)) << error;
        std::unique_ptr<TakingLink, void (*)(TakingLink*)> link(new TakingLink(), [](TakingLink* l) { l->release(); });
        reef::InetAddress address;
        address.setIp("127.0.0.1");
        address.setPort(world.port());
        link->setInetAddress(address);
        ASSERT_TRUE(link->connect());
        const std::string port = std::to_string(boundPort(link->descriptor()));
        ASSERT_TRUE(lockstep.sync(1)) << world.log();  // the world has accepted the link
        link->poll(0.0f);
        ASSERT_TRUE(link->isConnected());

        link->close();
        ASSERT_TRUE(lockstep.sync(2)) << world.log();
        // Read as the world answered frame 2: it had the report and the link's end was handled.
        const std::string log = world.log();
        EXPECT_EQ(handle_test::occurrences(log, "lockstep frame 2: the client ended its link from port " + port), 1u)
            << log;
        EXPECT_EQ(handle_test::occurrences(log, "(127.0.0.1:" + port + ") heartbeats sent="), 1u) << log;
        ASSERT_TRUE(lockstep.sync(3)) << world.log();
        EXPECT_EQ(handle_test::occurrences(world.log(), "the client ended its link"), 1u) << "reported once";
    }
    world.stop();
    std::remove(portFile.c_str());
    ::rmdir(folder);
}

}  // namespace
