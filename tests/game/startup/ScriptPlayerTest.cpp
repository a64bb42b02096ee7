// The client's input script: parsing, and what each command does tick by tick.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ScriptPlayer.h"

namespace {

// Records what the script asks of the client, one text per call.
class RecordingHost : public ScriptHost {
public:
    // The phase indexes names, so the first tick of tap 100 200 records "down 100 200"; %.0f
    // rounds the coordinates to whole numbers so records compare as plain text.
    void touch(TouchPhase phase, float x, float y) override
    {
        const char* names[] = {"down", "move", "up"};
        char text[64];
        std::snprintf(text, sizeof(text), "%s %.0f %.0f", names[static_cast<int>(phase)], x, y);
        calls.push_back(text);
    }
    void typeText(const std::string& text) override { calls.push_back("text " + text); }
    void pressKey(const std::string& name) override { calls.push_back("key " + name); }
    std::string runningSceneName() override { return scene; }
    unsigned framesDrawn() override { return frames; }
    void requestScreenshot(const std::string& path) override { calls.push_back("screenshot " + path); }
    void setBackground(bool background) override { calls.push_back(background ? "background" : "foreground"); }
    bool openURL(const std::string& url) override
    {
        calls.push_back("url " + url);
        // The test still sees the script go on after open-url, even though the host reports false.
        return false;
    }
    // The same two texts are returned on every call.
    std::vector<std::string> shownTexts() override { return {"2600000", "存入成功"}; }

    // Tests clear calls before the ticks they check, and set scene and frames to release the scene
    // and frame waits.
    std::vector<std::string> calls;
    std::string scene;
    unsigned frames = 0;
};

// load takes a path, so the text goes to a temporary file first; each call overwrites the same
// file. EXPECT_TRUE reports a failed load with its error but still returns the player.
ScriptPlayer playerFor(const std::string& text)
{
    const std::string path = ::testing::TempDir() + "player.script";
    std::ofstream(path) << text;
    ScriptPlayer player;
    std::string error;
    EXPECT_TRUE(player.load(path, error)) << error;
    return player;
}

TEST(ScriptPlayer, LinesParseOrNameTheirFault)
{
    struct Case {
        const char* text;
        const char* error;  // "" = parses
    };
    const Case cases[] = {
        {"# only a comment\n\n   \n", ""},
        {"tap 10 20 # trailing comment\ndrag 1 2 3 4\ndrag 1 2 3 4 5\nkey return\n", ""},
        {"text hello world\nwait-scene LoginLayer\nwait-log recv main=100\nopen-url reedPay://x\nquit\n", ""},
        {"tap 10\n", "line 1: needs X Y"},
        {"wait 3\nwait -3\n", "line 2: needs one whole number"},
        {"drag 1 2 3 4 0\n", "line 1: needs X1 Y1 X2 Y2 [TICKS]"},
        {"key space\n", "line 1: needs escape, return or backspace"},
        {"text\n", "line 1: needs a text"},
        {"quit now\n", "line 1: takes no arguments"},
        {"texts\ntexts all\n", "line 2: takes no arguments"},
        {"jump 1 2\n", "line 1: unknown command \"jump\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<ScriptPlayer::Command> commands;
        std::string error;
        EXPECT_EQ(ScriptPlayer::parse(c.text, commands, error), *c.error == '\0');
        EXPECT_EQ(error, c.error);
    }
}

// tap takes two ticks, down then up. drag 0 0 100 50 2 spreads its moves over 2 ticks, halfway to
// 50 25 and then to 100 50. text and key run in the same tick that ends the drag, and wait 2 fills
// that tick's remainder and the next one.
TEST(ScriptPlayer, CommandsActTickByTick)
{
    RecordingHost host;
    ScriptPlayer player = playerFor(
        "tap 100 200\ndrag 0 0 100 50 2\ntext abc\nkey escape\nwait 2\nbackground\nforeground\n"
        "screenshot /tmp/x.png\nopen-url reedPay://y\nframe 5\nwait-scene LoginLayer\nquit\nkey return\n");
    using State = ScriptPlayer::State;
    const std::vector<std::vector<std::string>> perTick = {
        {"down 100 200"},
        {"up 100 200", "down 0 0"},
        {"move 50 25"},
        {"move 100 50", "up 100 50", "text abc", "key escape"},  // then wait 2 begins
        {},
        {"background", "foreground", "screenshot /tmp/x.png"},
        {},  // no frame drawn yet: the screenshot's frame is awaited before the next step
    };
    for (size_t tick = 0; tick < perTick.size(); ++tick) {
        SCOPED_TRACE(tick);
        host.calls.clear();
        EXPECT_EQ(player.tick(host), State::RUNNING);
        EXPECT_EQ(host.calls, perTick[tick]);
    }
    // One drawn frame releases the screenshot step, open-url runs, and frame 5 then holds until
    // framesDrawn reaches 5.
    host.frames = 1;
    host.calls.clear();
    EXPECT_EQ(player.tick(host), State::RUNNING);  // frame 5 waits
    EXPECT_EQ(host.calls, (std::vector<std::string>{"url reedPay://y"}));
    host.frames = 5;
    EXPECT_EQ(player.tick(host), State::RUNNING);  // the scene has not come yet
    host.scene = "LoginLayer";
    host.calls.clear();
    // quit ends the script with QUIT, so the key return after it is never recorded.
    EXPECT_EQ(player.tick(host), State::QUIT);
    EXPECT_TRUE(host.calls.empty());  // nothing after quit runs
}

TEST(ScriptPlayer, WaitsFailAfterTheirTimeoutAndReadTheWorldLogAsItGrows)
{
    RecordingHost host;
    ScriptPlayer sceneWait = playerFor("timeout 3\nwait-scene LoginLayer\n");
    host.scene = "UpdateManager";
    EXPECT_EQ(sceneWait.tick(host), ScriptPlayer::State::RUNNING);
    EXPECT_EQ(sceneWait.tick(host), ScriptPlayer::State::RUNNING);
    EXPECT_EQ(sceneWait.tick(host), ScriptPlayer::State::RUNNING);
    // With timeout 3, the wait stays RUNNING for three ticks and fails on the fourth.
    EXPECT_EQ(sceneWait.tick(host), ScriptPlayer::State::FAILED);

    const std::string log = ::testing::TempDir() + "world.log";
    // The second line has no newline yet, so the first wait cannot match it.
    std::ofstream(log) << "12:00 recv main=1 sub=1\n12:01 recv main=100 sub=2 par";
    ScriptPlayer logWait = playerFor("wait-log main=100 sub=2\nwait-log logon ok\ntext done\n");
    logWait.setWorldLog(log);
    // A line counts once it is complete.
    EXPECT_EQ(logWait.tick(host), ScriptPlayer::State::RUNNING);
    std::ofstream(log, std::ios::app) << "tial\n";
    // Completing the line lets the first wait match, and the second wait starts in the same tick.
    EXPECT_EQ(logWait.tick(host), ScriptPlayer::State::RUNNING);  // the second wait begins
    std::ofstream(log, std::ios::app) << "12:02 logon ok\n";
    host.calls.clear();
    // The match and the text command after it run in one tick, ending with DONE.
    EXPECT_EQ(logWait.tick(host), ScriptPlayer::State::DONE);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"text done"}));

    // Two lines written at once: the first wait uses up its own line only, the second finds the
    // other; a line the first wait passed over is not found again.
    const std::string burst = ::testing::TempDir() + "burst.log";
    std::ofstream(burst) << "status 2 at 1/2\nchair 2 seated\nchair 3 seated\n";
    ScriptPlayer bothWaits = playerFor("timeout 2\nwait-log chair 2 seated\nwait-log status 2\n");
    bothWaits.setWorldLog(burst);
    // Lines are read in order: "status 2 at 1/2" lies before the first match and is used up. The
    // second wait then sees only "chair 3 seated" and fails once timeout 2 runs out.
    EXPECT_EQ(bothWaits.tick(host), ScriptPlayer::State::RUNNING);  // "status 2" came before the match
    EXPECT_EQ(bothWaits.tick(host), ScriptPlayer::State::RUNNING);
    EXPECT_EQ(bothWaits.tick(host), ScriptPlayer::State::FAILED);
    ScriptPlayer inOrder = playerFor("wait-log status 2\nwait-log chair 2 seated\nwait-log chair 3\n");
    inOrder.setWorldLog(burst);
    // All three waits match in a single tick; "chair 3" matches part of a line.
    EXPECT_EQ(inOrder.tick(host), ScriptPlayer::State::DONE);

    ScriptPlayer noLog = playerFor("wait-log anything\n");
    // With no world log set, wait-log fails on its first tick.
    EXPECT_EQ(noLog.tick(host), ScriptPlayer::State::FAILED);
}

}  // namespace
