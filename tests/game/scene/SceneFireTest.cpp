// The own cannon's aim and fire: which touches aim and where, the pacing of shots on the game
// clock, the shot records with their check bytes and ids, the idle time-out and the tune's retry.
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "base/EventTouch.h"
#include "game/CBullet.h"
#include "game/CCannon.h"
#include "game/CPlayUI.h"
#include "game/CScrollText.h"
#include "game/scene/SceneTestSupport.h"
#include "handle/RoomMessages.h"
#include "ui/Text.h"

using namespace scene_test;

namespace {

uint8_t checkOf(const std::vector<uint8_t>& bytes)
{
    uint8_t x = 0;
    for (size_t i = 0; i < 21; ++i) {
        x ^= bytes[i];
    }
    return x;
}

class SceneFire : public SceneFixture {};

TEST_F(SceneFire, TouchesAimOnlyInTheOwnBandAndTurnTheCannon)
{
    struct Case {
        int chair;
        float x, y;   // the touch in screen points, origin bottom left
        bool aims;
        float angle;  // expected aim when it aims
    };
    // Turrets: chair 2 at (927, 100) upright; chair 0 at (318, 620) of the turned scene.
    const Case cases[] = {
        {2, 927, 60, false, 0},    {2, 927, 700, true, 0},  {2, 1027, 100, true, 90},
        {0, 318, 60, false, 0},    {0, 318, 700, false, 0}, {0, 318, 360, true, 180},
        {0, 418, 100, true, 90},   // changed y 620: level with the turret, to its right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("chair " + std::to_string(c.chair) + " touch (" + std::to_string(c.x) + ", " +
                     std::to_string(c.y) + ")");
        buildScene(static_cast<uint32_t>(c.chair));
        seat({c.chair});
        endSwitching();
        CCannon* own = scene->m_pCannons[c.chair];
        own->m_aim = -1234.0f;
        screens_test::sendTouch(reef::EventTouch::EventCode::BEGAN, c.x, c.y);
        if (c.aims) {
            EXPECT_NEAR(own->m_aim, c.angle, 0.01f);
            EXPECT_TRUE(scene->m_bTouchFire);
        } else {
            EXPECT_EQ(own->m_aim, -1234.0f);
            EXPECT_FALSE(scene->m_bTouchFire);
        }
        screens_test::sendTouch(reef::EventTouch::EventCode::ENDED, c.x, c.y);
        EXPECT_FALSE(scene->m_bTouchFire);
        TearDown();
        SetUp();
    }
}

TEST_F(SceneFire, ShotsArePacedOnTheGameClockByTheScore)
{
    struct Case {
        int64_t score;
        int64_t interval;  // ms between shots; 0 none
    };
    // Power 1 and multiple 10: one shot costs 10.
    const Case cases[] = {{21, 251}, {20, 1001}, {11, 1001}, {10, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("score " + std::to_string(c.score));
        seatAndPlay(2);
        CCannon* own = scene->m_pCannons[2];
        own->m_multiple = 10;
        scene->m_bTouchFire = true;
        std::vector<int64_t> times;
        for (int ms = 0; ms < 2600; ++ms) {
            own->m_score = c.score;  // each shot costs: keep the score where the case wants it
            const size_t before = engine.of(200, 2).size();
            step(1);
            if (engine.of(200, 2).size() > before) {
                times.push_back(nowMs);
            }
        }
        if (c.interval == 0) {
            EXPECT_TRUE(times.empty());
        } else {
            ASSERT_GE(times.size(), 2u);
            for (size_t i = 1; i < times.size(); ++i) {
                EXPECT_EQ(times[i] - times[i - 1], c.interval);
            }
        }
        // Every record: 22 bytes, a valid check byte, ids 1, 2, 3 ...
        int32_t expectedId = 1;
        for (const Sent& s : engine.of(200, 2)) {
            ASSERT_EQ(s.bytes.size(), 22u);
            EXPECT_EQ(s.bytes[21], checkOf(s.bytes));
            EXPECT_EQ(+s.as<CMD_C_UserFire>().nBulletID, expectedId++);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(SceneFire, TripleShotsSendThreeIdsAndIdsWrapFromTheLargestToOne)
{
    const std::pair<int, int> nextIds[] = {{0, 1}, {41, 42}, {-1, 0}, {-2, 1}, {INT_MIN, 1}, {INT_MAX, 1}};
    for (const auto& [id, next] : nextIds) {
        EXPECT_EQ(nextBulletIdAfter(id), next) << id;
    }

    seatAndPlay(2);
    CCannon* own = scene->m_pCannons[2];
    own->m_bulletKind = CCannon::kTripleKind;
    own->m_power = 12;
    own->m_score = 1000;
    own->m_aim = 30.0f;
    NextBulletId = INT_MAX - 1;
    scene->m_bTouchFire = true;
    step(300);
    const std::vector<Sent> shots = engine.of(200, 2);
    ASSERT_EQ(shots.size(), 3u);
    const int32_t ids[3] = {INT_MAX, 1, 2};
    const uint8_t modes[3] = {0, 2, 2};
    for (int i = 0; i < 3; ++i) {
        const auto r = shots[static_cast<size_t>(i)].as<CMD_C_UserFire>();
        EXPECT_EQ(+r.nBulletID, ids[i]);
        EXPECT_EQ(+r.cbShotMode, modes[i]);
        EXPECT_EQ(+r.nFireKind, 9);
        EXPECT_FLOAT_EQ(+r.fAngle, 30.0f);
    }
    EXPECT_EQ(NextBulletId, 2);
    // The three local bullets carry the three ids sent.
    std::vector<int32_t> flying;
    for (CBullet* b : own->m_bullets) {
        if (b != nullptr && b->m_state == CBullet::kFlying) {
            flying.push_back(b->m_bulletId);
        }
    }
    EXPECT_EQ(flying, (std::vector<int32_t>{INT_MAX, 1, 2}));

    // 17 bullets in flight leave no room for a triple shot; 6 with the background sliding neither.
    own->m_inFlight = 18;
    step(2000);
    EXPECT_EQ(engine.of(200, 2).size(), 3u);
}

TEST_F(SceneFire, AShotIsSentOnlyWithTheIdsOfTheBulletsItPlaced)
{
    seatAndPlay(2);
    CCannon* own = scene->m_pCannons[2];
    own->m_bulletKind = CCannon::kTripleKind;
    own->m_power = 12;
    own->m_score = 100000;
    own->m_aim = 30.0f;
    NextBulletId = 10;
    scene->m_bTouchFire = true;
    // Every shot slot but the last is taken (by bullets that are ending, so none counts in flight).
    for (int slot = 0; slot < CCannon::kShotSlots - 1; ++slot) {
        own->m_bullets[slot]->m_state = CBullet::kEnding;
    }
    struct Case {
        std::vector<int> freed;        // slots freed before the shot
        std::vector<int32_t> sentIds;  // the ids sent, the main bullet's first
    };
    const Case cases[] = {
        {{}, {11}},          // room for the main bullet only
        {{0, 1}, {12, 13}},  // room for one side bullet
        {{}, {}},            // no room: nothing sent, nothing charged
        {{2, 3, 4}, {14, 15, 16}},
    };
    for (const Case& c : cases) {
        for (int slot : c.freed) {
            own->m_bullets[slot]->m_state = CBullet::kFree;
        }
        const size_t before = engine.of(200, 2).size();
        const int64_t score = own->m_score;
        step(300);
        const std::vector<Sent> shots = engine.of(200, 2);
        std::vector<int32_t> ids;
        for (size_t i = before; i < shots.size(); ++i) {
            const auto r = shots[i].as<CMD_C_UserFire>();
            ids.push_back(r.nBulletID);
            EXPECT_EQ(+r.cbShotMode, i == before ? 0 : 2);
        }
        EXPECT_EQ(ids, c.sentIds);
        EXPECT_EQ(NextBulletId, c.sentIds.empty() ? 13 : c.sentIds.back()) << "the counter stands at the last id sent";
        EXPECT_EQ(own->m_score, score - (c.sentIds.empty() ? 0 : 12)) << "a shot is charged once, when placed";
    }
}

// A shot is only as many bullets as its records the link took: a record the link refuses (its peer's
// close has arrived) fires nothing of it, and what is not fired is neither charged nor numbered.
TEST_F(SceneFire, AShotIsFiredOnlyAsFarAsItsRecordsWent)
{
    struct Case {
        int bulletKind;
        int takes;                     // records the link takes
        std::vector<int32_t> flyingIds;  // the own bullets drawn, by id
    };
    const Case cases[] = {
        {0, 0, {}}, {0, 1, {1}}, {CCannon::kTripleKind, 0, {}}, {CCannon::kTripleKind, 1, {1}},
        {CCannon::kTripleKind, 2, {1, 2}}, {CCannon::kTripleKind, 3, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("bullet kind " + std::to_string(c.bulletKind) + ", " + std::to_string(c.takes) + " taken");
        seatAndPlay(2);
        CCannon* own = scene->m_pCannons[2];
        own->m_bulletKind = c.bulletKind;
        own->m_power = 12;
        own->m_score = 1000;
        engine.takes = c.takes;
        scene->m_bTouchFire = true;
        step(300);
        std::vector<int32_t> flying;
        for (CBullet* b : own->m_bullets) {
            if (b != nullptr && b->m_state == CBullet::kFlying) {
                flying.push_back(b->m_bulletId);
            }
        }
        EXPECT_EQ(flying, c.flyingIds);
        EXPECT_EQ(own->m_inFlight, static_cast<int>(c.flyingIds.size()));
        EXPECT_EQ(own->m_score, c.flyingIds.empty() ? 1000 : 1000 - 12);
        EXPECT_EQ(NextBulletId, static_cast<int32_t>(c.flyingIds.size()));
        EXPECT_EQ(engine.of(200, 2).size(), c.flyingIds.size());
        // Once the link takes records again, the next shot goes with the next id.
        engine.takes = -1;
        own->m_bulletKind = 0;
        step(1100);
        ASSERT_FALSE(engine.of(200, 2).empty());
        EXPECT_EQ(+engine.of(200, 2).back().as<CMD_C_UserFire>().nBulletID,
                  static_cast<int32_t>(c.flyingIds.size()) + 1);
        TearDown();
        SetUp();
    }
}

TEST_F(SceneFire, AnotherPlayersShotIsDrawnInThatPlayersDirectionOnEveryChair)
{
    struct Case {
        int chair;
        int ownChair;
        float drawn;  // the bullet's rotation for a shot sent at 30 degrees
    };
    // The chairs across the table (0 and 1) are turned by half a turn, the near ones are not.
    const Case cases[] = {{0, 3, 210.0f}, {1, 3, 210.0f}, {2, 3, 30.0f}, {3, 2, 30.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("chair " + std::to_string(c.chair));
        // Each case seats a new scene; the last one's teardown emptied the frame cache.
        SeatInfoPending = true;
        addFrames(reef::Color4B(255, 255, 255, 255), 20, 20, whiteFrames());
        addFrames(kBaseColour, 80, 60, {"Bottom0_1-5.png"});
        addFrames(kTurretColour, 30, 60, {"cannon0.png"});
        seatAndPlay(c.ownChair, {0, 1, 2, 3});
        CMD_S_UserFire shot{};
        shot.wChairID = static_cast<uint16_t>(c.chair);
        shot.wReportChair = static_cast<uint16_t>(c.ownChair);
        shot.nBulletID = 7;
        shot.nFireKind = 0;
        shot.nMultiple = 1;
        shot.fAngle = 30.0f;
        deliver(SUB_S_USER_FIRE, shot);
        int drawn = 0;
        for (CBullet* b : scene->m_pCannons[c.chair]->m_bullets) {
            if (b != nullptr && b->m_state == CBullet::kFlying) {
                EXPECT_FLOAT_EQ(b->getRotation(), c.drawn);
                ++drawn;
            }
        }
        EXPECT_EQ(drawn, 1);
        reef::test::drawFrame(reef::Scene::create());
        reef::test::drawFrame();
        holder->release();
        holder = nullptr;
    }
}

TEST_F(SceneFire, AShotWhoseAngleIsNotANumberIsRefusedForAnEmptySeatToo)
{
    seatAndPlay(2, {2});
    for (const float angle : {std::nanf(""), INFINITY}) {
        CMD_S_UserFire shot{};
        shot.wChairID = 1;  // an empty seat
        shot.wReportChair = 2;
        shot.nBulletID = 7;
        shot.nMultiple = 1;
        shot.fAngle = angle;
        deliver(SUB_S_USER_FIRE, shot);
    }
    for (CBullet* b : scene->m_pCannons[1]->m_bullets) {
        EXPECT_NE(b->m_state, CBullet::kFlying) << "no bullet holds a slot at an angle that is not a number";
    }
    EXPECT_EQ(scene->m_pCannons[1]->m_inFlight, 0);
}

TEST_F(SceneFire, TheIdleTimeOutWarnsAtSixtyAndLeavesAfterEightySeconds)
{
    seatAndPlay(2);
    ASSERT_TRUE(scene->m_bIdleTimerOn);
    step(61000);
    EXPECT_TRUE(scene->m_pScrollText->m_bScrolling);
    EXPECT_FALSE(scene->m_bIdleNoticeArmed);
    // A shot hides the notice and arms it again.
    scene->m_pCannons[2]->m_score = 1000;
    scene->m_bTouchFire = true;
    step(16);
    scene->m_bTouchFire = false;
    ASSERT_EQ(engine.of(200, 2).size(), 1u);
    EXPECT_FALSE(scene->m_pScrollText->m_bScrolling);
    EXPECT_TRUE(scene->m_bIdleNoticeArmed);
    step(79900);
    EXPECT_TRUE(engine.of(3, 4).empty());
    step(200);
    ASSERT_EQ(engine.of(3, 4).size(), 1u);
    const auto standUp = engine.of(3, 4)[0];
    EXPECT_EQ(standUp.bytes, (std::vector<uint8_t>{kOwnTable, 0, 2, 0, 1}));
    // The room list follows 0.1 s later on the game clock.
    nowMs += 50;
    reef::test::drawFrame();
    EXPECT_FALSE(SeatInfoPending);
    nowMs += 60;
    reef::test::drawFrame();
    EXPECT_TRUE(SeatInfoPending);
    EXPECT_EQ(NextBulletId, 0);
    EXPECT_EQ(scene->m_leaveMessage, CGameScene::kIdleLeftMessage) << "the room list says why";
}

// While the table holds fire itself (its link is renewed) the player is not idle: a player who
// had been idle for 70 s keeps his seat through a 15-second renewal, and his idle time starts
// again when play goes on.
TEST_F(SceneFire, TheIdleTimeDoesNotRunWhileTheTableHoldsFire)
{
    seatAndPlay(2);
    step(70000);
    engine.connected = false;
    for (int i = 0; i < 15; ++i) {
        step(1000);
    }
    EXPECT_FALSE(scene->m_bLeaving);
    engine.connected = true;
    CClientKernel::getInstance()->GetSocketMission()->OnRoomMessage(MDM_GR_LOGON, SUB_GR_LOGON_FINISH, nullptr, 0);
    scene->onRoomEntered();
    deliver(SUB_S_QUERY_ME_TABLE_INFO, CMD_S_QueryMeTableInfo{kOwnTable, 2});
    step(79000);
    EXPECT_FALSE(scene->m_bLeaving);
    step(1100);
    EXPECT_TRUE(scene->m_bLeaving);
    EXPECT_EQ(scene->m_leaveMessage, CGameScene::kIdleLeftMessage);
}

TEST_F(SceneFire, AStepOfTheWallClockDoesNotMoveTheIdleTimeOrThePacing)
{
    // Frames that report a large delta while the game clock stands still: nothing fires twice and
    // the idle time does not run.
    seatAndPlay(2);
    scene->m_pCannons[2]->m_score = 1000;
    scene->m_bTouchFire = true;
    step(300);
    ASSERT_EQ(engine.of(200, 2).size(), 1u);
    for (int i = 0; i < 5; ++i) {
        scene->update(3600.0f);
    }
    EXPECT_EQ(engine.of(200, 2).size(), 1u);
    EXPECT_LT(scene->m_fIdleSeconds, 1.0f);
}

TEST_F(SceneFire, ATuneThatDoesNotPlayIsTriedAgainAfterFiveSeconds)
{
    // No sound device plays in the tests: every try fails.
    seatAndPlay(2);
    const int first = scene->m_musicIndex;
    EXPECT_EQ(first, 1);  // the first tune after the build
    for (int i = 0; i < 49; ++i) {
        step(100);
    }
    EXPECT_EQ(scene->m_musicIndex, first);
    step(100);
    EXPECT_EQ(scene->m_musicIndex, first + 1);
    scene->m_musicIndex = 5;
    step(5000);
    EXPECT_EQ(scene->m_musicIndex, 0);
}

}  // namespace
