// The base layer's link watcher against the local world (tools/world) on loopback: losses that add
// up, the wait carried over, a link dropped by the world and restored with a new logon, no logon
// while no account is stored, no password in any log, and no reply reaching a destroyed screen.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <new>
#include <string>
#include <thread>

#include "ScreensTestSupport.h"
#include "base/AutoreleasePool.h"
#include "base/Scheduler.h"
#include "game/handle/Screens.h"
#include "game/handle/WorldProcess.h"
#include "handle/BaseLayer.h"
#include "handle/ClientKernel.h"
#include "handle/ClientPlazz.h"

namespace reef {
namespace {

using handle_test::digestField;
using handle_test::field;
using handle_test::LogCapture;
using handle_test::md5Hex;
using handle_test::occurrences;
using handle_test::pump;
using handle_test::WorldProcess;

// A screen with nothing of its own.
class WatchingScreen : public CBaseLayer {
public:
    static WatchingScreen* create()
    {
        auto* screen = new (std::nothrow) WatchingScreen();
        if (screen != nullptr && screen->init()) {
            screen->autorelease();
            return screen;
        }
        delete screen;
        return nullptr;
    }
};

const std::vector<std::string> kWorldOptions = {"--service", "login", "--account", "tester:secret",
                                                "--heartbeat-interval", "0.3", "--idle-timeout", "30",
                                                "--max-lifetime", "120"};

class LinkWatcherWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::headlessDirector() == nullptr) {
            GTEST_SKIP() << "no headless GL context";
        }
        ASSERT_FALSE(screens_test::resourceRoot().empty()) << "the test pictures could not be made";
        // After the director exists: making it installs the console's log sink.
        capture = std::make_unique<LogCapture>();
        ASSERT_TRUE(world.start(kWorldOptions)) << world.log();
        port = std::to_string(world.port());
        ::setenv(CSocketMission::kLoginHostVariable, "127.0.0.1", 1);
        ::setenv(CSocketMission::kLoginPortVariable, port.c_str(), 1);
        kernel = CClientKernel::getInstance();
        mission = kernel->GetSocketMission();
        CClientKernel::SetScheduler(&scheduler);
        kernel->Close();
        kernel->SetInRoom(false);
        storeAccount(true);
        screen = WatchingScreen::create();
        ASSERT_NE(screen, nullptr);
        screen->retain();
    }

    void TearDown() override
    {
        if (screen != nullptr) {
            screen->release();
        }
        if (kernel != nullptr) {
            kernel->Close();
            CClientKernel::SetScheduler(nullptr);
        }
        ::unsetenv(CSocketMission::kLoginHostVariable);
        ::unsetenv(CSocketMission::kLoginPortVariable);
        const std::string log = world.stop() + restarted.stop();
        EXPECT_EQ(occurrences(log, "check failure:"), 0u) << log;
        // The password and its digest reach neither log.
        EXPECT_EQ(LogCapture::all().find(md5Hex("secret")), std::string::npos);
        EXPECT_EQ(LogCapture::all().find("secret"), std::string::npos);
        EXPECT_EQ(log.find(md5Hex("secret")), std::string::npos);
    }

    void storeAccount(bool stored)
    {
        ClientPlazz::getInstance()->SetLoginInfo(field(stored ? u"tester" : u"", 64).data(),
                                                 digestField(stored ? "secret" : "").data());
    }
    bool connected() { return kernel->GetSocketEngine()->IsConnected(); }
    // One frame of the screen: the link's poll and the watcher, dt seconds of game time.
    void frame(float dt)
    {
        scheduler.update(dt);
        screen->onLinkEx(dt);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Frames of 0.1 s until done holds; false after the budget.
    bool frames(const std::function<bool()>& done, int budget = 600)
    {
        for (int i = 0; i < budget && !done(); ++i) {
            frame(0.1f);
        }
        return done();
    }
    void logOn()
    {
        ASSERT_TRUE(mission->CreateConnect());
        ASSERT_TRUE(pump(scheduler, [&] { return connected(); }));
        screen->setNetWaiting(true);
        mission->SendSocketLogin(screen);
        ASSERT_TRUE(pump(scheduler, [&] { return !screen->isNetWaiting(); })) << world.log();
    }

    WorldProcess world;
    WorldProcess restarted;
    std::string port;
    std::unique_ptr<LogCapture> capture;
    Scheduler scheduler;
    CClientKernel* kernel = nullptr;
    CSocketMission* mission = nullptr;
    WatchingScreen* screen = nullptr;
};

TEST_F(LinkWatcherWorld, LossesAddUpAndTheWaitCarriesOver)
{
    logOn();
    // Down 0.3 s, up, down 0.3 s: together past 0.5 s, so the link counts as lost.
    kernel->Close();
    screen->onLinkEx(0.3f);
    EXPECT_FALSE(screen->isLinkLost());
    ASSERT_TRUE(mission->CreateConnect());
    ASSERT_TRUE(pump(scheduler, [&] { return connected(); }));
    screen->onLinkEx(0.3f);
    EXPECT_FLOAT_EQ(screen->getLinkTime(), 0.3f);
    kernel->Close();
    screen->onLinkEx(0.3f);
    EXPECT_TRUE(screen->isLinkLost());
    EXPECT_EQ(screen->getLinkStep(), 0);
    EXPECT_FLOAT_EQ(screen->getLinkTime(), 0.0f);
    EXPECT_EQ(LogCapture::count("net have been nolink----!"), 1u);

    // The next step asks for the reconnect; 0.9 s pass before the link is back.
    const size_t logons = occurrences(world.log(), "logon of 'tester'");
    screen->onLinkEx(0.1f);
    EXPECT_EQ(screen->getLinkStep(), 1);
    EXPECT_EQ(LogCapture::count("onLinkEx"), 1u);
    screen->onLinkEx(0.9f);
    EXPECT_EQ(screen->getLinkStep(), 1);
    ASSERT_TRUE(pump(scheduler, [&] { return connected(); }));
    screen->onLinkEx(0.1f);
    EXPECT_FALSE(screen->isLinkLost());
    EXPECT_EQ(screen->getLinkStep(), 2);
    EXPECT_EQ(LogCapture::count("m_s_link_step == 1"), 1u);
    EXPECT_FLOAT_EQ(screen->getLinkTime(), 0.9f) << "kept for the next loss";
    // The mission logs on again with the stored account.
    ASSERT_TRUE(pump(scheduler, [&] { return occurrences(world.log(), "logon of 'tester'") > logons; }))
        << world.log();

    // The next loss is marked at once.
    kernel->Close();
    screen->onLinkEx(0.01f);
    EXPECT_TRUE(screen->isLinkLost());
}

TEST_F(LinkWatcherWorld, ALinkDroppedByTheWorldIsRestoredWithANewLogon)
{
    logOn();
    world.stop();  // the world goes away: the link drops
    ASSERT_TRUE(frames([&] { return screen->isLinkLost(); }));
    // With nothing to connect to, a reconnect is asked for again after every 1.5 s of waiting.
    ASSERT_TRUE(frames([&] { return LogCapture::count("onLinkEx") >= 3; }));
    EXPECT_GE(LogCapture::count("m_s_link_step == 0"), 2u);

    // The world comes back on the same port: the watcher's next reconnect finds it and logs on again.
    ASSERT_TRUE(restarted.start([&] {
        std::vector<std::string> options = kWorldOptions;
        options.insert(options.end(), {"--port", port});
        return options;
    }())) << restarted.log();
    ASSERT_TRUE(frames([&] { return !screen->isLinkLost() && screen->getLinkStep() == 2; })) << restarted.log();
    ASSERT_TRUE(frames([&] { return occurrences(restarted.log(), "logon of 'tester'") == 1; })) << restarted.log();
    EXPECT_GE(LogCapture::count("m_s_link_step == 1"), 1u);
}

TEST_F(LinkWatcherWorld, NoLogonIsSentWhileNoAccountIsStored)
{
    storeAccount(false);
    // Never connected: the link counts as lost, but there is no logon to restore.
    ASSERT_TRUE(frames([&] { return LogCapture::count("no account stored") >= 2; }));
    EXPECT_EQ(LogCapture::count("onLinkEx\n") + LogCapture::count("CSocketMission::RecoverSocketConnect"), 0u);
    EXPECT_EQ(occurrences(world.log(), "accepted"), 0u);
    EXPECT_EQ(occurrences(world.log(), "recv main=100 sub=2"), 0u);

    // Once an account is stored, the next round reconnects and logs on with it.
    storeAccount(true);
    ASSERT_TRUE(frames([&] { return occurrences(world.log(), "logon of 'tester'") == 1; })) << world.log();
    ASSERT_TRUE(frames([&] { return screen->getLinkStep() == 2; }));
}

TEST_F(LinkWatcherWorld, ADestroyedScreenHearsNoReply)
{
    logOn();
    WatchingScreen* dialog = WatchingScreen::create();
    dialog->retain();
    mission->SetBankCallback(dialog);
    dialog->release();  // the last reference: the screen is destroyed here
    PoolManager::getInstance()->getCurrentPool()->clear();
    const size_t lists = LogCapture::count("SUB_MB_LIST_FINISH 527");
    mission->SendBankQueryInfo();
    // The reply arrives and goes nowhere (ASan would see a freed screen).
    ASSERT_TRUE(pump(scheduler, [&] { return LogCapture::count("SUB_MB_LIST_FINISH 527") > lists; })) << world.log();
}

}  // namespace
}  // namespace reef
