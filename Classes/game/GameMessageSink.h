// What the game scene offers the message dispatcher: the state its guards read, and one handler
// per game message that passed them. Every handler gets a record that is whole, aligned, and whose
// chairs, types and counts are already in range.
#pragma once

#include <cstdint>

#include "game/GameMessages.h"

// A formation or group start taken from a scene status.
struct SceneStart {
    int32_t type = 0;            // formation type 0..11 or group type 0..6
    int32_t sceneIndex = 0;      // background index (formations)
    int32_t slideDirection = 0;  // slide direction of the next background (formations)
    int32_t fishCount = 0;       // the type's fish count when the record's count matched it, else 0
    int arrayCount = 0;          // entries of `kinds` and `ids` to take: fishCount, at most 374
    const int32_t* kinds = nullptr;
    const int32_t* ids = nullptr;
};

class GameMessageSink {
public:
    virtual ~GameMessageSink() = default;

    // State the guards read.
    virtual bool isSceneSwitching() const = 0;
    virtual bool acceptsShowInfo() const { return true; }
    virtual bool isSeatOccupied(int chair) const = 0;
    // The own chair as the client kernel knows it (0..3 when seated).
    virtual uint32_t kernelSelfChair() const = 0;

    // After every message that was not dropped for its size.
    virtual void onMessageTaken() {}
    virtual void endSceneSwitching() {}
    virtual void setIdleTimer(bool on) { (void)on; }

    virtual void onFishTraces(const CMD_S_FishTrace* records, int count)
    {
        (void)records;
        (void)count;
    }
    virtual void onExchange(const CMD_S_ExchangeFishScore& record) { (void)record; }
    // A shot of another chair to draw (the own chair's shots are drawn when fired).
    virtual void onUserFire(const CMD_S_UserFire& record) { (void)record; }
    // One entry of a catch whose win is above 0.
    virtual void onCatchEntry(const CMD_S_CatchFish& record, int entry)
    {
        (void)record;
        (void)entry;
    }
    virtual void onCatchSweep(const CMD_S_CatchSweepFishResult& record) { (void)record; }
    virtual void onFormationStart(const SceneStart& start) { (void)start; }
    virtual void onGroupStart(const SceneStart& start) { (void)start; }
    // Every player list; then, once, the one that named the own chair (SelfChairID already set).
    virtual void onShowInfo(const CMD_S_UserShowInfo& record) { (void)record; }
    virtual void onSeated(const CMD_S_UserShowInfo& record) { (void)record; }
    virtual void onOwnSeat(const CMD_S_QueryMeTableInfo& record) { (void)record; }
    virtual void onFishSchool(const CMD_S_FishSchool& record) { (void)record; }
    virtual void onSmallGameStart(const CMD_S_SmallGameStart& record) { (void)record; }
    virtual void onSpecialCannon(const CMD_S_SpecialCannon& record) { (void)record; }
    virtual void onFishSplit(const CMD_S_FishSplit& record) { (void)record; }
    virtual void onBulletBurst(const CMD_S_BulletBurst& record) { (void)record; }
    virtual void onCatchMatchStart(const CMD_S_CatchMatchStart& record) { (void)record; }
    virtual void onCatchMatchResult(const CMD_S_CatchMatchResult& record) { (void)record; }
};
