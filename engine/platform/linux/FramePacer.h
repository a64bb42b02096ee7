// The display-link stand-in: calls its callback once every (frame interval / 60) seconds while it is
// scheduled on a run loop, and once per tick() for tests.
#pragma once

#include <chrono>
#include <functional>

namespace reef {

class RunLoop;

class FramePacer {
public:
    // The refresh rate the frame interval counts in.
    static constexpr double kRefreshesPerSecond = 60.0;

    using Callback = std::function<void()>;

    explicit FramePacer(Callback callback);
    ~FramePacer();
    FramePacer(const FramePacer&) = delete;
    FramePacer& operator=(const FramePacer&) = delete;

    // Refreshes per callback; values below 1 count as 1.
    void setFrameInterval(int frameInterval);
    int getFrameInterval() const { return _frameInterval; }
    double getPeriodSeconds() const { return _frameInterval / kRefreshesPerSecond; }

    // Schedules the pacer; its first tick is due at once, the next ones a period apart.
    void addToRunLoop(RunLoop& runLoop);
    // Leaves the run loop; no tick arrives afterwards.
    void invalidate();
    bool isScheduled() const { return _runLoop != nullptr; }

    // Fires one tick at once, whether scheduled or not.
    void tick();

    // Run loop side: whether the pacer is due at the given time, and firing it (which moves the
    // deadline on before the callback runs, since the callback may destroy the pacer).
    using Clock = std::chrono::steady_clock;
    bool isDue(Clock::time_point now) const { return now >= _nextTick; }
    Clock::time_point nextTick() const { return _nextTick; }
    void fire(Clock::time_point now);

private:
    Callback _callback;
    int _frameInterval = 1;
    RunLoop* _runLoop = nullptr;
    Clock::time_point _nextTick;
};

}  // namespace reef
