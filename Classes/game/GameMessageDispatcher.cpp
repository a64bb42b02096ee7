#include "game/GameMessageDispatcher.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/Log.h"
#include "game/FishGameGlobals.h"

namespace {

constexpr double kFullTurnDegrees = 360.0;
constexpr double kFarSideTurnDegrees = 180.0;
constexpr int kFarSideChairs = 2;  // chairs 0 and 1 sit on the far side

// An aligned copy of the record at `data`.
template <class Record>
Record recordAt(const uint8_t* data)
{
    Record record;
    std::memcpy(&record, data, sizeof(record));
    return record;
}

// By value: the records are packed, and their fields must not be bound to references.
int32_t clampCount(int32_t count, int32_t low, int32_t high)
{
    return std::clamp(count, low, high);
}

bool isChair(int64_t chair)
{
    return chair >= 0 && chair < kGameChairCount;
}

// Path points, turn steps and angles become positions and headings: one that is not a number (or so
// large that the walk along the path overflows) would leave a fish, and every bullet burst from it,
// at NaN for good.
bool inRange(float value, float limit)
{
    return std::isfinite(value) && std::fabs(value) <= limit;
}

template <size_t N>
bool pathInRange(const float (&points)[N])
{
    return std::all_of(std::begin(points), std::end(points),
                       [](float v) { return inRange(v, GameMessageDispatcher::kPathCoordinateMax); });
}

}  // namespace

bool GameMessageDispatcher::pending() const
{
    return SeatInfoPending;
}

bool GameMessageDispatcher::pendingOrSwitching() const
{
    return SeatInfoPending || _sink.isSceneSwitching();
}

bool GameMessageDispatcher::dispatch(uint16_t main, uint16_t sub, const void* data, int size)
{
    // A server may push the game's records under the frame's main command too: both are read by
    // sub command, and the size rules decide what is taken.
    if (main != kGameMainCommand && main != kGameFrameMainCommand) {
        return true;
    }
    const int records = gameRecordCount(sub, size);
    if (records < 0) {
        const GameMessageRule* rule = findGameMessageRule(sub);
        if (rule->rule == SizeRule::Exact) {
            reef::log("sizeof(%s) == iDataSize", rule->name);
        } else {
            reef::log("%s: %d bytes break the size rule (records of %zu bytes)", rule->name, size, rule->recordSize);
        }
        return true;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    switch (sub) {
    case SUB_S_FISH_TRACE:
        onFishTraces(bytes, records);
        break;
    case SUB_S_EXCHANGE_FISHSCORE:
        onExchange(bytes);
        break;
    case SUB_S_USER_FIRE:
        onUserFire(bytes);
        break;
    case SUB_S_CATCH_FISH:
        onCatch(bytes);
        break;
    case SUB_S_CATCH_SWEEP_FISH_RESULT:
        onCatchSweep(bytes);
        break;
    case SUB_S_SCENE_STATUS:
        onSceneStatus(bytes);
        break;
    case SUB_S_IDLE_NOTICE:
        _sink.setIdleTimer(true);
        break;
    case SUB_S_USER_SHOW_INFO:
        onShowInfo(bytes);
        break;
    case SUB_S_QUERY_ME_TABLE_INFO:
        onOwnSeat(bytes);
        break;
    case SUB_S_FISH_SCHOOL:
        onFishSchools(bytes, records);
        break;
    case SUB_S_SMALL_GAME_START:
        onSmallGameStart(bytes);
        break;
    case SUB_S_SPECIAL_CANNON:
        onSpecialCannon(bytes);
        break;
    case SUB_S_FISH_SPLIT:
        onFishSplit(bytes);
        break;
    case SUB_S_BULLET_BURST:
        onBulletBurst(bytes);
        break;
    case SUB_S_CATCH_MATCH_START:
        onCatchMatchStart(bytes);
        break;
    case SUB_S_CATCH_MATCH_RESULT:
        if (!pendingOrSwitching()) {
            _sink.onCatchMatchResult(recordAt<CMD_S_CatchMatchResult>(bytes));
        }
        break;
    default:
        break;  // the configuration (kept by the kernel) and sub commands the game does not read
    }
    _sink.onMessageTaken();
    return true;
}

void GameMessageDispatcher::onFishTraces(const uint8_t* data, int count)
{
    if (pending()) {
        return;
    }
    std::vector<CMD_S_FishTrace> traces;
    traces.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const auto record = recordAt<CMD_S_FishTrace>(data + static_cast<size_t>(i) * sizeof(CMD_S_FishTrace));
        if (!pathInRange(record.fPath)) {
            reef::log("CMD_S_FishTrace: path of fish %d is out of range or not a number; dropped", record.nFishID);
            continue;
        }
        traces.push_back(record);
    }
    if (!traces.empty()) {
        _sink.onFishTraces(traces.data(), static_cast<int>(traces.size()));
    }
    if (_sink.isSceneSwitching()) {
        reef::log("GameMessageDispatcher: fish traces end the notice");
        _sink.endSceneSwitching();
    }
    _sink.setIdleTimer(true);
}

void GameMessageDispatcher::onExchange(const uint8_t* data)
{
    const auto record = recordAt<CMD_S_ExchangeFishScore>(data);
    if (isChair(record.wChairID)) {
        _sink.onExchange(record);
    }
}

bool GameMessageDispatcher::correctShot(CMD_S_UserFire& shot, int selfChair)
{
    if (!std::isfinite(shot.fAngle)) {
        return false;
    }
    if (shot.wReportChair != kNoReportChair) {
        // Truncated to whole degrees, then the remainder of a truncating division, as the sender's
        // integer arithmetic gives it; done in floating point so that no angle can overflow.
        const double turn = shot.wChairID < kFarSideChairs ? kFarSideTurnDegrees : 0.0;
        shot.fAngle = static_cast<float>(std::fmod(std::trunc(static_cast<double>(shot.fAngle)) + turn,
                                                   kFullTurnDegrees));
    }
    if (shot.wReportChair == selfChair && (shot.nBulletID & 1) == 0) {
        shot.wReportChair = kNoReportChair;
    }
    return true;
}

void GameMessageDispatcher::onUserFire(const uint8_t* data)
{
    if (pendingOrSwitching()) {
        return;
    }
    auto shot = recordAt<CMD_S_UserFire>(data);
    if (!isChair(shot.wChairID)) {
        return;
    }
    const bool ownRecord = shot.wChairID == SelfChairID && shot.wReportChair == kNoReportChair;
    // Refused for an empty seat too: a bullet flying at an angle that is not a number would hold its
    // slot for ever.
    if (!std::isfinite(shot.fAngle)) {
        reef::log("CMD_S_UserFire: angle of chair %d is not a number", shot.wChairID);
        return;
    }
    if (_sink.isSeatOccupied(shot.wChairID)) {
        correctShot(shot, SelfChairID);
    }
    // The second and third bullets of a triple shot are drawn by the first; the own chair's shots
    // were drawn when they were fired.
    if (shot.cbShotMode > kShotModeSpecial || ownRecord) {
        return;
    }
    _sink.onUserFire(shot);
}

void GameMessageDispatcher::onCatch(const uint8_t* data)
{
    const auto record = recordAt<CMD_S_CatchFish>(data);
    if (!isChair(record.wChairID)) {
        return;
    }
    for (int i = 0; i < kCatchFishSlots; ++i) {
        if (record.lWin[i] > 0) {
            _sink.onCatchEntry(record, i);
        }
    }
}

void GameMessageDispatcher::onCatchSweep(const uint8_t* data)
{
    auto record = recordAt<CMD_S_CatchSweepFishResult>(data);
    if (!isChair(record.wChairID)) {
        return;
    }
    record.nCount = clampCount(record.nCount, 0, kSweepFishMax);
    _sink.onCatchSweep(record);
}

void GameMessageDispatcher::onSceneStatus(const uint8_t* data)
{
    if (pending()) {
        return;
    }
    // Aligned, so that the kind and id arrays can be handed on as arrays of i32.
    alignas(int32_t) CMD_S_SceneStatus record;
    std::memcpy(&record, data, sizeof(record));
    const bool formation = record.cbStatusType == kStatusFormationStart;
    const bool group = record.cbStatusType == kStatusGroupStart;
    if (formation || group) {
        SceneStart start;
        start.type = formation ? record.nFormationType : record.nGroupType;
        const int typeCount = sceneStatusFishCount(record.cbStatusType, start.type);
        if (typeCount < 0) {
            reef::log("CMD_S_SceneStatus: unknown %s type %d starts nothing", formation ? "formation" : "group",
                      start.type);
        } else {
            start.sceneIndex = record.nSceneIndex;
            start.slideDirection = record.nSlideDirection;
            if (record.nFishCount == typeCount) {
                // Two formation types count more fish than the record has room for.
                start.fishCount = typeCount;
                start.arrayCount = std::min(typeCount, kSceneStatusFishMax);
                start.kinds = record.nFishKinds;
                start.ids = record.nFishIDs;
            }
            if (formation) {
                _sink.onFormationStart(start);
            } else {
                _sink.onGroupStart(start);
            }
        }
    }
    if (_sink.isSceneSwitching()) {
        reef::log("GameMessageDispatcher: the scene status ends the notice");
        _sink.endSceneSwitching();
    }
    _sink.setIdleTimer(false);
}

void GameMessageDispatcher::onShowInfo(const uint8_t* data)
{
    if (!_sink.acceptsShowInfo()) {
        return;
    }
    const auto record = recordAt<CMD_S_UserShowInfo>(data);
    _sink.onShowInfo(record);
    if (!SeatInfoPending) {
        return;
    }
    const uint32_t chair = _sink.kernelSelfChair();
    if (!acceptSelfChair(chair)) {
        reef::log("CMD_S_UserShowInfo: own chair %u is not a chair; still waiting for the seat", chair);
        return;
    }
    _sink.onSeated(record);
    SeatInfoPending = false;
}

void GameMessageDispatcher::onOwnSeat(const uint8_t* data)
{
    _sink.onOwnSeat(recordAt<CMD_S_QueryMeTableInfo>(data));
    const uint32_t chair = _sink.kernelSelfChair();
    if (!acceptSelfChair(chair)) {
        reef::log("CMD_S_QueryMeTableInfo: own chair %u is not a chair; keeping %d", chair, SelfChairID);
    }
}

void GameMessageDispatcher::onFishSchools(const uint8_t* data, int count)
{
    if (pending()) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        const auto record = recordAt<CMD_S_FishSchool>(data + static_cast<size_t>(i) * sizeof(CMD_S_FishSchool));
        if (record.nCount > kSchoolFishMax) {
            return;  // ends the message
        }
        if (record.nCount <= 0) {
            continue;
        }
        if (record.nShape < 0 || record.nShape >= kSchoolShapeCount) {
            reef::log("CMD_S_FishSchool: shape %d dropped", record.nShape);
            continue;
        }
        if (!pathInRange(record.fPath) || !inRange(record.fTurnStep, kTurnStepMax)) {
            reef::log("CMD_S_FishSchool: path or turn step out of range or not a number; dropped");
            continue;
        }
        _sink.onFishSchool(record);
    }
}

void GameMessageDispatcher::onSmallGameStart(const uint8_t* data)
{
    if (pendingOrSwitching()) {
        return;
    }
    auto record = recordAt<CMD_S_SmallGameStart>(data);
    if (!isChair(record.nChairID)) {
        return;
    }
    if (record.nType < 0 || record.nType >= kSmallGameTypeCount) {
        reef::log("CMD_S_SmallGameStart: type %d starts nothing", record.nType);
        return;
    }
    record.nCount = clampCount(record.nCount, 0, kSmallGameItemMax);
    if (record.nCount == 0 && record.nType != 0) {
        return;  // an item game without items
    }
    _sink.onSmallGameStart(record);
}

void GameMessageDispatcher::onSpecialCannon(const uint8_t* data)
{
    if (pendingOrSwitching()) {
        return;
    }
    const auto record = recordAt<CMD_S_SpecialCannon>(data);
    if (isChair(record.nChairID)) {
        _sink.onSpecialCannon(record);
    }
}

void GameMessageDispatcher::onFishSplit(const uint8_t* data)
{
    if (pendingOrSwitching()) {
        return;
    }
    auto record = recordAt<CMD_S_FishSplit>(data);
    if (record.nCount <= 0) {
        return;
    }
    record.nCount = clampCount(record.nCount, 1, kSplitFishMax);
    _sink.onFishSplit(record);
}

void GameMessageDispatcher::onBulletBurst(const uint8_t* data)
{
    if (pendingOrSwitching()) {
        return;
    }
    auto record = recordAt<CMD_S_BulletBurst>(data);
    if (!isChair(record.nChairID) || record.nCount <= 0) {
        return;
    }
    record.nCount = clampCount(record.nCount, 1, kBurstBulletMax);
    _sink.onBulletBurst(record);
}

void GameMessageDispatcher::onCatchMatchStart(const uint8_t* data)
{
    if (pendingOrSwitching()) {
        return;
    }
    auto record = recordAt<CMD_S_CatchMatchStart>(data);
    if (record.nCount <= 0) {
        return;
    }
    record.nCount = clampCount(record.nCount, 1, kCatchMatchFishMax);
    _sink.onCatchMatchStart(record);
}
