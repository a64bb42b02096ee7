/*
 * Keeps every fish on the table as children of one layer, in two lists. The live list starts with
 * hidden dead pool placeholders that server fish and schools reuse, and the formation list holds
 * formation fish. Starts of formations, groups, splits and catch matches mostly record state, and
 * update acts on it once per frame. Each frame it reforms flocks or prunes one dead created fish,
 * steps live and then formation fish, advances the catch match, scatters fish after a formation
 * start, and runs stepShow. BackgroundSwitchState, CatchMatchRunning and CatchMatchClosing share
 * this state with the rest of the game.
 */
#include "game/FishManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <string>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/ActionRotate.h"
#include "2d/Animate.h"
#include "2d/Animation.h"
#include "2d/SpriteFrameCache.h"
#include "audio/SimpleAudioEngine.h"
#include "base/Log.h"
#include "game/FishGameGlobals.h"
#include "game/GameClock.h"
#include "handle/GameAssetConstants.h"

using reef::Vec2;

namespace {

constexpr float kDegreesToRadians = 3.14159265f / 180.0f;

// One row per table kind, indexed by the kind itself. kindEntry returns a row only for kinds that
// isTableKind accepts, and giveKindTables and the two steppers read the multiple, hit radius, hit
// count and z-order from it.
const FishManager::KindEntry kKindTable[FishManager::kTableKinds] = {
    {1, 20, 1, 17},    {2, 20, 1, 16},    {4, 24, 1, 15},    {7, 26, 1, 14},   {10, 22, 2, 13},  {20, 14, 3, 12},
    {30, 18, 2, 11},   {40, 50, 1, 10},   {50, 38, 3, 9},    {60, 64, 1, 8},   {100, 74, 3, 7},  {100, 74, 3, 6},
    {200, 56, 2, 5},   {200, 74, 3, 4},   {300, 74, 3, 3},   {500, 60, 4, 2},  {1500, 76, 3, 1}, {1000, 180, 1, 0},
    {500, 120, 1, 0},  {500, 120, 1, 0},  {500, 120, 1, 0},  {500, 120, 1, 0}, {50, 70, 1, 18},  {1, 20, 1, 17},
    {2, 20, 1, 16},    {4, 24, 1, 15},    {7, 26, 1, 14},    {10, 22, 2, 13},  {20, 14, 3, 12},  {30, 18, 2, 11},
    {40, 50, 1, 10},   {50, 38, 3, 9},    {10, 64, 1, 0},
};

// Member offsets of the ten school shapes; members beyond a shape's list sit at (0, 0).
const std::vector<Vec2> kSchoolOffsets[kSchoolShapeCount] = {
    {{0, 0}, {-20, 20}, {-20, -20}},
    {{0, 0}, {20, -20}, {20, 20}},
    {{0, 0}, {20, -20}, {20, 20}, {40, 0}},
    {{0, 0}, {-30, 0}, {-10, 24}, {-40, 24}},
    {{0, 0}, {-30, 12}, {-50, -12}, {-60, 24}, {-80, 0}},
    {{0, 0}, {-40, 0}, {-20, 24}, {-20, -24}, {-40, -48}},
    {{0, 0}, {-30, 0}, {30, 0}, {10, 24}, {40, 24}, {-20, -24}},
    {{0, 0}, {20, -20}, {20, 20}, {20, 60}, {40, 40}, {40, 80}},
    {{0, 0}, {20, -20}, {20, 10}, {20, 50}, {40, 30}, {40, 60}},
    {{0, 0}, {-30, 0}, {-60, 0}, {-90, 0}, {-20, 24}, {-50, 24}, {-10, -24}, {-40, -24}, {-70, -24}},
};

// Speeds the manager gives (points per second).
constexpr float kNewTraceSpeed = 100, kNewTraceFlee = 800, kNewTraceHit = 70;
constexpr float kMatchFishSpeed = 280;
constexpr float kReusedSpeed = 80, kReusedFlee = 640, kReusedHit = 56;
constexpr float kWanderBaseSpeed = 100, kWanderTurnStep = 0.02f;
// Kind 3 leaves its path to wander with a base speed and turn step. Kind 32 is the catch-match
// fish: it runs an arc route and is never frozen.
constexpr int kWanderKind = 3;
constexpr int kMatchFishKind = 32;
constexpr int kFreezeMultipleMax = 99;
constexpr int kNoTintKind = 22;
const reef::Color3B kFrozenTint(0, 255, 255);
constexpr float kSplitReach = 1500;
constexpr int kSplitSound = 13;
constexpr float kOffRightX = 1380, kOffLeftX = -100;  // group 6 fish end beyond these
constexpr int kMatchIntroSound = 3, kMatchSpawnSound = 4, kMatchEndSound = 2;
// Frame of the spawning state on which the spawn sound plays once.
constexpr int kMatchSpawnSoundFrame = 100;
constexpr float kMatchIntroSeconds = 4, kMatchIntroTurn = 720, kMatchIntroHold = 1;
constexpr int kMatchZOrder = 5;

void playEffect(int index)
{
    // An out-of-range index plays nothing, so a bad sound index never reads past kEffectFiles.
    if (index >= 0 && index < kEffectFileCount) {
        audio::SimpleAudioEngine::getInstance()->playEffect(kEffectFiles[index].c_str(), false, 1.0f, 0.0f, 1.0f);
    }
}

// Six trace points beyond the screen for the catch match's batches: fish i takes the points from
// position 2i on.
Vec2 matchPoint(int position)
{
    static const Vec2 kPoints[] = {{0, 500}, {300, 500}, {1280, 500}, {980, 500},
                                   {0, 220}, {300, 220}, {1280, 220}, {980, 220}};
    constexpr int kCount = static_cast<int>(sizeof(kPoints) / sizeof(kPoints[0]));
    // Any position from eight on gives (-100, -100). For example, fish 3 starts at position 6,
    // (1280, 220), and fish 4 starts at position 8, which falls off the table.
    return position < kCount ? kPoints[position] : Vec2(-100, -100);
}

reef::Animation* framesAnimation(const char* prefix, int first, int last, const char* suffix, float delay)
{
    reef::Vector<reef::SpriteFrame*> frames;
    // Names are built as prefix + index + suffix: "CatchMatch", 0, 1, ".png" gives CatchMatch0.png
    // and CatchMatch1.png. Frames missing from the cache are skipped, and with none found the
    // result is null, so the caller runs no animation.
    for (int i = first; i <= last; ++i) {
        const std::string name = prefix + std::to_string(i) + suffix;
        if (auto* frame = reef::SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
            frames.pushBack(frame);
        }
    }
    return frames.empty() ? nullptr : reef::Animation::createWithSpriteFrames(frames, delay);
}

}  // namespace

const FishManager::KindEntry* FishManager::kindEntry(int kind)
{
    return isTableKind(kind) ? &kKindTable[kind] : nullptr;
}

FishManager* FishManager::create()
{
    // A failed allocation gives null. A failed init deletes the half-built object and also returns
    // null.
    auto* manager = new (std::nothrow) FishManager();
    if (!manager || !manager->init()) {
        delete manager;
        return nullptr;
    }
    manager->autorelease();
    return manager;
}

FishManager::~FishManager() = default;

bool FishManager::init()
{
    if (!reef::Layer::init()) {
        return false;
    }
    // The pool is filled first, so the live list starts with placeholders. A state field set to -1
    // below means idle.
    refillPool();
    m_waveCount = 0;
    m_matchFrames = 0;
    m_formationState = m_formationType = m_groupType = m_matchState = m_matchResultState = m_matchEndId = -1;
    m_matchKind = kMatchFishKind;
    m_matchFishGone = m_scatterPending = false;
    m_sideBuilt[0] = m_sideBuilt[1] = false;
    m_spawnIndex = 0;
    // startCatchMatch does not reset m_lastSpawnMs, so a match's first batch spawns as soon as
    // kMatchBatchMs has passed since this point, a formation or group start, or the last batch.
    m_matchStartMs = m_lastSpawnMs = GameClock::nowMs();
    // A match that a left game did not finish must not reach into this one.
    CatchMatchRunning = CatchMatchClosing = false;
    // From here on, update runs once per frame.
    scheduleUpdate();
    return true;
}

void FishManager::dropOutsideTables(const char* what, int value)
{
    // A message starting with 's' (the school shape) is set apart from the others by 100000, so
    // each message and value is logged once. School shape 12 gives key 100012, and kind 99 gives
    // 99.
    const int key = (what[0] == 's' ? 1 : 0) * 100000 + value;
    if (std::find(_reportedOutside.begin(), _reportedOutside.end(), key) == _reportedOutside.end()) {
        _reportedOutside.push_back(key);
        reef::log("FishManager: %s %d is outside the tables; its fish are dropped", what, value);
    }
}

void FishManager::giveKindTables(BaseFish* fish) const
{
    // A kind without a row leaves the fish's multiple and hit data as they were. Otherwise
    // hitCentres is resized to hitCount zero points.
    const KindEntry* entry = kindEntry(fish->kind);
    if (!entry) {
        return;
    }
    fish->multiple = entry->multiple;
    fish->hitRadius = entry->hitRadius;
    fish->hitCount = entry->hitCount;
    fish->hitCentres.assign(static_cast<size_t>(entry->hitCount), Vec2());
}

// --- the pool and the lists ---------------------------------------------------------------------

void FishManager::refillPool()
{
    for (int i = 0; i < kPoolSize; ++i) {
        BaseFish* fish = BaseFish::createPooled();
        // A pool fish that fails to be created is skipped, so the pool can hold fewer than
        // kPoolSize fish. Each one joins the scene hidden and dead, ready for firstDeadFish.
        if (!fish) {
            continue;
        }
        fish->lifeState = BaseFish::kDead;
        fish->kind = 0;
        fish->fishId = -1;  // a placeholder answers to no server id
        fish->setVisible(false);
        addChild(fish);
        m_liveFish.pushBack(fish);
    }
}

BaseFish* FishManager::firstDeadFish() const
{
    // The search goes in list order, so the earliest pool entries are reused first. It returns
    // null when nothing is dead.
    for (BaseFish* fish : m_liveFish) {
        if (fish->lifeState == BaseFish::kDead) {
            return fish;
        }
    }
    return nullptr;
}

int FishManager::deadFishCount() const
{
    return static_cast<int>(std::count_if(m_liveFish.begin(), m_liveFish.end(),
                                          [](BaseFish* f) { return f->lifeState == BaseFish::kDead; }));
}

void FishManager::addServerFish(int kind, const Vec2 (&points)[kPathPoints], int fishId)
{
    if (!isTableKind(kind)) {
        dropOutsideTables("kind", kind);
        return;
    }
    BaseFish* fish = firstDeadFish();
    // With no dead fish, the fish is created instead. It then moves at the new-trace speeds (100,
    // 800, 70) rather than the reused ones set below.
    if (!fish) {
        addTraceFish(kind, points, fishId, -1);  // an empty live list creates its fish too
        return;
    }
    fish->initWithKind(kind);
    fish->startPos = points[0];
    // points[0] is the start and the rest are waypoints, the first of which is also the first
    // target.
    fish->waypoints.assign(points + 1, points + kPathPoints);
    fish->target = points[1];
    fish->restartPath();
    giveKindTables(fish);
    fish->kind = kind;
    fish->speed = fish->turnSpeed = kReusedSpeed;
    fish->fleeSpeed = kReusedFlee;
    fish->hitSpeed = kReusedHit;
    fish->fishId = fishId;
    fish->setVisible(true);
    if (kind == kWanderKind) {
        fish->baseSpeed = kWanderBaseSpeed;
        fish->baseTurnStep = kWanderTurnStep;
        fish->setWander();
    }
}

BaseFish* FishManager::addTraceFish(int kind, const Vec2 (&points)[kPathPoints], int fishId, int tag)
{
    if (!isTableKind(kind)) {
        dropOutsideTables("kind", kind);
        return nullptr;
    }
    // When the live list is full the fish is dropped, and the drop is logged once per kind.
    if (m_liveFish.size() >= kLiveFishMax) {
        dropOutsideTables("live fish at the cap, kind", kind);
        return nullptr;
    }
    BaseFish* fish = BaseFish::create(kind);
    if (!fish) {
        return nullptr;
    }
    fish->startPos = points[0];
    fish->waypoints.assign(points + 1, points + kPathPoints);
    fish->target = points[1];
    fish->restartPath();
    fish->fishId = fishId;
    giveKindTables(fish);
    fish->speed = fish->turnSpeed = kNewTraceSpeed;
    fish->kind = kind;
    fish->fleeSpeed = kNewTraceFlee;
    fish->hitSpeed = kNewTraceHit;
    // variant takes the tag: -1 from server fish and splits, i + 1 from a catch-match batch.
    // stepLiveFish reads it in flock groups.
    fish->variant = tag;
    addChild(fish);
    // The match fish's arc route at 280 replaces the speed set above. Only non-match fish of kind
    // 3 wander.
    if (kind == kMatchFishKind) {
        fish->moveMode = BaseFish::kMoveArcRoute;
        fish->speed = kMatchFishSpeed;
    } else if (kind == kWanderKind) {
        fish->baseSpeed = kWanderBaseSpeed;
        fish->baseTurnStep = kWanderTurnStep;
        fish->setWander();
    }
    m_liveFish.pushBack(fish);
    return fish;
}

void FishManager::addSchool(const uint32_t (&kinds)[kSchoolFishMax], const Vec2 (&points)[kPathPoints], int shape,
                            const int32_t (&ids)[kSchoolFishMax], int count, float turnStep)
{
    if (shape < 0 || shape >= kSchoolShapeCount) {
        dropOutsideTables("school shape", shape);
        return;
    }
    count = std::clamp(count, 0, kSchoolFishMax);
    // Reuse is decided once for the whole school. Members take dead fish only when there are at
    // least as many dead fish as members; otherwise every member is created.
    const bool reuse = deadFishCount() >= count;
    for (int k = 0; k < count; ++k) {
        // A kind above INT_MAX is clamped to it and then rejected like any other unknown kind. A
        // rejected member is skipped without taking a fish.
        const int kind = static_cast<int>(std::min<uint32_t>(kinds[k], std::numeric_limits<int>::max()));
        if (!isTableKind(kind)) {
            dropOutsideTables("kind", kind);
            continue;
        }
        const std::vector<Vec2>& offsets = kSchoolOffsets[shape];
        // Each member follows the school's path shifted by its shape offset. For example, shape
        // 0's member 1 starts at points[0] + (-20, 20), and every waypoint moves by the same
        // amount.
        const Vec2 o = static_cast<size_t>(k) < offsets.size() ? offsets[static_cast<size_t>(k)] : Vec2();
        std::vector<Vec2> waypoints;
        for (int p = 1; p < kPathPoints; ++p) {
            waypoints.push_back(points[p] + o);
        }
        BaseFish* fish = nullptr;
        if (reuse) {
            fish = firstDeadFish();
            fish->initWithKind(kind);
        } else {
            // Reaching the cap drops this member and every later one.
            if (m_liveFish.size() >= kLiveFishMax) {
                dropOutsideTables("live fish at the cap, kind", kind);
                return;
            }
            fish = BaseFish::create(kind);
            if (!fish) {
                continue;
            }
        }
        fish->setPath(points[0] + o, waypoints, turnStep);
        fish->kind = kind;
        giveKindTables(fish);
        fish->speed = fish->turnSpeed = kReusedSpeed;
        fish->fishId = ids[k];
        fish->fleeSpeed = kReusedFlee;
        fish->hitSpeed = kReusedHit;
        // Reused fish are already children and already in the live list, so they are only shown
        // again.
        if (reuse) {
            fish->setVisible(true);
        } else {
            addChild(fish);
            m_liveFish.pushBack(fish);
        }
    }
}

BaseFish* FishManager::addFormationFish(int kind, const Vec2& start, int fishId, const Vec2& end, int moveMode,
                                        float speed)
{
    BaseFish* fish = makeTableFish(kind, fishId);
    // A null from makeTableFish adds nothing to the list or the scene.
    if (!fish) {
        return nullptr;
    }
    fish->anchor = start;
    m_formationFish.pushBack(fish);
    addChild(fish);
    fish->setStart(start);
    fish->setTarget(end);
    fish->speed = speed;
    fish->moveMode = moveMode;
    return fish;
}

BaseFish* FishManager::fishAt(const Vec2& point, float extra)
{
    // Formation fish are tried before live fish. The first alive, on-screen fish whose hit test
    // takes the point is returned, and extra is passed to hitTest unchanged.
    for (const reef::Vector<BaseFish*>* list : {&m_formationFish, &m_liveFish}) {
        for (BaseFish* fish : *list) {
            if (fish->lifeState == BaseFish::kAlive && fish->isOnScreen(fish) && fish->hitTest(point, extra)) {
                return fish;
            }
        }
    }
    return nullptr;
}

BaseFish* FishManager::findFish(int fishId) const
{
    // An alive fish with the id wins. Otherwise the first non-alive fish with it is returned, or
    // null when no fish has it.
    BaseFish* other = nullptr;
    for (BaseFish* fish : m_liveFish) {
        if (fish->fishId == fishId) {
            if (fish->lifeState == BaseFish::kAlive) {
                return fish;
            }
            other = other ? other : fish;
        }
    }
    return other;
}

int FishManager::countAliveFish() const
{
    int alive = 0;
    for (const reef::Vector<BaseFish*>* list : {&m_formationFish, &m_liveFish}) {
        for (BaseFish* fish : *list) {
            // The bool adds as 0 or 1.
            alive += fish->lifeState == BaseFish::kAlive;
        }
    }
    return alive;
}

int FishManager::countMatchFish(int kind) const
{
    // Only the live list is counted, since the catch-match batches put their fish there.
    return static_cast<int>(std::count_if(m_liveFish.begin(), m_liveFish.end(), [kind](BaseFish* f) {
        return f->lifeState == BaseFish::kAlive && f->kind == kind;
    }));
}

void FishManager::freezeFish()
{
    for (BaseFish* fish : m_liveFish) {
        // Only alive fish with a multiple of at most 99 that are not match fish freeze. Kind 22
        // freezes without the tint.
        if (fish->lifeState == BaseFish::kAlive && fish->multiple <= kFreezeMultipleMax && fish->kind != kMatchFishKind) {
            fish->moveMode = BaseFish::kMoveFrozen;
            if (fish->kind != kNoTintKind) {
                fish->setColor(kFrozenTint);
            }
        }
    }
}

void FishManager::scatterFish()
{
    for (BaseFish* fish : m_liveFish) {
        if (fish->lifeState == BaseFish::kAlive) {
            fish->moveMode = BaseFish::kMoveStraight;
            // Alive fish head straight on at their flee speed, which also becomes their turn
            // speed.
            fish->speed = fish->turnSpeed = fish->fleeSpeed;
        }
    }
}

void FishManager::clearFormationFish()
{
    for (BaseFish* fish : m_formationFish) {
        fish->removeNow();
    }
    m_formationFish.clear();
}

void FishManager::clearDeadFish()
{
    for (BaseFish* fish : m_liveFish) {
        if (fish->lifeState == BaseFish::kDead) {
            if (BaseFish::isSpecialKind(fish->kind)) {
                fish->removeAllChildren();
            }
            fish->removeNow();
        }
    }
    m_liveFish.clear();
}

// --- scene state --------------------------------------------------------------------------------

void FishManager::startFormation(int type, const int32_t* kinds, const int32_t* ids, int count)
{
    // The start is ignored while a background change is requested or running.
    if (BackgroundSwitchState != -1) {
        return;
    }
    m_scatterPending = true;
    m_formationState = 0;
    m_formationType = type;
    m_lastSpawnMs = GameClock::nowMs();
    m_sideBuilt[0] = m_sideBuilt[1] = false;
    m_waveCount = m_matchFrames = m_spawnIndex = 0;
    const int expected = sceneStatusFishCount(kStatusFormationStart, type);
    // The arrays are taken only when both exist and the count matches the scene-status size for
    // this type. Otherwise m_showArraysCurrent stays false and nothing is copied.
    m_showArraysCurrent = expected >= 0 && count == expected && kinds && ids;
    if (!m_showArraysCurrent) {
        return;
    }
    // The record holds at most 374 of them.
    const int taken = std::min(count, kSceneStatusFishMax);
    // Both sides get the same kinds, and side 0 keeps the sent ids.
    std::copy(kinds, kinds + taken, m_formationKinds[0]);
    std::copy(kinds, kinds + taken, m_formationKinds[1]);
    std::copy(ids, ids + taken, m_formationIds[0]);
    // Side 1's ids follow on from the id at index half - 1. With count 6 and ids 10..15, base is
    // 12 and side 1 gets 13, 14 and 15. Each id is worked out in 64 bits and capped at INT32_MAX.
    const int half = count / 2;
    const int64_t base = half > 0 ? m_formationIds[0][half - 1] : 0;
    for (int i = 0; i < std::min(half, kSceneStatusFishMax); ++i) {
        m_formationIds[1][i] = static_cast<int32_t>(std::min<int64_t>(base + 1 + i, std::numeric_limits<int32_t>::max()));
    }
}

void FishManager::startGroup(int type, const int32_t* kinds, const int32_t* ids, int count)
{
    if (BackgroundSwitchState != -1) {
        return;
    }
    const int expected = sceneStatusFishCount(kStatusGroupStart, type);
    if (expected < 0) {
        // No spawner would ever end it, and schools, splits, bonus games and catch matches would
        // wait for it until the next start.
        reef::log("FishManager: group type %d is unknown; the start is ignored", type);
        return;
    }
    // Swapping with an empty vector frees the storage as well as the entries.
    if (type != kFlockGroupType) {
        // Nothing follows the flocks of an earlier group any more, and their fish may be pruned.
        std::vector<std::array<BaseFish*, kFlockSize>>().swap(m_flocks);
    }
    // State 1 marks a group and state 0 a formation. Unlike a formation start, a group start
    // scatters nothing and leaves the background alone.
    m_formationState = 1;
    m_groupType = type;
    m_waveCount = m_matchFrames = m_spawnIndex = 0;
    m_lastSpawnMs = GameClock::nowMs();
    m_showArraysCurrent = count == expected && kinds && ids;
    if (!m_showArraysCurrent) {
        return;
    }
    const int taken = std::min(count, kSceneStatusFishMax);
    std::copy(kinds, kinds + taken, m_formationKinds[0]);
    std::copy(ids, ids + taken, m_formationIds[0]);
}

void FishManager::queueSplit(const CMD_S_FishSplit& record)
{
    // No splits are queued while a formation (0) or a group (1) is set.
    if (m_formationState == 0 || m_formationState == 1) {
        return;
    }
    m_splits.push_back(record);
    // Past kSplitQueueMax the whole queue is dropped, not just the oldest record.
    if (static_cast<int>(m_splits.size()) > kSplitQueueMax) {
        m_splits.clear();
    }
}

void FishManager::startCatchMatch(int count, int firstId, int kind)
{
    // The start is ignored while a match runs or while a formation or group is set.
    if (m_matchState >= 0 || m_formationState >= 0) {
        return;
    }
    count = std::clamp(count, 0, kMatchFishMax);
    m_matchState = 0;
    m_matchStartMs = GameClock::nowMs();
    // Ids run from firstId up to, but not including, the end id. firstId 100 with count 12 gives
    // ids 100..111 and end id 112.
    m_spawnIndex = firstId;
    // In 64 bits: a first id near the top of the range must not wrap the end below it.
    m_matchEndId = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(firstId) + count,
                                                      std::numeric_limits<int32_t>::max()));
    m_matchKind = kind;
}

void FishManager::onCatchMatchResult()
{
    // Only a running match records the result, and the match's closing step resets it to -1.
    if (m_matchState >= 0) {
        m_matchResultState = 1;
    }
}

// --- per frame ----------------------------------------------------------------------------------

void FishManager::update(float dt)
{
    // Flock groups keep their members in place every frame and are never pruned. Other groups
    // remove at most one created dead fish per frame, and only when the live list holds more than
    // kPruneAbove entries.
    if (m_groupType == kFlockGroupType) {
        reformFlocks();
    } else if (m_liveFish.size() > kPruneAbove) {
        pruneOneDeadFish();
    }
    stepLiveFish(dt);
    stepFormationFish(dt);
    if (m_matchState >= 0) {
        updateCatchMatch(m_matchKind, m_matchEndId);
    }
    // A formation start is carried out here, once: every alive live fish scatters, and
    // BackgroundSwitchState 0 requests the background change.
    if (m_scatterPending) {
        scatterFish();
        BackgroundSwitchState = 0;
        m_scatterPending = false;
    }
    stepShow();
}

void FishManager::reformFlocks()
{
    // Each member slot's distance from the leader. Slot 8 has 0, so it sits on the leader.
    static const float kDistances[] = {20, 50, 80, 110, 20, 50, 80, 110, 0, 100, 100};
    for (auto& flock : m_flocks) {
        // The last slot holds the leader. A flock whose leader is missing or not alive is left as
        // it is.
        BaseFish* leader = flock[kFlockSize - 1];
        if (!leader || leader->lifeState != BaseFish::kAlive) {
            continue;
        }
        const float r = leader->getRotation();
        const Vec2 p = leader->getPosition();
        for (int m = 0; m < kFlockSize - 1; ++m) {
            BaseFish* member = flock[static_cast<size_t>(m)];
            if (!member) {
                continue;
            }
            // Slots 0..3 and 9 sit 40 degrees from the leader's rotation and the rest 140. With
            // sin for x and cos for y, rotation 0 and slot 1 (50 points at 40 degrees) give an
            // offset of about (32.1, 38.3).
            const bool first = m <= 3 || m == 9;
            const float a = (r + (first ? 40.0f : 140.0f)) * kDegreesToRadians;
            const float d = kDistances[m];
            member->setRotation(r);
            member->setPosition(p + Vec2(std::sin(a), std::cos(a)) * d);
            member->heading = leader->heading;
            member->pathPos = member->getPosition();
        }
    }
}

void FishManager::pruneOneDeadFish()
{
    for (ssize_t i = 0; i < m_liveFish.size(); ++i) {
        BaseFish* fish = m_liveFish.at(i);
        // Pool placeholders are never pruned. Only the first created dead fish found leaves, so
        // removals are spread over frames.
        if (fish->lifeState == BaseFish::kDead && !fish->pooled) {
            fish->removeAllChildren();
            fish->removeNow();
            m_liveFish.erase(i);
            return;
        }
    }
}

void FishManager::stepLiveFish(float dt)
{
    // By index, the size read again each time: splits append fish that are stepped this frame.
    for (ssize_t i = 0; i < m_liveFish.size(); ++i) {
        BaseFish* fish = m_liveFish.at(i);
        if (fish->lifeState == BaseFish::kAlive) {
            fish->update(dt);
            if (m_groupType == kFlockGroupType) {
                const float x = fish->getPosition().x;
                // In a flock group, variant 0 fish die once x reaches 1380 and the others once x
                // reaches -100. They are hidden but kept in the list, and the screen checks below
                // are skipped.
                if ((fish->variant == 0 && x >= kOffRightX) || (fish->variant != 0 && x <= kOffLeftX)) {
                    fish->stopAllActions();
                    fish->lifeState = BaseFish::kDead;
                    fish->setVisible(false);
                }
            } else {
                if (const KindEntry* entry = kindEntry(fish->kind)) {
                    fish->setLocalZOrder(entry->zOrder);
                }
                // A fish on screen with an unfinished figure gets pathDone 1. After that, leaving
                // the screen or finishing the figure ends it through onDieEnd. Until then, every
                // other frame adds 1 to offscreenTime whatever dt is, and more than
                // kOffscreenFrames ends the fish.
                if (fish->isOnScreen(fish) && fish->stage != BaseFish::kFigureFinished) {
                    fish->pathDone = 1;
                } else if (fish->pathDone == 1) {
                    fish->onDieEnd();
                } else {
                    fish->offscreenTime += 1.0f;
                    if (fish->offscreenTime > kOffscreenFrames) {
                        fish->onDieEnd();
                    }
                }
            }
        } else if (fish->lifeState == BaseFish::kDead && !m_splits.empty()) {
            matchSplit(fish);
        }
    }
}

void FishManager::matchSplit(BaseFish* fish)
{
    // Only pool fish that are dead take splits; created fish that die are never matched.
    if (!fish->pooled) {
        return;
    }
    for (size_t q = 0; q < m_splits.size(); ++q) {
        if (m_splits[q].nParentID != fish->fishId) {
            continue;
        }
        const CMD_S_FishSplit record = m_splits[q];
        // Applied or not, the record leaves the queue: the oldest takes its place.
        m_splits[q] = m_splits.front();
        m_splits.pop_front();
        const int count = record.nCount;
        // Only counts of 1, 3 and 8 have layouts. Any other count is dropped along with its
        // record.
        if (count != 1 && count != 3 && count != 8) {
            reef::log("FishManager: a split of %d fish spawns nothing; dropped", count);
            return;
        }
        playEffect(kSplitSound);
        const float r = fish->getRotation();
        for (int k = 0; k < count; ++k) {
            float a = 0.0f;
            // Angles are in degrees. One fish leaves at rotation + 90, and three leave at rotation
            // + 30, + 90 and + 150, so a rotation of 10 gives 40, 100 and 160.
            if (count == 1) {
                a = r + 90.0f;
            } else if (k < 3) {
                a = r + 30.0f + 60.0f * static_cast<float>(k);
            } else {
                a = 60.0f * static_cast<float>(k);
            }
            const float radians = a * kDegreesToRadians;
            // Each child's path starts at the parent's position, and its second point is the unit
            // direction times kSplitReach.
            const Vec2 points[kPathPoints] = {fish->getPosition(),
                                              Vec2(std::sin(radians), std::cos(radians)) * kSplitReach};
            addTraceFish(record.nKinds[k], points, record.nFishIDs[k], -1);
        }
        // An eight-way split freezes the table, but not while a formation or group is set.
        if (count == 8 && m_formationState < 0) {
            freezeFish();
        }
        return;
    }
}

void FishManager::stepFormationFish(float dt)
{
    bool anyAlive = false;
    for (ssize_t i = 0; i < m_formationFish.size(); ++i) {
        BaseFish* fish = m_formationFish.at(i);
        if (fish->lifeState != BaseFish::kAlive) {
            continue;
        }
        anyAlive = true;
        fish->update(dt);
        if (const KindEntry* entry = kindEntry(fish->kind)) {
            fish->setLocalZOrder(entry->zOrder);
        }
        // The same entry rule as for live fish applies, without the off-screen timer, so a
        // formation fish that never reaches the screen stays alive.
        if (fish->isOnScreen(fish)) {
            fish->pathDone = 1;
        } else if (fish->pathDone == 1) {
            fish->lifeState = BaseFish::kDead;
        }
    }
    // Formation fish are removed all at once, and only after every one of them has died.
    if (!m_formationFish.empty() && !anyAlive) {
        for (BaseFish* fish : m_formationFish) {
            fish->removeAllChildren();
            fish->removeNow();
        }
        m_formationFish.clear();
    }
}

// --- catch match --------------------------------------------------------------------------------

void FishManager::updateCatchMatch(int kind, int endId)
{
    const int64_t now = GameClock::nowMs();
    // States: 0 shows the intro, 4 waits for the title to finish, 1 spawns batches, 2 waits for
    // the match fish to go, and 3 closes. Idle (-1) never reaches here, because update calls this
    // only from state 0 up.
    switch (m_matchState) {
    case 0: {
        CatchMatchRunning = true;
        auto* cache = reef::SpriteFrameCache::getInstance();
        // Each intro picture is shown only when its first frame is in the cache. The circle turns
        // to 720 degrees over 4 seconds, holds for 1 second and then removes itself.
        if (cache->getSpriteFrameByName("ColorCircle (1).png")) {
            auto* circle = reef::Sprite::createWithSpriteFrameName("ColorCircle (1).png");
            circle->setPosition(Vec2(640, 360));
            circle->setScale(2.0f);
            addChild(circle, kMatchZOrder);
            if (reef::Animation* spin = framesAnimation("ColorCircle (", 1, 5, ").png", 0.1f)) {
                circle->runAction(reef::RepeatForever::create(reef::Animate::create(spin)));
            }
            circle->runAction(reef::Sequence::create(
                reef::RotateTo::create(kMatchIntroSeconds, kMatchIntroTurn), reef::DelayTime::create(kMatchIntroHold),
                reef::CallFuncN::create([](reef::Node* n) { n->removeFromParent(); }), nullptr));
        }
        if (cache->getSpriteFrameByName("CatchMatch0.png")) {
            auto* title = reef::Sprite::createWithSpriteFrameName("CatchMatch0.png");
            title->setPosition(Vec2(640, 360));
            // Chairs that see the table turned get the title mirrored vertically.
            if (ownChairOnFarSide()) {
                title->setScaleY(-1.0f);
            }
            addChild(title, kMatchZOrder);
            if (reef::Animation* blink = framesAnimation("CatchMatch", 0, 1, ".png", 0.2f)) {
                title->runAction(reef::RepeatForever::create(reef::Animate::create(blink)));
            }
            // The title's sequence ends in onMatchTitleDone, which moves state 4 on to 1 after 5
            // seconds.
            title->runAction(reef::Sequence::create(
                reef::RotateTo::create(kMatchIntroSeconds, kMatchIntroTurn), reef::DelayTime::create(kMatchIntroHold),
                reef::CallFuncN::create([this](reef::Node* n) { onMatchTitleDone(n); }), nullptr));
        } else {
            m_matchState = 1;  // no title to wait for
            m_matchFrames = 0;
            playEffect(kMatchIntroSound);
            return;
        }
        playEffect(kMatchIntroSound);
        m_matchFrames = 0;
        m_matchState = 4;
        return;
    }
    case 4:
        return;
    case 1:
        // The frame counter was reset at the intro, so the spawn sound plays once, on frame 100 of
        // spawning. Batches themselves are timed by the game clock.
        m_matchFrames += 1;
        if (m_matchFrames == kMatchSpawnSoundFrame) {
            playEffect(kMatchSpawnSound);
        }
        if (now - m_lastSpawnMs >= kMatchBatchMs) {
            // Only up to the event's end id.
            for (int i = 0; i < kMatchBatch && m_spawnIndex < endId; ++i) {
                // Fish i of a batch takes match points from position 2i on and the tag i + 1, so
                // every batch uses the same points.
                Vec2 points[kPathPoints];
                for (int p = 0; p < kPathPoints; ++p) {
                    points[p] = matchPoint(2 * i + p);
                }
                addTraceFish(kind, points, m_spawnIndex, i + 1);
                m_spawnIndex += 1;
            }
            // Reaching the end id ends spawning and restarts the frame counter for closing.
            if (m_spawnIndex >= endId) {
                m_matchState = 2;
                m_matchFrames = 0;
            }
            m_lastSpawnMs = now;
        }
        return;
    case 2:
        // Once no alive fish of the match kind is left in the live list, the match moves on to
        // closing.
        if (countMatchFish(kind) == 0) {
            m_matchFishGone = true;
            m_matchState = 3;
        }
        return;
    case 3:
        // Closing starts kMatchClosingMs after the match start, or at once if the flag is already
        // set. The end sound plays on closing frame 1. After kMatchClosingFrames frames, both
        // flags go false and the match, result and formation states return to -1.
        if (!CatchMatchClosing && now - m_matchStartMs >= kMatchClosingMs) {
            CatchMatchClosing = true;
        }
        if (CatchMatchClosing) {
            m_matchFrames += 1;
            if (m_matchFrames == 1) {
                playEffect(kMatchEndSound);
            }
            if (m_matchFrames >= kMatchClosingFrames) {
                CatchMatchClosing = CatchMatchRunning = false;
                m_matchState = m_matchResultState = m_formationState = -1;
            }
        }
        return;
    default:
        return;
    }
}

void FishManager::onMatchTitleDone(reef::Node* title)
{
    // A null node only skips the removal; the match still moves on to spawning.
    if (title) {
        title->removeFromParent();
    }
    m_matchState = 1;
}
