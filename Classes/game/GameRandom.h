// The fish game's one random source, seedable so that a test or a replay sees the same game.
#pragma once

#include <cstdint>

class GameRandom {
public:
    // A value in 0..2^31-1, as the game's "random number mod n" choices expect.
    static int next();
    static void seed(uint32_t value);
};
