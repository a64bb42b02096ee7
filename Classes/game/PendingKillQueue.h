// Catches the server reported for fish the client has not spawned yet: each waits until its fish
// appears in the live list. Entries are dropped oldest first once the queue has stayed non-empty for
// 200 frames, and the queue never holds more than 64 so a flood of unknown ids cannot grow it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

class BaseFish;
class CCannon;

struct PendingKill {
    int64_t amount = 0;
    int32_t fishId = 0;
    CCannon* cannon = nullptr;
};

class PendingKillQueue {
public:
    // Most entries kept; a new one beyond it pushes out the oldest.
    static constexpr size_t kCapacity = 64;
    // Consecutive non-empty frames after which the oldest entry is dropped, once per frame.
    static constexpr int kFramesBeforeDropping = 200;

    using FindFish = std::function<BaseFish*(int32_t fishId)>;
    using ShowKill = std::function<void(const PendingKill& kill, BaseFish* fish)>;

    void push(const PendingKill& kill);
    // One frame: every entry whose fish `find` now returns is shown and leaves the queue; then the
    // non-empty frame count grows and, from the 200th frame on, the oldest entry is dropped.
    void flush(const FindFish& find, const ShowKill& show);

    size_t size() const { return _kills.size(); }
    const std::deque<PendingKill>& kills() const { return _kills; }
    int framesWaiting() const { return _framesWaiting; }

private:
    std::deque<PendingKill> _kills;
    int _framesWaiting = 0;
};
