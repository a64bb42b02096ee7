// The debug console's commands, driven over a socket pair; the console itself never listens.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "2d/EventDispatcher.h"
#include "GlueTestSupport.h"
#include "base/EventListenerTouchAllAtOnce.h"
#include "base/EventTouch.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "base/Touch.h"
#include "director/Console.h"

namespace reef {
namespace {

// Each test gets a new temporary data folder, a connected socket pair and a 1280x720 view at
// STRETCH, so design points equal surface pixels and a console tap at (10, 20) reaches listeners
// at (10, 20). _fds[0] is the console's end: runCommand answers on it and upload reads from it.
// _fds[1] is the test's client end.
class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The writable folder goes to a fresh temporary tree.
        char pattern[] = "/tmp/reef-console-XXXXXX";
        // mkdtemp rewrites the XXXXXX in place, so pattern holds the created directory's path
        // afterwards.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        _dataHome = pattern;
        const char* previous = std::getenv("XDG_DATA_HOME");
        // Whether the variable existed is kept apart from its value, so TearDown can unset a
        // variable that was absent instead of leaving it set to an empty string.
        _previousDataHome = previous ? previous : "";
        _hadDataHome = previous != nullptr;
        setenv("XDG_DATA_HOME", _dataHome.c_str(), 1);

        // The pair is connected from the start, so the console is handed a descriptor and never
        // listens or accepts.
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, _fds), 0);
        _view = test::attachSizedView(1280.0f, 720.0f);
        _view->setDesignResolutionSize(1280.0f, 720.0f, ResolutionPolicy::STRETCH);
        _console = std::make_unique<Console>();
    }

    void TearDown() override
    {
        // The console goes first, while its descriptor is still open and the data folder still
        // exists.
        _console.reset();
        // The exit test sets _fds[0] to -1 once the console has closed it, so it is not closed a
        // second time here.
        if (_fds[0] >= 0) {
            close(_fds[0]);
        }
        close(_fds[1]);
        if (_hadDataHome) {
            setenv("XDG_DATA_HOME", _previousDataHome.c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
        // Removes the whole temporary tree, including uploaded files and the planted symlink.
        std::system(("rm -rf '" + _dataHome + "'").c_str());
    }

    // Runs a command on the console's end; queued main-thread work runs with the next update.
    std::string run(const std::string& name, const std::string& args = "")
    {
        EXPECT_TRUE(_console->runCommand(_fds[0], name, args));
        Director::getInstance()->getScheduler()->update(0.0f);
        return received();
    }

    // Everything the console sent so far.
    std::string received()
    {
        std::string text;
        char buffer[4096];
        for (;;) {
            // MSG_DONTWAIT stops the loop at the first empty read, or at 0 once the peer has
            // closed, so nothing blocks when the console sent no reply. Long replies arrive over
            // several 4096-byte rounds.
            const ssize_t n = recv(_fds[1], buffer, sizeof(buffer), MSG_DONTWAIT);
            if (n <= 0) {
                break;
            }
            text.append(buffer, static_cast<size_t>(n));
        }
        return text;
    }

    // Bytes written here wait in the console's end until a command such as upload reads them.
    void clientSends(const std::string& bytes) { ASSERT_EQ(send(_fds[1], bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size())); }

    std::string uploadFolder() const { return _console->getWritablePath() + Console::kUploadFolder; }

    int _fds[2] = {-1, -1};
    std::string _dataHome;
    std::string _previousDataHome;
    bool _hadDataHome = false;
    GLView* _view = nullptr;
    std::unique_ptr<Console> _console;
};

TEST_F(ConsoleTest, HelpListsTheFifteenCommandsByNameWithAlignedHelp)
{
    // Help prints names in sorted order, with fewer tabs after longer names. allocator gets two
    // tabs and fps gets three, so the help texts line up. No "> " prompt follows.
    EXPECT_EQ(_console->getCommands().size(), 15u);
    const std::string text = run("help");
    // The explicit length 22 keeps the trailing NUL byte, which the one-argument string
    // constructor would drop. 21 visible characters plus the NUL make 22.
    const std::string header("\nAvailable commands:\n\0", 22);
    ASSERT_EQ(text.compare(0, header.size(), header), 0);
    EXPECT_NE(text.find("\tallocator\t\tDisplay allocator diagnostics for all allocators\n"), std::string::npos);
    EXPECT_NE(text.find("\tfps\t\t\tTurn on / off the FPS. Args: [on | off] \n"), std::string::npos);
    EXPECT_LT(text.find("\tdirector"), text.find("\texit"));
    EXPECT_LT(text.find("\ttouch"), text.find("\tupload"));
    EXPECT_EQ(text.find("> "), std::string::npos);
}

// Only the exact word "on" switches collection on. "ON" is answered like a query with the current
// state, while a real switch sends no reply. While on, each log line is stored with a newline
// appended, so "before" and "after" are not kept.
TEST_F(ConsoleTest, DebugMessagesAreKeptOnlyWhenSwitchedOnExactly)
{
    EXPECT_EQ(run("debugmsg", "ON"), "Debug message is: off\n");
    log("before");
    EXPECT_EQ(run("debugmsg", "on"), "");
    log("kept line");
    EXPECT_EQ(run("debugmsg"), "Debug message is: on\n");
    EXPECT_EQ(_console->getDebugStrings(), std::vector<std::string>{"kept line\n"});
    run("debugmsg", "off");
    log("after");
    EXPECT_EQ(_console->getDebugStrings().size(), 1u);
}

TEST_F(ConsoleTest, TouchArgumentsAreCheckedBeforeAnythingIsQueued)
{
    // Rejected inputs are: the wrong word count for tap (two numbers) or swipe (four), text that
    // is not a whole float, the empty word a doubled space makes, NaN, and coordinates too large.
    // Each gets the same one-line reply.
    const char* invalid[] = {"tap 10", "tap 10 20 30", "tap 10 y", "tap  10 20", "swipe 1 2 3",
                             "swipe 0 0 100000 0", "swipe 0 0 0 1e30", "tap nan 1"};
    for (const char* args : invalid) {
        SCOPED_TRACE(args);
        EXPECT_EQ(run("touch", args), "touch: invalid arguments.\n");
    }
    // An unknown directive is dropped without any reply.
    EXPECT_EQ(run("touch", "dance 1 2"), "");
    EXPECT_EQ(run("touch", "tap 10 20 "), "");  // a trailing space adds no word
    // The check with rfind at position 0 only asks whether the reply starts with the listing
    // header.
    EXPECT_EQ(run("touch", "-h").rfind("available touch directives:\n", 0), 0u);
}

TEST_F(ConsoleTest, TapAndSwipeReachTheGLViewAsTouches)
{
    std::vector<std::pair<EventTouch::EventCode, Vec2>> seen;
    auto* listener = EventListenerTouchAllAtOnce::create();
    auto record = [&seen](EventTouch::EventCode code) {
        return [&seen, code](const std::vector<Touch*>& touches, Event*) {
            seen.emplace_back(code, touches.front()->getLocationInView());
        };
    };
    listener->onTouchesBegan = record(EventTouch::EventCode::BEGAN);
    listener->onTouchesMoved = record(EventTouch::EventCode::MOVED);
    listener->onTouchesEnded = record(EventTouch::EventCode::ENDED);
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, -1);

    run("touch", "tap 10 20");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, EventTouch::EventCode::BEGAN);
    EXPECT_EQ(seen[1].first, EventTouch::EventCode::ENDED);
    EXPECT_TRUE(seen[1].second.equals(Vec2(10.0f, 20.0f)));

    seen.clear();
    run("touch", "swipe 0 0 10 0");
    // The count is 11: one BEGAN at the start, nine MOVED steps along x at 1 through 9, then ENDED
    // at (10, 0).
    ASSERT_EQ(seen.size(), 11u);
    EXPECT_TRUE(seen.front().second.equals(Vec2(0.0f, 0.0f)));
    for (int i = 1; i <= 9; ++i) {
        EXPECT_EQ(seen[i].first, EventTouch::EventCode::MOVED);
        EXPECT_TRUE(seen[i].second.equals(Vec2(static_cast<float>(i), 0.0f)));
    }
    EXPECT_EQ(seen.back().first, EventTouch::EventCode::ENDED);
    EXPECT_TRUE(seen.back().second.equals(Vec2(10.0f, 0.0f)));

    // The minor axis moves at a constant step and never passes the end.
    seen.clear();
    run("touch", "swipe 0 0 4 2");
    ASSERT_EQ(seen.size(), 5u);
    // Here x, the longer side, steps by 1, and y steps by 2/4 = 0.5. The events are BEGAN (0,0),
    // then moves at (1,0.5), (2,1) and (3,1.5), then ENDED (4,2).
    EXPECT_TRUE(seen[3].second.equals(Vec2(3.0f, 1.5f)));
    Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
}

TEST_F(ConsoleTest, ResolutionProjectionVersionAndBadArguments)
{
    _view->setDesignResolutionSize(640.0f, 480.0f, ResolutionPolicy::LETTERBOX);
    // A successful change sends no reply and also replaces the earlier LETTERBOX policy with
    // STRETCH.
    EXPECT_EQ(run("resolution", "1280 720"), "");
    EXPECT_TRUE(_view->getDesignResolutionSize().equals(Size(1280.0f, 720.0f)));
    EXPECT_EQ(_view->getResolutionPolicy(), ResolutionPolicy::STRETCH);
    run("resolution", "0 720 1");  // a zero side changes nothing
    EXPECT_EQ(_view->getResolutionPolicy(), ResolutionPolicy::STRETCH);
    const std::string report = run("resolution");
    EXPECT_NE(report.find("\t1280 x 720 (design resolution)\nResolution Policy: 0\n"), std::string::npos);

    run("projection", "2d");
    EXPECT_EQ(run("projection"), "Current projection: 2d\n");
    EXPECT_EQ(run("projection", "4d"), "Unsupported argument: '4d'. Supported arguments: '2d' or '3d'\n");
    EXPECT_EQ(run("version"), "reef2d 3.4\n");
    // Unlike the other replies, this one has no trailing newline.
    EXPECT_EQ(run("fileutils", "x"), "Unsupported argument: 'x'. Supported arguments: 'flush' or nothing");
    EXPECT_EQ(run("fps"), "FPS is: off\n");
}

TEST_F(ConsoleTest, UploadWritesOnlyIntoItsFolderAndRefusesBadNames)
{
    // The length 28 keeps the NUL byte after the 27 visible characters.
    const std::string invalid("upload: invalid file name!\n\0", 28);
    // Each request is a name, a space, an encoded payload and a newline. Names are refused if they
    // contain a slash or a colon, are empty, or are "." or "..". The empty entry stands for a
    // client that sends no name at all.
    const char* refusedNames[] = {"../escape AQI=\n", "a/b AQI=\n", "c:d AQI=\n", " AQI=\n", ". AQI=\n",
                                  ".. AQI=\n", ""};
    for (const char* request : refusedNames) {
        SCOPED_TRACE(request);
        if (*request == '\0') {
            // Half-closing the client's write side makes the console see end of stream where it
            // expects the name.
            shutdown(_fds[1], SHUT_WR);  // a client that closes before naming a file
        } else {
            clientSends(request);
        }
        EXPECT_EQ(run("upload"), invalid);
        // What followed the refused name is left unread by the console: drop it.
        char rest[64];
        // This reads the console's own end to drop the payload left after a refused name, so the
        // next request starts clean.
        while (recv(_fds[0], rest, sizeof(rest), MSG_DONTWAIT) > 0) {
        }
    }
    struct stat info;
    // A name with "../" must not have created anything beside the writable folder.
    EXPECT_NE(stat((_console->getWritablePath() + "../escape").c_str(), &info), 0);
}

TEST_F(ConsoleTest, UploadDecodesIntoTheUploadFolderWithinTheSizeCap)
{
    clientSends("two.bin AQI=\n");
    EXPECT_EQ(run("upload"), "");
    std::ifstream file(uploadFolder() + "two.bin", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, std::string("\x01\x02", 2));
    struct stat info;
    // The file lands only inside the upload folder, not at the writable path's root.
    EXPECT_NE(stat((_console->getWritablePath() + "two.bin").c_str(), &info), 0);

    // Past the cap the partial file is removed.
    _console->setMaxUploadBytes(4);
    // With the cap at 4 bytes this payload is refused. The 25-byte reply keeps its trailing NUL.
    clientSends("big.bin AAAAAAAA\n");
    EXPECT_EQ(run("upload"), std::string("upload: file too large!\n\0", 25));
    EXPECT_NE(stat((uploadFolder() + "big.bin").c_str(), &info), 0);

    // A link planted in the upload folder is not followed.
    const std::string outside = _dataHome + "/outside";
    ASSERT_EQ(symlink(outside.c_str(), (uploadFolder() + "link").c_str()), 0);
    clientSends("link AQI=\n");
    // The link points at a path that does not exist, so a missing file outside proves the console
    // did not write through it. The reply length is 19 characters plus a NUL.
    EXPECT_EQ(run("upload"), std::string("can't create file!\n\0", 20));
    EXPECT_NE(stat(outside.c_str(), &info), 0);
}

TEST_F(ConsoleTest, ExitClosesTheClientAndAnswersToAGoneClientDoNotKill)
{
    run("exit");
    // Marks the end as already closed, for TearDown's check.
    _fds[0] = -1;  // closed by the console
    char byte = 0;
    EXPECT_EQ(recv(_fds[1], &byte, 1, 0), 0);

    // Answering a client that went away must not raise SIGPIPE.
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    close(pair[1]);
    // The return value is ignored. The test passes as long as the process survives the write to a
    // peer that has already closed.
    _console->runCommand(pair[0], "version", "");
    close(pair[0]);
    SUCCEED();
}

TEST(ConsoleHelpers, SplitBySpaceAndWholeFloats)
{
    // Each single space separates words, so "a  b " gives an empty middle word, while a trailing
    // space adds nothing. isWholeFloat needs the whole text to be a finite number, so a leading
    // space, a suffix, empty text and "inf" all fail.
    EXPECT_EQ(splitBySpace("tap 1 2"), (std::vector<std::string>{"tap", "1", "2"}));
    EXPECT_EQ(splitBySpace("a  b "), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(splitBySpace("").empty());
    const std::pair<const char*, bool> floats[] = {{"10", true},  {"1.5", true}, {"-3e2", true}, {" 10", false},
                                                   {"10x", false}, {"", false},   {"inf", false}};
    for (const auto& [text, whole] : floats) {
        EXPECT_EQ(isWholeFloat(text), whole) << text;
    }
}

TEST(ConsoleHelpers, ReadSocketBytesStopsAtNewlineCloseOrCount)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    ASSERT_EQ(send(pair[1], "abcdXY\nZ", 8, 0), 8);
    char buffer[8] = {};
    bool more = false;
    // The first call stops at the count of 4 with no newline seen, so more is true.
    EXPECT_EQ(readSocketBytes(pair[0], buffer, 4, &more), 4);
    EXPECT_TRUE(more);
    // This call reads "XY\n". The newline is stored at buffer[2] but not counted, so it returns 2.
    EXPECT_EQ(readSocketBytes(pair[0], buffer, 4, &more), 2);
    EXPECT_FALSE(more);
    EXPECT_EQ(buffer[2], '\n');
    close(pair[1]);
    // The leftover "Z" then meets the closed peer before any newline or the count, and the call
    // returns 0.
    EXPECT_EQ(readSocketBytes(pair[0], buffer, 4, &more), 0);
    EXPECT_FALSE(more);
    close(pair[0]);
}

}  // namespace
}  // namespace reef
