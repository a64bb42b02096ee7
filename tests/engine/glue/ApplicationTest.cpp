// The application object (language, platform, URLs), the display link's frame intervals and the frame
// pacer it runs on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <tuple>
#include <vector>
#include <string>

#include "base/ObjectFactory.h"
#include "director/Director.h"
#include "platform/Application.h"
#include "platform/ios/DirectorCaller.h"
#include "platform/linux/FramePacer.h"
#include "platform/linux/RunLoop.h"
#include "platform/linux/UrlOpener.h"

namespace reef {
namespace {

// The result of the launch hook comes from the `launches` field, so a test can make run() fail at
// start-up.
class TestApplication : public Application {
public:
    bool applicationDidFinishLaunching() override { return launches; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    bool launches = true;
};

// Sets the four locale variables for one test and restores them afterwards.
class LocaleEnvironment {
public:
    // Saves each variable's value and whether it was set at all, then unsets it, so each test
    // starts with no locale set.
    LocaleEnvironment()
    {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            _saved.emplace_back(name, value ? std::string(value) : std::string(), value != nullptr);
            unsetenv(name);
        }
    }
    // Restores the saved state; the presence flag keeps an unset variable from coming back as an
    // empty one.
    ~LocaleEnvironment()
    {
        for (const auto& [name, value, present] : _saved) {
            if (present) {
                setenv(name.c_str(), value.c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    static void set(const char* name, const char* value) { setenv(name, value, 1); }
    static void clear()
    {
        for (const char* name : kNames) {
            unsetenv(name);
        }
    }

private:
    // The order matches the lookup tested below: LANGUAGE first, then LC_ALL, LC_MESSAGES and
    // LANG.
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::tuple<std::string, std::string, bool>> _saved;
};

TEST(ApplicationTest, LanguageFromTheEnvironment)
{
    LocaleEnvironment environment;
    TestApplication app;
    struct Case {
        const char* variable;
        const char* value;
        const char* code;
        LanguageType language;
    };
    // Only the leading letters before '_', '-', '.' or '@' make up the code. "sv" is not mapped
    // and falls back to ENGLISH, "fil" is cut to "fi" and also gives ENGLISH, and "C" reports
    // "en".
    const Case cases[] = {
        {"LANG", "zh_CN.UTF-8", "zh", LanguageType::CHINESE},
        {"LANG", "zh_TW.Big5", "zh", LanguageType::CHINESE},
        {"LANGUAGE", "zh-Hant-HK:en", "zh", LanguageType::CHINESE},
        {"LC_ALL", "sv_SE.UTF-8", "sv", LanguageType::ENGLISH},  // not in the table
        {"LC_MESSAGES", "nb_NO", "nb", LanguageType::NORWEGIAN},
        {"LANG", "uk_UA@euro", "uk", LanguageType::UKRAINIAN},
        {"LANG", "fil_PH", "fi", LanguageType::ENGLISH},  // three letters are cut to two
        {"LANG", "C", "en", LanguageType::ENGLISH},
        {"LANG", "ja", "ja", LanguageType::JAPANESE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Clearing first means only the case's variable is set, so earlier cases cannot take
        // precedence.
        LocaleEnvironment::clear();
        LocaleEnvironment::set(c.variable, c.value);
        const char* code = app.getCurrentLanguageCode();
        EXPECT_STREQ(code, c.code);
        EXPECT_LE(std::strlen(code), 2u);
        EXPECT_EQ(app.getCurrentLanguage(), c.language);
    }

    // LANGUAGE wins over the others, which are read in their order.
    LocaleEnvironment::clear();
    LocaleEnvironment::set("LANG", "de_DE");
    LocaleEnvironment::set("LC_MESSAGES", "fr_FR");
    EXPECT_EQ(app.getCurrentLanguage(), LanguageType::FRENCH);
    LocaleEnvironment::set("LANGUAGE", "ko");
    EXPECT_EQ(app.getCurrentLanguage(), LanguageType::KOREAN);
    LocaleEnvironment::clear();
    EXPECT_EQ(app.getCurrentLanguage(), LanguageType::ENGLISH);
}

TEST(ApplicationTest, PlatformIsThePhoneAndTheSharedPointerFollowsTheObject)
{
    {
        TestApplication first;
        // The shared pointer is set by the constructor and reads nullptr again once the object
        // leaves scope.
        EXPECT_EQ(Application::getInstance(), &first);
        EXPECT_EQ(first.getTargetPlatform(), Application::Platform::OS_IPHONE);
        EXPECT_EQ(static_cast<int>(first.getTargetPlatform()), 4);
    }
    EXPECT_EQ(Application::getInstance(), nullptr);
}

TEST(ApplicationTest, OpenURLRecordsAllowedSchemesOnlyAndNeverLaunchesUnlessEnabled)
{
    TestApplication app;
    // Clears the record of opened URLs and sets the one extra scheme accepted besides http and
    // https.
    UrlOpener::clearOpenedURLs();
    UrlOpener::setAppScheme("reedPay");
    struct Case {
        const char* url;
        bool accepted;
    };
    // Schemes match case-insensitively ("HTTPS", "reedpay" against "reedPay"). Accepted URLs are
    // recorded exactly as given, shell characters included. file, javascript, a leading dash, the
    // empty string and an empty scheme are all refused.
    const Case cases[] = {
        {"http://127.0.0.1/pay?a=1;b=$(reboot)", true},
        {"HTTPS://example.org/", true},
        {"reedpay://result?code=9000", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"", false},
        {":nothing", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(app.openURL(c.url), c.accepted);
    }
    EXPECT_EQ(UrlOpener::getOpenedURLs(),
              (std::vector<std::string>{"http://127.0.0.1/pay?a=1;b=$(reboot)", "HTTPS://example.org/",
                                        "reedpay://result?code=9000"}));
    // With the app scheme cleared, its URLs are refused again.
    UrlOpener::setAppScheme("");
    EXPECT_FALSE(app.openURL("reedpay://result"));
}

TEST(DisplayLinkTest, AnimationIntervalsBecomeWholeRefreshesOfAtLeastOne)
{
    struct Case {
        double seconds;
        int interval;
    };
    // Seconds become whole refreshes at 60 per second with a floor of 1: 0.25 s gives 15 and 1/120
    // gives 1. Zero, negative and NaN all give 1, and 1e300 stops at the largest int instead of
    // overflowing.
    const Case cases[] = {
        {1.0 / 60, 1},
        {1.0 / 30, 2},
        {0.25, 15},  // the director's paused rate: four frames per second
        {1.0 / 120, 1},
        {0.0, 1},
        {-1.0, 1},
        {std::numeric_limits<double>::quiet_NaN(), 1},
        {1e300, std::numeric_limits<int>::max()},
    };
    TestApplication app;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        app.setAnimationInterval(c.seconds);
        // Every setAnimationInterval call leaves one shared caller whose display link is scheduled
        // with the new interval.
        DirectorCaller* caller = DirectorCaller::sharedDirectorCaller();
        EXPECT_EQ(caller->interval(), c.interval);
        ASSERT_NE(caller->displayLink(), nullptr);
        EXPECT_EQ(caller->displayLink()->getFrameInterval(), c.interval);
        EXPECT_TRUE(caller->displayLink()->isScheduled());
    }
    // Destroying the caller leaves nothing scheduled on the main run loop.
    DirectorCaller::destroy();
    EXPECT_EQ(RunLoop::main().scheduledCount(), 0u);
}

TEST(DisplayLinkTest, DirectorHandsItsIntervalToTheApplication)
{
    TestApplication app;
    Director* director = Director::getInstance();
    // The director forwards 1/30 s, which the caller turns into 2 refreshes.
    director->setAnimationInterval(1.0 / 30);
    director->startAnimation();
    EXPECT_EQ(DirectorCaller::sharedDirectorCaller()->interval(), 2);

    // Pausing switches to 0.25 s, or 15 refreshes, and resuming brings back the earlier 2.
    director->pause();  // the paused director runs at four frames per second
    EXPECT_EQ(DirectorCaller::sharedDirectorCaller()->interval(), 15);
    director->resume();
    EXPECT_EQ(DirectorCaller::sharedDirectorCaller()->interval(), 2);

    director->stopAnimation();
    DirectorCaller::destroy();
}

TEST(DisplayLinkTest, EveryStartReplacesTheLinkSoOneStaysScheduled)
{
    DirectorCaller* caller = DirectorCaller::sharedDirectorCaller();
    caller->setAnimationInterval(1.0 / 30);
    // A second start replaces the first link rather than adding one, so exactly one link stays
    // scheduled and it keeps the interval 2.
    caller->startMainLoop();
    caller->startMainLoop();
    EXPECT_EQ(RunLoop::main().scheduledCount(), 1u);
    EXPECT_TRUE(RunLoop::main().contains(caller->displayLink()));
    EXPECT_EQ(caller->displayLink()->getFrameInterval(), 2);

    // Stopping the main loop unschedules the link.
    caller->stopMainLoop();
    EXPECT_EQ(RunLoop::main().scheduledCount(), 0u);
    DirectorCaller::destroy();
}

TEST(DisplayLinkTest, RunWithoutLaunchStartsNoLoop)
{
    TestApplication app;
    // With the launch hook failing, run() returns 0 and schedules no loop, yet the widget classes
    // are already registered by then.
    app.launches = false;
    DirectorCaller::destroy();
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(RunLoop::main().scheduledCount(), 0u);
    // Start-up registers the widget classes with the object factory before the game's code runs.
    EXPECT_TRUE(ObjectFactory::getInstance()->isRegistered("TextField"));
}

TEST(FramePacerTest, ScheduledPacersFireFromTheRunLoopAndMayEndThemselves)
{
    int ticks = 0;
    FramePacer pacer([&ticks]() { ++ticks; });
    // A manual tick runs the callback at once, so the 3 loop runs below bring the count to 4.
    pacer.tick();  // the manual tick works whether scheduled or not
    EXPECT_EQ(ticks, 1);

    // An interval of 0 is raised to 1.
    pacer.setFrameInterval(0);
    EXPECT_EQ(pacer.getFrameInterval(), 1);
    pacer.addToRunLoop(RunLoop::main());
    EXPECT_EQ(RunLoop::main().run(3), 3u);
    EXPECT_EQ(ticks, 4);

    // The count of 0 checked at the end depends on the invalidated pacer no longer being
    // scheduled.
    pacer.invalidate();

    // A pacer whose tick destroys it leaves the loop cleanly.
    std::unique_ptr<FramePacer> doomed;
    // The callback resets the owning pointer, destroying the pacer from inside its own tick.
    // run(1) must still report one tick and leave nothing scheduled.
    doomed = std::make_unique<FramePacer>([&doomed]() { doomed.reset(); });
    doomed->addToRunLoop(RunLoop::main());
    EXPECT_EQ(RunLoop::main().run(1), 1u);
    EXPECT_EQ(doomed, nullptr);
    EXPECT_EQ(RunLoop::main().scheduledCount(), 0u);
}

}  // namespace
}  // namespace reef
