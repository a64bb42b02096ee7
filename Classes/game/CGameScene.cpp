/*
 * Runs the fish table scene. When the entering transition finishes it builds the sprite sheets,
 * the cached animations, the HUD, the fish manager, the cannon UI layer and the four chairs'
 * cannons with their bullet pools, and from then on drives the table from `update`. Touches aim
 * the own cannon. Each frame fires the chairs that want a shot: the fire records go to the room
 * first, and only then are the bullets placed. The scene also watches idleness, link loss, room
 * re-entry and the wait for a seat. Every way out ends in `leaveGame`, which sends the stand-up,
 * stops the scene and, after a short wait on the game clock, replaces it with the room list from
 * the registered factory. `flipView` mirrors the table when the own chair sits on the far side,
 * and `onExit` unloads the caches.
 */
#include "game/CGameScene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Animation.h"
#include "2d/AnimationCache.h"
#include "2d/EventDispatcher.h"
#include "2d/Label.h"
#include "2d/LabelAtlas.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/ActionManager.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "2d/SpriteFrameCache.h"
#include "armature/ArmatureDataManager.h"
#include "audio/SimpleAudioEngine.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Log.h"
#include "base/Touch.h"
#include "director/Director.h"
#include "game/CBullet.h"
#include "game/CCannon.h"
#include "game/CCannonUILayer.h"
#include "game/CPlayUI.h"
#include "game/CScrollText.h"
#include "game/CSmallGame.h"
#include "game/FishGameGlobals.h"
#include "game/FishManager.h"
#include "game/GameClock.h"
#include "game/GameRandom.h"
#include "game/NextBulletId.h"
#include "game/SoundSettings.h"
#include "game/SheetFrames.h"
#include "handle/BaseLayer.h"
#include "handle/ClientKernel.h"
#include "handle/GameAssetConstants.h"
#include "handle/HudNodes.h"
#include "handle/IClientUserItem.h"
#include "handle/ISocketEngine.h"
#include "handle/SocketMission.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "ui/Text.h"

using reef::Vec2;

namespace {

// The CathFish sprite sheets 0..5: `buildScene` loads each one and `onExit` removes their frames.
constexpr int kSheetCount = 6;
// The sheet whose texture also backs the coin batch node.
constexpr int kCoinSheet = 4;
constexpr int kBatchCapacity = 29;
// Child z-orders of the scene, from the background at the bottom through the fish, batches and
// scroll text, cannon UI, bullets, cannons and nicknames, up to the HUD and then the tip on top.
constexpr int kBackgroundZOrder = 0;
constexpr int kScrollZOrder = 2;
constexpr int kFishZOrder = 1;
constexpr int kBatchZOrder = 2;
constexpr int kCannonUIZOrder = 3;
constexpr int kBulletZOrder = 4;
constexpr int kCannonZOrder = 6;
constexpr int kNickZOrder = 8;
constexpr int kHudZOrder = 10;
constexpr int kTipZOrder = 200;
constexpr float kNickFontSize = 24.0f;
constexpr int kTipFontSize = 30;
constexpr float kParkedBulletY = -900.0f;  // bullets wait out of sight until fired
constexpr float kRadiansToDegrees = 57.29578f;
// `aimAt` uses this to turn atan2's angle, which counts counterclockwise from +x, into a heading
// that counts clockwise from straight up.
constexpr float kHalfPi = 1.5707964f;
// The own gold label's index in HudNodes, shared with the play UI.
constexpr int kOwnGoldNode = CPlayUI::kOwnGoldNode;

// Scroll notices: the first is shown while the scene switches (from `init`), the second when
// idleness nears its limit, the third while the room is entered again after a lost link.
const char kSwitchingNotice[] = "游戏正在过场景，请耐心等待...";
const char kIdleNotice[] = "长时间没有发炮，游戏即将关闭!";
const char kReconnectNotice[] = "网络连接中断，正在重新连接...";
// Why the table was left when the room, entered again, gave the player no seat.
const char16_t kNoSeatMessage[] = u"座位已失效，请重新选择桌子";
// Particle armature files: registered at the end of `buildScene` and removed in `onExit`.
const char kParticleImage[] = "vesk/particle/NewAnimation0.png";
const char kParticlePlist[] = "vesk/particle/NewAnimation0.plist";
const char kParticleConfig[] = "vesk/particle/NewAnimation.ArmatureJson";

// Unturned layout by chair: cannon position and rotation, nickname label position.
const Vec2 kCannonPositions[kGameChairCount] = {{318, 686}, {927, 686}, {927, 108}, {318, 108}};
// Chairs 0 and 1 sit at the top (y 686) turned 180 degrees; chairs 2 and 3 sit at the bottom (y
// 108) upright.
const float kCannonRotations[kGameChairCount] = {180, 180, 0, 0};
const Vec2 kNickPositions[kGameChairCount] = {{90, 706}, {720, 706}, {1190, 90}, {560, 90}};

// The turned view (own chair 0 or 1): rotation by chair and the new places of the cannon's parts.
const float kTurnedRotations[kGameChairCount] = {0, 0, 180, 180};
// Where the parts drawn in the upright cannon layer (the bonus games) see each chair's cannon in the
// turned view: the sides swap.
const Vec2 kTurnedPositions[kGameChairCount] = {{318, 108}, {927, 108}, {927, 686}, {318, 686}};
const Vec2 kTurnedBase[kGameChairCount] = {{318, 610}, {927, 610}, {927, 34}, {318, 34}};
const Vec2 kTurnedTurret[kGameChairCount] = {{318, 620}, {927, 620}, {927, 24}, {318, 24}};
const Vec2 kTurnedNick[kGameChairCount] = {{560, 630}, {1190, 630}, {720, 15}, {90, 15}};
// Slots of kTurnedParts_ as `flipView` uses them: Q0 coin icon, Q1 gauge frame, Q2 gauge bar, Q3
// power menu, Q4 multiple menu, Q5..Q8 the win, power, multiple and score labels and their homes,
// Q9 and Q10 the two add signs.
enum TurnedPart { Q0, Q1, Q2, Q3, Q4, Q5, Q6, Q7, Q8, Q9, Q10, kTurnedParts };
const Vec2 kTurnedParts_[kGameChairCount][kTurnedParts] = {
    {{478, 600}, {186, 645}, {133, 625}, {212, 618}, {424, 618}, {161, 103}, {210, 102}, {422, 102}, {502, 118},
     {212, 580}, {424, 580}},
    {{1087, 600}, {795, 645}, {742, 625}, {821, 618}, {1033, 618}, {770, 103}, {819, 102}, {1031, 102}, {1111, 118},
     {821, 580}, {1033, 580}},
    {{771, 44}, {1059, 0}, {1114, 21}, {1031, 24}, {819, 24}, {1084, 690}, {1033, 698}, {821, 698}, {743, 676},
     {1033, 62}, {817, 62}},
    {{162, 44}, {450, 0}, {505, 21}, {422, 24}, {210, 24}, {475, 690}, {424, 698}, {212, 698}, {134, 676},
     {424, 62}, {208, 62}},
};
// In the turned view the gauge frame and bar take a quarter turn beyond the chair's rotation.
constexpr float kGaugeTurn = 90.0f;
// The bonus sign sits 200 units from the turned base along `along(r + turn)`. For chair 0 (r 0,
// turn 108) the offset is 200·(sin 108°, cos 108°) ≈ (190, −62), which puts the sign near (508,
// 548).
constexpr float kBonusSignDistance = 200.0f;
constexpr float kBonusSignFarTurn = 108.0f;
constexpr float kBonusSignNearTurn = 252.0f;
constexpr float kDegreesToRadians = 3.14159265f / 180.0f;

// Swim and death frame counts of kinds 0..16, and of kind 22.
constexpr int kSwimFrames[17] = {10, 15, 10, 24, 7, 7, 9, 10, 7, 12, 12, 12, 10, 7, 7, 8, 8};
// Indexed by fish kind; `loadFishAnimations` reads both tables for kinds 0..16.
constexpr int kDeathFrames[17] = {4, 4, 4, 4, 4, 4, 4, 10, 7, 5, 4, 4, 4, 10, 10, 7, 6};
constexpr int kSwimFrames22 = 9;
constexpr int kDeathFrames22 = 8;
// Kind 23's animations are named, and their frames looked up, under this number instead of 23.
constexpr int kKind23Number = 32;

// A function-local static, so `setRoomListFactory` and `onLeaveDone` share one factory; it stays
// empty until it is set.
std::function<reef::Scene*()>& roomListFactory()
{
    static std::function<reef::Scene*()> factory;
    return factory;
}

std::string asset(const std::string& path)
{
    return std::string(kAssetPrefix) + path;
}

std::string numbered(const char* format, int a)
{
    return SheetFrames::frameName(format, a);
}

// "fish%d_%d.png" with both numbers filled in.
std::string fishFrame(const char* format, int kind, int n)
{
    // The first call fills the kind and leaves the second placeholder for the second call, so kind
    // 3 with n 5 gives "fish3_5.png".
    return SheetFrames::frameName(SheetFrames::frameName(format, kind).c_str(), n);
}

// The frames that are in the cache, played once, `delay` seconds each; nothing when none is.
void cacheAnimation(const std::string& name, const std::function<std::string(int)>& frame, int first, int last,
                    float delay)
{
    // Frames missing from the cache are skipped, so a gap shortens the animation instead of
    // failing the whole run.
    reef::Vector<reef::SpriteFrame*> frames;
    for (int n = first; n <= last; ++n) {
        if (auto* f = reef::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame(n))) {
            frames.pushBack(f);
        }
    }
    // With no frame found, nothing is registered under `name`; the log records it.
    if (frames.empty()) {
        reef::log("CGameScene: no frames for animation %s", name.c_str());
        return;
    }
    auto* animation = reef::Animation::createWithSpriteFrames(frames, delay);
    animation->setLoops(1);
    reef::AnimationCache::getInstance()->addAnimation(animation, name);
}

void stopAudio()
{
    audio::SimpleAudioEngine::getInstance()->stopBackgroundMusic();
    audio::SimpleAudioEngine::getInstance()->stopAllEffects();
}

Vec2 along(float degrees)
{
    // A unit vector measured clockwise from straight up: 0 gives (0, 1) and 90 gives (1, 0), the
    // same convention as the cannon's aim angles.
    return Vec2(std::sin(degrees * kDegreesToRadians), std::cos(degrees * kDegreesToRadians));
}

}  // namespace

// --- making and building -----------------------------------------------------------------------

reef::Scene* CGameScene::createScene()
{
    // When the layer cannot be made, a named scene without the layer is still returned.
    reef::Scene* scene = reef::Scene::create();
    scene->setName(kSceneName);
    if (CGameScene* layer = CGameScene::create()) {
        scene->addChild(layer, 0);
    }
    return scene;
}

CGameScene* CGameScene::create()
{
    auto* layer = new (std::nothrow) CGameScene();
    if (layer != nullptr && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

CGameScene::CGameScene()
{
    // The kernel's engine is the default; `setSocketEngine` may replace it.
    m_pSocketEngine = CClientKernel::getInstance()->GetSocketEngine();
}

CGameScene::~CGameScene()
{
    // The kernel must not call a scene that is gone.
    CClientKernel::getInstance()->GetSocketMission()->ReleaseCallbacks(this);
    // Small games are taken off their parents before the list is cleared.
    for (CSmallGame* game : m_smallGames) {
        game->removeFromParent();
    }
    m_smallGames.clear();
    // Each cannon was retained in `buildScene`. Its bullets are scene children, not cannon
    // children, so they are removed one by one; then the cannon's own children go, the cannon is
    // released and its slot is nulled.
    for (CCannon*& cannon : m_pCannons) {
        if (cannon != nullptr) {
            for (CBullet* bullet : cannon->m_bullets) {
                if (bullet != nullptr) {
                    bullet->removeFromParent();
                }
            }
            cannon->removeAllChildren();
            cannon->removeFromParent();
            cannon->release();
            cannon = nullptr;
        }
    }
    // The global gold slot is cleared only when it holds a node of this scene's play UI; a node
    // parented elsewhere is left in place.
    if (HudNodes[kOwnGoldNode] != nullptr && m_pPlayUI != nullptr && HudNodes[kOwnGoldNode]->getParent() == m_pPlayUI) {
        HudNodes[kOwnGoldNode] = nullptr;
    }
}

void CGameScene::setRoomListFactory(std::function<reef::Scene*()> factory)
{
    roomListFactory() = std::move(factory);
}

void CGameScene::setSocketEngine(ISocketEngine* engine)
{
    // The test engine is remembered so that `buildScene` keeps using it; nullptr falls back to the
    // kernel's engine.
    m_pTestEngine = engine;
    m_pSocketEngine = engine != nullptr ? engine : CClientKernel::getInstance()->GetSocketEngine();
}

bool CGameScene::init()
{
    if (!reef::Layer::init()) {
        return false;
    }
    // The stored sound and effect settings hold from the game's start, not only once a settings
    // panel has been opened.
    SoundSettings::load();
    // A missing loading picture falls back to an empty sprite, so the node exists for the calls
    // that follow.
    m_pLoadingBg = reef::Sprite::create(asset("scene/bg4.start"));
    if (m_pLoadingBg == nullptr) {
        reef::log("CGameScene: no loading picture %s", asset("scene/bg4.start").c_str());
        m_pLoadingBg = reef::Sprite::create();
    }
    m_pLoadingBg->setPosition(Vec2(640, 360));
    addChild(m_pLoadingBg, kBackgroundZOrder);

    // Without the scroll text, `init` fails.
    m_pScrollText = CScrollText::create();
    if (m_pScrollText == nullptr) {
        return false;
    }
    m_pScrollText->setName("scrollLayer");
    addChild(m_pScrollText, kScrollZOrder);
    m_pScrollText->startScroll(kSwitchingNotice, true, 0);
    // Stays false until the end of `buildScene`.
    m_bAcceptShowInfo = false;
    return true;
}

void CGameScene::onEnter()
{
    reef::Layer::onEnter();
    // One swallowing touch listener, tied to this node by scene-graph priority, forwards begin,
    // move and end to the member handlers.
    auto* listener = reef::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](reef::Touch* t, reef::Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](reef::Touch* t, reef::Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](reef::Touch* t, reef::Event* e) { onTouchEnded(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void CGameScene::onEnterTransitionDidFinish()
{
    reef::Layer::onEnterTransitionDidFinish();
    // The scene is built only once, after the transition, even if it is entered again.
    if (!m_bBuilt) {
        buildScene();
    }
}

void CGameScene::buildScene()
{
    // This is set first: `update` and the touch handlers do nothing until it is true.
    m_bBuilt = true;
    GameRandom::seed(static_cast<uint32_t>(GameClock::nowMs()));
    auto* frameCache = reef::SpriteFrameCache::getInstance();
    // Every sheet is loaded. For the coin sheet, the coin texture and the line texture also get
    // batch nodes with alias filtering; a missing texture is logged and its batch is not added.
    for (int i = 0; i < kSheetCount; ++i) {
        frameCache->addSpriteFramesWithFile(asset(numbered("CathFish%d.plist", i)),
                                            asset(numbered("CathFish%d.start", i)));
        if (i == kCoinSheet) {
            reef::TextureCache* textures = reef::Director::getInstance()->getTextureCache();
            if (reef::Texture2D* coins = textures->addImage(asset(numbered("CathFish%d.start", i)))) {
                m_pCoinBatch = reef::SpriteBatchNode::createWithTexture(coins, kBatchCapacity);
            }
            if (reef::Texture2D* lines = textures->addImage(asset("scene/line.start"))) {
                m_pLineBatch = reef::SpriteBatchNode::createWithTexture(lines, kBatchCapacity);
            }
            for (reef::SpriteBatchNode* batch : {m_pCoinBatch, m_pLineBatch}) {
                if (batch != nullptr) {
                    batch->getTexture()->setAliasTexParameters();
                    addChild(batch, kBatchZOrder);
                } else {
                    reef::log("CGameScene: a batch picture is missing (coins or lines)");
                }
            }
        }
    }
    // This must follow the sheet loop, because `cacheAnimation` looks its frames up in the frame
    // cache.
    loadFishAnimations();

    // The HUD is made before the cannons, because `setup` places each cannon's HUD parts inside
    // it.
    m_pPlayUI = CPlayUI::create();
    m_pPlayUI->setName("uiLayer");
    addChild(m_pPlayUI, kHudZOrder);
    m_pFishManager = FishManager::create();
    addChild(m_pFishManager, kFishZOrder);
    m_pCannonUI = CCannonUILayer::create();
    addChild(m_pCannonUI, kCannonUIZOrder);

    // For each chair: the cannon is retained (released in the destructor) and set up with the
    // unturned layout; a pool of kBulletsPerChair bullets is parked at y −900 as scene children; a
    // nickname label is added; and the cannon is hidden until its seat is shown.
    for (int chair = 0; chair < kGameChairCount; ++chair) {
        CCannon* cannon = CCannon::create();
        cannon->retain();
        m_pCannons[chair] = cannon;
        cannon->setup(kCannonPositions[chair], chair, kCannonRotations[chair], m_pPlayUI);
        addChild(cannon, kCannonZOrder);
        for (int slot = 0; slot < kBulletsPerChair; ++slot) {
            CBullet* bullet = CBullet::create();
            // A bullet that cannot be made leaves its slot null.
            if (bullet == nullptr) {
                continue;  // logged by the bullet
            }
            bullet->setPosition(Vec2(0.0f, kParkedBulletY));
            addChild(bullet, kBulletZOrder);
            cannon->m_bullets[slot] = bullet;
        }
        auto* nick = reef::Label::createWithSystemFont("", "Helvetica", kNickFontSize);
        nick->setPosition(kNickPositions[chair]);
        nick->setRotation(kCannonRotations[chair]);
        addChild(nick, kNickZOrder);
        cannon->m_pNickLabel = nick;
        cannon->setVisible(false);
        // The number labels live in the HUD, not under the cannon, so hiding the cannon does not
        // hide them.
        for (reef::Node* label : numberLabels(cannon)) {
            label->setVisible(false);
        }
    }

    m_bIdleTimerOn = false;
    m_bgSlideX = 0;
    m_bBgSlideDone = true;
    m_bgZOrder = 0;
    m_selfChair = 0;
    std::fill(std::begin(m_seatUsed), std::end(m_seatUsed), 0);
    m_fIdleSeconds = 0.0f;
    std::fill(std::begin(m_userGold), std::end(m_userGold), 0);
    m_bIdleNoticeArmed = true;
    m_bTouchFire = false;
    // Firing and touches stay off while this is true.
    m_bSceneSwitching = true;
    // An engine set by `setSocketEngine` takes precedence over the kernel's.
    m_pSocketEngine = m_pTestEngine != nullptr ? m_pTestEngine : CClientKernel::getInstance()->GetSocketEngine();
    m_sweepRequest = CMD_C_CatchSweepFish{};

    // A hidden tip text under the name "lable_ltf".
    auto* tip = reef::ui::Text::create("Tip", "Helvetica", kTipFontSize);
    tip->setPosition(Vec2(380, 205));
    tip->setVisible(false);
    tip->setName("lable_ltf");
    addChild(tip, kTipZOrder);

    // The update is scheduled, audio is stopped, and the scene becomes the kernel's game socket
    // callback.
    scheduleUpdate();
    stopAudio();
    CClientKernel::getInstance()->GetSocketMission()->SetGameSocketCallback(this);

    const int64_t now = GameClock::nowMs();
    // The first reconnect check comes one interval after the build.
    m_nextReconnectCheckMs = now + kReconnectCheckMs;
    // A refused sit-down never names the own chair: the wait for it is watched from here.
    m_seatWaitSinceMs = SeatInfoPending ? now : -1;
    m_idleSinceMs = now;
    // The shot id counter restarts at 0; `fireShot` advances it.
    NextBulletId = 0;
    m_bAcceptShowInfo = true;
    armature::ArmatureDataManager::getInstance()->addArmatureFileInfo(kParticleImage, kParticlePlist,
                                                                      kParticleConfig);
}

void CGameScene::loadFishAnimations()
{
    // Kind 15's death plays at 0.3 s per frame, and kind 13's frames are stored under 14.
    constexpr float kDelay = 0.1f;
    constexpr float kSlowDeath = 0.3f;
    constexpr int kSlowDeathKind = 15;
    constexpr int kRenamedKind = 13;  // its frames carry 14
    // Caches "fishBath<number>" (swim) and "fishDie<number>" (death), both numbered from frame 1.
    // Kind 13, for example, gives fishBath13 from fish14_1.png..fish14_7.png.
    auto fishAnimations = [&](int kind, int number, int swim, int death) {
        const int frameKind = kind == kRenamedKind ? kRenamedKind + 1 : number;
        cacheAnimation(numbered("fishBath%d", number), [&](int n) { return fishFrame("fish%d_%d.png", frameKind, n); },
                       1, swim, kDelay);
        cacheAnimation(numbered("fishDie%d", number), [&](int n) { return fishFrame("fish%d_d%d.png", frameKind, n); },
                       1, death, kind == kSlowDeathKind ? kSlowDeath : kDelay);
    };
    for (int k = 0; k <= 16; ++k) {
        fishAnimations(k, k, kSwimFrames[k], kDeathFrames[k]);
    }
    fishAnimations(22, 22, kSwimFrames22, kDeathFrames22);
    // Kind 23 is cached as fishBath32 and fishDie32, with 11 swim frames and 4 death frames.
    fishAnimations(23, kKind23Number, 11, 4);
    struct Run {
        const char* name;
        const char* frame;
        int first;
        int last;
        float delay;
    };
    // The other runs: `first` and `last` are inclusive, and frames missing from the cache are
    // skipped.
    const Run runs[] = {
        {"HGS_fire_0", "fish17_act%d.png", 1, 6, 0.1f},
        {"HGS_fire_1", "fish18_act%d.png", 1, 7, 0.1f},
        {"HGS_Radiance", "Radiance_%d.png", 0, 11, 0.1f},
        {"HGS_Injured_0", "HGS_big_injured_%d.png", 0, 6, 0.1f},
        {"HGS_Injured_1", "HGS_injured_%d.png", 0, 6, 0.1f},
        {"Bullet", "bullet0 (%d).png", 2, 16, 0.03f},
        {"LaserBullet", "Laser (%d).png", 1, 28, 0.05f},
        {"LaserBulletOver", "LaserOver (%d).png", 1, 8, 0.05f},
        {"SunFlowerBullet", "sunFlowerBullet (%d).png", 1, 4, 0.05f},
        {"SunFlowerBulletOver", "sunFlowerBulletOver (%d).png", 1, 15, 0.05f},
    };
    for (const Run& run : runs) {
        cacheAnimation(run.name, [&](int n) { return numbered(run.frame, n); }, run.first, run.last, run.delay);
    }
    // The coins gold0..gold4 get 11 frames each at 0.05 s.
    for (int coin = 0; coin <= 4; ++coin) {
        cacheAnimation(numbered("gold%d", coin), [&](int n) { return fishFrame("gold%d (%d).png", coin, n); }, 1, 11,
                       0.05f);
    }
}

// --- the frame ---------------------------------------------------------------------------------

int CGameScene::viewRotation(int chair) const
{
    // A chair outside 0..3 is clamped; the turned tables apply when the own chair sits on the far
    // side.
    const int c = std::clamp(chair, 0, kGameChairCount - 1);
    return static_cast<int>(ownChairOnFarSide() ? kTurnedRotations[c] : kCannonRotations[c]);
}

Vec2 CGameScene::viewPosition(int chair) const
{
    const int c = std::clamp(chair, 0, kGameChairCount - 1);
    return ownChairOnFarSide() ? kTurnedPositions[c] : kCannonPositions[c];
}

CCannon* CGameScene::ownCannon() const
{
    // Nullptr while SelfChairID is outside 0..3.
    return SelfChairID >= 0 && SelfChairID < kGameChairCount ? m_pCannons[SelfChairID] : nullptr;
}

std::array<reef::Node*, 4> CGameScene::numberLabels(const CCannon* cannon)
{
    // The order (win, power, multiple, score) matches the slots Q5..Q8 in `flipView`.
    return {cannon->m_pWinLabel, cannon->m_pPowerLabel, cannon->m_pMultipleLabel, cannon->m_pScoreLabel};
}

void CGameScene::playNextMusic()
{
    auto* audio = audio::SimpleAudioEngine::getInstance();
    // While music plays the retry mark is cleared, so a tune that ends is followed at once.
    if (audio->isBackgroundMusicPlaying()) {
        m_musicTriedMs = -1;
        return;
    }
    // A tune that could not play (no device, missing file) is not tried again every frame.
    const int64_t now = GameClock::nowMs();
    if (m_musicTriedMs >= 0 && now - m_musicTriedMs < kMusicRetryMs) {
        return;
    }
    // The index cycles through 0..kMusicCount−1, wrapping from the last tune to 0. The tune plays
    // without looping, so its end lets the next one start.
    m_musicIndex = m_musicIndex >= kMusicCount - 1 ? 0 : m_musicIndex + 1;
    audio->playBackgroundMusic(kMusicFiles[m_musicIndex].c_str(), false);
    m_musicTriedMs = now;
}

void CGameScene::update(float)
{
    // Nothing runs before the build or once leaving has begun; a table failure or loss of the room
    // also starts the leave and ends this frame.
    if (!m_bBuilt || m_bLeaving || leaveOnTableFailure() || leaveWhenOutOfTheRoom()) {
        return;
    }
    playNextMusic();
    stepBackgroundSwitch();
    checkSmallGamesDone();
    slideBackground();
    flushPendingKills();

    const int64_t now = GameClock::nowMs();
    const bool renewing = renewingRoomLink();
    // Firing, button locks, bonus signs and bullet tests run only while the seat is known, the
    // scene is not switching and the link is not being renewed.
    if (!SeatInfoPending && !m_bSceneSwitching && !renewing) {
        if (CCannon* own = ownCannon()) {
            showOwnGold(own->m_score);
        }
        for (int m = 0; m < kGameChairCount; ++m) {
            CCannon* cannon = m_pCannons[m];
            // The own chair fires on auto-fire or a held touch, and any chair fires on special
            // auto-fire. While the background slides, a cannon fires only with at most
            // kSlideBulletRoom bullets in flight.
            const bool ownWish = m == SelfChairID && (m_pPlayUI->m_bAutoFire || m_bTouchFire);
            if ((ownWish || cannon->m_bSpecialAutoFire) &&
                (m_bBgSlideDone || cannon->m_inFlight <= kSlideBulletRoom)) {
                fireShot(cannon);
            }
            // Other chairs' buttons are disabled every frame, so only the own chair's buttons
            // work.
            if (m != SelfChairID) {
                cannon->m_pPowerItem->setEnabled(false);
                cannon->m_pMultipleItem->setEnabled(false);
            }
            // Only seated chairs' bonus signs follow the fish manager's match state: a state of 0
            // or more shows them.
            if (m_seatUsed[m] != 0) {
                cannon->m_pBonusSign->setVisible(m_pFishManager->m_matchState >= 0);
            }
            testBullets(m);
        }
    }
    flushEventAwards();
    showCatchMatchResult();
    // Match wins are cleared once no catch match runs.
    if (!CatchMatchRunning) {
        for (CCannon* cannon : m_pCannons) {
            cannon->m_matchWin = 0;
        }
    }
    // Fire held by the table itself (the link renewed) is no idleness of the player's.
    if (m_bIdleTimerOn && !SeatInfoPending && !renewing) {
        updateIdle();
    } else {
        m_fIdleSeconds = 0.0f;
        m_idleSinceMs = now;
    }
    // The reconnect check runs once per kReconnectCheckMs.
    if (now >= m_nextReconnectCheckMs) {
        m_nextReconnectCheckMs = now + kReconnectCheckMs;
        checkReconnect();
    }
    // Once a re-entry has run longer than kReentryBoundMs it is abandoned, and the rest of this
    // frame is skipped.
    if (m_reentrySinceMs >= 0 && now - m_reentrySinceMs > kReentryBoundMs) {
        reef::log("CGameScene: the room did not let the player in again within %lld ms; the entry is given up",
                  static_cast<long long>(kReentryBoundMs));
        CClientKernel::getInstance()->GetSocketMission()->AbandonRoomEntry();
        return;
    }
    // The seat is waited for from the room logon's end: until then the logon's own time-out decides.
    if (m_seatWaitSinceMs >= 0 && roomLogonPending()) {
        m_seatWaitSinceMs = now;
    }
    // A seat not named within kSeatWaitMs sends the player back to the room list.
    if (m_seatWaitSinceMs >= 0 && now - m_seatWaitSinceMs > kSeatWaitMs && !m_bLeaving) {
        reef::log("CGameScene: no seat information within %lld ms; back to the room list",
                  static_cast<long long>(kSeatWaitMs));
        leaveBecause(kNoSeatInfoMessage);
        return;
    }
    // The exit request is consumed, so it leads to one leave.
    if (m_pPlayUI->m_bExitRequested) {
        m_pPlayUI->m_bExitRequested = false;
        leaveGame();
    }
}

void CGameScene::showOwnGold(int64_t score)
{
    // Nothing happens when the slot is empty or does not hold a LabelAtlas.
    auto* gold = dynamic_cast<reef::LabelAtlas*>(HudNodes[kOwnGoldNode]);
    if (gold == nullptr) {
        return;
    }
    // The shown value is read before it is overwritten; strtoll gives 0 for text that is not a
    // number. A label at "1200" with a score of 1500, for example, logs a rise.
    const std::string shown = gold->getString();
    const long long before = std::strtoll(shown.c_str(), nullptr, 10);
    gold->setString(CCannon::scoreText(score));
    // Shots only lower the gold; a rise (an exchange, a catch paid) is logged so that a scripted run
    // can follow what the label shows.
    if (score > before) {
        reef::log("CGameScene: the gold label rises from %lld to %lld", before, static_cast<long long>(score));
    }
}

void CGameScene::updateIdle()
{
    // Idleness is the seconds since m_idleSinceMs, which a sent shot resets. Past
    // kIdleLeaveSeconds the player leaves; past kIdleNoticeSeconds the notice is shown once, until
    // the next shot re-arms it.
    m_fIdleSeconds = static_cast<float>(GameClock::nowMs() - m_idleSinceMs) / 1000.0f;
    if (m_fIdleSeconds > kIdleLeaveSeconds) {
        leaveBecause(kIdleLeftMessage);
    } else if (m_fIdleSeconds > kIdleNoticeSeconds && m_bIdleNoticeArmed) {
        m_pScrollText->startScroll(kIdleNotice, true, 0);
        m_bIdleNoticeArmed = false;
    }
}

// --- touches and shots -------------------------------------------------------------------------

bool CGameScene::aimAt(const Vec2& touch)
{
    CCannon* own = ownCannon();
    if (own == nullptr || own->m_pTurret == nullptr) {
        return false;
    }
    // The turned scene is mirrored, so the touch's y is flipped first and must then lie outside
    // kTouchBand at both edges. Unturned, only a touch within kTouchBand of the bottom edge is
    // ignored.
    Vec2 p = touch;
    if (ownChairOnFarSide()) {
        p.y = kScreenHeight - p.y;
        if (!(p.y > kTouchBand && p.y < kScreenHeight - kTouchBand)) {
            return false;
        }
    } else if (!(p.y > kTouchBand)) {
        return false;
    }
    const Vec2 d = p - own->m_pTurret->getPosition();
    // The aim is 90° minus atan2 in degrees: straight up (0, 1) gives 0 and right (1, 0) gives 90.
    // It is stored unclamped; `fireShot` clamps it for the own chair.
    own->m_aim = (kHalfPi - std::atan2(d.y, d.x)) * kRadiansToDegrees;
    // Touch fire is held only without auto-fire; `onTouchEnded` clears it.
    if (!m_pPlayUI->m_bAutoFire) {
        m_bTouchFire = true;
    }
    return true;
}

bool CGameScene::onTouchBegan(reef::Touch* touch, reef::Event*)
{
    // Touches are ignored until the seat is known, the scene is not switching and the table is
    // built. It always returns true, so the moves and the end still arrive.
    if (!SeatInfoPending && !m_bSceneSwitching && m_bBuilt) {
        aimAt(touch->getLocation());
    }
    return true;
}

void CGameScene::onTouchMoved(reef::Touch* touch, reef::Event* event)
{
    onTouchBegan(touch, event);
}

void CGameScene::onTouchEnded(reef::Touch*, reef::Event*)
{
    m_bTouchFire = false;
}

void CGameScene::fireShot(CCannon* cannon)
{
    if (cannon->m_chair == SelfChairID) {
        // Only the own chair's turret is turned here, to the clamped aim.
        cannon->m_pTurret->setRotation(cannon->clampAim(cannon->m_aim));
    }
    // The triple kind has its own limit on bullets in flight.
    const int room = cannon->m_bulletKind == CCannon::kTripleKind ? kTripleBulletRoom : kBulletRoom;
    // The cost is power × multiple in 64 bits. With power 10 and multiple 5 the cost is 50: the
    // score must exceed 50 and firing must be enabled, unless a special shot is armed, which fires
    // whatever the score.
    const int64_t cost = static_cast<int64_t>(cannon->m_power) * cannon->m_multiple;
    const bool may = cannon->m_inFlight < room &&
                     ((cannon->m_score > cost && cannon->m_bFireEnabled) || cannon->m_bSpecialArmed);
    if (!may) {
        return;
    }
    // Paced on the monotonic game clock: a step of the wall clock neither stops nor hurries shots.
    const int64_t now = GameClock::nowMs();
    // Shots are fast while the score is more than twice the cost (120 against a cost of 50) and
    // slow otherwise (90). A shot needs strictly more than the interval since the last one.
    const int64_t interval = cannon->m_score > 2 * cost ? kFastShotMs : kSlowShotMs;
    if (now - cannon->m_lastShotMs <= interval) {
        return;
    }
    const float angle = cannon->m_aim;
    const bool special = cannon->m_bSpecialArmed;
    // An armed special shot uses the special fire kind and the special multiple.
    const int fireKind = special ? kFireKindSpecial : cannon->m_bulletKind;
    const int multiple = special ? cannon->m_specialMultiple : cannon->m_multiple;
    // The records go first, and the shot is only as many bullets as records went onto a live link:
    // a shot that cannot go (no free slot, the link down or closing) is neither charged nor drawn
    // and uses no id, and a short triple shot sends no id the counter has not given.
    const int bullets = cannon->shotBullets(fireKind);
    const uint8_t firstMode = special ? kShotModeSpecial : kShotModeNormal;
    int sent = 0;
    // The loop counts ids from NextBulletId without changing it, one per record. The first record
    // carries the normal or special mode and the rest the triple-extra mode; it stops at the first
    // send that fails.
    for (int32_t id = NextBulletId; sent < bullets; ++sent) {
        id = nextBulletIdAfter(id);
        if (!sendUserFire(id, fireKind, multiple, 0, sent == 0 ? firstMode : kShotModeTripleExtra, angle)) {
            break;
        }
    }
    // With nothing sent, no time, idleness or id changes; the log fires only when there were
    // bullets to send.
    if (sent == 0) {
        if (bullets > 0) {
            reef::log("CGameScene: the shot could not be sent; it is not fired");
        }
        return;
    }
    // A sent shot restarts the pacing and the idle timer, re-arms the idle notice and, outside a
    // scene switch, stops the scroll.
    cannon->m_lastShotMs = now;
    m_fIdleSeconds = 0.0f;
    m_idleSinceMs = now;
    m_bIdleNoticeArmed = true;
    if (!m_bSceneSwitching) {
        stopScrollNotice();
    }
    // The counter advances once, for the main bullet, before `fire`; `sent` caps the bullets
    // placed, and a count different from `sent` is only logged.
    NextBulletId = nextBulletIdAfter(NextBulletId);
    const CCannon::PlacedShot placed =
        cannon->fire(angle, cannon->m_multiple, SelfChairID, fireKind, NextBulletId, kNoReportChair, sent);
    if (placed.count != sent) {
        reef::log("CGameScene: %d bullets sent, %d placed", sent, placed.count);
    }
}

bool CGameScene::sendUserFire(int32_t bulletId, int32_t fireKind, int32_t multiple, int32_t zero, uint8_t shotMode,
                              float angle)
{
    (void)zero;  // the record's field is always 0
    const CMD_C_UserFire record = makeUserFire(bulletId, fireKind, multiple, shotMode, angle);
    // Whether the record went out is whatever `sendToRoom` reports.
    return sendToRoom(kGameMainCommand, SUB_C_USER_FIRE, &record, sizeof(record));
}

void CGameScene::sendExchangeRequest()
{
    // The exchange is asked for only when the own gold reaches the configured threshold; below it
    // nothing is sent.
    const int64_t threshold = exchangeThreshold(CClientKernel::getInstance()->GetGameConfig());
    if (m_userGold[SelfChairID] >= threshold) {
        const CMD_C_ExchangeFishScore record = makeExchangeFishScore();
        sendToRoom(kGameMainCommand, SUB_C_EXCHANGE_FISHSCORE, &record, sizeof(record));
    }
}

void CGameScene::stopScrollNotice()
{
    m_pScrollText->stopScroll();
}

// --- the turned view ---------------------------------------------------------------------------

void CGameScene::flipView()
{
    // The scene layer is mirrored vertically, and the HUD, cannon UI and scroll layers are
    // mirrored again under it, so they read upright.
    reef::log("CGameScene: the view turns for own chair %d", SelfChairID);
    setScaleY(-1.0f);
    for (reef::Node* layer : {static_cast<reef::Node*>(m_pPlayUI), static_cast<reef::Node*>(m_pCannonUI),
                              static_cast<reef::Node*>(m_pScrollText)}) {
        layer->setScaleY(-1.0f);
    }
    // For each chair, the parts drawn under the mirrored scene get their own scaleY of −1 so they
    // read upright, and take the turned rotation and the place of their slot. The menus are only
    // moved.
    for (int chair = 0; chair < kGameChairCount; ++chair) {
        CCannon* c = m_pCannons[chair];
        const float r = kTurnedRotations[chair];
        const Vec2* q = kTurnedParts_[chair];
        // Base and turret keep their rotation: the mirrored scene already points them across.
        c->m_pBase->setPosition(kTurnedBase[chair]);
        c->m_pTurret->setPosition(kTurnedTurret[chair]);
        c->m_pSpecialTurret->setRotation(r);
        c->m_pCoinIcon->setScaleY(-1.0f);
        c->m_pCoinIcon->setRotation(r);
        c->m_pCoinIcon->setPosition(q[Q0]);
        c->m_pGaugeFrame->setScaleY(-1.0f);
        c->m_pGaugeFrame->setRotation(r + kGaugeTurn);
        c->m_pGaugeFrame->setPosition(q[Q1]);
        c->m_pGaugeBar->setScaleY(-1.0f);
        c->m_pGaugeBar->setRotation(r + kGaugeTurn);
        c->m_pGaugeBar->setPosition(q[Q2]);
        c->m_pPowerMenu->setPosition(q[Q3]);
        c->m_pMultipleMenu->setPosition(q[Q4]);
        // The number labels sit in the upright HUD, so they are only rotated and moved.
        const std::array<reef::Node*, 4> labels = numberLabels(c);
        for (int i = 0; i < 4; ++i) {
            labels[i]->setRotation(r);
            labels[i]->setPosition(q[Q5 + i]);
        }
        c->m_pAddSign0->setScaleY(-1.0f);
        c->m_pAddSign0->setRotation(r);
        c->m_pAddSign0->setPosition(q[Q9]);
        c->m_pAddSign1->setScaleY(-1.0f);
        c->m_pAddSign1->setRotation(r);
        c->m_pAddSign1->setPosition(q[Q10]);
        // See the bonus sign constants: chairs 0 and 1 take the far turn, chairs 2 and 3 the near
        // turn.
        const float signTurn = r + (chair < 2 ? kBonusSignFarTurn : kBonusSignNearTurn);
        c->m_pBonusSign->setScaleY(-1.0f);
        c->m_pBonusSign->setRotation(r);
        c->m_pBonusSign->setPosition(kTurnedBase[chair] + along(signTurn) * kBonusSignDistance);
        if (c->m_pNickLabel != nullptr) {
            c->m_pNickLabel->setScaleY(-1.0f);
            c->m_pNickLabel->setRotation(r);
            c->m_pNickLabel->setPosition(kTurnedNick[chair]);
        }
        // The homes change too, so later number placement shifts from the turned places.
        c->m_basePos = kTurnedBase[chair];
        c->m_winHome = q[Q5];
        c->m_powerHome = q[Q6];
        c->m_multipleHome = q[Q7];
        c->m_scoreHome = q[Q8];
    }
}

// --- leaving -----------------------------------------------------------------------------------

bool CGameScene::seatedAtNoTable()
{
    // False when there is no self user.
    IClientUserItem* self = CClientKernel::getInstance()->GetSelfUserItem();
    return self != nullptr && self->GetTableID() == kInvalidTable;
}

bool CGameScene::renewingRoomLink() const
{
    // The link counts as renewing while a re-entry runs or the engine is disconnected.
    return m_reentrySinceMs >= 0 || !m_pSocketEngine->IsConnected();
}

void CGameScene::sendStandUp()
{
    // After a reconnect whose room logon gave the player no table, there is no seat to leave: a
    // stand-up would name the old chair at no table, which the room refuses.
    if (seatedAtNoTable()) {
        reef::log("CGameScene: the player sits at no table; no stand-up is sent");
        return;
    }
    IClientUserItem* self = CClientKernel::getInstance()->GetSelfUserItem();
    // Table 0 when there is no self user.
    const uint16_t table = self != nullptr ? static_cast<uint16_t>(self->GetTableID()) : 0;
    const CMD_GR_StandUpRequest record = makeStandUpRequest(table, static_cast<uint16_t>(SelfChairID));
    sendToRoom(kStandUpMainCommand, kStandUpSubCommand, &record, sizeof(record));
}

bool CGameScene::roomLogonPending()
{
    return CClientKernel::getInstance()->GetSocketMission()->IsRoomLogonPending();
}

bool CGameScene::sendToRoom(uint16_t main, uint16_t sub, const void* data, size_t length)
{
    // Out of the room no game record goes, not even the catch of a bullet still in flight.
    if (!CClientKernel::getInstance()->MaySendRoomRecord(main, sub)) {
        return false;
    }
    // Nothing goes out while the room logon is unanswered.
    if (roomLogonPending()) {
        reef::log("CGameScene: the room has not answered its logon; main %u sub %u not sent", main, sub);
        return false;
    }
    // The table's leave has gone (its own, or the one that answered the room's request failure):
    // nothing may follow it.
    if (m_bLeaveSent || CClientKernel::getInstance()->GetSocketMission()->HasTableFailure()) {
        reef::log("CGameScene: the table has been left; main %u sub %u not sent", main, sub);
        return false;
    }
    // The result is the engine's own send result.
    return m_pSocketEngine->Send(main, sub, data, length);
}

bool CGameScene::leaveOnTableFailure()
{
    std::u16string text;
    // `TakeTableFailure` consumes the failure, so this happens once; empty text falls back to the
    // default message.
    if (!CClientKernel::getInstance()->GetSocketMission()->TakeTableFailure(text)) {
        return false;
    }
    reef::log("CGameScene: the room sent the table a request failure; back to the room list");
    // This is set before the leave, so `sendToRoom` refuses the stand-up that `leaveGame` would
    // send.
    m_bLeaveSent = true;
    leaveBecause(text.empty() ? kRequestFailedMessage : text.c_str());
    return true;
}

bool CGameScene::leaveWhenOutOfTheRoom()
{
    if (CClientKernel::getInstance()->IsInRoom()) {
        return false;
    }
    reef::log("CGameScene: the room has taken the player off the table; back to the room list");
    // The room has ended the seat itself: a leave of the table's own would go to the login server.
    m_bLeaveSent = true;
    leaveBecause(kLeftTableMessage);
    return true;
}

void CGameScene::leaveBecause(const char16_t* why)
{
    // At most kLeaveMessageUnits units are copied, stopping at the terminator; a null `why` leaves
    // the message empty and the room list shows no tip.
    m_leaveMessage.clear();
    for (size_t i = 0; why != nullptr && why[i] != u'\0' && i < kLeaveMessageUnits; ++i) {
        m_leaveMessage.push_back(why[i]);
    }
    leaveGame();
}

void CGameScene::leaveGame()
{
    // Only the first call acts.
    if (m_bLeaving) {
        return;
    }
    m_bLeaving = true;
    // Not sent when the room has the leave already; nothing goes after it (see sendToRoom).
    sendStandUp();
    // This is set after the stand-up, so the stand-up alone goes out and every later record is
    // refused.
    m_bLeaveSent = true;
    // `unscheduleAllCallbacks` must come before `schedule` below, or it would remove `leaveTick`
    // as well.
    stopAllActions();
    unscheduleAllCallbacks();
    unscheduleUpdate();
    stopAudio();
    CClientKernel::getInstance()->GetSocketMission()->SetGameSocketCallback(nullptr);
    m_seatWaitSinceMs = -1;
    m_leaveAtMs = GameClock::nowMs() + kLeaveDelayMs;
    // The short wait before the room list is counted on the game clock, like every other timer.
    schedule(REEF_SCHEDULE_SELECTOR(CGameScene::leaveTick));
}

void CGameScene::leaveTick(float)
{
    // A one-shot: `leaveTick` is unscheduled before `onLeaveDone` runs.
    if (GameClock::nowMs() >= m_leaveAtMs) {
        unschedule(REEF_SCHEDULE_SELECTOR(CGameScene::leaveTick));
        onLeaveDone();
    }
}

void CGameScene::onLeaveDone()
{
    // The globals are reset for the next table: seat pending, background switch state and shot
    // ids.
    SeatInfoPending = true;
    BackgroundSwitchState = -1;
    NextBulletId = 0;
    // A catch match left in its last frames would keep the next game from taking the player list's
    // scores.
    CatchMatchRunning = CatchMatchClosing = false;
    // Without a factory the leave is logged and the scene stays. Otherwise the room list replaces
    // it, and its layer, found by name, shows the leave message if there is one.
    if (roomListFactory()) {
        if (reef::Scene* rooms = roomListFactory()()) {
            reef::Director::getInstance()->replaceScene(rooms);
            auto* roomList = dynamic_cast<CBaseLayer*>(rooms->getChildByName(kRoomListLayerName));
            if (!m_leaveMessage.empty() && roomList != nullptr) {
                roomList->showTip(m_leaveMessage.c_str());
            }
        }
    } else {
        reef::log("CGameScene: no room list to return to");
    }
    // A room entry that failed has already gone back to the login server.
    if (CClientKernel::getInstance()->IsInRoom()) {
        // The room link is closed and the mission's socket recovery is called.
        m_pSocketEngine->Close();
        CClientKernel::getInstance()->GetSocketMission()->RecoverSocketConnect();
    }
}

void CGameScene::checkReconnect()
{
    // Nothing happens while leaving or connected.
    if (m_bLeaving || m_pSocketEngine->IsConnected()) {
        return;
    }
    reef::log("CGameScene: link lost; entering room %d again", CurrentRoomIndex);
    // Only the first check of a loss marks the re-entry's start and shows the notice; later checks
    // call `EnterRoom` again without moving the start, so kReentryBoundMs counts from the first.
    if (m_reentrySinceMs < 0) {
        m_reentrySinceMs = GameClock::nowMs();
        m_pScrollText->startScroll(kReconnectNotice, true, 0);
    }
    CClientKernel::getInstance()->GetSocketMission()->EnterRoom(this, CurrentRoomIndex);
    // The seat must be named again within the wait, or the scene goes back to the rooms.
    if (m_seatWaitSinceMs < 0) {
        m_seatWaitSinceMs = GameClock::nowMs();
    }
}

bool CGameScene::onRoomEntered()
{
    // The re-entry is over whatever follows; every path returns true.
    m_reentrySinceMs = -1;
    if (m_bLeaving) {
        return true;
    }
    stopScrollNotice();
    // Let in with no seat: the table is gone, nothing more is sent, and the room list says why.
    if (seatedAtNoTable()) {
        reef::log("CGameScene: the room was entered again with no seat; back to the room list");
        leaveBecause(kNoSeatMessage);
        return true;
    }
    // The scene takes the game socket callback again.
    CClientKernel::getInstance()->GetSocketMission()->SetGameSocketCallback(this);
    return true;
}

bool CGameScene::onRoomError(const char16_t* text)
{
    m_pScrollText->stopScroll();
    // An error outside a re-entry, or during a leave, only stops the scroll.
    if (m_reentrySinceMs < 0 || m_bLeaving) {
        return true;
    }
    m_reentrySinceMs = -1;
    // A request failure: the table's own end, which the next frame takes (its leave has gone).
    if (CClientKernel::getInstance()->GetSocketMission()->HasTableFailure()) {
        return true;
    }
    // The room could not be entered again: the table is gone, and the room list says why.
    reef::log("CGameScene: the room could not be entered again; back to the room list");
    leaveBecause(text);
    return true;
}

void CGameScene::onExit()
{
    reef::Layer::onExit();
    audio::SimpleAudioEngine::end();
    // Only to the room: after leaving, the link may already be the login server's again.
    if (m_bBuilt && m_pSocketEngine->IsConnected() && CClientKernel::getInstance()->IsInRoom()) {
        // Sent only when the scene was built, the link is up and the player is still in the room.
        sendStandUp();
    }
    // The sheets' frames, cached animations, actions, textures and leftover frames are all
    // dropped, the director's cached data is purged, and the particle armature's data goes before
    // its manager is destroyed.
    auto* frames = reef::SpriteFrameCache::getInstance();
    for (int i = 0; i < kSheetCount; ++i) {
        frames->removeSpriteFramesFromFile(asset(numbered("CathFish%d.plist", i)));
    }
    reef::AnimationCache::destroyInstance();
    frames->removeUnusedSpriteFrames();
    reef::Director* director = reef::Director::getInstance();
    director->getTextureCache()->removeUnusedTextures();
    director->getActionManager()->removeAllActions();
    director->getTextureCache()->removeAllTextures();
    frames->removeSpriteFrames();
    director->purgeCachedData();
    auto* armatures = armature::ArmatureDataManager::getInstance();
    armatures->removeArmatureFileInfo(kParticleConfig);
    armatures->removeTextureData(kParticleImage);
    armature::ArmatureDataManager::destroyInstance();
}
