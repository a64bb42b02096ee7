// Owns the display link and turns each of its ticks into one pass of the director's main loop, with
// the GL view's context made current first. One shared instance.
#pragma once

#include <memory>

namespace reef {

class FramePacer;

class DirectorCaller {
public:
    // Frame intervals are counted in display refreshes of this rate.
    static constexpr double kRefreshesPerSecond = 60.0;

    // The shared caller, made on first use.
    static DirectorCaller* sharedDirectorCaller();
    // Stops the shared caller's main loop, deletes it and forgets it.
    static void destroy();

    // Replaces any running link by a new one at the current interval, scheduled on the main run loop.
    void startMainLoop();
    // Takes the link off the run loop and forgets it.
    void stopMainLoop();
    // Interval = whole display refreshes in the given seconds, at least one; the link is replaced.
    void setAnimationInterval(double seconds);
    // One tick: make the view's context current and run the director's main loop.
    void doCaller();

    int interval() const { return _interval; }
    void setInterval(int interval) { _interval = interval; }
    // The current display link, or null.
    FramePacer* displayLink() const { return _displayLink.get(); }

    // The frame interval for an animation interval in seconds: intervals shorter than one refresh
    // (and values that are not a number) become one refresh.
    static int frameIntervalForSeconds(double seconds);

    ~DirectorCaller();

private:
    DirectorCaller() = default;
    DirectorCaller(const DirectorCaller&) = delete;
    DirectorCaller& operator=(const DirectorCaller&) = delete;

    int _interval = 1;
    std::unique_ptr<FramePacer> _displayLink;
};

}  // namespace reef
