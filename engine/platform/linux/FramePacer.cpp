#include "platform/linux/FramePacer.h"

#include "platform/linux/RunLoop.h"

namespace reef {

FramePacer::FramePacer(Callback callback) : _callback(std::move(callback)) {}

FramePacer::~FramePacer() { invalidate(); }

void FramePacer::setFrameInterval(int frameInterval) { _frameInterval = frameInterval < 1 ? 1 : frameInterval; }

void FramePacer::addToRunLoop(RunLoop& runLoop)
{
    if (_runLoop != nullptr) {
        return;
    }
    _runLoop = &runLoop;
    // Due at once: a display link's first call comes with the next refresh, and waiting a whole
    // period here would only hold back the first frame.
    _nextTick = runLoop.now();
    runLoop.add(this);
}

void FramePacer::invalidate()
{
    if (_runLoop != nullptr) {
        _runLoop->remove(this);
        _runLoop = nullptr;
    }
}

void FramePacer::tick()
{
    // A copy: the callback may destroy this pacer.
    Callback callback = _callback;
    if (callback) {
        callback();
    }
}

void FramePacer::fire(Clock::time_point now)
{
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(getPeriodSeconds()));
    _nextTick += period;
    // After a stall the pacer starts afresh instead of firing a burst of late ticks.
    if (_nextTick <= now) {
        _nextTick = now + period;
    }
    tick();
}

}  // namespace reef
