// A start-up run in the test process: the shared headless director on a clock the test advances one
// frame interval per frame, the HTTP client answering through the director's scheduler, the server
// list fetched from a world HTTP host, a private writable folder and asset folder, and failed
// start-ups recorded instead of ending the engine.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/network/WorldHttpHost.h"

namespace reef {
class Scene;
}

class StartupRun {
public:
    // One frame of game time, in microseconds (30 frames per second).
    static constexpr long kFrameMicroseconds = 33333;

    StartupRun();
    ~StartupRun();

    // The world's HTTP host; its files and rules are set before start().
    WorldHttpHost& host() { return _host; }
    // Starts the host and points the server list at it; false when the host does not start.
    bool start();
    // Points the server list at a port no one listens on.
    void pointAtClosedPort();

    // Writes a file into the app's asset folder, where the asset paths of the game resolve.
    void addAsset(const std::string& relativePath, const std::string& contents);

    // Makes the scene the running one and draws frames until done() holds, at most maxFrames; a frame
    // advances game time by one frame interval and waits for outside replies a little. False on time-out.
    bool runUntil(reef::Scene* first, const std::function<bool()>& done, int maxFrames = kDefaultMaxFrames);
    bool runUntil(const std::function<bool()>& done, int maxFrames = kDefaultMaxFrames);
    // Draws exactly this many frames.
    void runFrames(int frames);

    // The running scene's name, or "".
    static std::string sceneName();
    // Reasons of failed start-ups, in order.
    const std::vector<std::string>& failures() const { return _failures; }

    static constexpr int kDefaultMaxFrames = 3000;

private:
    WorldHttpHost _host;
    std::string _assets;
    std::vector<std::string> _savedSearchPaths;
    std::vector<std::string> _failures;
};
