// Reads the fish game's messages of main command 200 for the game scene: drops what breaks its
// size rule, applies the guards (own chair not yet known, scene still switching, chairs, types and
// counts out of range) and hands each record that passes to the scene's handlers.
#pragma once

#include <cstdint>

#include "game/GameMessageSink.h"

class GameMessageDispatcher {
public:
    // Most bullets one burst may start: a chair has no more bullets than this.
    static constexpr int kBurstBulletMax = 80;
    // Most fish one catch-match may bring.
    static constexpr int kCatchMatchFishMax = 100;
    // Largest path coordinate (design points; the screen is 1280 x 720) and school turn step (radians
    // per step, a full turn) taken: beyond them the differences the paths are walked by overflow to
    // infinity, and a fish would end at NaN as surely as from a point that is not a number.
    static constexpr float kPathCoordinateMax = 1.0e6f;
    static constexpr float kTurnStepMax = 6.2831853f;

    explicit GameMessageDispatcher(GameMessageSink& sink) : _sink(sink) {}

    // One message as the client kernel hands it over (any main command); always true.
    bool dispatch(uint16_t main, uint16_t sub, const void* data, int size);

    // The corrections a server shot goes through before it is drawn, for a shot from an occupied
    // seat: a shot that another client reports comes with the angle its own view used, turned here
    // for the far side; a shot that this client reports on even bullet ids counts as its own. False
    // for an angle that is not a finite number (the shot is dropped).
    static bool correctShot(CMD_S_UserFire& shot, int selfChair);

private:
    void onFishTraces(const uint8_t* data, int count);
    void onUserFire(const uint8_t* data);
    void onCatch(const uint8_t* data);
    void onCatchSweep(const uint8_t* data);
    void onSceneStatus(const uint8_t* data);
    void onShowInfo(const uint8_t* data);
    void onOwnSeat(const uint8_t* data);
    void onFishSchools(const uint8_t* data, int count);
    void onSmallGameStart(const uint8_t* data);
    void onFishSplit(const uint8_t* data);
    void onBulletBurst(const uint8_t* data);
    void onCatchMatchStart(const uint8_t* data);
    void onExchange(const uint8_t* data);
    void onSpecialCannon(const uint8_t* data);
    // Pending: the own chair is not known yet. Switching: the scene waits for its first fish.
    bool pending() const;
    bool pendingOrSwitching() const;

    GameMessageSink& _sink;
};
