// The numbers behind the catch display: how an amount splits into coins, where coins land at a
// cannon, which catches and sweeps bring up the award tray, and which amount a caught fish shows.
#pragma once

#include <cstdint>
#include <deque>

#include "math/Vec2.h"

class CatchDisplayRules {
public:
    // Coin-size codes 0..4 stand for 1, 3, 5, 10 and 20 of the amount per coin.
    static constexpr int kCoinCodeCount = 5;
    static constexpr int kCoinValues[kCoinCodeCount] = {1, 3, 5, 10, 20};
    // Every catch, sweep, bonus item and pending kill flies its coins in this mode; the catch-match
    // result passes the chair's rank instead.
    static constexpr int kCatchCoinMode = 3;
    // The most coins of 20 in one flight: in the catch mode, and in any other mode.
    static constexpr int kCatchCoinCap = 10;
    static constexpr int kOtherCoinCap = 30;
    // A catch of at least this amount brings up the award tray; a sweep needs more than it.
    static constexpr int64_t kAwardAmount = 10000;
    // Fish kinds the display treats apart.
    static constexpr int kLastCatchableKind = 32;
    static constexpr int kSweepLineKind = 16;

    // The coin codes of a flight, front to back: each new code goes to the front, so the smallest
    // coins come first. Coins of 20 stop at the mode's cap and then the flight ends.
    static std::deque<int> coinCodes(int64_t amount, int mode);

    // Coins at a cannon land by turns at four offsets from its base; `index` is the cannon's coin
    // index (0..3, taken modulo 4), `rotation` the cannon's rotation in degrees (0 or 180).
    static reef::Vec2 coinLandingOffset(int index, float rotation);

    // Where a cannon's award tray shows: 150 points from the cannon's base towards the middle of the
    // table; in the turned view (own chair 0 or 1) x is fixed by the chair's side, 356 or 960.
    static reef::Vec2 awardPoint(const reef::Vec2& base, float cannonRotation, bool turnedView, int chair);

    // Where the catch-match reward coins start for a cannon: 900 points beside its base, at a height
    // of 200 (turned view), 400 (own view) or, for a top-side cannon, 300, plus `random` (0..100).
    static reef::Vec2 matchCoinStart(const reef::Vec2& base, float cannonRotation, bool turnedView, int random);

    // The award tray: a single catch from 10000, a sweep's sum from 10001.
    static bool catchShowsAward(int64_t amount) { return amount >= kAwardAmount; }
    static bool sweepShowsAward(int64_t sum) { return sum > kAwardAmount; }

    // What a fish caught from the live list shows and pays in coins: kinds 23..31 show the fish's
    // multiple times the shot's, every other kind the reported amount.
    static int64_t shownAmount(int kind, int64_t amount, int fishMultiple, int shotMultiple);

    static bool isMultipleKind(int kind) { return kind >= 23 && kind <= 31; }
    static bool isFireworksKind(int kind) { return kind >= 13 && kind <= 15; }
    static bool isBombKind(int kind) { return kind >= 17 && kind <= 21; }
    // A sweeping fish draws lines to its victims.
    static bool drawsSweepLines(int kind) { return kind == kSweepLineKind || isMultipleKind(kind); }
};
