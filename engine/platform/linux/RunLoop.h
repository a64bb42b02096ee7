// The main thread's run loop on Linux: fires the scheduled frame pacers when they are due and pumps
// the platform's input events between ticks. Stands in for the phone's main run loop.
#pragma once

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

private:
    RunLoop() = default;

    // Waits until the earliest pacer is due, at most kMaxWaitMilliseconds so that input stays lively.
    void waitForNextTick() const;

    std::vector<FramePacer*> _pacers;  // not owned
    bool _stopRequested = false;
};

}  // namespace reef
