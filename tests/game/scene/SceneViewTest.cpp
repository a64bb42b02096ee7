// The scene's view and its watches: the own cannon drawn at the bottom in the turned view of chair
// 0 and across the table in chair 2's view, the background change, its cut and its wave sound, and
// the way back to the room list when no seat information comes (a player list or the own seat
// record ends the wait).
#include <AL/al.h>
#include <stdlib.h>

#include <filesystem>

#include "2d/AnimationCache.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "armature/AnimationData.h"
#include "armature/ArmatureDataManager.h"
#include "audio/ios/AudioManager.h"
#include "audio/ios/SoundEngine.h"
#include "director/Director.h"
#include "engine/audio/AudioTestSupport.h"
#include "platform/Image.h"
#include "renderer/TextureCache.h"
#include "game/CCannon.h"
#include "game/CPlayUI.h"
#include "game/CScrollText.h"
#include "game/FishManager.h"
#include "game/scene/SceneTestSupport.h"
#include "handle/RoomMessages.h"
#include "handle/SocketMission.h"
#include "handle/GameAssetConstants.h"
#include "platform/linux/LinuxPaths.h"

using namespace scene_test;
using reef::Vec2;

namespace {

class SceneView : public SceneFixture {
protected:
    // The pixel under a point of the 1280 x 720 screen.
    static reef::Color4B screenPixel(float x, float y)
    {
        return reef::test::pixel(static_cast<int>(x * reef::test::kWindowWidth / 1280.0f),
                                 static_cast<int>(y * reef::test::kWindowHeight / 720.0f));
    }
    static bool isBase(const reef::Color4B& c) { return c.r > 200 && c.g < 60 && c.b < 60; }
};

TEST_F(SceneView, TheOwnCannonIsDrawnAtTheBottomInEitherView)
{
    struct Case {
        int own;
        bool turned;
        Vec2 chair0;  // where chair 0's base shows on the screen
        Vec2 chair2;
    };
    // The bases' right halves, clear of the turrets.
    const Case cases[] = {
        {0, true, {345, 110}, {955, 686}},
        {2, false, {345, 686}, {955, 108}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("own chair " + std::to_string(c.own));
        seatAndPlay(c.own, {0, 2});
        EXPECT_EQ(scene->getScaleY(), c.turned ? -1.0f : 1.0f);
        EXPECT_EQ(scene->m_pPlayUI->getScaleY(), c.turned ? -1.0f : 1.0f);
        reef::test::drawFrame();
        for (const Vec2& at : {c.chair0, c.chair2}) {
            const reef::Color4B seen = screenPixel(at.x, at.y);
            EXPECT_TRUE(isBase(seen)) << at.x << ", " << at.y << ": " << ::testing::PrintToString(seen);
        }
        // The empty seats 1 and 3 show no cannon.
        EXPECT_FALSE(isBase(screenPixel(c.chair0.x, c.chair2.y)));
        EXPECT_FALSE(isBase(screenPixel(c.chair2.x, c.chair0.y)));
        TearDown();
        SetUp();
    }
}

TEST_F(SceneView, ASceneStatusOfTypeZeroStartsTheFormationAndItsBackgroundChange)
{
    buildScene(2);
    seat({2});
    ASSERT_TRUE(scene->m_bSceneSwitching);
    ASSERT_TRUE(scene->m_pScrollText->m_bScrolling);
    CMD_S_SceneStatus status{};
    status.nFormationType = 3;
    status.nSlideDirection = 1;
    status.nSceneIndex = 7;  // above 4: picture 0
    status.cbStatusType = 0;
    deliver(SUB_S_SCENE_STATUS, status);
    // The scene-change notice ends with the scene status.
    EXPECT_FALSE(scene->m_bSceneSwitching);
    EXPECT_FALSE(scene->m_pScrollText->m_bScrolling);
    EXPECT_EQ(scene->m_pFishManager->m_formationState, 0);
    EXPECT_EQ(SceneIndex, 7);
    EXPECT_EQ(SceneSlideDirection, 1);
    EXPECT_FALSE(scene->m_bIdleTimerOn);
    // The fish manager asks for the change once the sea is cleared; the scene runs it.
    BackgroundSwitchState = 0;
    step(16);
    EXPECT_EQ(BackgroundSwitchState, 1);
    reef::Node* wave = scene->getChildByTag(100);
    ASSERT_NE(wave, nullptr);
    auto* current = dynamic_cast<reef::Sprite*>(scene->getChildByTag(0));
    reef::Node* incoming = scene->getChildByTag(1);
    ASSERT_NE(current, nullptr);
    ASSERT_NE(incoming, nullptr);
    EXPECT_EQ(incoming->getLocalZOrder(), current->getLocalZOrder() - 1);
    EXPECT_FALSE(scene->m_bBgSlideDone);

    // Direction 1: at x 600 the old picture shows from 0 to 470; at x 100 it is not cut further.
    wave->setPositionX(600);
    scene->slideBackground();
    EXPECT_FLOAT_EQ(current->getTextureRect().size.width, 470.0f);
    wave->setPositionX(100);
    scene->slideBackground();
    EXPECT_FLOAT_EQ(current->getTextureRect().size.width, 470.0f);

    // The wave leaves: the change ends, the incoming picture becomes the current one.
    wave->removeFromParent();
    step(16);  // the slide sees the wave gone
    step(16);  // the change ends
    EXPECT_EQ(BackgroundSwitchState, -1);
    EXPECT_EQ(scene->getChildByTag(0), incoming);
    EXPECT_EQ(scene->getChildByTag(1), nullptr);
}

TEST_F(SceneView, TheOldPictureOfALeftToRightChangeIsCutBehindTheWave)
{
    buildScene(2);
    seat({2});
    SceneSlideDirection = 0;
    SceneIndex = 1;
    BackgroundSwitchState = 0;
    step(16);
    reef::Node* wave = scene->getChildByTag(100);
    auto* current = dynamic_cast<reef::Sprite*>(scene->getChildByTag(0));
    ASSERT_NE(wave, nullptr);
    ASSERT_NE(current, nullptr);
    EXPECT_FLOAT_EQ(wave->getRotation(), 180.0f);
    // Direction 0: the old picture is drawn mirrored from the right edge, 1150 points short of the
    // wave's centre.
    for (const float x : {1500.0f, 2000.0f}) {
        wave->setPositionX(x);
        scene->slideBackground();
        const reef::Rect cut = current->getTextureRect();
        EXPECT_FLOAT_EQ(cut.origin.x, 1280.0f) << x;
        EXPECT_FLOAT_EQ(cut.size.width, x - 1150.0f) << x;
        EXPECT_FLOAT_EQ(cut.size.height, 720.0f) << x;
        EXPECT_EQ(current->getPosition(), Vec2(1280.0f, 0.0f));
    }
}

TEST_F(SceneView, TheLoopingWaveSoundStopsWhenTheBackgroundChangeEnds)
{
    // The wave sound is a tenth of a second long, so only its looping keeps it playing through the
    // ten-second change; it comes from a resource folder of this test's own.
    const std::string resources = audiotest::tempDir() + "resources/";
    const std::string waveFile = kEffectFiles[17];
    ASSERT_EQ(waveFile, std::string(kAssetPrefix) + "effect/wave.mp3");
    std::filesystem::create_directories(std::filesystem::path(resources + waveFile).parent_path());
    ASSERT_TRUE(audiotest::writeMp3Tone(resources + waveFile, 22050, 2205, 440.0));
    ::setenv(reef::LinuxPaths::kResourceDirEnv, resources.c_str(), 1);
    struct ResourcesBack {
        ~ResourcesBack() { ::unsetenv(reef::LinuxPaths::kResourceDirEnv); }
    } resourcesBack;

    buildScene(2);
    seat({2});
    SceneSlideDirection = 1;
    SceneIndex = 2;
    BackgroundSwitchState = 0;
    step(16);
    ASSERT_EQ(BackgroundSwitchState, 1);

    // The effect's id names a source of the sound engine's pool, holding the loaded wave.
    const ALuint wave = scene->m_waveSoundId;
    const audio::ios::SoundEngine* sounds = audio::ios::AudioManager::sharedManager()->soundEngine();
    ASSERT_NE(sounds, nullptr);
    bool inPool = false;
    for (int i = 0; i < sounds->sourceTotal(); ++i) {
        const audio::ios::SoundEngine::SourceInfo& source = sounds->sourceInfo(i);
        inPool = inPool || (source.usable && source.sourceId == wave && source.attachedBufferId != 0);
    }
    ASSERT_TRUE(inPool) << "the wave sound did not play: id " << wave;
    const auto sourceState = [wave] {
        ALint state = AL_INITIAL;
        alGetSourcei(wave, AL_SOURCE_STATE, &state);
        return state;
    };

    // The wave crosses the screen in ten seconds of actions; the change ends a frame after it has gone.
    for (int second = 0; second < 12 && BackgroundSwitchState == 1; ++second) {
        EXPECT_EQ(sourceState(), AL_PLAYING) << "after " << second << " s";
        screens_test::stepActions(1.0f);
        step(16);
    }
    ASSERT_EQ(BackgroundSwitchState, -1);
    EXPECT_EQ(scene->getChildByTag(100), nullptr);
    EXPECT_EQ(sourceState(), AL_STOPPED);
}

TEST_F(SceneView, LeavingTheSceneEmptiesTheCachesAndUnloadsTheParticleArmature)
{
    buildScene(2);
    seat({2});
    auto* frames = reef::SpriteFrameCache::getInstance();
    ASSERT_NE(frames->getSpriteFrameByName("fish1_1.png"), nullptr);
    ASSERT_NE(reef::AnimationCache::getInstance()->getAnimation("fishBath1"), nullptr);
    // The particle armature as the pack's file registers it.
    armature::ArmatureDataManager::getInstance()->addAnimationData("NewAnimation", armature::AnimationData::create());
    ASSERT_FALSE(armature::ArmatureDataManager::getInstance()->getAnimationDatas().empty());
    auto* textures = reef::Director::getInstance()->getTextureCache();
    reef::Image image;
    const uint8_t pixel[4] = {1, 2, 3, 255};
    ASSERT_TRUE(image.initWithRawData(pixel, 4, 1, 1, 8));
    ASSERT_NE(textures->addImageWithKey(&image, "left-behind"), nullptr);

    reef::test::drawFrame(reef::Scene::create());
    reef::test::drawFrame();
    holder->release();
    holder = nullptr;
    EXPECT_EQ(frames->getSpriteFrameByName("fish1_1.png"), nullptr) << "the sprite frames are purged";
    EXPECT_EQ(reef::AnimationCache::getInstance()->getAnimation("fishBath1"), nullptr) << "and the animations";
    EXPECT_EQ(textures->getTextureForKey("left-behind"), nullptr) << "and the textures";
    EXPECT_TRUE(armature::ArmatureDataManager::getInstance()->getAnimationDatas().empty())
        << "the armature data goes with the scene";
}

// The room answers the logon of an entry again: the room has let the player in, and the mission
// tells the scene so.
void roomLogonFinished(CGameScene* scene)
{
    CClientKernel::getInstance()->GetSocketMission()->OnRoomMessage(MDM_GR_LOGON, SUB_GR_LOGON_FINISH, nullptr, 0);
    scene->onRoomEntered();
}

TEST_F(SceneView, WithoutSeatInformationTheSceneGoesBackToTheRoomsAfterTenSeconds)
{
    // A refused sit-down: no player list names the own chair.
    buildScene(2);
    step(9990);
    EXPECT_TRUE(engine.of(3, 4).empty());
    step(20);
    EXPECT_EQ(engine.of(3, 4).size(), 1u);
    EXPECT_EQ(scene->m_leaveMessage, CGameScene::kNoSeatInfoMessage) << "the room list says why";
    TearDown();
    SetUp();

    // A reconnect: the link is gone, the room is entered again, and the seat must be named again.
    seatAndPlay(2);
    engine.connected = false;
    step(3000);
    EXPECT_GE(scene->m_seatWaitSinceMs, 0);
    step(5000);
    EXPECT_TRUE(engine.of(3, 4).empty());
    scene->onRoomEntered();
    CMD_S_QueryMeTableInfo seatAgain{kOwnTable, 2};
    deliver(SUB_S_QUERY_ME_TABLE_INFO, seatAgain);
    EXPECT_EQ(scene->m_seatWaitSinceMs, -1);
    engine.connected = true;
    step(20000);
    EXPECT_TRUE(engine.of(3, 4).empty());

    engine.connected = false;
    step(3000);
    engine.connected = true;
    // Nothing goes on the room link before its logon is answered, and the seat is waited for from
    // the answer.
    step(20000);
    EXPECT_TRUE(engine.of(3, 4).empty());
    roomLogonFinished(scene);
    step(10001);
    EXPECT_EQ(engine.of(3, 4).size(), 1u);
    EXPECT_EQ(scene->m_leaveMessage, CGameScene::kNoSeatInfoMessage);
    TearDown();
    SetUp();

    // A reconnect answered by a player list: one that leaves the own chair empty names no seat; one
    // that shows it taken ends the wait like the own seat record.
    seatAndPlay(2);
    engine.connected = false;
    step(3000);
    engine.connected = true;
    roomLogonFinished(scene);
    ASSERT_GE(scene->m_seatWaitSinceMs, 0);
    seat({0});
    EXPECT_GE(scene->m_seatWaitSinceMs, 0);
    seat({0, 2});
    EXPECT_EQ(scene->m_seatWaitSinceMs, -1);
    step(20000);
    EXPECT_TRUE(engine.of(3, 4).empty());
    EXPECT_FALSE(scene->m_bLeaving);
    TearDown();
    SetUp();

    // A reconnect whose room logon names no table for the player: he sits nowhere, so the table is
    // left at once, and the way back sends no stand-up (it would name his old chair at no table).
    seatAndPlay(2);
    engine.connected = false;
    step(3000);
    engine.connected = true;
    UserInfo seatless;
    seatless.userId = kOwnUserId;
    seatless.tableId = kInvalidTable;
    seatless.chairId = kInvalidChair;
    seatless.score = 5000;
    CClientKernel::getInstance()->GetUserManage()->ActiveUser(&seatless);
    roomLogonFinished(scene);
    EXPECT_TRUE(scene->m_bLeaving);
    EXPECT_EQ(scene->m_leaveMessage, u"座位已失效，请重新选择桌子");
    EXPECT_TRUE(engine.of(3, 4).empty());
}

// The room's request failure (main 3, sub 103) with its text, as the room sends it.
std::vector<uint8_t> requestFailure(const std::u16string& text)
{
    std::vector<uint8_t> payload(4, 0);
    for (char16_t unit : text + u'\0') {
        payload.push_back(static_cast<uint8_t>(unit & 0xFF));
        payload.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return payload;
}

// A request failure for the table, at the sit-down (before the scene is built) or while seated: the
// mission's leave answered it, so the scene sends nothing more, not even its own stand-up, and
// leaves with the room's text, or a default one when the room gave none. A failure on a link no
// sit-down went on is no table's.
TEST_F(SceneView, ARequestFailureForTheTableLeavesWithItsTextAndNothingMoreIsSent)
{
    reef::CSocketMission* mission = CClientKernel::getInstance()->GetSocketMission();
    enum When { kAtSitDown, kAtTable, kInReentry };
    struct Case {
        When when;
        std::u16string text;
        std::u16string shown;
    };
    const Case cases[] = {
        {kAtTable, u"房间已关闭", u"房间已关闭"},
        {kAtTable, u"", CGameScene::kRequestFailedMessage},
        {kAtSitDown, u"座位已有人", u"座位已有人"},
        {kAtSitDown, u"", CGameScene::kRequestFailedMessage},
        // While the room is entered again the scene hears of it as the entry's error too.
        {kInReentry, u"", CGameScene::kRequestFailedMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.when) + (c.text.empty() ? ", no text" : ", a text"));
        const std::vector<uint8_t> failure = requestFailure(c.text);
        if (c.when == kAtSitDown) {
            ownUserAt(2);
            mission->SendSitDown(kOwnTable, 2, nullptr);
            mission->OnRoomMessage(MDM_GR_USER, SUB_GR_REQUEST_FAILURE, failure.data(), failure.size());
            showScene(&engine);
        } else {
            seatAndPlay(2);
            if (c.when == kInReentry) {
                engine.connected = false;
                step(CGameScene::kReconnectCheckMs);
                ASSERT_GE(scene->m_reentrySinceMs, 0);
                engine.connected = true;
            }
            mission->OnRoomMessage(MDM_GR_USER, SUB_GR_REQUEST_FAILURE, failure.data(), failure.size());
            // Before the scene's next frame, too, nothing goes.
            EXPECT_FALSE(scene->sendUserFire(1, 0, 1, 0, kShotModeNormal, 0.0f));
        }
        scene->m_pCannons[2]->m_score = 1000;
        scene->m_bTouchFire = true;
        step(300);
        EXPECT_TRUE(scene->m_bLeaving);
        EXPECT_EQ(scene->m_leaveMessage, c.shown);
        EXPECT_FALSE(scene->sendUserFire(1, 0, 1, 0, kShotModeNormal, 0.0f));
        step(300);
        EXPECT_TRUE(engine.sent.empty()) << "a record followed the leave";
        TearDown();
        SetUp();
    }

    // A request failure on a link that no sit-down went on, with no table to tell: no table's.
    CClientKernel::getInstance()->Close();
    const std::vector<uint8_t> failure = requestFailure(u"");
    mission->OnRoomMessage(MDM_GR_USER, SUB_GR_REQUEST_FAILURE, failure.data(), failure.size());
    EXPECT_FALSE(mission->HasTableFailure());
}

// A request failure for the table and, before the scene's next frame, the room taking the player off
// too (his own status 1, or the room link given up for the login server): the table leaves with the
// failure's own text, or the default one when the room gave none, and not with the message of a
// player the room took off the table.
TEST_F(SceneView, ARequestFailureWinsOverTheRoomTakingThePlayerOffBeforeTheNextFrame)
{
    reef::CSocketMission* mission = CClientKernel::getInstance()->GetSocketMission();
    const struct {
        std::u16string text;
        std::u16string shown;
    } failures[] = {
        {u"房间已关闭", u"房间已关闭"},
        {u"", CGameScene::kRequestFailedMessage},
    };
    for (const TakeOff& way : roomTakeOffs()) {
        for (const auto& f : failures) {
            SCOPED_TRACE(std::string(way.how) + (f.text.empty() ? ", no text" : ", a text"));
            seatAndPlay(2);
            const std::vector<uint8_t> failure = requestFailure(f.text);
            mission->OnRoomMessage(MDM_GR_USER, SUB_GR_REQUEST_FAILURE, failure.data(), failure.size());
            way.apply();
            ASSERT_FALSE(CClientKernel::getInstance()->IsInRoom());
            step(300);
            EXPECT_TRUE(scene->m_bLeaving);
            EXPECT_EQ(scene->m_leaveMessage, f.shown);
            TearDown();
            SetUp();
        }
    }
}

// A request failure kept for a table that nobody took (it came after the sit-down, and no table
// followed to take it) belongs to that sit-down only: the next sit-down forgets it, and the table
// that follows plays on from its first frame instead of leaving with the old text.
TEST_F(SceneView, ASitDownForgetsAnEarlierRequestFailureNobodyTook)
{
    reef::CSocketMission* mission = CClientKernel::getInstance()->GetSocketMission();
    ownUserAt(2);
    mission->SendSitDown(kOwnTable, 2, nullptr);
    const std::vector<uint8_t> failure = requestFailure(u"房间已关闭");
    mission->OnRoomMessage(MDM_GR_USER, SUB_GR_REQUEST_FAILURE, failure.data(), failure.size());
    ASSERT_TRUE(mission->HasTableFailure());

    mission->SendSitDown(kOwnTable, 2, nullptr);
    EXPECT_FALSE(mission->HasTableFailure());
    seatAndPlay(2);
    scene->m_pCannons[2]->m_score = 1000;
    scene->m_bTouchFire = true;
    step(300);
    EXPECT_FALSE(scene->m_bLeaving) << "the table left at its first frame";
    EXPECT_EQ(engine.of(200, 2).size(), 1u) << "the first shot did not go";
}

}  // namespace
