// The fish game's one clock: monotonic milliseconds that pace shots, spawns and events. Tests put a
// clock of their own in its place.
#pragma once

#include <cstdint>
#include <functional>

class GameClock {
public:
    using Source = std::function<int64_t()>;

    // Milliseconds from the current source (the steady clock unless a test set another).
    static int64_t nowMs();
    // Another source of milliseconds; an empty one brings back the steady clock.
    static void setSource(Source source);
};
