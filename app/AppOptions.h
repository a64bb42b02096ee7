// The client's command line: a URL to open (the app's URL scheme) and the options for tests and
// demos, all off by default.
#pragma once

#include <cstdint>
#include <string>

struct AppOptions {
    // Draw on the offscreen surface instead of a window.
    bool headless = false;
    // The offscreen surface's size as a share of the design size (kMinHeadlessScale..1): the end-to-end
    // runs that look at no pixel draw a quarter of the pixels. Touches stay in design points.
    float headlessScale = 1.0f;
    static constexpr float kMinHeadlessScale = 0.25f;
    // Stop after this many drawn frames; 0: run until the window closes.
    unsigned frames = 0;
    // Write the frame numbered screenshotFrame (default: the last of `frames`) to this PNG file.
    std::string screenshotPath;
    unsigned screenshotFrame = 0;
    // Replay this script of input and waits (see ScriptPlayer.h).
    std::string scriptPath;
    // Every frame advances the game clock by exactly one frame interval.
    bool fixedStep = false;
    // The local world's lockstep port (see Lockstep.h): its clock moves on with the frames; 0: none.
    // Needs fixedStep and a script.
    uint16_t lockstepPort = 0;
    // The local world's log file, for the script's waits on a log line.
    std::string worldLogPath;
    // A URL handed over as the desktop would reopen the app with it.
    std::string url;
    bool showHelp = false;

    // Parses the arguments after the program name; false with a message on an unusable line.
    static bool parse(int argc, char** argv, AppOptions& options, std::string& error);
    // The HTTP time-out setting's text: a whole number of seconds from 1 to kMaxHttpTimeoutSeconds.
    static constexpr unsigned kMaxHttpTimeoutSeconds = 24 * 3600;
    static bool parseHttpTimeout(const char* text, int& seconds);
    static const char* usage();
};
