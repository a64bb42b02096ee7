// The client's transport against the local world (tools/world), over loopback: the world is
// written apart from this code, so both ends agreeing on every packet checks the wire format.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PeerLink.h"
#include "handle/SocketkEngineImpl.h"

// The parent's environment, copied into the child's with some variables left out.
extern char** environ;

using namespace handle_test;

namespace {

// How long SetUp waits for the world to write its port file before the test fails.
constexpr auto kStartWait = std::chrono::seconds(20);
// How long the test pumps the engine while waiting for every echo and the heartbeats.
constexpr auto kTalkWait = std::chrono::seconds(20);

// Yields an empty string while the file does not exist yet or is still empty, which the port loop
// in SetUp relies on.
std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The search restarts one byte after each hit, so overlapping matches count: "aa" occurs twice in
// "aaa".
size_t countOf(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) {
        ++n;
    }
    return n;
}

// Starts the world on a free port for one test and stops it afterwards.
class WorldLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the XXXXXX in place, so the array holds the real directory name
        // afterwards.
        char dirTemplate[] = "/tmp/reef-world-XXXXXX";
        ASSERT_NE(::mkdtemp(dirTemplate), nullptr);
        _dir = dirTemplate;
        _portFile = _dir + "/port";
        _logFile = _dir + "/world.log";

        const std::string tools = std::string(REEF_SOURCE_DIR) + "/tools";
        // Port 0 is passed together with a port file, and SetUp takes the actual port only from
        // that file.
        std::vector<std::string> args = {"/usr/bin/python3", "-m", "world", "--port", "0", "--port-file",
                                         _portFile, "--log", _logFile, "--service", "echo",
                                         "--heartbeat-interval", "0.1", "--idle-timeout", "30",
                                         "--max-lifetime", "120"};
        // PYTHONPATH points at the tools directory; any inherited PYTHON* or LD_PRELOAD variables
        // are dropped so they cannot override these settings or change the child.
        std::vector<std::string> env = {"PYTHONPATH=" + tools, "PYTHONDONTWRITEBYTECODE=1"};
        for (char** e = environ; *e; ++e) {
            if (std::strncmp(*e, "PYTHON", 6) != 0 && std::strncmp(*e, "LD_PRELOAD", 10) != 0) {
                env.emplace_back(*e);
            }
        }
        // These pointers point into args and env, which must stay alive and unchanged until
        // posix_spawn returns.
        std::vector<char*> argv, envp;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        for (auto& e : env) {
            envp.push_back(e.data());
        }
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        // posix_spawn does not search PATH, so argv[0] must be a full path.
        ASSERT_EQ(::posix_spawn(&_pid, argv[0], nullptr, nullptr, argv.data(), envp.data()), 0);

        const auto deadline = std::chrono::steady_clock::now() + kStartWait;
        while (_port == 0 && std::chrono::steady_clock::now() < deadline) {
            const std::string text = readFile(_portFile);
            if (!text.empty()) {
                _port = static_cast<uint16_t>(std::stoi(text));
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        // On timeout the world's log is printed to show why it did not start.
        ASSERT_NE(_port, 0) << "the world did not start: " << readFile(_logFile);
    }

    void TearDown() override
    {
        // Safe to reach after a test already called stopWorld, since _pid is then -1 and only the
        // log is reread.
        stopWorld();
        std::remove(_portFile.c_str());
        std::remove(_logFile.c_str());
        ::rmdir(_dir.c_str());
    }

    // Stops the world and returns its message log.
    std::string stopWorld()
    {
        if (_pid > 0) {
            ::kill(_pid, SIGTERM);
            int status = 0;
            ::waitpid(_pid, &status, 0);
            _pid = -1;
        }
        return readFile(_logFile);
    }

    uint16_t _port = 0;
    pid_t _pid = -1;
    std::string _dir, _portFile, _logFile;
};

TEST_F(WorldLink, PacketsAndHeartbeatsBothWays)
{
    TestEngine engine;
    RecordingSink sink;
    engine.SetReadSink(&sink);
    ASSERT_TRUE(engine.Connect("127.0.0.1", _port));
    pollWhileConnecting(engine);
    ASSERT_TRUE(engine.IsConnected());

    std::vector<Message> sent;
    // 65 messages with payloads of 0 to 64 bytes, each sub id equal to its payload size.
    for (size_t n = 0; n <= 64; ++n) {
        sent.push_back(Message{9, static_cast<uint16_t>(n), pattern(n, 11)});
        ASSERT_TRUE(engine.Send(9, static_cast<uint16_t>(n), sent.back().payload.data(), n));
    }

    // The echo service sends every message back; the world's heartbeats go on meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + kTalkWait;
    std::string log;
    while (std::chrono::steady_clock::now() < deadline && engine.IsConnected()) {
        engine.poll(0.016f);
        log = readFile(_logFile);
        // Stops early once every echo has arrived and the world has logged at least three answered
        // heartbeats.
        if (sink.messages.size() >= sent.size() && countOf(log, "heartbeat echoed ok") >= 3) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(engine.IsConnected());
    // Equality also checks order and that no heartbeat reached the sink.
    EXPECT_EQ(sink.messages, sent);  // heartbeats are answered, not handed on
    EXPECT_TRUE(engine.Close());

    // The world is stopped before the last checks so its log is complete.
    log = stopWorld();
    // The key shows up in exactly one logged packet, the first one (sub 0), as the next check also
    // requires.
    EXPECT_EQ(countOf(log, "key=A55A3C96"), 1u) << log;
    EXPECT_NE(log.find("recv main=9 sub=0 size=0 key=A55A3C96 payload=[]"), std::string::npos) << log;
    EXPECT_NE(log.find("recv main=9 sub=64 size=64 payload=[0b 12 19"), std::string::npos) << log;
    EXPECT_GE(countOf(log, "heartbeat echoed ok"), 3u) << log;
    EXPECT_EQ(log.find("mismatch"), std::string::npos) << log;
    EXPECT_EQ(log.find("wire error"), std::string::npos) << log;
}

}  // namespace
