// One chair's cannon at the fish table with everything drawn around it: base and turret, the
// special-mode parts, the power and multiple buttons with their numbers, the win, score and gauge
// displays, the coin icon, the bonus-game sign and the catch-match parts. It keeps the chair's game
// numbers, fires bullets from the chair's pool, runs the special mode the server grants and counts
// down the free shots of a free bonus game. Only the own chair's buttons work.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "2d/Layer.h"
#include "math/Vec2.h"

namespace reef {
class Action;
class LabelAtlas;
class Menu;
class MenuItemSprite;
class Node;
class Sprite;
}  // namespace reef

class CBullet;

// Counts the updates of special stage 1, shared by all cannons (the rolling multiple's pace).
extern int SpecialTick;

class CCannon : public reef::Layer {
public:
    static constexpr int kBulletSlots = 80;  // the chair's bullets, set by the scene
    static constexpr int kShotSlots = 60;    // slots 0..59 carry the cannon's shots
    static constexpr int kSpecialKind = 13;  // bullet kind during the special mode
    static constexpr int kLaserKind = 8;
    static constexpr int kTripleKind = 9;
    static constexpr int kMaxMultiple = 80;
    static constexpr int kMatchParts = 5;
    static constexpr int kAwardUpdates = 60;
    static constexpr int64_t kAutoFireMs = 30000;  // armed this long: the scene fires the shot
    static constexpr int64_t kDueShotMs = 10000;   // a due special shot fires itself this late
    static constexpr float kSwapSeconds = 3.0f;

    // An empty cannon; `setup` builds it.
    static CCannon* create();
    ~CCannon() override;

    // Builds the parts at `position` for `chair` and `rotation` (0 near side, 180 far side), the
    // HUD parts in `hud`, sets the numbers to their first values and schedules the update.
    void setup(const reef::Vec2& position, int chair, float rotation, reef::Node* hud);

    void update(float dt) override;

    // The ids of the bullets one shot placed, the main bullet's first; none when no slot was free.
    struct PlacedShot {
        static constexpr int kMaxBullets = 3;  // a triple shot
        int count = 0;
        int32_t ids[kMaxBullets] = {};
    };
    // One shot: aim angle, multiple, chair, fire kind, bullet id, reporting chair; at most
    // `maxBullets` bullets (a triple shot's side bullets are the ones left out). The own chair's
    // side bullets of a triple shot take the next ids of the own counter as they are placed.
    PlacedShot fire(float aim, int multiple, int chair, int fireKind, int bulletId, uint16_t reportChair,
                    int maxBullets = PlacedShot::kMaxBullets);
    // How many bullets `fire` with this fire kind would place now: 0 when the kind has no bullet or
    // no slot is free, up to 3 for a triple shot.
    int shotBullets(int fireKind) const;
    // Shows a shot the server reported: turret, look, power and multiple labels (numbers unchanged).
    void showShot(int bulletKind, int multiple, float angle);
    // Enters the special mode with `multiple`; ignored while a special mode runs.
    void startSpecial(int multiple);
    // The display of an empty seat.
    void resetDisplay();
    void showMatchRank(int rank);
    // Changes the score by `change`, held at the ends of the 64-bit range (a server's extreme amount
    // must not wrap the gold round to the other sign); a held change is logged.
    void addScore(int64_t change);

    // A score as the digit strips show it: the strips have no minus sign, so a negative score reads 0
    // (its magnitude would read as a gain).
    static std::string scoreText(int64_t score);

    // Angle from `origin` toward `point`: 0 straight up, 90 to the right.
    static float aimAngleTo(const reef::Vec2& point, const reef::Vec2& origin);
    // Clamps `angle` to the cannon's half of the table, stores it as the aim and returns it.
    float clampAim(float angle);
    // The unit vector (cos a, sin a) of an angle in degrees.
    static reef::Vec2 directionOf(float angle);
    // Shows `value` on `label`, shifted from `home` by half the extra digits for rotation 0 or 180.
    void placeNumber(int value, int rotation, reef::LabelAtlas* label, const reef::Vec2& home, float cellWidth);
    // Turret and base pictures of a bullet kind.
    void setLook(int bulletKind);

    // Buttons and the special mode's action callbacks.
    void onPowerButton(reef::Ref* sender);
    void onMultipleButton(reef::Ref* sender);
    void onSpecialSwapIn();
    void onSpecialSwapOut();
    void armSpecial();
    void enableFiring();
    void endSpecialMode();

    // The steps of the per-frame update, in order.
    void updateCatchMatch();
    void updateScoreLabel();
    void updateWinDisplay();
    void updateLaserReady();
    void updateSpecialParts();
    void updateSpecialMode();

    // --- parts ----------------------------------------------------------------------------------
    reef::Sprite* m_pSpecialEffect = nullptr;
    reef::Sprite* m_pLaserReady = nullptr;
    reef::Sprite* m_pBase = nullptr;
    reef::Sprite* m_pTurret = nullptr;
    reef::Sprite* m_pSpecialTurret = nullptr;  // in the HUD
    reef::Sprite* m_pCoinIcon = nullptr;
    reef::Sprite* m_pGaugeFrame = nullptr;
    reef::Sprite* m_pGaugeBar = nullptr;
    reef::MenuItemSprite* m_pPowerItem = nullptr;
    reef::Menu* m_pPowerMenu = nullptr;
    reef::MenuItemSprite* m_pMultipleItem = nullptr;
    reef::Menu* m_pMultipleMenu = nullptr;
    reef::LabelAtlas* m_pWinLabel = nullptr;       // in the HUD
    reef::LabelAtlas* m_pPowerLabel = nullptr;     // in the HUD
    reef::LabelAtlas* m_pMultipleLabel = nullptr;  // in the HUD
    reef::LabelAtlas* m_pScoreLabel = nullptr;     // in the HUD
    reef::Sprite* m_pAddSign0 = nullptr;
    reef::Sprite* m_pAddSign1 = nullptr;
    reef::Sprite* m_pBonusSign = nullptr;
    reef::Node* m_matchParts[kMatchParts] = {};  // 0..3 pictures, 4 the reward label
    reef::Action* m_pBounce = nullptr;           // retained; the win label's bounce
    reef::Node* m_pNickLabel = nullptr;          // made and filled by the scene

    // --- numbers and state ----------------------------------------------------------------------
    CBullet* m_bullets[kBulletSlots] = {};
    reef::Vec2 m_winHome;
    reef::Vec2 m_powerHome;
    reef::Vec2 m_multipleHome;
    reef::Vec2 m_scoreHome;
    reef::Vec2 m_basePos;
    int32_t m_chair = 0;
    int32_t m_power = 1;
    int32_t m_multiple = 1;
    int32_t m_seatRotation = 0;
    int64_t m_score = 0;
    float m_energy = 0.0f;
    int32_t m_gaugeHeight = 0;
    std::deque<int32_t> m_winQueue;
    int32_t m_bulletKind = 0;
    float m_aim = 0.0f;
    bool m_bSpecialArmed = false;
    int32_t m_specialStage = -1;
    int32_t m_savedKind = 0;
    int32_t m_savedMultiple = 0;
    bool m_bFireEnabled = true;
    int32_t m_inFlight = 0;
    bool m_bAwardShown = false;
    int32_t m_awardFrames = 0;
    int64_t m_lastShotMs = 0;
    bool m_bInBonusGame = false;
    bool m_bFreeShots = false;
    int32_t m_freeShotCount = 0;
    int32_t m_matchWin = 0;
    bool m_bRankShown = false;
    int32_t m_specialMultiple = 0;
    bool m_bSpecialMode = false;
    int64_t m_armedSinceMs = 0;
    bool m_bSpecialAutoFire = false;
    bool m_bSpecialDue = false;
    int64_t m_dueSinceMs = 0;
    int32_t m_coinIndex = 0;
    int32_t m_matchRank = -1;
    int32_t m_matchReward = 0;

protected:
    CCannon() = default;

private:
    // The first free bullet in slots from..59, or -1.
    int freeShotSlot(int from) const;
    // Where a new bullet leaves the turret, from `from` along the turret's rotation.
    reef::Vec2 muzzleFrom(const reef::Vec2& from) const;
    void setButtonsEnabled(bool enabled);
    // Base and turret out and back over the swap, `middle` between; the turret ends with `last`.
    void runSwap(void (CCannon::*middle)(), bool ending);
};
