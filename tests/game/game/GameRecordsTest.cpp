// The records of main 200 against fixtures that Python's struct packs at test time from the message
// layouts (record_fixtures.py): every field at its offset, parsing and packing, the builders, the
// size rules at their edges and the shot's check byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/GameMessages.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One member as the fixture script reports it: its byte offset in the record, a struct format
// letter giving the element type, and one value per element, arrays flattened into a single list.
struct FixtureField {
    size_t offset = 0;
    char format = 0;
    std::vector<long double> values;  // long double holds every i64 exactly
};

// One record as the script reports it: its size, the packed bytes it produced, and its members
// keyed by name.
struct Fixture {
    size_t size = 0;
    Bytes bytes;
    std::map<std::string, FixtureField> fields;
};

// Reads two hex digits at a time, so an odd trailing digit is dropped: "0a1" gives {0x0a}. A pair
// that is not hex makes std::stoi throw, which fails the calling test.
Bytes fromHex(const std::string& hex)
{
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

// Runs the fixture script once and keeps what it printed.
const std::map<std::string, Fixture>& fixtures()
{
    // The map is a function-local static filled by a lambda, so the script runs once per test
    // process however many tests ask. If popen fails the map stays empty, and the first test's
    // size check reports that the script did not run.
    static const std::map<std::string, Fixture> all = [] {
        std::map<std::string, Fixture> read;
        const std::string command =
            "/usr/bin/python3 " + std::string(REEF_SOURCE_DIR) + "/tests/game/game/record_fixtures.py";
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) {
            return read;
        }
        std::string text;
        char chunk[4096];
        // Reads until fread returns 0, at end of output or on a read error.
        for (size_t n; (n = std::fread(chunk, 1, sizeof(chunk), pipe)) > 0;) {
            text.append(chunk, n);
        }
        ::pclose(pipe);
        // Each line is either "record <name> <size> <hex>" or "field <name> <member> <offset>
        // <format> <count>" followed by count values.
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string what, name;
            words >> what >> name;
            Fixture& fixture = read[name];
            if (what == "record") {
                std::string hex;
                words >> fixture.size >> hex;
                fixture.bytes = fromHex(hex);
            } else if (what == "field") {
                std::string member;
                FixtureField field;
                size_t count = 0;
                // The count says how many values follow; the vector is sized to it before they are
                // read in order.
                words >> member >> field.offset >> field.format >> count;
                field.values.resize(count);
                for (long double& v : field.values) {
                    words >> v;
                }
                // A member name given twice keeps only the last line.
                fixture.fields[member] = field;
            }
        }
        return read;
    }();
    return all;
}

// Bytes per element for the struct format letters the records use: 'B'/'b' 1, 'H' 2, 'i'/'I'/'f'
// 4, 'q' 8. Any other letter gives 0, so the element size check fails instead of passing silently.
size_t formatSize(char format)
{
    switch (format) {
    case 'B':
    case 'b':
        return 1;
    case 'H':
        return 2;
    case 'i':
    case 'I':
    case 'f':
        return 4;
    case 'q':
        return 8;
    default:
        return 0;
    }
}

// One member of a record: where the compiler put it, how many elements, and how to read and write
// element k of it.
struct Member {
    // Member name as spelled in the record; it is the key looked up in the fixture's fields.
    const char* name;
    size_t offset;
    // Size of the innermost element, not of the whole member, so it compares with one format
    // letter.
    size_t elementSize;
    // Total number of elements after flattening every array dimension.
    size_t count;
    // Both functions take the record's base address and a flat element index.
    std::function<long double(const void*, size_t)> get;
    std::function<void(void*, size_t, long double)> set;
};

// Flattens a member of any array rank: a scalar counts as one element and is its own element 0.
template <class T>
struct Elements {
    static constexpr size_t count = 1;
    using Element = T;
    static Element& at(T& m, size_t) { return m; }
};
// Indexes row-major: for int32_t[2][3], count is 6, and k = 4 picks m[4 / 3] = m[1], then element
// 4 % 3 = 1 of it, i.e. m[1][1].
template <class T, size_t N>
struct Elements<T[N]> {
    static constexpr size_t count = N * Elements<T>::count;
    using Element = typename Elements<T>::Element;
    static Element& at(T (&m)[N], size_t k) { return Elements<T>::at(m[k / Elements<T>::count], k % Elements<T>::count); }
};

// The member is copied out of (and back into) the packed record whole, so that its elements are
// read through an aligned copy.
#define MEMBER(Record, field)                                                                          \
    Member                                                                                             \
    {                                                                                                  \
        #field, offsetof(Record, field), sizeof(Elements<decltype(Record::field)>::Element),          \
            Elements<decltype(Record::field)>::count,                                                  \
            [](const void* p, size_t k) {                                                              \
                decltype(Record::field) copy;                                                          \
                std::memcpy(&copy, static_cast<const char*>(p) + offsetof(Record, field), sizeof(copy)); \
                return static_cast<long double>(Elements<decltype(Record::field)>::at(copy, k));       \
            },                                                                                         \
            [](void* p, size_t k, long double v) {                                                     \
                decltype(Record::field) copy;                                                          \
                std::memcpy(&copy, static_cast<const char*>(p) + offsetof(Record, field), sizeof(copy)); \
                using E = Elements<decltype(Record::field)>::Element;                                  \
                Elements<decltype(Record::field)>::at(copy, k) = static_cast<E>(v);                    \
                std::memcpy(static_cast<char*>(p) + offsetof(Record, field), &copy, sizeof(copy));      \
            }                                                                                          \
    }

// One record under test: its name, which must match a fixture key, its compiled size, and the
// members compared field by field.
struct RecordCase {
    const char* name;
    size_t size;
    uint16_t sub;  // the server's sub command; 0 for the client's records
    std::vector<Member> members;
};

// Built once as a static. Each listed member must appear in the record's fixture, and the fixture
// may list no member missing here, since the test compares their counts.
const std::vector<RecordCase>& recordCases()
{
    static const std::vector<RecordCase> cases = {
        {"CMD_C_UserFire", sizeof(CMD_C_UserFire), 0,
         {MEMBER(CMD_C_UserFire, nBulletID), MEMBER(CMD_C_UserFire, nFireKind), MEMBER(CMD_C_UserFire, fAngle),
          MEMBER(CMD_C_UserFire, nMultiple), MEMBER(CMD_C_UserFire, nZero), MEMBER(CMD_C_UserFire, cbShotMode),
          MEMBER(CMD_C_UserFire, cbCheck)}},
        {"CMD_C_CatchFish", sizeof(CMD_C_CatchFish), 0,
         {MEMBER(CMD_C_CatchFish, wChairID), MEMBER(CMD_C_CatchFish, nFishID), MEMBER(CMD_C_CatchFish, nFireKind),
          MEMBER(CMD_C_CatchFish, nBulletID), MEMBER(CMD_C_CatchFish, nMultiple), MEMBER(CMD_C_CatchFish, nPower),
          MEMBER(CMD_C_CatchFish, cbShotMode)}},
        {"CMD_C_CatchSweepFish", sizeof(CMD_C_CatchSweepFish), 0,
         {MEMBER(CMD_C_CatchSweepFish, wChairID), MEMBER(CMD_C_CatchSweepFish, nFishID),
          MEMBER(CMD_C_CatchSweepFish, nFishKind), MEMBER(CMD_C_CatchSweepFish, nFireKind),
          MEMBER(CMD_C_CatchSweepFish, nBulletID), MEMBER(CMD_C_CatchSweepFish, nMultiple),
          MEMBER(CMD_C_CatchSweepFish, nCount), MEMBER(CMD_C_CatchSweepFish, nFishIDs),
          MEMBER(CMD_C_CatchSweepFish, cbShotMode)}},
        {"CMD_C_ExchangeFishScore", sizeof(CMD_C_ExchangeFishScore), 0, {MEMBER(CMD_C_ExchangeFishScore, cbExchange)}},
        {"CMD_GR_StandUpRequest", sizeof(CMD_GR_StandUpRequest), 0,
         {MEMBER(CMD_GR_StandUpRequest, wTableID), MEMBER(CMD_GR_StandUpRequest, wChairID),
          MEMBER(CMD_GR_StandUpRequest, cbForceLeave)}},
        {"CMD_S_GameConfig", sizeof(CMD_S_GameConfig), SUB_S_GAME_CONFIG,
         {MEMBER(CMD_S_GameConfig, nExchangeDivisor), MEMBER(CMD_S_GameConfig, nExchangeAmount)}},
        {"CMD_S_FishTrace", sizeof(CMD_S_FishTrace), SUB_S_FISH_TRACE,
         {MEMBER(CMD_S_FishTrace, fPath), MEMBER(CMD_S_FishTrace, nKind), MEMBER(CMD_S_FishTrace, nFishID)}},
        {"CMD_S_ExchangeFishScore", sizeof(CMD_S_ExchangeFishScore), SUB_S_EXCHANGE_FISHSCORE,
         {MEMBER(CMD_S_ExchangeFishScore, wChairID), MEMBER(CMD_S_ExchangeFishScore, lScoreChange),
          MEMBER(CMD_S_ExchangeFishScore, lGold)}},
        {"CMD_S_UserFire", sizeof(CMD_S_UserFire), SUB_S_USER_FIRE,
         {MEMBER(CMD_S_UserFire, nFireKind), MEMBER(CMD_S_UserFire, nBulletID), MEMBER(CMD_S_UserFire, wChairID),
          MEMBER(CMD_S_UserFire, wReportChair), MEMBER(CMD_S_UserFire, fAngle), MEMBER(CMD_S_UserFire, nMultiple),
          MEMBER(CMD_S_UserFire, cbShotMode)}},
        {"CMD_S_CatchFish", sizeof(CMD_S_CatchFish), SUB_S_CATCH_FISH,
         {MEMBER(CMD_S_CatchFish, fEnergy), MEMBER(CMD_S_CatchFish, wChairID), MEMBER(CMD_S_CatchFish, nFishID),
          MEMBER(CMD_S_CatchFish, lWin), MEMBER(CMD_S_CatchFish, nMultiple)}},
        {"CMD_S_CatchSweepFishResult", sizeof(CMD_S_CatchSweepFishResult), SUB_S_CATCH_SWEEP_FISH_RESULT,
         {MEMBER(CMD_S_CatchSweepFishResult, fEnergy), MEMBER(CMD_S_CatchSweepFishResult, wChairID),
          MEMBER(CMD_S_CatchSweepFishResult, nFishID), MEMBER(CMD_S_CatchSweepFishResult, lTotalWin),
          MEMBER(CMD_S_CatchSweepFishResult, nCount), MEMBER(CMD_S_CatchSweepFishResult, nFishIDs),
          MEMBER(CMD_S_CatchSweepFishResult, nMultiple)}},
        {"CMD_S_SceneStatus", sizeof(CMD_S_SceneStatus), SUB_S_SCENE_STATUS,
         {MEMBER(CMD_S_SceneStatus, nFormationType), MEMBER(CMD_S_SceneStatus, nGroupType),
          MEMBER(CMD_S_SceneStatus, nSlideDirection), MEMBER(CMD_S_SceneStatus, nSceneIndex),
          MEMBER(CMD_S_SceneStatus, nFishCount), MEMBER(CMD_S_SceneStatus, nFishKinds),
          MEMBER(CMD_S_SceneStatus, nFishIDs), MEMBER(CMD_S_SceneStatus, cbStatusType)}},
        {"CMD_S_UserShowInfo", sizeof(CMD_S_UserShowInfo), SUB_S_USER_SHOW_INFO,
         {MEMBER(CMD_S_UserShowInfo, cbSeatUsed), MEMBER(CMD_S_UserShowInfo, szNickName),
          MEMBER(CMD_S_UserShowInfo, lScore), MEMBER(CMD_S_UserShowInfo, fEnergy),
          MEMBER(CMD_S_UserShowInfo, nSceneIndex)}},
        {"CMD_S_QueryMeTableInfo", sizeof(CMD_S_QueryMeTableInfo), SUB_S_QUERY_ME_TABLE_INFO,
         {MEMBER(CMD_S_QueryMeTableInfo, wTableID), MEMBER(CMD_S_QueryMeTableInfo, wChairID)}},
        {"CMD_S_FishSchool", sizeof(CMD_S_FishSchool), SUB_S_FISH_SCHOOL,
         {MEMBER(CMD_S_FishSchool, fPath), MEMBER(CMD_S_FishSchool, nCount), MEMBER(CMD_S_FishSchool, nKinds),
          MEMBER(CMD_S_FishSchool, nFishIDs), MEMBER(CMD_S_FishSchool, nShape), MEMBER(CMD_S_FishSchool, fTurnStep)}},
        {"CMD_S_SmallGameStart", sizeof(CMD_S_SmallGameStart), SUB_S_SMALL_GAME_START,
         {MEMBER(CMD_S_SmallGameStart, nChairID), MEMBER(CMD_S_SmallGameStart, nType),
          MEMBER(CMD_S_SmallGameStart, nCount), MEMBER(CMD_S_SmallGameStart, nKind),
          MEMBER(CMD_S_SmallGameStart, nFishIDs), MEMBER(CMD_S_SmallGameStart, nMultiples)}},
        {"CMD_S_SpecialCannon", sizeof(CMD_S_SpecialCannon), SUB_S_SPECIAL_CANNON,
         {MEMBER(CMD_S_SpecialCannon, nChairID), MEMBER(CMD_S_SpecialCannon, nMultiple)}},
        {"CMD_S_FishSplit", sizeof(CMD_S_FishSplit), SUB_S_FISH_SPLIT,
         {MEMBER(CMD_S_FishSplit, nKinds), MEMBER(CMD_S_FishSplit, nFishIDs), MEMBER(CMD_S_FishSplit, nParentID),
          MEMBER(CMD_S_FishSplit, nCount)}},
        {"CMD_S_BulletBurst", sizeof(CMD_S_BulletBurst), SUB_S_BULLET_BURST,
         {MEMBER(CMD_S_BulletBurst, nCount), MEMBER(CMD_S_BulletBurst, nFishID), MEMBER(CMD_S_BulletBurst, nChairID)}},
        {"CMD_S_CatchMatchStart", sizeof(CMD_S_CatchMatchStart), SUB_S_CATCH_MATCH_START,
         {MEMBER(CMD_S_CatchMatchStart, nCount), MEMBER(CMD_S_CatchMatchStart, nFirstID),
          MEMBER(CMD_S_CatchMatchStart, nKind)}},
        {"CMD_S_CatchMatchResult", sizeof(CMD_S_CatchMatchResult), SUB_S_CATCH_MATCH_RESULT,
         {MEMBER(CMD_S_CatchMatchResult, nRank), MEMBER(CMD_S_CatchMatchResult, nReward)}},
    };
    return cases;
}

// For each record, checks the size against the fixture, reads every element out of the fixture
// bytes, and writes the same values into a zeroed buffer that must then equal the fixture byte for
// byte.
TEST(GameRecords, EveryFieldSitsAtItsOffsetAndParsesAndPacksAsTheFixture)
{
    // One fixture per case is expected; an empty map means popen or the script failed.
    ASSERT_EQ(fixtures().size(), recordCases().size()) << "the fixture script did not run";
    for (const RecordCase& c : recordCases()) {
        SCOPED_TRACE(c.name);
        const auto found = fixtures().find(c.name);
        ASSERT_NE(found, fixtures().end());
        const Fixture& fixture = found->second;
        ASSERT_EQ(c.size, fixture.size);
        ASSERT_EQ(fixture.bytes.size(), fixture.size);
        // Equal counts, together with each member being found below, mean both sides name the same
        // members.
        ASSERT_EQ(fixture.fields.size(), c.members.size());
        // Server records must also be accepted by gameRecordCount as exactly one record at their
        // own size.
        if (c.sub != 0) {
            EXPECT_EQ(gameRecordCount(c.sub, static_cast<int>(fixture.size)), 1);
        }
        // Starts from zeros, so the final comparison also requires every byte no member covers,
        // padding included, to be zero in the fixture.
        Bytes packed(c.size, 0);
        for (const Member& m : c.members) {
            SCOPED_TRACE(m.name);
            const auto field = fixture.fields.find(m.name);
            ASSERT_NE(field, fixture.fields.end());
            EXPECT_EQ(m.offset, field->second.offset);
            EXPECT_EQ(m.elementSize, formatSize(field->second.format));
            ASSERT_EQ(m.count, field->second.values.size());
            // Reading checks parsing of each element; writing builds the packed side from the same
            // value.
            for (size_t k = 0; k < m.count; ++k) {
                EXPECT_EQ(m.get(fixture.bytes.data(), k), field->second.values[k]) << "element " << k;
                m.set(packed.data(), k, field->second.values[k]);
            }
        }
        EXPECT_EQ(packed, fixture.bytes);
    }
}

// Uses .at at every level, so a missing record, member or element index throws and fails the test
// instead of reading past the data.
long double fieldValue(const char* record, const char* member, size_t k = 0)
{
    return fixtures().at(record).fields.at(member).values.at(k);
}

// Copies the object's whole byte image, padding included, so a builder that leaves padding unset
// shows up as a mismatch.
template <class Record>
Bytes bytesOf(const Record& record)
{
    Bytes out(sizeof(record));
    std::memcpy(out.data(), &record, sizeof(record));
    return out;
}

// Each builder is fed the fixture's own field values, looked up by name, and its output must
// reproduce the fixture's bytes; argument order follows the builder's signature, not the member
// order.
TEST(GameRecords, BuildersWriteTheFixturesBytes)
{
    const char* fire = "CMD_C_UserFire";
    const auto userFire = makeUserFire(static_cast<int32_t>(fieldValue(fire, "nBulletID")),
                                       static_cast<int32_t>(fieldValue(fire, "nFireKind")),
                                       static_cast<int32_t>(fieldValue(fire, "nMultiple")),
                                       static_cast<uint8_t>(fieldValue(fire, "cbShotMode")),
                                       static_cast<float>(fieldValue(fire, "fAngle")));
    EXPECT_EQ(bytesOf(userFire), fixtures().at(fire).bytes);

    const char* catchFish = "CMD_C_CatchFish";
    // The fixture's nFishID holds kCatchFishSlots elements, which the first test checks against
    // the member's array size.
    int32_t ids[kCatchFishSlots];
    for (int i = 0; i < kCatchFishSlots; ++i) {
        ids[i] = static_cast<int32_t>(fieldValue(catchFish, "nFishID", i));
    }
    const auto catchRecord = makeCatchFish(
        static_cast<uint16_t>(fieldValue(catchFish, "wChairID")), ids,
        static_cast<int32_t>(fieldValue(catchFish, "nFireKind")), static_cast<int32_t>(fieldValue(catchFish, "nBulletID")),
        static_cast<int32_t>(fieldValue(catchFish, "nMultiple")), static_cast<int32_t>(fieldValue(catchFish, "nPower")),
        static_cast<uint8_t>(fieldValue(catchFish, "cbShotMode")));
    EXPECT_EQ(bytesOf(catchRecord), fixtures().at(catchFish).bytes);

    const char* sweep = "CMD_C_CatchSweepFish";
    std::vector<int32_t> further(kSweepFishMax);
    for (int i = 0; i < kSweepFishMax; ++i) {
        further[i] = static_cast<int32_t>(fieldValue(sweep, "nFishIDs", i));
    }
    // Rebuilds the same sweep with only the id count changed, to probe how the builder limits it.
    auto sweepWith = [&](int count) {
        return makeCatchSweepFish(
            static_cast<uint16_t>(fieldValue(sweep, "wChairID")), static_cast<int32_t>(fieldValue(sweep, "nFishID")),
            static_cast<int32_t>(fieldValue(sweep, "nFishKind")), static_cast<int32_t>(fieldValue(sweep, "nFireKind")),
            static_cast<int32_t>(fieldValue(sweep, "nBulletID")), static_cast<int32_t>(fieldValue(sweep, "nMultiple")),
            further.data(), count, static_cast<uint8_t>(fieldValue(sweep, "cbShotMode")));
    };
    EXPECT_EQ(bytesOf(sweepWith(kSweepFishMax)), fixtures().at(sweep).bytes);
    // Counts beyond the record's room are cut to it; ids past the count stay 0.
    EXPECT_EQ(bytesOf(sweepWith(kSweepFishMax + 50)), fixtures().at(sweep).bytes);
    // Members are copied into locals first, so EXPECT_EQ's reference parameters never bind to
    // members of the packed record.
    const auto three = sweepWith(3);
    const int32_t count = three.nCount, third = three.nFishIDs[2], fourth = three.nFishIDs[3];
    EXPECT_EQ(count, 3);
    EXPECT_EQ(third, further[2]);
    EXPECT_EQ(fourth, 0);
    // A negative count gives zero ids rather than being rejected.
    const int32_t none = sweepWith(-4).nCount;
    EXPECT_EQ(none, 0);

    // The builder takes no arguments, so whatever it puts in cbExchange must equal the fixture's
    // value.
    EXPECT_EQ(bytesOf(makeExchangeFishScore()), fixtures().at("CMD_C_ExchangeFishScore").bytes);
    const char* standUp = "CMD_GR_StandUpRequest";
    EXPECT_EQ(bytesOf(makeStandUpRequest(static_cast<uint16_t>(fieldValue(standUp, "wTableID")),
                                         static_cast<uint16_t>(fieldValue(standUp, "wChairID")))),
              fixtures().at(standUp).bytes);
}

// Feeds gameRecordCount six sizes around each record size and checks how many records it reports.
TEST(GameRecords, SizeRulesAtTheirEdges)
{
    // Counts for sizes 0, n - 1, n, n + 1, 2n, 2n + 1 (n the record size); -1 drops the message.
    struct Case {
        uint16_t sub;
        int n;
        std::vector<int> counts;
    };
    // Only the exact size is one record; zero and any other length are dropped.
    const std::vector<int> exact = {-1, -1, 1, -1, -1, -1};
    // Zero bytes is accepted as zero records and each whole multiple counts: for sub 101 with n =
    // 56, sizes 0, 55, 56, 57, 112, 113 give 0, -1, 1, -1, 2, -1.
    const std::vector<int> multiple = {0, -1, 1, -1, 2, -1};
    // Like multiple, but an empty message is dropped instead of counting as zero records.
    const std::vector<int> whole = {-1, -1, 1, -1, 2, -1};
    const std::vector<Case> cases = {
        {100, 1061, exact},
        {101, 56, multiple},
        {102, 26, exact},
        {103, 34, exact},
        {104, 74, exact},
        {108, 1110, exact},
        {110, 3014, {-1, -1, 1, 1, 1, 1}},  // a longer scene status is read on its first 3014 bytes
        {112, 1, {0, 0, 0, 0, 0, 0}},
        {113, 312, exact},
        {119, 4, exact},
        {123, 132, multiple},
        {124, 176, whole},
        {125, 8, whole},
        {126, 72, whole},
        {127, 12, whole},
        {129, 12, whole},
        {130, 64, whole},
        {105, 10, {0, 0, 0, 0, 0, 0}},  // not read by the game: accepted and ignored
        {131, 10, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // For n = 1, n - 1 repeats size 0, and both slots expect the same count.
        const int sizes[] = {0, c.n - 1, c.n, c.n + 1, 2 * c.n, 2 * c.n + 1};
        for (size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(gameRecordCount(c.sub, sizes[i]), c.counts[i]) << "sub " << c.sub << " size " << sizes[i];
        }
    }
    // A negative size is dropped even when its magnitude is a whole multiple.
    EXPECT_EQ(gameRecordCount(101, -56), -1);
}

// A record of zeros gives 0, and a single set bit anywhere in bytes 0 to 20 gives that same bit
// back, so each of those bytes feeds the result with its bits unshifted.
TEST(GameRecords, CheckByteOfAShot)
{
    CMD_C_UserFire zero{};
    EXPECT_EQ(userFireCheckByte(zero), 0);
    for (size_t byte = 0; byte < 21; ++byte) {
        for (int bit = 0; bit < 8; ++bit) {
            uint8_t raw[sizeof(CMD_C_UserFire)] = {};
            raw[byte] = static_cast<uint8_t>(1u << bit);
            CMD_C_UserFire record;
            std::memcpy(&record, raw, sizeof(record));
            EXPECT_EQ(userFireCheckByte(record), 1u << bit) << "byte " << byte << " bit " << bit;
        }
    }
    // The check byte itself takes no part.
    uint8_t raw[sizeof(CMD_C_UserFire)] = {};
    // All eight bits are set, so any part this byte played would show in the result.
    raw[21] = 0xFF;
    CMD_C_UserFire record;
    std::memcpy(&record, raw, sizeof(record));
    EXPECT_EQ(userFireCheckByte(record), 0);
}

// Traced cases: 100 / 1 is 100, 100 / 3 truncates to 33, and a zero divisor gives 0 rather than
// dividing. INT32_MIN / -1 gives 2147483648, one past INT32_MAX, so the result must be formed in
// 64 bits.
TEST(GameRecords, ExchangeThresholdAndSceneCounts)
{
    struct Case {
        int32_t divisor, amount;
        int64_t threshold;
    };
    const Case cases[] = {{1, 100, 100}, {3, 100, 33}, {0, 100, 0}, {-1, INT32_MIN, 2147483648LL}};
    for (const Case& c : cases) {
        CMD_S_GameConfig config{};
        config.nExchangeDivisor = c.divisor;
        config.nExchangeAmount = c.amount;
        EXPECT_EQ(exchangeThreshold(config), c.threshold) << c.divisor << " " << c.amount;
    }
    // Pairs outside the accepted ones return -1: with 0 first, 0 gives 328, 11 gives 158 and 12 is
    // rejected; with 1 first, 6 gives 374 while 7 and -1 are rejected; 2 first is rejected with 0.
    EXPECT_EQ(sceneStatusFishCount(0, 0), 328);
    EXPECT_EQ(sceneStatusFishCount(0, 11), 158);
    EXPECT_EQ(sceneStatusFishCount(0, 12), -1);
    EXPECT_EQ(sceneStatusFishCount(1, 6), 374);
    EXPECT_EQ(sceneStatusFishCount(1, 7), -1);
    EXPECT_EQ(sceneStatusFishCount(1, -1), -1);
    EXPECT_EQ(sceneStatusFishCount(2, 0), -1);
}

}  // namespace
