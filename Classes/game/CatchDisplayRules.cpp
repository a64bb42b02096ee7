/*
 * Works out the catch display's numbers by plain arithmetic on fixed offsets: how an amount splits
 * into coins, where coins land, which amount a fish shows, and where award trays and catch-match
 * coins start.
 */
#include "game/CatchDisplayRules.h"

#include <cstddef>

namespace {

constexpr int kCoinLandingSpots = 4;
// Offsets from the cannon's base, by coin index: towards the middle of the table from either side.
constexpr float kLandingX[kCoinLandingSpots] = {-100.0f, -40.0f, 100.0f, 40.0f};
constexpr float kLandingDy = 100.0f;
// Cannons turned by 180 degrees or more sit on the top side, so their coins land below them.
constexpr float kTurnedRotation = 180.0f;

constexpr float kAwardDy = 150.0f;
constexpr float kAwardLeftX = 356.0f;
constexpr float kAwardRightX = 960.0f;
constexpr float kMatchCoinDx = 900.0f;
constexpr float kMatchCoinTurnedY = 200.0f;
constexpr float kMatchCoinOwnY = 400.0f;
constexpr float kMatchCoinTopY = 300.0f;

}  // namespace

std::deque<int> CatchDisplayRules::coinCodes(int64_t amount, int mode)
{
    const std::size_t cap = mode == kCatchCoinMode ? kCatchCoinCap : kOtherCoinCap;
    std::deque<int> codes;
    // Greedy: each pass takes the largest coin that fits and falls back to a coin of 1. For 47 in
    // mode 3 the codes come as 4, 4, 2, 0, 0 and, pushed to the front, read 0, 0, 2, 4, 4. For 300
    // in mode 3 the loop stops after ten coins of 20 and leaves 100 unshown. Zero or less gives an
    // empty deque.
    while (amount > 0) {
        int code = 0;
        for (int c = kCoinCodeCount - 1; c > 0; --c) {
            if (amount >= kCoinValues[c]) {
                code = c;
                break;
            }
        }
        // While coins of 20 are being taken, every earlier code is also a 20, so the deque's size
        // is their count.
        if (code == kCoinCodeCount - 1 && codes.size() >= cap) {
            break;
        }
        codes.push_front(code);
        amount -= kCoinValues[code];
    }
    return codes;
}

reef::Vec2 CatchDisplayRules::coinLandingOffset(int index, float rotation)
{
    // The double modulo keeps negative indexes in 0..3: -1 gives spot 3, so x is 40.
    const int spot = ((index % kCoinLandingSpots) + kCoinLandingSpots) % kCoinLandingSpots;
    // dy is +100 for a rotation of 180 or more and -100 otherwise.
    const float dy = rotation >= kTurnedRotation ? kLandingDy : -kLandingDy;
    return reef::Vec2(kLandingX[spot], dy);
}

int64_t CatchDisplayRules::shownAmount(int kind, int64_t amount, int fishMultiple, int shotMultiple)
{
    // The product is taken in 64 bits. For kind 25, a fish multiple of 40 and a shot multiple of
    // 10 give 400.
    return isMultipleKind(kind) ? static_cast<int64_t>(fishMultiple) * shotMultiple : amount;
}

reef::Vec2 CatchDisplayRules::awardPoint(const reef::Vec2& base, float cannonRotation, bool turnedView, int chair)
{
    reef::Vec2 point(base.x, cannonRotation >= kTurnedRotation ? base.y - kAwardDy : base.y + kAwardDy);
    if (turnedView) {
        // Chairs 1 and 2 take x 356, and every other chair takes 960.
        point.x = (chair == 1 || chair == 2) ? kAwardLeftX : kAwardRightX;
    }
    return point;
}

reef::Vec2 CatchDisplayRules::matchCoinStart(const reef::Vec2& base, float cannonRotation, bool turnedView, int random)
{
    if (cannonRotation >= kTurnedRotation) {
        return reef::Vec2(base.x + kMatchCoinDx, kMatchCoinTopY + static_cast<float>(random));
    }
    return reef::Vec2(base.x - kMatchCoinDx, (turnedView ? kMatchCoinTurnedY : kMatchCoinOwnY) + static_cast<float>(random));
}
