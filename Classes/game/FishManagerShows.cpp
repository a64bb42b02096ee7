// The fish manager's scripted shows: the formation timeline and the seven group spawners, and how
// a formation or a group ends.
#include <cmath>

#include "base/Log.h"
#include "game/FishGameGlobals.h"
#include "game/FishManager.h"
#include "game/FormationLayouts.h"
#include "game/GameClock.h"

using reef::Vec2;

namespace {

// Multiplying degrees by this gives radians, so 90 degrees becomes about 1.5708.
constexpr float kDegreesToRadians = 3.14159265f / 180.0f;

// Unit vector measured from the +y axis toward +x: 0 gives (0, 1), 90 gives (1, 0) and 270 gives
// (-1, 0).
Vec2 direction(float degrees)
{
    const float a = degrees * kDegreesToRadians;
    return Vec2(std::sin(a), std::cos(a));
}

// How each group type paces its waves. Types 0..4 go on stepping after their last wave while the
// count is below `endCount` (that sets when the group may end); types 5 and 6 stop stepping once
// the count reaches `waveLimit` and restart their interval only on a wave.
struct GroupPace {
    // Time between wave steps, counted from m_lastSpawnMs.
    int64_t intervalMs;
    // Steps 1..waveLimit release fish, and any later step releases none.
    int waveLimit;
    // Read only when stepsPastWaves is set: stepWaves reports the group as still stepping while
    // m_waveCount is below this.
    int endCount;
    bool stepsPastWaves;
};
// Indexed directly by group type 0..6 in stepWaves, so the order must match the spawn wrappers.
// Example for type 0: a wave every 3000 ms for counts 1..7, counts 8 and 9 step without fish, and
// at count 10 stepWaves returns false.
const GroupPace kGroupPaces[] = {
    {3000, 7, 10, true},  {2500, 7, 8, true},   {2000, 29, 30, true}, {1500, 14, 15, true},
    {2500, 19, 20, true}, {1800, 25, 25, false}, {3200, 17, 17, false},
};

// Type 0: four fish from the corners, each fanning out toward the centre + 1000 along its angle.
const Vec2 kCorners[] = {{0, 0}, {0, 720}, {1280, 720}, {1280, 0}};
// One angle per corner, in kCorners order; 60 degrees from corner (0, 0) gives an end of (640 +
// 866, 360 + 500) = (1506, 860).
const float kCornerFanAngles[] = {60, 120, 240, 300};
constexpr float kCornerReach = 1000, kCornerSpeed = 200;

// Type 1: a crossing pair.
struct Crossing {
    Vec2 from;
    Vec2 to;
};
// Each fish runs 2000 points past its far edge at a fixed height: one rightward at y 480, one
// leftward at y 200.
const Crossing kCrossingPair[] = {{{0, 480}, {2000, 480}}, {{1280, 200}, {-2000, 200}}};
constexpr float kCrossingSpeed = 100;

// Type 2: per side a crossing fish and two bouncing escorts.
const Crossing kEscortedCrossings[] = {{{-102, 360}, {2000, 360}}, {{1382, 360}, {-2000, 360}}};
struct Escort {
    Vec2 position;
    float bounceTop;
    float bounceBottom;
    float bounceAngle;
    float rotation;
};
// Indexed [side][escort]: side 0 escorts start right of the screen and side 1 escorts start left,
// each with its own bounce band and with mirrored angle and rotation.
const Escort kEscorts[2][2] = {
    {{{1330, 250}, 200, 160, -45, 45}, {{1330, 250}, 480, 440, -45, 45}},
    {{{-50, 250}, 280, 240, 45, -45}, {{-50, 250}, 560, 520, 45, -45}},
};
// Forced onto every escort after it is made, replacing what its drawn kind's table gave it.
constexpr int kEscortKind = 2, kEscortMultiple = 4, kEscortHitCount = 1;
constexpr float kEscortHitRadius = 24, kEscortSpeed = 200, kEscortedCrossingSpeed = 200;

// Type 3: six fish bursting out, each toward the centre + 2000 along its angle.
const Vec2 kBurstStarts[] = {{0, 360}, {0, 360}, {1280, 360}, {1280, 360}, {640, 0}, {640, 720}};
const float kBurstAngles[] = {90, 135, 270, 315, 70, 250};
constexpr float kBurstReach = 2000, kBurstSpeed = 200;

// Type 4: three fish orbiting each of four centres; the turned view has its own centres.
const Vec2 kOrbitCentres[] = {{318, 686}, {927, 686}, {927, 90}, {318, 90}};
// The same x values as kOrbitCentres with each y 58 lower, used when ownChairOnFarSide() holds.
const Vec2 kOrbitCentresTurned[] = {{318, 628}, {927, 628}, {927, 32}, {318, 32}};
const float kOrbitStartAngles[] = {90, 90, -90, -90};
const float kOrbitRadii[] = {200, 220, 240};

// Types 4 and 5 move at these speeds (points per second).
constexpr float kShowSpeed = 200, kShowFleeSpeed = 1000, kShowHitSpeed = 140;

// Type 5: a pair entering the figure routes at stages 4 and 5 from off screen.
constexpr int kArcPair = 2, kArcFirstStage = 4;
const Vec2 kArcStart(-300, -300);

// Type 6: per side a flock of eleven members and a blank leader that cannot be hit.
struct FlockStart {
    Vec2 position;
    float memberRotation;
    float leaderRotation;
    int variant;
};
// Side 0 starts off the right edge and side 1 off the left; the variant goes to the members and
// the leader alike.
const FlockStart kFlockStarts[] = {{{1320, 420}, 210, 230, 1}, {{-80, 360}, 30, 50, 0}};
constexpr float kFlockSpeed = 180;
// Outside 0..32, so the leader is made with BaseFish::create directly, because makeTableFish would
// refuse it.
constexpr int kLeaderKind = -1;

const Vec2 kScreenCentre(640, 360);

}  // namespace

// --- the frame step -----------------------------------------------------------------------------

void FishManager::stepShow()
{
    // State 1 runs a group; state 0 runs a formation only while BackgroundSwitchState is -1; other
    // states step nothing here.
    if (m_formationState == 1) {
        if (runSpawner()) {
            return;
        }
        // The spawner has finished but its fish still swim, so the show ends on a later frame when
        // none are alive.
        if (countAliveFish() != 0) {
            // Flocks whose leader has died are taken down now, while the group waits for the live
            // count to reach zero.
            if (m_groupType == kFlockGroupType) {
                endDeadFlocks();
            }
            return;
        }
        // Counters go back to zero so the next group starts at its first wave and at index 0 of
        // its arrays.
        m_waveCount = m_spawnIndex = m_matchFrames = 0;
        m_groupType = m_formationState = -1;
        clearShow();
    } else if (m_formationState == 0 && BackgroundSwitchState == -1) {
        // A formation ends only once its 30 s timeline has passed and no fish is alive; it then
        // leaves state -2, not -1.
        if (updateFormation(m_formationType) && countAliveFish() == 0) {
            m_formationState = -2;
            m_spawnIndex = m_waveCount = 0;
            clearShow();
        }
    }
}

bool FishManager::runSpawner()
{
    // Groups always draw from the side-0 arrays; formations use side 1 as well.
    const int32_t* kinds = m_formationKinds[0];
    const int32_t* ids = m_formationIds[0];
    switch (m_groupType) {
    case 0:
        return spawnCornerWaves(kinds, ids);
    case 1:
        return spawnCrossingWaves(kinds, ids);
    case 2:
        return spawnEscortWaves(kinds, ids);
    case 3:
        return spawnBurstWaves(kinds, ids);
    case 4:
        return spawnOrbitWaves(kinds, ids);
    case 5:
        return spawnArcWaves(kinds, ids);
    case 6:
        return spawnFlockWaves(kinds, ids);
    default:
        return true;  // startGroup takes no other type
    }
}

// Reads each flock's leader in its last slot; a flock with a dead leader takes all its members
// with it, and the others keep their order.
void FishManager::endDeadFlocks()
{
    std::vector<std::array<BaseFish*, kFlockSize>> following;
    for (const auto& flock : m_flocks) {
        const BaseFish* leader = flock[kFlockSize - 1];
        // A flock with a null leader slot is kept; releaseFlockWave records a flock only after its
        // leader is made.
        if (!leader || leader->lifeState != BaseFish::kDead) {
            following.push_back(flock);
            continue;
        }
        for (BaseFish* fish : flock) {
            if (fish) {
                fish->lifeState = BaseFish::kDead;
                fish->removeAllChildren();
                fish->removeNow();
                // Off the layer and out of the live list together: a dead member left in the list
                // would be taken again as an invisible fish that bullets still hit.
                m_liveFish.eraseObject(fish);
            }
        }
    }
    // The ended flocks pointed at fish the live list has let go.
    m_flocks.swap(following);
}

void FishManager::clearShow()
{
    // The flocks point at live-list fish that the clean-up releases: they go first, storage and all.
    std::vector<std::array<BaseFish*, kFlockSize>>().swap(m_flocks);
    clearFormationFish();
    clearDeadFish();
    refillPool();
}

// --- formations ---------------------------------------------------------------------------------

bool FishManager::updateFormation(int type)
{
    // Counted from m_lastSpawnMs, the same timestamp the group spawners reset. Example: an elapsed
    // time of 15000 builds side 0 only and returns false.
    const int64_t elapsed = GameClock::nowMs() - m_lastSpawnMs;
    const int64_t sideMs[2] = {kSide0Ms, kSide1Ms};
    for (int side = 0; side < 2; ++side) {
        // Each side is laid out at most once, and a frame gap past 30 s builds both sides in the
        // same call.
        if (elapsed > sideMs[side] && !m_sideBuilt[side]) {
            if (m_showArraysCurrent) {
                buildFormation(type, side, m_formationKinds[side], m_formationIds[side], kFormationSpeed);
            }
            // Marked built even when the arrays were stale, so that side is skipped for good
            // instead of being tried again later.
            m_sideBuilt[side] = true;
        }
    }
    return elapsed > kSide1Ms;
}

void FishManager::buildFormation(int type, int side, const int32_t* kinds, const int32_t* ids, float speed)
{
    if (!kinds || !ids) {
        return;
    }
    // Any nonzero side is treated as side 1.
    side = side == 0 ? 0 : 1;
    const bool farSide = ownChairOnFarSide();
    const float endX = FormationLayouts::endX(type, side);
    const int moveMode = FormationLayouts::moveMode(type);
    for (const FormationPlace& place : FormationLayouts::places(type)) {
        // Places whose slot falls outside the kind and id arrays are skipped.
        if (place.slot < 0 || place.slot >= kSceneStatusFishMax) {
            continue;
        }
        const Vec2 start = FormationLayouts::start(type, side, farSide, place);
        // Each fish moves horizontally: its end keeps the start's y and takes the side's endX.
        addFormationFish(kinds[place.slot], start, ids[place.slot], Vec2(endX, start.y), moveMode, speed);
    }
}

// --- groups -------------------------------------------------------------------------------------

bool FishManager::stepWaves(int type, void (FishManager::*wave)(const int32_t*, const int32_t*), const int32_t* kinds,
                            const int32_t* ids)
{
    // The type comes only from the spawn wrappers (0..6) and is not bounds-checked here.
    const GroupPace& pace = kGroupPaces[type];
    const int64_t now = GameClock::nowMs();
    // Types 5 and 6 stop here once their limit is reached, without touching the clock. Example for
    // type 5: after wave 25, every call returns false.
    if (!pace.stepsPastWaves && m_waveCount >= pace.waveLimit) {
        return false;
    }
    // Example for type 1: with m_lastSpawnMs at 10000, a call at 12400 does nothing and a call at
    // 12500 steps.
    if (now - m_lastSpawnMs >= pace.intervalMs) {
        m_waveCount += 1;
        // For stepping types the count keeps rising past waveLimit, which is how it reaches
        // endCount.
        const bool releases = m_waveCount <= pace.waveLimit;
        // A wave with stale arrays still counts and resets the clock, so pacing and the end time
        // stay the same while no fish are made.
        if (releases && m_showArraysCurrent) {
            (this->*wave)(kinds, ids);
        }
        // For stepping types the clock resets on every step, so the empty steps after the last
        // wave are also spaced by intervalMs.
        if (releases || pace.stepsPastWaves) {
            m_lastSpawnMs = now;
        }
    }
    // Stepping types report done at endCount; types 5 and 6 report true until the limit check at
    // the top returns false.
    return pace.stepsPastWaves ? m_waveCount < pace.endCount : true;
}

bool FishManager::takeNext(const int32_t* kinds, const int32_t* ids, int& kind, int& fishId)
{
    // One index is shared by every wave of the group, so once it runs past the arrays each later
    // call fails and waves release fewer fish or none.
    if (m_spawnIndex < 0 || m_spawnIndex >= kSceneStatusFishMax) {
        return false;
    }
    kind = kinds[m_spawnIndex];
    fishId = ids[m_spawnIndex];
    // Advances even when the caller then drops the fish, for example for a kind outside the table,
    // so that id is used up either way.
    m_spawnIndex += 1;
    return true;
}

// The fish is not added as a child or put into any list here; each caller does that itself.
BaseFish* FishManager::makeTableFish(int kind, int fishId)
{
    if (!isTableKind(kind)) {
        dropOutsideTables("kind", kind);
        return nullptr;
    }
    BaseFish* fish = BaseFish::create(kind);
    if (!fish) {
        return nullptr;
    }
    fish->kind = kind;
    giveKindTables(fish);
    fish->fishId = fishId;
    return fish;
}

bool FishManager::spawnCornerWaves(const int32_t* kinds, const int32_t* ids)
{
    return stepWaves(0, &FishManager::releaseCornerWave, kinds, ids);
}

bool FishManager::spawnCrossingWaves(const int32_t* kinds, const int32_t* ids)
{
    return stepWaves(1, &FishManager::releaseCrossingWave, kinds, ids);
}

bool FishManager::spawnEscortWaves(const int32_t* kinds, const int32_t* ids)
{
    return stepWaves(2, &FishManager::releaseEscortWave, kinds, ids);
}

bool FishManager::spawnBurstWaves(const int32_t* kinds, const int32_t* ids)
{
    return stepWaves(3, &FishManager::releaseBurstWave, kinds, ids);
}

bool FishManager::spawnOrbitWaves(const int32_t* kinds, const int32_t* ids)
{
    return stepWaves(4, &FishManager::releaseOrbitWave, kinds, ids);
}

bool FishManager::spawnArcWaves(const int32_t* kinds, const int32_t* ids)
{
    return stepWaves(5, &FishManager::releaseArcWave, kinds, ids);
}

bool FishManager::spawnFlockWaves(const int32_t* kinds, const int32_t* ids)
{
    return stepWaves(6, &FishManager::releaseFlockWave, kinds, ids);
}

void FishManager::releaseCornerWave(const int32_t* kinds, const int32_t* ids)
{
    for (size_t i = 0; i < std::size(kCorners); ++i) {
        int kind = 0, fishId = 0;
        if (takeNext(kinds, ids, kind, fishId)) {
            // Corner i pairs with angle i, and a failed takeNext leaves that corner empty for this
            // wave.
            addFormationFish(kind, kCorners[i], fishId, kScreenCentre + direction(kCornerFanAngles[i]) * kCornerReach,
                             BaseFish::kMovePath, kCornerSpeed);
        }
    }
}

void FishManager::releaseCrossingWave(const int32_t* kinds, const int32_t* ids)
{
    for (const Crossing& crossing : kCrossingPair) {
        int kind = 0, fishId = 0;
        if (takeNext(kinds, ids, kind, fishId)) {
            addFormationFish(kind, crossing.from, fishId, crossing.to, BaseFish::kMovePath, kCrossingSpeed);
        }
    }
}

// Each side takes one index for the crossing fish and one per escort, so a wave uses six while the
// arrays last.
void FishManager::releaseEscortWave(const int32_t* kinds, const int32_t* ids)
{
    for (int side = 0; side < 2; ++side) {
        const Crossing& crossing = kEscortedCrossings[side];
        int kind = 0, fishId = 0;
        // kind and fishId are reused by the escort loop below, where takeNext overwrites them on
        // success.
        if (takeNext(kinds, ids, kind, fishId)) {
            addFormationFish(kind, crossing.from, fishId, crossing.to, BaseFish::kMovePath, kEscortedCrossingSpeed);
        }
        for (const Escort& escort : kEscorts[side]) {
            if (!takeNext(kinds, ids, kind, fishId)) {
                continue;
            }
            BaseFish* fish = makeTableFish(kind, fishId);
            if (!fish) {
                continue;
            }
            // The escorts count as small fish whatever picture they were made from.
            fish->multiple = kEscortMultiple;
            // makeTableFish used the drawn kind, and only afterwards are kind and the hit values
            // replaced by the escort constants.
            fish->kind = kEscortKind;
            fish->hitRadius = kEscortHitRadius;
            fish->hitCount = kEscortHitCount;
            // hitCentres is resized to hitCount's one entry, set to the zero vector.
            fish->hitCentres.assign(kEscortHitCount, Vec2());
            // Escorts go to the formation list, unlike the orbit, arc and flock fish, which go to
            // the live list.
            m_formationFish.pushBack(fish);
            addChild(fish);
            fish->setPosition(escort.position);
            fish->bounceTop = escort.bounceTop;
            fish->bounceBottom = escort.bounceBottom;
            fish->bounceAngle = escort.bounceAngle;
            fish->setRotation(escort.rotation);
            fish->moveMode = BaseFish::kMoveBounce;
            fish->speed = kEscortSpeed;
        }
    }
}

void FishManager::releaseBurstWave(const int32_t* kinds, const int32_t* ids)
{
    for (size_t i = 0; i < std::size(kBurstStarts); ++i) {
        int kind = 0, fishId = 0;
        if (takeNext(kinds, ids, kind, fishId)) {
            addFormationFish(kind, kBurstStarts[i], fishId, kScreenCentre + direction(kBurstAngles[i]) * kBurstReach,
                             BaseFish::kMovePath, kBurstSpeed);
        }
    }
}

void FishManager::releaseOrbitWave(const int32_t* kinds, const int32_t* ids)
{
    // Only the centres depend on the seat; the start angles and radii stay the same.
    const Vec2* centres = ownChairOnFarSide() ? kOrbitCentresTurned : kOrbitCentres;
    for (size_t c = 0; c < std::size(kOrbitCentres); ++c) {
        for (float radius : kOrbitRadii) {
            int kind = 0, fishId = 0;
            if (!takeNext(kinds, ids, kind, fishId)) {
                continue;
            }
            BaseFish* fish = makeTableFish(kind, fishId);
            if (!fish) {
                continue;
            }
            // turnSpeed equals speed, and the flee and hit speeds are the shared show values.
            fish->speed = fish->turnSpeed = kShowSpeed;
            fish->fleeSpeed = kShowFleeSpeed;
            fish->hitSpeed = kShowHitSpeed;
            fish->orbitAngle = kOrbitStartAngles[c];
            fish->orbitCentre = centres[c];
            fish->orbitRadius = radius;
            fish->moveMode = BaseFish::kMoveOrbit;
            addChild(fish);
            // Up to twelve fish per wave: four centres times three radii, and each one uses an
            // index.
            m_liveFish.pushBack(fish);
        }
    }
}

void FishManager::releaseArcWave(const int32_t* kinds, const int32_t* ids)
{
    for (int j = 0; j < kArcPair; ++j) {
        int kind = 0, fishId = 0;
        if (!takeNext(kinds, ids, kind, fishId)) {
            continue;
        }
        BaseFish* fish = makeTableFish(kind, fishId);
        if (!fish) {
            continue;
        }
        fish->speed = fish->turnSpeed = kShowSpeed;
        fish->fleeSpeed = kShowFleeSpeed;
        fish->hitSpeed = kShowHitSpeed;
        fish->orbitAngle = 0;
        fish->arcAngle = 0;
        // The first fish of the pair gets stage 4 and variant 0, the second stage 5 and variant 1.
        fish->stage = kArcFirstStage + j;
        fish->variant = j;
        fish->setPosition(kArcStart);
        fish->moveMode = BaseFish::kMoveFigure;
        addChild(fish);
        m_liveFish.pushBack(fish);
    }
}

void FishManager::releaseFlockWave(const int32_t* kinds, const int32_t* ids)
{
    for (const FlockStart& start : kFlockStarts) {
        // Value-initialised, so any slot whose member was not made stays null, and endDeadFlocks
        // skips it.
        std::array<BaseFish*, kFlockSize> flock{};
        for (int m = 0; m < kFlockSize - 1; ++m) {
            int kind = 0, fishId = 0;
            if (!takeNext(kinds, ids, kind, fishId)) {
                continue;
            }
            BaseFish* fish = makeTableFish(kind, fishId);
            if (!fish) {
                continue;
            }
            // All members start at one point with one rotation and are moved in carried mode.
            fish->setPosition(start.position);
            fish->setRotation(start.memberRotation);
            fish->variant = start.variant;
            fish->speed = kFlockSpeed;
            fish->moveMode = BaseFish::kMoveCarried;
            m_liveFish.pushBack(fish);
            addChild(fish);
            flock[static_cast<size_t>(m)] = fish;
        }
        // The leader is made after the members, which are already in the live list and on the
        // layer whether or not it is made.
        BaseFish* leader = BaseFish::create(kLeaderKind);
        if (!leader) {
            continue;  // without a leader nothing would carry the members
        }
        // Zero hit radius, zero hit count and no hit centres keep the leader out of hit tests; it
        // also has id -1 and multiple 0.
        leader->fishId = -1;
        leader->multiple = 0;
        leader->kind = kLeaderKind;
        leader->hitRadius = 0;
        leader->hitCount = 0;
        leader->hitCentres.clear();
        leader->setPosition(start.position);
        leader->variant = start.variant;
        leader->setRotation(start.leaderRotation);
        leader->speed = kFlockSpeed;
        leader->moveMode = BaseFish::kMoveBand;
        m_liveFish.pushBack(leader);
        addChild(leader);
        // The leader must occupy the last slot, because endDeadFlocks reads it there to decide
        // when the flock ends.
        flock[kFlockSize - 1] = leader;
        m_flocks.push_back(flock);
    }
}
