// The layer that owns every fish of the table: the live and formation lists, the pool of dead fish
// kept for reuse, the per-kind tables, server traces, schools and splits, freeze and scatter, the
// catch match, formations and fish groups (FishManagerShows.cpp), the hit lookup and the clean-up.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "2d/Layer.h"
#include "base/Vector.h"
#include "game/BaseFish.h"
#include "game/GameMessages.h"

class FishManager : public reef::Layer {
public:
    static constexpr int kPoolSize = 30;
    static constexpr int kLiveFishMax = 400;     // traces beyond this many fish are dropped
    static constexpr int kPruneAbove = 50;       // a dead fish is freed per frame above this many
    static constexpr int kOffscreenFrames = 300; // a fish never on screen ends after this many
    static constexpr int kSplitQueueMax = 10;    // an eleventh record empties the queue
    static constexpr int kTableKinds = 33;       // kinds 0..32 have table entries
    static constexpr int kMatchFishMax = 100;
    static constexpr int kMatchBatch = 10;
    static constexpr int64_t kMatchBatchMs = 200;
    static constexpr int64_t kMatchClosingMs = 50000;
    static constexpr int kMatchClosingFrames = 100;
    static constexpr int kFlockSize = 12;  // eleven members and the leader
    static constexpr int kFlockGroupType = 6;
    static constexpr int64_t kSide0Ms = 12000;  // a formation lays out side 0 after this long
    static constexpr int64_t kSide1Ms = 30000;  // side 1 after this long; then it may end
    static constexpr float kFormationSpeed = 200;

    struct KindEntry {
        int multiple;
        float hitRadius;
        int hitCount;
        int zOrder;
    };
    // The per-kind table, or null for a kind outside it.
    static const KindEntry* kindEntry(int kind);
    static bool isTableKind(int kind) { return kind >= 0 && kind < kTableKinds; }

    static FishManager* create();
    ~FishManager() override;

    bool init() override;
    void update(float dt) override;

    void addServerFish(int kind, const reef::Vec2 (&points)[kPathPoints], int fishId);
    BaseFish* addTraceFish(int kind, const reef::Vec2 (&points)[kPathPoints], int fishId, int tag);
    void addSchool(const uint32_t (&kinds)[kSchoolFishMax], const reef::Vec2 (&points)[kPathPoints], int shape,
                   const int32_t (&ids)[kSchoolFishMax], int count, float turnStep);
    BaseFish* addFormationFish(int kind, const reef::Vec2& start, int fishId, const reef::Vec2& end, int moveMode,
                               float speed);
    BaseFish* fishAt(const reef::Vec2& point, float extra);
    // The fish with `fishId`, a living one before a dying or dead one; null when none has it.
    BaseFish* findFish(int fishId) const;
    int countAliveFish() const;
    int countMatchFish(int kind) const;

    void freezeFish();
    void scatterFish();
    void refillPool();
    void clearFormationFish();
    void clearDeadFish();

    void startFormation(int type, const int32_t* kinds, const int32_t* ids, int count);
    void startGroup(int type, const int32_t* kinds, const int32_t* ids, int count);

    // The formation timeline: side 0 after 12 s, side 1 after 30 s; true once 30 s have passed.
    bool updateFormation(int type);
    // Lays out one side of a formation picture from the side's kind and id arrays.
    void buildFormation(int type, int side, const int32_t* kinds, const int32_t* ids, float speed);
    // The group spawners: each releases its waves on its own interval and reports whether it is
    // still stepping; every fish takes the next kind and id of the side-0 arrays.
    bool spawnCornerWaves(const int32_t* kinds, const int32_t* ids);
    bool spawnCrossingWaves(const int32_t* kinds, const int32_t* ids);
    bool spawnEscortWaves(const int32_t* kinds, const int32_t* ids);
    bool spawnBurstWaves(const int32_t* kinds, const int32_t* ids);
    bool spawnOrbitWaves(const int32_t* kinds, const int32_t* ids);
    bool spawnArcWaves(const int32_t* kinds, const int32_t* ids);
    bool spawnFlockWaves(const int32_t* kinds, const int32_t* ids);
    void queueSplit(const CMD_S_FishSplit& record);
    void startCatchMatch(int count, int firstId, int kind);
    void onCatchMatchResult();
    void updateCatchMatch(int kind, int endId);
    void onMatchTitleDone(reef::Node* title);

    // State (read and set by the scene and the formation code).
    reef::Vector<BaseFish*> m_liveFish;
    reef::Vector<BaseFish*> m_formationFish;
    int m_waveCount = 0;
    int32_t m_formationKinds[2][kSceneStatusFishMax] = {};
    int32_t m_formationIds[2][kSceneStatusFishMax] = {};
    int m_matchFrames = 0;
    int m_formationState = -1;
    int m_formationType = -1;
    int m_groupType = -1;
    bool m_matchFishGone = false;
    int m_spawnIndex = 0;
    bool m_scatterPending = false;
    int m_matchState = -1;
    int64_t m_matchStartMs = 0;
    int m_matchResultState = -1;
    int m_matchKind = 32;
    int m_matchEndId = -1;
    int64_t m_lastSpawnMs = 0;
    // The kind and id arrays belong to the running formation or group (its count matched its type);
    // when not, its fish are not made rather than made with an earlier show's kinds and ids.
    bool m_showArraysCurrent = false;
    bool m_sideBuilt[2] = {false, false};
    std::vector<std::array<BaseFish*, kFlockSize>> m_flocks;
    std::deque<CMD_S_FishSplit> m_splits;

private:
    FishManager() = default;

    void giveKindTables(BaseFish* fish) const;
    void reformFlocks();
    // Step 6 of the frame: the group's spawner or the formation's timeline, and their ends.
    void stepShow();
    bool runSpawner();
    void endDeadFlocks();
    void clearShow();
    // One wave step of group `type` when its interval has passed; `wave` releases the fish.
    bool stepWaves(int type, void (FishManager::*wave)(const int32_t*, const int32_t*), const int32_t* kinds,
                   const int32_t* ids);
    void releaseCornerWave(const int32_t* kinds, const int32_t* ids);
    void releaseCrossingWave(const int32_t* kinds, const int32_t* ids);
    void releaseEscortWave(const int32_t* kinds, const int32_t* ids);
    void releaseBurstWave(const int32_t* kinds, const int32_t* ids);
    void releaseOrbitWave(const int32_t* kinds, const int32_t* ids);
    void releaseArcWave(const int32_t* kinds, const int32_t* ids);
    void releaseFlockWave(const int32_t* kinds, const int32_t* ids);
    // The next kind and id of a group; false once the arrays are used up.
    bool takeNext(const int32_t* kinds, const int32_t* ids, int& kind, int& fishId);
    // A fish of a table kind for a formation or a group, with its kind tables and id; null (logged)
    // otherwise.
    BaseFish* makeTableFish(int kind, int fishId);
    void pruneOneDeadFish();
    void stepLiveFish(float dt);
    void stepFormationFish(float dt);
    void matchSplit(BaseFish* fish);
    BaseFish* firstDeadFish() const;
    int deadFishCount() const;
    // Logs a kind or shape outside the tables, once per value.
    void dropOutsideTables(const char* what, int value);

    std::vector<int> _reportedOutside;
};
