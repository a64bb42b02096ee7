// Hit detection and catch requests: which bullets are tested, who reports a hit, the ids of an
// ordinary catch and their order, and the sweep requests a neighbour or a special fish turns the
// report into.
#include <algorithm>
#include <functional>
#include <vector>

#include "game/BaseFish.h"
#include "game/CBullet.h"
#include "game/CCannon.h"
#include "game/FishManager.h"
#include "game/scene/SceneTestSupport.h"
#include "handle/RoomMessages.h"

using namespace scene_test;
using reef::Vec2;

namespace {

class SceneHit : public SceneFixture {
protected:
    // A living fish of `kind` with `multiple`, held still at `at`.
    BaseFish* fishAt(int kind, int fishId, const Vec2& at, int multiple)
    {
        Vec2 points[kPathPoints];
        for (Vec2& p : points) {
            p = at;
        }
        scene->m_pFishManager->addServerFish(kind, points, fishId);
        BaseFish* fish = scene->m_pFishManager->findFish(fishId);
        EXPECT_NE(fish, nullptr);
        fish->pathPos = at;
        fish->setPosition(at);
        fish->multiple = multiple;
        return fish;
    }

    // A bullet of `chair` flying at `at`, hit-testable unless `armed` is false.
    CBullet* bulletAt(int chair, int slot, const Vec2& at, int bulletId, uint16_t reportChair = kNoReportChair,
                      bool armed = true, int visualKind = 0)
    {
        CCannon* cannon = scene->m_pCannons[chair];
        CBullet* bullet = cannon->m_bullets[slot];
        EXPECT_TRUE(bullet->initWithKind(visualKind, 10, chair, visualKind));
        bullet->setPosition(at);
        bullet->m_bulletId = bulletId;
        bullet->m_reportChair = reportChair;
        bullet->m_bArmed = armed;
        ++cannon->m_inFlight;
        return bullet;
    }

    std::vector<CMD_C_CatchFish> catches() const
    {
        std::vector<CMD_C_CatchFish> found;
        for (const Sent& s : engine.of(200, 3)) {
            EXPECT_EQ(s.bytes.size(), 39u);
            found.push_back(s.as<CMD_C_CatchFish>());
        }
        return found;
    }
};

std::vector<int32_t> idsOf(const CMD_C_CatchFish& c)
{
    std::vector<int32_t> ids;
    for (int i = 0; i < kCatchFishSlots; ++i) {
        const int32_t id = c.nFishID[i];  // by value: the record is packed
        ids.push_back(id);
    }
    return ids;
}

TEST(CatchOrder, IdsAreSortedByMultipleWithEmptyEntriesBehind)
{
    struct Case {
        int32_t multiples[5];
        std::vector<int32_t> ids;  // ids are 100 + the original index
    };
    const Case cases[] = {
        {{8, 20, 5, 10, -1}, {102, 100, 103, 101, -1}},
        {{8, -1, -1, -1, -1}, {100, -1, -1, -1, -1}},
        {{3, 3, 1, -1, -1}, {102, 101, 100, -1, -1}},  // pairwise swaps: equal multiples may change places
    };
    for (const Case& c : cases) {
        int32_t ids[5];
        int32_t multiples[5];
        for (int i = 0; i < 5; ++i) {
            multiples[i] = c.multiples[i];
            ids[i] = c.multiples[i] == -1 ? -1 : 100 + i;
        }
        CGameScene::orderByMultiple(ids, multiples);
        EXPECT_EQ(std::vector<int32_t>(ids, ids + 5), c.ids);
    }
    EXPECT_EQ(CGameScene::neighbourRadius(0), 65.0f);
    EXPECT_EQ(CGameScene::neighbourRadius(7), 140.0f);
    EXPECT_EQ(CGameScene::neighbourRadius(9), 45.0f);
    EXPECT_EQ(CGameScene::neighbourRadius(11), 0.0f);
}

TEST_F(SceneHit, AnOwnHitSendsTheCatchWithItsNeighboursInOrderOfMultiple)
{
    seatAndPlay(2);
    fishAt(3, 11, Vec2(600, 400), 8);
    fishAt(4, 12, Vec2(630, 400), 20);
    fishAt(5, 13, Vec2(600, 440), 5);
    fishAt(6, 14, Vec2(570, 400), 10);
    fishAt(7, 15, Vec2(900, 400), 2);  // too far for a neighbour
    CBullet* bullet = bulletAt(2, 0, Vec2(600, 400), 41);
    scene->update(0.0f);
    const auto sent = catches();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(+sent[0].wChairID, 2);
    EXPECT_EQ(idsOf(sent[0]), (std::vector<int32_t>{13, 11, 14, 12, -1}));
    EXPECT_EQ(+sent[0].nBulletID, 41);
    EXPECT_EQ(+sent[0].nFireKind, 0);
    EXPECT_EQ(+sent[0].nMultiple, 10);
    EXPECT_EQ(+sent[0].nPower, 1);
    EXPECT_EQ(+sent[0].cbShotMode, 0);
    EXPECT_NE(bullet->m_state, CBullet::kFlying);
    EXPECT_EQ(scene->m_pCannons[2]->m_inFlight, 0);
}

TEST_F(SceneHit, WhoReportsAndWhichBulletsAreTested)
{
    seatAndPlay(2, {1, 2});
    fishAt(3, 21, Vec2(600, 400), 8);
    // Unarmed (its first frames): not tested.
    CBullet* young = bulletAt(2, 0, Vec2(600, 400), 1, kNoReportChair, false);
    scene->update(0.0f);
    EXPECT_EQ(young->m_state, CBullet::kFlying);
    EXPECT_TRUE(catches().empty());
    young->m_bArmed = true;

    // Two armed bullets of one chair over fish: only the lowest slot this frame.
    CBullet* second = bulletAt(2, 1, Vec2(600, 400), 2);
    scene->update(0.0f);
    ASSERT_EQ(catches().size(), 1u);
    EXPECT_EQ(+catches()[0].nBulletID, 1);
    EXPECT_EQ(second->m_state, CBullet::kFlying);
    scene->update(0.0f);
    ASSERT_EQ(catches().size(), 2u);
    EXPECT_EQ(+catches()[1].nBulletID, 2);

    // Another chair's bullet: ends with a net but sends nothing, unless this client reports it.
    CBullet* theirs = bulletAt(1, 0, Vec2(600, 400), 7);
    scene->update(0.0f);
    EXPECT_NE(theirs->m_state, CBullet::kFlying);
    EXPECT_EQ(catches().size(), 2u);
    bulletAt(1, 1, Vec2(600, 400), 9, 2);
    scene->update(0.0f);
    ASSERT_EQ(catches().size(), 3u);
    EXPECT_EQ(+catches()[2].wChairID, 1);
    EXPECT_EQ(+catches()[2].nBulletID, 9);
}

TEST_F(SceneHit, SpecialNeighboursAndFishTurnTheReportIntoSweeps)
{
    seatAndPlay(2);
    // A kind-16 neighbour: the sweep is asked for on the neighbour, with every small fish on screen.
    fishAt(3, 31, Vec2(600, 400), 8);
    fishAt(16, 32, Vec2(640, 400), 40);
    fishAt(2, 33, Vec2(100, 100), 9);
    fishAt(2, 34, Vec2(200, 100), 10);
    bulletAt(2, 0, Vec2(600, 400), 5);
    scene->update(0.0f);
    EXPECT_TRUE(catches().empty());
    auto sweeps = engine.of(200, 4);
    ASSERT_EQ(sweeps.size(), 1u);
    ASSERT_EQ(sweeps[0].bytes.size(), 1107u);
    auto sweep = sweeps[0].as<CMD_C_CatchSweepFish>();
    EXPECT_EQ(+sweep.nFishID, 32);
    EXPECT_EQ(+sweep.nFishKind, 16);
    EXPECT_EQ(+sweep.nBulletID, 5);
    EXPECT_EQ(+sweep.nMultiple, 10);
    ASSERT_EQ(+sweep.nCount, 2);  // multiples 8 and 9; 10 is too big
    EXPECT_EQ(+sweep.nFishIDs[0], 31);
    EXPECT_EQ(+sweep.nFishIDs[1], 33);
    EXPECT_EQ(+sweep.nFishIDs[2], 0);
    EXPECT_EQ(scene->m_pFishManager->findFish(33)->reported, 1);
    EXPECT_EQ(+scene->m_sweepRequest.nCount, 0);  // zeroed after the send
}

TEST_F(SceneHit, AFlockGroupSendsOnlyTheKindZeroNeighbours)
{
    seatAndPlay(2);
    scene->m_pFishManager->m_groupType = 6;
    fishAt(3, 41, Vec2(600, 400), 8);
    fishAt(0, 42, Vec2(620, 400), 2);
    fishAt(9, 43, Vec2(580, 400), 3);
    bulletAt(2, 0, Vec2(600, 400), 5);
    scene->update(0.0f);
    ASSERT_EQ(catches().size(), 1u);
    EXPECT_EQ(idsOf(catches()[0]), (std::vector<int32_t>{42, -1, -1, -1, -1}));
}

TEST_F(SceneHit, ASweepWithMoreEligibleFishThanItsRecordHoldsSendsTheMaximumAndLeavesTheRestUnreported)
{
    seatAndPlay(2);
    fishAt(17, 1, Vec2(600, 400), 100);
    std::vector<BaseFish*> eligible;
    for (int i = 0; i < 300; ++i) {
        const Vec2 at(100.0f + static_cast<float>(i % 30) * 30.0f, 100.0f + static_cast<float>(i / 30) * 40.0f);
        eligible.push_back(fishAt(2, 100 + i, at, 3));
    }
    bulletAt(2, 0, Vec2(600, 400), 5);
    scene->update(0.0f);
    const auto sweeps = engine.of(200, 4);
    ASSERT_EQ(sweeps.size(), 1u);
    const auto sweep = sweeps[0].as<CMD_C_CatchSweepFish>();
    ASSERT_EQ(+sweep.nCount, 270);
    std::vector<int32_t> sent;
    for (int i = 0; i < 270; ++i) {
        const int32_t id = sweep.nFishIDs[i];  // by value: the record is packed
        sent.push_back(id);
    }
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(std::unique(sent.begin(), sent.end()), sent.end()) << "each fish once";
    // Exactly the fish sent are marked reported; the thirty left over stay free for the next sweep.
    int reported = 0;
    for (BaseFish* fish : eligible) {
        const bool wasSent = std::binary_search(sent.begin(), sent.end(), fish->fishId);
        EXPECT_EQ(fish->reported != 0, wasSent) << "fish " << fish->fishId;
        reported += fish->reported != 0 ? 1 : 0;
    }
    EXPECT_EQ(reported, 270);
}

// The room takes the player off the table: his own status set to 1 (the mission goes back to the
// login server at once), or the room link given up for the login server. From then on the link is
// the login server's: no game record goes, of any kind, not even the catch of a bullet still flying
// over a fish, and the next frame leaves the table for the room list with its message, with no
// stand-up of its own.
TEST_F(SceneHit, OutOfTheRoomNoGameRecordGoesAndTheTableLeavesWithItsMessage)
{
    for (const TakeOff& way : roomTakeOffs()) {
        SCOPED_TRACE(way.how);
        seatAndPlay(2);
        BaseFish* fish = fishAt(3, 11, Vec2(600, 400), 8);
        CBullet* bullet = bulletAt(2, 0, Vec2(600, 400), 41);
        CCannon* cannon = scene->m_pCannons[2];
        way.apply();
        ASSERT_FALSE(CClientKernel::getInstance()->IsInRoom());

        // Before the next frame every kind of record is asked for directly: none goes.
        const struct {
            const char* kind;
            std::function<void()> send;
        } records[] = {
            {"shot", [&] { scene->sendUserFire(1, 0, cannon->m_multiple, 0, kShotModeNormal, 0.0f); }},
            {"catch", [&] { scene->reportCatch(cannon, bullet, fish); }},
            {"sweep", [&] { scene->reportSweepAll(2, 0, 41, cannon->m_multiple, fish, kShotModeNormal); }},
            {"exchange",
             [&] {
                 scene->m_userGold[2] = 1000000;
                 scene->sendExchangeRequest();
             }},
        };
        for (const auto& record : records) {
            record.send();
            EXPECT_TRUE(engine.sent.empty()) << "a " << record.kind << " went to the login server";
            engine.sent.clear();
        }

        // The next frame, with a shot due and a bullet over a fish: the table is left with its message.
        bulletAt(2, 1, Vec2(600, 400), 42);
        cannon->m_score = 1000;
        scene->m_bTouchFire = true;
        step(300);
        EXPECT_TRUE(scene->m_bLeaving);
        EXPECT_EQ(scene->m_leaveMessage, CGameScene::kLeftTableMessage);
        step(300);
        EXPECT_TRUE(engine.sent.empty()) << "a record went to the login server";
        TearDown();
        SetUp();
    }
}

}  // namespace
