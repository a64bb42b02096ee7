// Replays a small script of input and waits against the running client, one step per tick of the
// app's own pacer (30 per second; in a lockstep run one per frame, as fast as frames are made, so
// that every wait counts frames). One command per line; "#" starts a comment. Points are design
// points (1280 x 720, origin bottom left).
//
//   wait N                   let N ticks pass
//   frame N                  wait until N frames have been drawn
//   tap X Y                  press at (X, Y), release on the next tick
//   drag X1 Y1 X2 Y2 [N]     press at the first point, move to the second over N ticks (default 10), release
//   text WORDS               type the rest of the line (reaches the game while its keyboard is open)
//   key escape|return|backspace
//   wait-scene NAME          wait until the running scene has this name (the screen's layer class)
//   wait-log TEXT            wait until the local world's log has a line containing the rest of the line,
//                            after the line the previous wait-log found
//   timeout N                later waits fail after N ticks (default 900, 30 s)
//   screenshot FILE          write the next drawn frame to FILE (PNG); the next step waits for that frame
//   background | foreground the app leaves the screen or comes back
//   open-url URL             reopen the app with the URL, as the desktop would
//   texts                    log the texts the running scene shows ("script: line N: texts: a | b"),
//                            input fields left out, so that a test can compare them with the world
//   quit                     end the run
#pragma once

#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

// What the script acts on; the application controller provides it.
class ScriptHost {
public:
    enum class TouchPhase { DOWN, MOVE, UP };

    virtual ~ScriptHost() = default;
    virtual void touch(TouchPhase phase, float designX, float designY) = 0;
    virtual void typeText(const std::string& text) = 0;
    // One of the key names the parser accepts.
    virtual void pressKey(const std::string& name) = 0;
    virtual std::string runningSceneName() = 0;
    virtual unsigned framesDrawn() = 0;
    virtual void requestScreenshot(const std::string& path) = 0;
    virtual void setBackground(bool background) = 0;
    virtual bool openURL(const std::string& url) = 0;
    // The texts of the visible labels of the running scene, in drawing-tree order; input fields
    // (which may hold a password) are never among them.
    virtual std::vector<std::string> shownTexts() = 0;
};

class ScriptPlayer {
public:
    static constexpr unsigned kDefaultTimeoutTicks = 900;
    static constexpr unsigned kDefaultDragTicks = 10;
    // A script file larger than this is refused.
    static constexpr size_t kMaxScriptBytes = 1024 * 1024;

    enum class Kind {
        WAIT, FRAME, TAP, DRAG, TEXT, KEY, WAIT_SCENE, WAIT_LOG, TIMEOUT, SCREENSHOT, BACKGROUND,
        FOREGROUND, OPEN_URL, TEXTS, QUIT,
    };
    struct Command {
        Kind kind = Kind::WAIT;
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        unsigned count = 0;
        std::string text;
        int line = 0;
    };
    enum class State { RUNNING, DONE, QUIT, FAILED };

    // Parses a whole script; false with "line N: ..." on the first unusable line.
    static bool parse(const std::string& text, std::vector<Command>& commands, std::string& error);
    bool load(const std::string& path, std::string& error);

    // The world log that wait-log reads; empty: wait-log fails.
    void setWorldLog(const std::string& path) { _worldLogPath = path; }

    // Runs the commands that are due; the state after this tick. A failure is logged.
    State tick(ScriptHost& host);

private:
    bool worldLogHas(const std::string& text);
    State fail(const Command& command, const std::string& why);

    std::vector<Command> _commands;
    size_t _next = 0;
    unsigned _waited = 0;   // ticks spent on the current command
    bool _pressed = false;  // a tap or drag is down
    unsigned _timeout = kDefaultTimeoutTicks;
    unsigned _screenshotFrame = 0;  // frames drawn when the pending screenshot was asked for
    std::string _worldLogPath;
    std::ifstream _worldLog;
    std::string _worldLogTail;  // text read but not yet used up by a wait-log
};
