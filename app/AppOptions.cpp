/*
 * Turns the command line and the HTTP time-out setting into AppOptions. parse walks the arguments
 * once and fills fields as they come, then checks how the options combine and derives the
 * screenshot frame. The two helpers in the anonymous namespace do all the number parsing, and they
 * refuse a value that is out of range rather than clamp it.
 */
#include "AppOptions.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// A whole positive count that fits an unsigned; false for anything else. Blanks before the digits
// and a plus sign are taken, as strtoul takes them; a minus sign is refused wherever the blanks end,
// since strtoul would negate the number in unsigned arithmetic and " -18446744073709551615" would
// come out as 1.
bool parseCount(const char* text, unsigned& out)
{
    if (text == nullptr) {
        return false;
    }
    const char* sign = text;
    while (std::isspace(static_cast<unsigned char>(*sign))) {
        ++sign;
    }
    if (*sign == '\0' || *sign == '-') {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 10);
    // Trailing text, a trailing blank included, leaves end short of the terminator and is refused.
    // "0" is refused too, so 0 can stay the not-given value of frames and screenshotFrame, and
    // ERANGE covers numbers beyond unsigned long.
    if (errno != 0 || end == nullptr || *end != '\0' || value == 0 || value > 0xFFFFFFFFul) {
        return false;
    }
    out = static_cast<unsigned>(value);
    return true;
}

// A share in [low, 1]; false for anything else.
bool parseShare(const char* text, float low, float& out)
{
    if (text == nullptr || *text == '\0') {
        return false;
    }
    char* end = nullptr;
    const float value = std::strtof(text, &end);
    // The negated range test also refuses NaN, for which both comparisons are false. Leading
    // blanks pass, as strtof skips them, but trailing ones do not. With low 0.25, "0.25" and "1"
    // pass while "0.2" and "1.5" fail.
    if (end == nullptr || *end != '\0' || !(value >= low && value <= 1.0f)) {
        return false;
    }
    out = value;
    return true;
}

}  // namespace

bool AppOptions::parseHttpTimeout(const char* text, int& seconds)
{
    unsigned value = 0;
    // parseCount already refuses zero, so the accepted range is 1 to 86400 seconds; on failure
    // seconds is left untouched.
    if (!parseCount(text, value) || value > kMaxHttpTimeoutSeconds) {
        return false;
    }
    seconds = static_cast<int>(value);
    return true;
}

const char* AppOptions::usage()
{
    return "usage: fishclient [options] [URL]\n"
           "  --headless             draw offscreen, no window\n"
           "  --headless-scale S     draw offscreen at S (0.25 to 1) times the design size\n"
           "  --frames N             stop after N frames\n"
           "  --screenshot FILE      write a frame to FILE (PNG): the last of --frames, or --screenshot-frame\n"
           "  --screenshot-frame N   the frame the screenshot shows\n"
           "  --script FILE          replay a script of input and waits\n"
           "  --fixed-step           advance the game clock by exactly 1/30 s per frame\n"
           "  --world-log FILE       the local world's log, for the script's wait-log\n"
           "  --lockstep PORT        run in lockstep with the local world on this port (needs --fixed-step, --script)\n"
           "  URL                    a reedPay URL: handed to the running client, or opened after launch\n";
}

bool AppOptions::parse(int argc, char** argv, AppOptions& options, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // next is read before the option is known, so an option that takes a value consumes the
        // following argument whatever it is: "--screenshot --frames" sets the screenshot path to
        // "--frames".
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        // needValue sets the error only when the argument list has ended. The callers that parse a
        // number put in their own message only while error is still empty, so the message from
        // needValue is kept.
        auto needValue = [&](const char* name) {
            if (next == nullptr) {
                error = std::string(name) + " needs a value";
                return false;
            }
            ++i;
            return true;
        };
        if (std::strcmp(arg, "--headless") == 0) {
            options.headless = true;
        } else if (std::strcmp(arg, "--fixed-step") == 0) {
            options.fixedStep = true;
        } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            options.showHelp = true;
        } else if (std::strcmp(arg, "--frames") == 0) {
            if (!needValue(arg) || !parseCount(next, options.frames)) {
                error = error.empty() ? "--frames needs a positive whole number" : error;
                return false;
            }
        } else if (std::strcmp(arg, "--screenshot-frame") == 0) {
            if (!needValue(arg) || !parseCount(next, options.screenshotFrame)) {
                error = error.empty() ? "--screenshot-frame needs a positive whole number" : error;
                return false;
            }
        } else if (std::strcmp(arg, "--screenshot") == 0) {
            if (!needValue(arg)) {
                return false;
            }
            options.screenshotPath = next;
        } else if (std::strcmp(arg, "--script") == 0) {
            if (!needValue(arg)) {
                return false;
            }
            options.scriptPath = next;
        } else if (std::strcmp(arg, "--lockstep") == 0) {
            unsigned port = 0;
            // The port must be 1 to 65535: parseCount refuses 0, and this check keeps the
            // narrowing to uint16_t lossless.
            if (!needValue(arg) || !parseCount(next, port) || port > 65535) {
                error = error.empty() ? "--lockstep needs a port number" : error;
                return false;
            }
            options.lockstepPort = static_cast<uint16_t>(port);
        } else if (std::strcmp(arg, "--headless-scale") == 0) {
            if (!needValue(arg) || !parseShare(next, kMinHeadlessScale, options.headlessScale)) {
                error = error.empty() ? "--headless-scale needs a number from 0.25 to 1" : error;
                return false;
            }
        } else if (std::strcmp(arg, "--world-log") == 0) {
            if (!needValue(arg)) {
                return false;
            }
            options.worldLogPath = next;
        } else if (arg[0] == '-' ) {
            error = std::string("unknown option ") + arg;
            return false;
        } else if (options.url.empty()) {
            options.url = arg;
        } else {
            error = "only one URL may be given";
            return false;
        }
    }
    // These cross-checks run only after every argument is read, so options may come in any order.
    // A screenshot with no frame of its own takes the last frame: "--frames 10 --screenshot a.png"
    // writes frame 10.
    if (!options.screenshotPath.empty() && options.screenshotFrame == 0) {
        if (options.frames == 0) {
            error = "--screenshot needs --frames or --screenshot-frame";
            return false;
        }
        options.screenshotFrame = options.frames;
    }
    if (options.lockstepPort != 0 && (!options.fixedStep || options.scriptPath.empty())) {
        error = "--lockstep needs --fixed-step and --script";
        return false;
    }
    // Only a scale of exactly 1 counts as unset, so "--headless-scale 1" without --headless is
    // accepted.
    if (options.headlessScale != 1.0f && !options.headless) {
        error = "--headless-scale needs --headless";
        return false;
    }
    // With frames 0 (no limit) any screenshot frame is allowed; "--frames 5 --screenshot-frame 7"
    // is refused.
    if (options.frames != 0 && options.screenshotFrame > options.frames) {
        error = "--screenshot-frame is after the last frame";
        return false;
    }
    return true;
}
