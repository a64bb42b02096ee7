/*
 * One process-wide Mersenne Twister, built on first use with a fixed seed; next() keeps the top 31
 * bits of each draw.
 */
#include "game/GameRandom.h"

#include <random>

namespace {

constexpr uint32_t kDefaultSeed = 2015;

std::mt19937& engine()
{
    static std::mt19937 generator(kDefaultSeed);
    return generator;
}

}  // namespace

int GameRandom::next()
{
    return static_cast<int>(engine()() >> 1);
}

void GameRandom::seed(uint32_t value)
{
    engine().seed(value);
}
