// The main thread's run loop on Linux: fires the scheduled frame pacers when they are due and pumps
// the platform's input events between ticks. Stands in for the phone's main run loop.
#pragma once

#include <chrono>
#include <cstddef>
#include <vector>

namespace reef {

class FramePacer;

class RunLoop {
public:
    // The run loop of the main thread.
    static RunLoop& main();

    // Pacers join and leave through FramePacer::addToRunLoop and FramePacer::invalidate.
    void add(FramePacer* pacer);
    void remove(FramePacer* pacer);
    bool contains(const FramePacer* pacer) const;
    size_t scheduledCount() const { return _pacers.size(); }

    // Runs until stop() or a window close, or until maxTicks pacer ticks have fired (0: no limit).
    // Returns the number of ticks fired.
    unsigned run(unsigned maxTicks = 0);
    // One pass: pump input events, then fire every pacer that is due. Returns the ticks fired.
    unsigned runOnce();
    // Ends run() after the current pass.
    void stop() { _stopRequested = true; }

    // Virtual time (off by default): the loop's clock jumps to the next pacer's tick instead of
    // waiting for it, so that ticks come as fast as they are handled, in the order real time would
    // give them. For lockstep runs, whose pace is set by the work of each frame.
    void setVirtualTime(bool on);
    bool virtualTime() const { return _virtualTime; }
    // The loop's time: the steady clock, or the virtual time.
    std::chrono::steady_clock::time_point now() const;

private:
    RunLoop() = default;

    // Waits until the earliest pacer is due, at most kMaxWaitMilliseconds so that input stays lively.
    void waitForNextTick() const;

    std::vector<FramePacer*> _pacers;  // not owned
    bool _stopRequested = false;
    bool _virtualTime = false;
    std::chrono::steady_clock::time_point _virtualNow;
};

}  // namespace reef
