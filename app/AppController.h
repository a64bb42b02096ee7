// The platform side of the client: at launch it makes the window's platform view and the view
// controller, installs the engine's GL view in the director and runs the application; it passes the
// background and foreground to the application object and payment return URLs to the pay-result
// status. On Linux it also runs the main run loop with the options for tests and demos (frame limit,
// screenshot, script, fixed time step), takes URLs handed over by later launches, and at the end
// stops the network threads before the engine goes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AppOptions.h"
#include "Lockstep.h"
#include "ScriptPlayer.h"
#include "math/Size.h"
#include "platform/linux/UrlHandoff.h"

namespace reef {
class EventListenerCustom;
class FramePacer;
}  // namespace reef

class RootViewController;
class StandInPaySdk;

class AppController : public ScriptHost {
public:
    // Exit status of a run whose script or screenshot failed.
    static constexpr int kRunFailedStatus = 2;
    // The window's title.
    static constexpr const char* kWindowTitle = "fishclient";
    // Seconds one HTTP exchange may take in all: the HTTP client's requests and the hot update's
    // version file and manifest (default: the engine's 60 s). Tests shorten it.
    static constexpr const char* kHttpTimeoutVariable = "REEF_HTTP_TIMEOUT";

    // Applies the environment's HTTP time-out (AppOptions::parseHttpTimeout); a value that does not
    // parse is logged and ignored.
    static void applyHttpTimeout();

    explicit AppController(const AppOptions& options);
    ~AppController() override;

    // Builds the window's view and the view controller, installs the GL view and runs the application.
    bool didFinishLaunching();
    // A payment return URL becomes the pay-result status; always false, as the platform expects.
    bool openURL(const std::string& url) override;
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    RootViewController* viewController() const { return _viewController.get(); }

    // Runs the main run loop until the window closes, the engine ends, the frame limit or the
    // script's quit; then shuts everything down. Returns the process exit status.
    int runMainLoop();

    // ScriptHost
    void touch(TouchPhase phase, float designX, float designY) override;
    void typeText(const std::string& text) override;
    void pressKey(const std::string& name) override;
    std::string runningSceneName() override;
    unsigned framesDrawn() override { return _framesDrawn; }
    void requestScreenshot(const std::string& path) override;
    void setBackground(bool background) override;
    std::vector<std::string> shownTexts() override;

private:
    // The window's frame in points: the design size fitted to the screen.
    reef::Size windowSize() const;
    void onTick();
    void onFrameDrawn();
    bool engineEnded() const;
    void captureFrame(const std::string& path);
    void shutdown();

    AppOptions _options;
    std::unique_ptr<RootViewController> _viewController;
    std::unique_ptr<reef::FramePacer> _pacer;
    reef::EventListenerCustom* _afterDraw = nullptr;
    std::unique_ptr<ScriptPlayer> _script;
    std::unique_ptr<Lockstep> _lockstep;
    reef::UrlHandoff _handoff;
    // The payment SDK stand-in, when it is the one in use: its results come back through openURL.
    StandInPaySdk* _standInPaySdk = nullptr;
    unsigned _framesDrawn = 0;
    std::vector<std::string> _pendingScreenshots;
    bool _background = false;
    bool _runFailed = false;
    bool _lockstepFailed = false;  // the world's lockstep link failed before the first tick
    bool _engineRunning = false;
    // The scene of the last drawn frame, compared by identity only.
    const void* _lastDrawnScene = nullptr;
};
