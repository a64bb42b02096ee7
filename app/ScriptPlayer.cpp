/*
 * Parses a line-based script into commands and replays them against a ScriptHost, one frame tick
 * at a time. parse and load turn text into Command values, each holding its source line number.
 * tick then walks the commands from _next, finishing as many instant commands as it can in one
 * call and stopping at the first that must wait, with _waited counting the ticks spent on it.
 * Waits for frames, scenes, screenshots and world-log lines fail once _waited reaches the current
 * timeout.
 */
#include "ScriptPlayer.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "base/Log.h"

namespace {

// These are the only names the key command accepts, and the name itself is what goes to the host.
const char* const kKeyNames[] = {"escape", "return", "backspace"};
// The world log is read in pieces of this size; a line is searched once it is complete.
constexpr size_t kLogReadBytes = 64 * 1024;

struct Name {
    const char* word;
    ScriptPlayer::Kind kind;
};
const Name kNames[] = {
    {"wait", ScriptPlayer::Kind::WAIT},           {"frame", ScriptPlayer::Kind::FRAME},
    {"tap", ScriptPlayer::Kind::TAP},             {"drag", ScriptPlayer::Kind::DRAG},
    {"text", ScriptPlayer::Kind::TEXT},           {"key", ScriptPlayer::Kind::KEY},
    {"wait-scene", ScriptPlayer::Kind::WAIT_SCENE}, {"wait-log", ScriptPlayer::Kind::WAIT_LOG},
    {"timeout", ScriptPlayer::Kind::TIMEOUT},     {"screenshot", ScriptPlayer::Kind::SCREENSHOT},
    {"background", ScriptPlayer::Kind::BACKGROUND}, {"foreground", ScriptPlayer::Kind::FOREGROUND},
    {"open-url", ScriptPlayer::Kind::OPEN_URL},   {"quit", ScriptPlayer::Kind::QUIT},
    {"texts", ScriptPlayer::Kind::TEXTS},
};

// Unlike the option parser's count, 0 is accepted here, so "wait 0" and "timeout 0" are valid.
// Words come from stream extraction and hold no blanks, so a leading dash is the only sign to
// refuse, and "+3" passes.
bool toCount(const std::string& word, unsigned& out)
{
    if (word.empty() || word[0] == '-') {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(word.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value > 0xFFFFFFFFul) {
        return false;
    }
    out = static_cast<unsigned>(value);
    return true;
}

// Any float that strtof reads in full is taken, negatives included.
bool toPoint(const std::string& word, float& out)
{
    char* end = nullptr;
    out = std::strtof(word.c_str(), &end);
    return !word.empty() && *end == '\0';
}

// Strips spaces, tabs and carriage returns from both ends, so scripts with CRLF line endings parse
// the same.
std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return std::string();
    }
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Numeric commands split their arguments on whitespace. Commands that take a text use the whole
// rest of the line with its inner spaces kept, so "text hello world" types "hello world".
bool parseLine(const std::string& line, ScriptPlayer::Command& command, std::string& why)
{
    std::istringstream in(line);
    std::string word;
    in >> word;
    bool known = false;
    for (const Name& name : kNames) {
        if (word == name.word) {
            command.kind = name.kind;
            known = true;
        }
    }
    if (!known) {
        why = "unknown command \"" + word + "\"";
        return false;
    }
    std::vector<std::string> args;
    for (std::string arg; in >> arg;) {
        args.push_back(arg);
    }
    // The rest of the line after the command word, for texts.
    const std::string rest = trimmed(line.substr(line.find(word) + word.size()));
    using Kind = ScriptPlayer::Kind;
    switch (command.kind) {
    case Kind::WAIT:
    case Kind::FRAME:
    case Kind::TIMEOUT:
        if (args.size() != 1 || !toCount(args[0], command.count)) {
            why = "needs one whole number";
            return false;
        }
        return true;
    case Kind::TAP:
        if (args.size() != 2 || !toPoint(args[0], command.x1) || !toPoint(args[1], command.y1)) {
            why = "needs X Y";
            return false;
        }
        return true;
    case Kind::DRAG:
        // This is set before validation, so a four-argument drag gets the default. A given tick
        // count must be at least 1, since tick divides the drag's progress by it.
        command.count = ScriptPlayer::kDefaultDragTicks;
        if ((args.size() != 4 && args.size() != 5) || !toPoint(args[0], command.x1) || !toPoint(args[1], command.y1) ||
            !toPoint(args[2], command.x2) || !toPoint(args[3], command.y2) ||
            (args.size() == 5 && (!toCount(args[4], command.count) || command.count == 0))) {
            why = "needs X1 Y1 X2 Y2 [TICKS]";
            return false;
        }
        return true;
    case Kind::KEY:
        for (const char* name : kKeyNames) {
            if (args.size() == 1 && args[0] == name) {
                command.text = name;
                return true;
            }
        }
        why = "needs escape, return or backspace";
        return false;
    case Kind::TEXT:
    case Kind::WAIT_SCENE:
    case Kind::WAIT_LOG:
    case Kind::SCREENSHOT:
    case Kind::OPEN_URL:
        if (rest.empty()) {
            why = "needs a text";
            return false;
        }
        command.text = rest;
        return true;
    case Kind::BACKGROUND:
    case Kind::FOREGROUND:
    case Kind::TEXTS:
    case Kind::QUIT:
        if (!args.empty()) {
            why = "takes no arguments";
            return false;
        }
        return true;
    }
    return false;
}

}  // namespace

// Each line is cut at its first '#', so a '#' inside a text argument also ends that text. Blank
// and comment lines still count toward the line number, so messages name the line as it stands in
// the file. Parsing stops at the first bad line.
bool ScriptPlayer::parse(const std::string& text, std::vector<Command>& commands, std::string& error)
{
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const size_t hash = line.find('#');
        const std::string content = trimmed(hash == std::string::npos ? line : line.substr(0, hash));
        if (content.empty()) {
            continue;
        }
        Command command;
        command.line = number;
        std::string why;
        if (!parseLine(content, command, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
        commands.push_back(command);
    }
    return true;
}

// The file is read in full before _commands is cleared, so a missing or oversized file leaves the
// previous script in place.
bool ScriptPlayer::load(const std::string& path, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    std::string text;
    char chunk[4096];
    // The last partial chunk fails the read but still has a nonzero gcount, so it is appended
    // before the loop ends.
    while (file.read(chunk, sizeof(chunk)) || file.gcount() > 0) {
        text.append(chunk, static_cast<size_t>(file.gcount()));
        if (text.size() > kMaxScriptBytes) {
            error = path + " is larger than a script may be";
            return false;
        }
    }
    _commands.clear();
    _next = 0;
    if (!parse(text, _commands, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

// The log is opened lazily and the open is retried on each call, so a wait-log may start before
// the world has created the file.
bool ScriptPlayer::worldLogHas(const std::string& text)
{
    if (!_worldLog.is_open()) {
        _worldLog.open(_worldLogPath, std::ios::binary);
        if (!_worldLog.is_open()) {
            return false;
        }
    }
    // Clearing the end-of-file state lets each call read what the world has appended since the
    // last one, at most 64 KiB per call.
    _worldLog.clear();
    char chunk[kLogReadBytes];
    _worldLog.read(chunk, sizeof(chunk));
    _worldLogTail.append(chunk, static_cast<size_t>(_worldLog.gcount()));
    // Complete lines are searched; a partial line waits for its end. A match uses up the log to the
    // end of its own line only: the lines after it, read in the same piece, are there for the next
    // wait-log (two lines the world writes at once would otherwise hide the second).
    const size_t lastBreak = _worldLogTail.rfind('\n');
    if (lastBreak == std::string::npos) {
        return false;
    }
    const size_t found = _worldLogTail.find(text);
    // Take a tail with complete lines a and b and a partial line c: a search for b erases through
    // b's line and keeps c. Complete lines with no match are dropped below, so a later wait-log
    // never searches them again.
    if (found != std::string::npos && found < lastBreak) {
        _worldLogTail.erase(0, _worldLogTail.find('\n', found) + 1);
        return true;
    }
    _worldLogTail.erase(0, lastBreak + 1);
    return false;
}

ScriptPlayer::State ScriptPlayer::fail(const Command& command, const std::string& why)
{
    reef::log("script: line %d: %s", command.line, why.c_str());
    return State::FAILED;
}

// Called once per frame. Commands that finish at once run back to back in the same call. A command
// that is not done returns RUNNING and is looked at again on the next tick with _waited one
// higher, and _waited goes back to 0 when a command completes.
ScriptPlayer::State ScriptPlayer::tick(ScriptHost& host)
{
    while (_next < _commands.size()) {
        const Command& command = _commands[_next];
        bool done = true;
        switch (command.kind) {
        case Kind::WAIT:
            // "wait N" returns RUNNING for N ticks and completes on the next one, which also runs
            // the commands after it.
            done = _waited >= command.count;
            break;
        case Kind::FRAME:
            done = host.framesDrawn() >= command.count;
            if (!done && _waited >= _timeout) {
                return fail(command, "frame " + std::to_string(command.count) + " not reached in time");
            }
            break;
        case Kind::TAP:
            // A tap spans two ticks: the press in one and the release in the next.
            if (!_pressed) {
                host.touch(ScriptHost::TouchPhase::DOWN, command.x1, command.y1);
                _pressed = true;
                done = false;
            } else {
                host.touch(ScriptHost::TouchPhase::UP, command.x1, command.y1);
                _pressed = false;
            }
            break;
        case Kind::DRAG:
            if (!_pressed) {
                host.touch(ScriptHost::TouchPhase::DOWN, command.x1, command.y1);
                _pressed = true;
                done = false;
            } else if (_waited < command.count) {
                // Take a drag of 4 ticks. Tick 1 presses at the start, and ticks 2 to 4 move to a
                // quarter, a half and three quarters of the way. Tick 5 moves to the end and
                // releases, so a drag takes count plus one ticks.
                const float t = static_cast<float>(_waited) / static_cast<float>(command.count);
                host.touch(ScriptHost::TouchPhase::MOVE, command.x1 + (command.x2 - command.x1) * t,
                           command.y1 + (command.y2 - command.y1) * t);
                done = false;
            } else {
                host.touch(ScriptHost::TouchPhase::MOVE, command.x2, command.y2);
                host.touch(ScriptHost::TouchPhase::UP, command.x2, command.y2);
                _pressed = false;
            }
            break;
        case Kind::TEXT:
            host.typeText(command.text);
            break;
        case Kind::KEY:
            host.pressKey(command.text);
            break;
        case Kind::WAIT_SCENE:
            done = host.runningSceneName() == command.text;
            if (!done && _waited >= _timeout) {
                return fail(command, "scene " + command.text + " did not come (running: " + host.runningSceneName() + ")");
            }
            break;
        case Kind::WAIT_LOG:
            if (_worldLogPath.empty()) {
                return fail(command, "wait-log needs the world log (--world-log)");
            }
            done = worldLogHas(command.text);
            if (!done && _waited >= _timeout) {
                return fail(command, "the world log has no line with \"" + command.text + "\"");
            }
            break;
        case Kind::TIMEOUT:
            _timeout = command.count;
            break;
        case Kind::SCREENSHOT:
            // The next step waits until the frame is drawn: input it sends must not show on the picture.
            if (_waited == 0) {
                host.requestScreenshot(command.text);
                _screenshotFrame = host.framesDrawn();
            }
            // This is done only once at least one frame has been drawn after the request.
            done = host.framesDrawn() > _screenshotFrame;
            if (!done && _waited >= _timeout) {
                return fail(command, "no frame was drawn for the screenshot " + command.text);
            }
            break;
        case Kind::BACKGROUND:
        case Kind::FOREGROUND:
            host.setBackground(command.kind == Kind::BACKGROUND);
            break;
        case Kind::OPEN_URL:
            host.openURL(command.text);
            break;
        case Kind::TEXTS: {
            std::string shown;
            for (const std::string& text : host.shownTexts()) {
                shown += (shown.empty() ? "" : " | ") + text;
            }
            reef::log("script: line %d: texts: %s", command.line, shown.c_str());
            break;
        }
        case Kind::QUIT:
            // Moving _next to the end makes every later tick return DONE.
            _next = _commands.size();
            return State::QUIT;
        }
        if (!done) {
            ++_waited;
            return State::RUNNING;
        }
        _waited = 0;
        ++_next;
    }
    return State::DONE;
}
