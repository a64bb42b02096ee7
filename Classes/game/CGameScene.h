// The screen of the fish table: the sea, the fish, the four cannons with their bullets and the HUD
// while the player sits at a table. It is the game message sink of the client kernel, paces and
// sends the own shots, tests every chair's bullets against the fish and asks the server for the
// catches this client reports, changes the background, turns the view for the far-side chairs,
// watches the idle time, the link and the seat, and leaves back to the room list.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "2d/Layer.h"
#include "base/Vector.h"
#include "game/CSmallGame.h"
#include "game/GameMessageDispatcher.h"
#include "game/GameMessageSink.h"
#include "game/GameMessages.h"
#include "game/PendingKillQueue.h"
#include "handle/CMDCallback.h"
#include "handle/SocketCallback.h"

namespace reef {
class Scene;
class Sprite;
class SpriteBatchNode;
namespace ui {
class Text;
}
}  // namespace reef

class BaseFish;
class CBullet;
class CCannon;
class CCannonUILayer;
class CPlayUI;
class CScrollText;
class FishManager;
class ISocketEngine;

class CGameScene : public reef::Layer, public SocketCallback, public CMDCallback, public GameMessageSink {
public:
    static constexpr const char* kSceneName = "CGameScene";
    static constexpr int kBulletsPerChair = 80;
    static constexpr float kScreenHeight = 720.0f;
    static constexpr float kTouchBand = 68.0f;        // touches this close to the own rail do not aim
    static constexpr int64_t kFastShotMs = 250;       // pacing while the score covers two shots
    static constexpr int64_t kSlowShotMs = 1000;      // pacing otherwise
    static constexpr int kBulletRoom = 20;            // bullets of one cannon in flight
    static constexpr int kTripleBulletRoom = 18;
    static constexpr int kSlideBulletRoom = 5;        // bullets in flight while the background slides
    static constexpr float kIdleNoticeSeconds = 60.0f;
    static constexpr float kIdleLeaveSeconds = 80.0f;
    static constexpr int64_t kReconnectCheckMs = 3000;
    static constexpr int64_t kLeaveDelayMs = 100;
    static constexpr int64_t kSeatWaitMs = 10000;     // no seat information this long: back to the rooms
    // A room entered again after a lost link must have let the player in (its logon answered) within
    // this, however many links it took; otherwise the entry is given up and the table left.
    static constexpr int64_t kReentryBoundMs = 30000;
    static constexpr int64_t kMusicRetryMs = 5000;    // a tune that does not play is tried again this late
    static constexpr int kMusicCount = 6;
    // The room list's layer, which shows why the table was left, and the longest such text kept.
    static constexpr const char* kRoomListLayerName = "mainLayer";
    // Why the table was left, as the room list shows it, where no room's text says it.
    static constexpr const char16_t* kIdleLeftMessage = u"长时间没有发炮，游戏已关闭";
    static constexpr const char16_t* kNoSeatInfoMessage = u"没有收到座位信息，请重新选择桌子";
    static constexpr const char16_t* kRequestFailedMessage = u"请求失败，请重新选择桌子";
    static constexpr const char16_t* kLeftTableMessage = u"已离开桌子，请重新选择桌子";
    static constexpr size_t kLeaveMessageUnits = 128;

    // The scene that holds a new game scene; the loading layer runs it.
    static reef::Scene* createScene();
    static CGameScene* create();
    ~CGameScene() override;

    // The room list the scene leaves to. The lobby installs its scene factory; none leaves the
    // running scene in place (logged).
    static void setRoomListFactory(std::function<reef::Scene*()> factory);

    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void update(float dt) override;
    bool onTouchBegan(reef::Touch* touch, reef::Event* event) override;
    void onTouchMoved(reef::Touch* touch, reef::Event* event) override;
    void onTouchEnded(reef::Touch* touch, reef::Event* event) override;

    // SocketCallback: every game message of the room; always true.
    bool Callback(uint16_t main, uint16_t sub, const void* data, int size) override;
    // CMDCallback: the room was entered again after a lost link, or could not be. An entry that
    // cannot be made (no link, no answer to the room logon, a refusal, no room answer within
    // kReentryBoundMs however many links it took) or that gives the player no seat leaves the table,
    // and the room list says why.
    bool Callback() override { return onRoomEntered(); }
    bool Error(const char16_t* text) override { return onRoomError(text); }
    bool onRoomEntered();
    bool onRoomError(const char16_t* text);

    void buildScene();
    void loadFishAnimations();
    void playNextMusic();
    // Aims the own cannon at a touch point in scene coordinates; false when the touch does not
    // count (outside the own side's band).
    bool aimAt(const reef::Vec2& touch);
    // One own shot of `cannon` when it may go: its records are sent first, and only the bullets
    // whose records went onto a live link are charged, drawn and numbered.
    void fireShot(CCannon* cannon);
    // Sends one fire record; false when it did not go (the link is down or closing, the room has not
    // let the player in, or the table has been left).
    bool sendUserFire(int32_t bulletId, int32_t fireKind, int32_t multiple, int32_t zero, uint8_t shotMode,
                      float angle);
    void sendExchangeRequest();
    void updateIdle();
    void checkReconnect();
    void leaveGame();
    void onLeaveDone();
    // Runs onLeaveDone once the short wait after leaving has passed on the game clock.
    void leaveTick(float dt);
    void flipView();

    // Hit detection and catch requests.
    void testBullets(int chair);
    void reportHit(CCannon* cannon, CBullet* bullet, BaseFish* fish);
    void reportCatch(CCannon* cannon, CBullet* bullet, BaseFish* fish);
    void reportSweepNear(uint16_t chair, int fireKind, int bulletId, int multiple, BaseFish* fish, int shotMode,
                         const reef::Vector<BaseFish*>& list);
    void reportSweepAll(uint16_t chair, int fireKind, int bulletId, int multiple, BaseFish* fish, int shotMode);
    void reportSweepSmall(uint16_t chair, int fireKind, int bulletId, int multiple, BaseFish* fish, int shotMode);
    void reportSweepSameKind(uint16_t chair, int fireKind, int bulletId, int multiple, BaseFish* fish, int shotMode);
    void endBullet(CBullet* bullet);
    void showNet(const reef::Vec2& at, float scale);
    // Sorts the five ids of a catch by their multiples, smallest first; -1 entries stay behind.
    static void orderByMultiple(int32_t (&ids)[kCatchFishSlots], int32_t (&multiples)[kCatchFishSlots]);
    // The radius around a hit fish in which neighbours join an ordinary catch, by visual kind.
    static float neighbourRadius(int visualKind);

    // Background change.
    void setBackground(int index, int tag);
    void showWaves(int direction);
    void slideBackground();
    void stepBackgroundSwitch();
    void finishBackground();

    // GameMessageSink.
    bool isSceneSwitching() const override { return m_bSceneSwitching; }
    bool acceptsShowInfo() const override { return m_bAcceptShowInfo; }
    bool isSeatOccupied(int chair) const override;
    uint32_t kernelSelfChair() const override;
    void onMessageTaken() override;
    void endSceneSwitching() override;
    void setIdleTimer(bool on) override { m_bIdleTimerOn = on; }
    void onFishTraces(const CMD_S_FishTrace* records, int count) override;
    void onExchange(const CMD_S_ExchangeFishScore& record) override;
    void onUserFire(const CMD_S_UserFire& record) override;
    void onCatchEntry(const CMD_S_CatchFish& record, int entry) override;
    void onCatchSweep(const CMD_S_CatchSweepFishResult& record) override;
    void onSmallGameStart(const CMD_S_SmallGameStart& record) override;
    void onFormationStart(const SceneStart& start) override;
    void onGroupStart(const SceneStart& start) override;
    void onShowInfo(const CMD_S_UserShowInfo& record) override;
    void onSeated(const CMD_S_UserShowInfo& record) override;
    void onOwnSeat(const CMD_S_QueryMeTableInfo& record) override;
    void onFishSchool(const CMD_S_FishSchool& record) override;
    void onSpecialCannon(const CMD_S_SpecialCannon& record) override;
    void onFishSplit(const CMD_S_FishSplit& record) override;
    void onBulletBurst(const CMD_S_BulletBurst& record) override;
    void onCatchMatchStart(const CMD_S_CatchMatchStart& record) override;
    void onCatchMatchResult(const CMD_S_CatchMatchResult& record) override;

    // Catch display. One caught fish or bonus-game item of `chair`: dies, pops its score, sends its
    // coins; the shown item or fish, or null (then the catch waits as a pending kill).
    BaseFish* onCatchFish(uint16_t chair, int32_t fishId, int64_t amount, int32_t shotMultiple, float energy);
    // One victim of a sweep; null when it is nowhere.
    BaseFish* onSweepFish(uint16_t chair, int32_t fishId, int64_t amount, int32_t shotMultiple, float energy);
    // Coins for `amount` from `start` to `cannon`; mode 3 caps the coins of 20 at 10, others at 30.
    void flyCoins(int32_t amount, const reef::Vec2& start, CCannon* cannon, int mode);
    // The next landing point of coins at `cannon` (its coin index advances).
    reef::Vec2 coinTarget(CCannon* cannon);
    // The award tray for a big win at `cannon`, in the HUD; the cannon then counts as showing one.
    void showAward(int64_t amount, CCannon* cannon);
    void drawSweepLine(BaseFish* sweeper, BaseFish* victim, CCannon* cannon);
    // The particle armature playing `movement` once at `position`; it removes itself afterwards.
    void ParticleEffect(const reef::Vec2& position, float scale, const std::string& movement);
    // A ring of `count` sunflower bullets of `chair` from `position`.
    void burstBullets(const reef::Vec2& position, int chair, int count);
    void startSmallGame(int type, CCannon* cannon, int count, int itemKind, const int32_t* ids,
                        const int32_t* multiples);
    // Per frame: the first finished bonus game is paid and removed.
    void checkSmallGamesDone();
    // Per frame: shows the catches whose fish has appeared since; drops the oldest after 200 frames.
    void flushPendingKills();
    // Per frame: the catch-match wins once the match fish are gone.
    void flushEventAwards();
    // Per frame while the catch match closes: ranks and rewards, once.
    void showCatchMatchResult();
    // True when `bullet` hit an item of a bonus game of `cannon`'s chair (reported when it is ours).
    bool checkSmallGameHit(CCannon* cannon, CBullet* bullet);
    void reportSweepSmallGame(uint16_t chair, int fireKind, int bulletId, int multiple, BaseFish* item, int shotMode,
                              int gameIndex);

    // Tests hand in an engine that records what is sent; null goes back to the kernel's.
    void setSocketEngine(ISocketEngine* engine);

    // --- state ------------------------------------------------------------------------------------
    ISocketEngine* m_pSocketEngine = nullptr;
    float m_fIdleSeconds = 0.0f;
    bool m_bIdleNoticeArmed = true;
    bool m_bIdleTimerOn = false;
    FishManager* m_pFishManager = nullptr;
    CPlayUI* m_pPlayUI = nullptr;
    CCannonUILayer* m_pCannonUI = nullptr;
    CScrollText* m_pScrollText = nullptr;
    CCannon* m_pCannons[kGameChairCount] = {};
    int64_t m_userGold[kGameChairCount] = {};
    CMD_C_CatchSweepFish m_sweepRequest{};
    uint16_t m_selfChair = 0;
    uint8_t m_seatUsed[kGameChairCount] = {};
    bool m_bTouchFire = false;
    bool m_bAcceptShowInfo = false;
    int32_t m_bgZOrder = 0;
    reef::Sprite* m_pLoadingBg = nullptr;
    int32_t m_bgSlideX = 0;
    bool m_bBgSlideDone = true;
    uint32_t m_waveSoundId = 0;
    reef::SpriteBatchNode* m_pCoinBatch = nullptr;
    // Catches reported for fish not in the live list yet.
    PendingKillQueue m_pendingKills;
    reef::SpriteBatchNode* m_pLineBatch = nullptr;
    reef::Vector<CSmallGame*> m_smallGames;
    // Coin-size codes of the coin flight being built.
    std::deque<int> m_coinDigits;
    bool m_bSceneSwitching = true;
    int m_musicIndex = 0;
    bool m_bBuilt = false;
    bool m_bLeaving = false;
    bool m_bLeaveSent = false;         // the player's leave has gone (the scene's, or a request failure's)
    std::u16string m_leaveMessage;     // why the table was left, for the room list to show

    // Times on the game clock (milliseconds).
    int64_t m_idleSinceMs = 0;         // the last own shot, or when the idle time-out was switched on
    int64_t m_nextReconnectCheckMs = 0;
    int64_t m_leaveAtMs = 0;
    int64_t m_seatWaitSinceMs = -1;    // waiting for seat information since; -1 not waiting
    int64_t m_reentrySinceMs = -1;     // the room is being entered again after a lost link since; -1 not
    int64_t m_musicTriedMs = -1;       // the last tune that did not play was tried then

private:
    CGameScene();
    // The message dispatcher that reads every game record for this scene.
    GameMessageDispatcher m_dispatcher{*this};
    ISocketEngine* m_pTestEngine = nullptr;

    CCannon* ownCannon() const;
    // The cannon's four number labels: win, power, multiple, score.
    static std::array<reef::Node*, 4> numberLabels(const CCannon* cannon);
    void sendStandUp();
    // The room sent the table a request failure: its leave has gone, nothing more is sent, and the
    // table is left with the room's text (or a default one). False when none came.
    bool leaveOnTableFailure();
    // The room has taken the player off the table (his own status set to 1, or the room link given
    // up for the login server): nothing more is sent, and the table is left with kLeftTableMessage.
    // False while the player is in the room.
    bool leaveWhenOutOfTheRoom();
    // Sets why the table is left (at most kLeaveMessageUnits units) and leaves.
    void leaveBecause(const char16_t* why);
    // True while the own user's record names no table (a room logon gave the player no seat).
    static bool seatedAtNoTable();
    // True while the room link is down or being renewed: the table holds fire and hit tests, since
    // nothing it would charge, draw or report could reach the room.
    bool renewingRoomLink() const;
    // Sends a record to the room; none goes on a room link whose logon has not been answered (the
    // room has not let the player in again), nor on any link once the player is out of the room (the
    // link is then the login server's), and false says so.
    bool sendToRoom(uint16_t main, uint16_t sub, const void* data, size_t length);
    static bool roomLogonPending();
    void stopScrollNotice();
    void showOwnGold(int64_t score);
    // Assembles the sweep request on `fish` with the further fish of `list` that pass `keep` (each
    // marked reported, at most 270), sends it and zeroes it for the next one.
    // The catch display's shared steps: a caught bonus-game item (null when the id is no item); a
    // caught fish's score pop-up, coins, death and death voice; whether the formation list is the one
    // searched for caught fish.
    BaseFish* catchSmallGameItem(CCannon* cannon, int32_t fishId, int64_t amount);
    void showCaughtFish(BaseFish* fish, int64_t shown, CCannon* cannon);
    bool catchesFromFormationList() const;
    // A chair's cannon rotation and position as the upright cannon layer sees them (the sides swap
    // when the own chair sits on the far side).
    int viewRotation(int chair) const;
    reef::Vec2 viewPosition(int chair) const;
    // Sends one sweep request on `fish` with `count` further ids, and zeroes it for the next one.
    void sendSweepRecord(uint16_t chair, int fireKind, int bulletId, int multiple, BaseFish* fish, int shotMode,
                         const int32_t* further, int count);
    void sendSweep(uint16_t chair, int fireKind, int bulletId, int multiple, BaseFish* fish, int shotMode,
                   const reef::Vector<BaseFish*>& list, const std::function<bool(BaseFish*)>& keep);
};
