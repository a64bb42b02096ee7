/*
 * Runs one chair's cannon: its sprites and HUD numbers, its shots, its special-mode swap and its
 * score. setup must come first: it builds every part around the seat point and schedules update,
 * which does nothing while the base is null. Each update refreshes the catch-match parts, score,
 * queued wins, energy gauge, laser mark and special parts, advances the special-mode stages, and
 * times the special auto-fire and due shot. fire places free bullets from m_bullets and charges
 * the own score. The special mode runs through startSpecial, swap-in, armed fire and swap-out;
 * update, fire and the swap callbacks share its stage and armed flags.
 */
#include "game/CCannon.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <string>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/ActionMove.h"
#include "2d/LabelAtlas.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/ScaleTo.h"
#include "2d/Sprite.h"
#include "audio/SimpleAudioEngine.h"
#include "base/Log.h"
#include "game/CBullet.h"
#include "game/FishGameGlobals.h"
#include "game/GameClock.h"
#include "game/GameMessages.h"
#include "game/GameRandom.h"
#include "game/NextBulletId.h"
#include "game/SheetFrames.h"
#include "handle/DigtalFont.h"
#include "handle/GameAssetConstants.h"
#include "handle/HudNodes.h"
#include "handle/PlatformConstants.h"

using reef::Vec2;

// One rolling counter is shared by every cannon; updateSpecialMode advances it and sets it back to
// 0.
int SpecialTick = 0;

namespace {

// The chair's layout points in the upright view: coin icon, gauge frame, gauge bar, power button,
// multiple button, win, power, multiple and score labels, the two add signs.
enum LayoutPoint { P0, P1, P2, P3, P4, P5, P6, P7, P8, P9, P10, kLayoutPoints };
// Rows are chairs and columns follow the LayoutPoint order. The rows are upright-view coordinates;
// setup also turns each part by the seat's rotation.
const Vec2 kLayout[GAME_PLAYER][kLayoutPoints] = {
    {{158, 676}, {450, 720}, {502, 698}, {422, 696}, {210, 696}, {475, 690}, {424, 696}, {212, 696}, {134, 676},
     {210, 656}, {422, 656}},
    {{767, 676}, {1059, 720}, {1111, 698}, {1031, 696}, {819, 696}, {1084, 690}, {1033, 696}, {821, 696},
     {743, 676}, {819, 656}, {1031, 656}},
    {{1087, 120}, {795, 80}, {742, 100}, {823, 100}, {1035, 100}, {770, 108}, {821, 100}, {1033, 100},
     {1111, 118}, {823, 140}, {1035, 140}},
    {{478, 120}, {186, 80}, {133, 100}, {214, 100}, {426, 100}, {161, 108}, {212, 100}, {424, 100}, {502, 118},
     {214, 140}, {426, 140}},
};

constexpr float kDegreesToRadians = 3.14159265f / 180.0f;
constexpr float kRadiansToDegrees = 57.29578f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kFarSide = 180.0f;

// Parts and their placement.
constexpr float kFrameSeconds = 0.1f;
constexpr float kTurretAnchorY = 0.3f;
constexpr float kTurretLift = 8.0f;     // turret above the base's point for rotation 0
constexpr float kGaugeTurn = 90.0f;     // the gauge lies across the seat
constexpr float kBonusSignDistance = 200.0f;
constexpr float kBonusSignFarAngle = 288.0f;
constexpr float kBonusSignNearAngle = 72.0f;
// These are distances along the seat's heading from the base for the four match pictures; the
// turned view uses the second table.
constexpr float kMatchDistances[4] = {200.0f, 220.0f, 220.0f, 110.0f};
constexpr float kTurnedMatchDistances[4] = {200.0f, 220.0f, 220.0f, 105.0f};
constexpr float kRewardSide = 50.0f;
constexpr float kRewardDistance = 110.0f;
constexpr float kTurnedRewardDistance = 102.0f;
constexpr float kWinScale = 0.5f;
constexpr float kWinBounceScale = 1.2f;
constexpr float kWinBounceUpSeconds = 0.01f;
constexpr float kWinBounceDownSeconds = 0.3f;
constexpr float kNumberScale = 0.8f;
constexpr float kScoreScale = 0.7f;
constexpr float kScoreScaleX = 0.5f;
constexpr int kWinLabelZOrder = 10;

// Number files: "0".."9" from the character '0', cell width x height.
constexpr char kGoldDigits[] = "number/goldNumber.start";
constexpr int kGoldCellWidth = 26;
constexpr int kGoldCellHeight = 20;
constexpr char kMoneyDigits[] = "number/moneyNum.start";
constexpr int kMoneyCellWidth = 26;
constexpr int kMoneyCellHeight = 32;
constexpr char kScoreDigits[] = "number/fishScoreNum.start";
constexpr int kScoreCellWidth = 38;
constexpr int kScoreCellHeight = 48;

// Shots.
constexpr float kMuzzleShare = 0.6f;       // of the turret picture's height
constexpr float kSideBulletSpacing = 26.0f;
constexpr float kQuarterTurn = 90.0f;
constexpr int kTripleSideKind = 4;
constexpr int kSideBullets = 2;
constexpr int kSpecialVisualKind = 9;

// Displays.
constexpr float kLaserReadyShare = 0.82f;  // of the turret picture's height
constexpr float kLaserReadyShift = 2.0f;
constexpr float kSpecialPartsLift = 26.0f;
constexpr float kGaugeWidth = 19.0f;
constexpr float kGaugeFullHeight = 91.0f;
constexpr float kMatchRewardScale = 0.9f;
constexpr int kMatchRewardWideDigits = 5;
constexpr int kMatchRewardMaxDigits = 10;
constexpr float kMatchRewardDigitScale = 0.13f;
// The smallest scale of the reward label: a ten-digit reward would otherwise get scale 0.
constexpr float kMatchRewardScaleFloor = 0.13f;

// Special mode.
constexpr float kSwapDistance = 130.0f;
constexpr int kRollingTicks = 3;  // the rolling multiple changes every fourth update
constexpr int kRollingRange = 80;

// Power and multiple buttons.
constexpr int kLastKind = 9;
constexpr int kPowerOfKind8 = 10;
constexpr int kPowerOfKind9 = 12;
constexpr int kSingleStepUpTo = 10;
constexpr int kMultipleStep = 10;

// Effects.
constexpr int kFireEffect = 6;     // "effect/fire.mp3"
constexpr int kGunCutEffect = 14;  // "effect/GunCut.mp3"
constexpr int kOwnGoldLabel = 10;  // HudNodes element of the own gold label

float sinDeg(float degrees)
{
    return std::sin(degrees * kDegreesToRadians);
}

float cosDeg(float degrees)
{
    return std::cos(degrees * kDegreesToRadians);
}

// along uses the heading convention (0 up, clockwise). directionOf uses the maths convention (0
// along +x, counter-clockwise).
Vec2 along(float degrees)
{
    return Vec2(sinDeg(degrees), cosDeg(degrees));
}

void playEffect(int index)
{
    audio::SimpleAudioEngine::getInstance()->playEffect(kEffectFiles[index].c_str(), false, 1.0f, 0.0f, 1.0f);
}

// A digit label of the game's number files; an empty label (logged) when the file is missing.
reef::LabelAtlas* numberLabel(const char* file, int cellWidth, int cellHeight, const std::string& text)
{
    const std::string path = std::string(kAssetPrefix) + file;
    // The digit strip maps the character '0' to its first cell, so only digit strings show
    // correctly.
    if (reef::LabelAtlas* label = reef::LabelAtlas::create(text, path, cellWidth, cellHeight, '0')) {
        return label;
    }
    reef::log("CCannon: no digits %s", path.c_str());
    return reef::LabelAtlas::create();
}

void showOwnGold(int64_t score)
{
    // The dynamic_cast skips the update when that HUD slot is empty or does not hold a digit
    // label.
    if (auto* gold = dynamic_cast<reef::LabelAtlas*>(HudNodes[kOwnGoldLabel])) {
        gold->setString(CCannon::scoreText(score));
    }
}

// Kinds 8 and 9 fire the laser: the mark beside the muzzle shows it.
bool showsLaserReady(int bulletKind)
{
    return bulletKind == CCannon::kLaserKind || bulletKind == CCannon::kTripleKind;
}

}  // namespace

CCannon* CCannon::create()
{
    auto* cannon = new (std::nothrow) CCannon();
    if (cannon != nullptr && cannon->init()) {
        cannon->autorelease();
        return cannon;
    }
    delete cannon;
    return nullptr;
}

CCannon::~CCannon()
{
    // This balances the retain in setup, which keeps the bounce sequence alive so it can be run
    // again for each queued win.
    REEF_SAFE_RELEASE(m_pBounce);
}

void CCannon::setup(const Vec2& position, int chair, float rotation, reef::Node* hud)
{
    // A bad chair or a missing HUD builds nothing; m_pBase stays null, so update stays idle.
    if (chair < 0 || chair >= GAME_PLAYER || hud == nullptr) {
        reef::log("CCannon: no seat for chair %d", chair);
        return;
    }
    const Vec2* p = kLayout[chair];
    const float r = rotation;
    m_lastShotMs = GameClock::nowMs();
    m_basePos = position;
    m_chair = chair;
    m_seatRotation = static_cast<int32_t>(rotation);
    m_aim = rotation;
    // The bounce grows the win number to 1.2 in 0.01 s and then settles it at 0.5 over 0.3 s.
    // updateWinDisplay waits until it is done before showing the next win.
    m_pBounce = reef::Sequence::create(reef::ScaleTo::create(kWinBounceUpSeconds, kWinBounceScale),
                                       reef::ScaleTo::create(kWinBounceDownSeconds, kWinScale), nullptr);
    REEF_SAFE_RETAIN(m_pBounce);

    m_pSpecialEffect = SheetFrames::sprite("SpecCannonEffect (1).png");
    if (auto* glow = SheetFrames::forever(SheetFrames::fromFrames("SpecCannonEffect (%d).png", 1, 5, kFrameSeconds))) {
        m_pSpecialEffect->runAction(glow);
    }
    m_pSpecialEffect->setVisible(false);
    m_pSpecialEffect->setPosition(position);
    m_pSpecialEffect->setRotation(r);
    addChild(m_pSpecialEffect);

    m_pLaserReady = SheetFrames::sprite("LaserReady (1).png");
    if (auto* blink = SheetFrames::forever(SheetFrames::fromFrames("LaserReady (%d).png", 1, 10, kFrameSeconds))) {
        m_pLaserReady->runAction(blink);
    }
    m_pLaserReady->setVisible(false);
    m_pLaserReady->setPosition(position);
    addChild(m_pLaserReady);

    m_pBase = SheetFrames::sprite("Bottom0_1-5.png");
    m_pBase->setPosition(position);
    m_pBase->setRotation(r);
    addChild(m_pBase);

    m_pTurret = SheetFrames::sprite("cannon0.png");
    m_pTurret->setAnchorPoint(Vec2(0.5f, kTurretAnchorY));
    m_pTurret->setPosition(position.x, m_seatRotation == 0 ? position.y - kTurretLift : position.y + kTurretLift);
    m_pTurret->setRotation(r);
    addChild(m_pTurret);

    m_pSpecialTurret = SheetFrames::sprite("SuperCannon0.png");
    if (auto* flicker = SheetFrames::forever(SheetFrames::fromFrames("SuperCannon%d.png", 0, 1, kFrameSeconds))) {
        m_pSpecialTurret->runAction(flicker);
    }
    m_pSpecialTurret->setVisible(false);
    m_pSpecialTurret->setPosition(position);
    m_pSpecialTurret->setRotation(r);
    // The special turret goes into the HUD, not this node, so updateSpecialParts places it in the
    // HUD's coordinates.
    hud->addChild(m_pSpecialTurret);

    m_pCoinIcon = SheetFrames::sprite("money1.png");
    m_pCoinIcon->setPosition(p[P0]);
    m_pCoinIcon->setRotation(r);
    addChild(m_pCoinIcon);

    m_pGaugeFrame = SheetFrames::sprite("Power.png");
    m_pGaugeFrame->setAnchorPoint(Vec2::ZERO);
    m_pGaugeFrame->setPosition(p[P1]);
    // The gauge frame and bar lie at the seat's rotation minus 90 degrees, so the bar's height
    // runs across the seat.
    m_pGaugeFrame->setRotation(r - kGaugeTurn);
    addChild(m_pGaugeFrame);

    const std::string bar = std::string(kAssetPrefix) + "scene/bar.start";
    m_pGaugeBar = reef::Sprite::create(bar);
    if (m_pGaugeBar == nullptr) {
        reef::log("CCannon: no gauge picture %s", bar.c_str());
        // The empty fallback sprite still takes the texture rectangle and visibility set in every
        // update.
        m_pGaugeBar = reef::Sprite::create();
    }
    m_pGaugeBar->setAnchorPoint(Vec2::ZERO);
    m_pGaugeBar->setVisible(false);
    m_pGaugeBar->setPosition(p[P2]);
    m_pGaugeBar->setRotation(r - kGaugeTurn);
    addChild(m_pGaugeBar);

    // Both buttons share these three frames; each wraps a pointer to the member that handles its
    // press.
    auto button = [this](void (CCannon::*pressed)(reef::Ref*)) {
        return reef::MenuItemSprite::create(SheetFrames::sprite("enhance0.png"), SheetFrames::sprite("enhance1.png"),
                                            SheetFrames::sprite("enhance1.png"),
                                            [this, pressed](reef::Ref* sender) { (this->*pressed)(sender); });
    };
    m_pPowerItem = button(&CCannon::onPowerButton);
    m_pPowerMenu = reef::Menu::create(m_pPowerItem, nullptr);
    m_pPowerMenu->setPosition(p[P3]);
    addChild(m_pPowerMenu);
    m_pMultipleItem = button(&CCannon::onMultipleButton);
    m_pMultipleMenu = reef::Menu::create(m_pMultipleItem, nullptr);
    m_pMultipleMenu->setPosition(p[P4]);
    addChild(m_pMultipleMenu);

    // The win, power and multiple numbers: centred gold digits in the HUD, turned with the seat.
    auto goldNumber = [&](const char* text, float scale, const Vec2& at, int zOrder) {
        reef::LabelAtlas* label = numberLabel(kGoldDigits, kGoldCellWidth, kGoldCellHeight, text);
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
        label->setScale(scale);
        label->setPosition(at);
        label->setRotation(r);
        hud->addChild(label, zOrder);
        return label;
    };
    m_pWinLabel = goldNumber("0", kWinScale, p[P5], kWinLabelZOrder);
    m_pPowerLabel = goldNumber("1", kNumberScale, p[P6], 0);
    m_pMultipleLabel = goldNumber("1", kNumberScale, p[P7], 0);

    m_pScoreLabel = numberLabel(kMoneyDigits, kMoneyCellWidth, kMoneyCellHeight, scoreText(m_score));
    m_pScoreLabel->setAnchorPoint(Vec2(0.0f, 0.5f));
    m_pScoreLabel->setScale(kScoreScale);
    m_pScoreLabel->setScaleX(kScoreScaleX);
    m_pScoreLabel->setPosition(p[P8]);
    m_pScoreLabel->setRotation(r);
    hud->addChild(m_pScoreLabel);

    m_pAddSign0 = SheetFrames::sprite("add_0.png");
    m_pAddSign0->setPosition(p[P9]);
    m_pAddSign0->setRotation(r);
    addChild(m_pAddSign0);
    m_pAddSign1 = SheetFrames::sprite("add_1.png");
    m_pAddSign1->setPosition(p[P10]);
    m_pAddSign1->setRotation(r);
    addChild(m_pAddSign1);

    m_pBonusSign = SheetFrames::sprite("SmallGameSign1.png");
    // Chairs 0 and 1 put the sign at heading r+288, the others at r+72, 200 points from the base.
    // Rotation 180 on chair 0 gives 468, the same heading as 108: an offset of about (190, -62).
    const float signAngle = r + (chair < 2 ? kBonusSignFarAngle : kBonusSignNearAngle);
    m_pBonusSign->setPosition(position + along(signAngle) * kBonusSignDistance);
    m_pBonusSign->setRotation(r);
    m_pBonusSign->setVisible(false);
    addChild(m_pBonusSign);

    const char* matchFrames[4] = {"CatchMatch_0.png", "CatchMatch_1.png", "CatchMatchNum0.png", "CatchMatch_2.png"};
    for (int i = 0; i < 4; ++i) {
        m_matchParts[i] = SheetFrames::sprite(matchFrames[i]);
        m_matchParts[i]->setPosition(position + along(r) * kMatchDistances[i]);
    }
    // Slot 4 is the reward label, built from the score digits; it is cast back to a label in
    // updateCatchMatch and must stay a LabelAtlas.
    m_matchParts[4] = numberLabel(kScoreDigits, kScoreCellWidth, kScoreCellHeight, "0");
    m_matchParts[4]->setAnchorPoint(Vec2(0.5f, 0.5f));
    const float side = m_seatRotation == 0 ? kRewardSide : -kRewardSide;
    // The reward sits 50 points to the side as well as along the heading. Rotation 0 puts it at
    // base + (50, 110); rotation 180 puts it at base + (-50, -110).
    m_matchParts[4]->setPosition(position.x + side + kRewardDistance * sinDeg(r),
                                 position.y + kRewardDistance * cosDeg(r));
    // All five match parts start hidden and turned with the seat; updateCatchMatch shows them
    // while a rank is displayed.
    for (reef::Node* part : m_matchParts) {
        part->setRotation(r);
        part->setVisible(false);
        addChild(part);
    }

    // The first bounce starts here, so the win queue waits until it has finished once.
    m_pWinLabel->runAction(m_pBounce);
    m_winHome = m_pWinLabel->getPosition();
    m_powerHome = m_pPowerLabel->getPosition();
    m_multipleHome = m_pMultipleLabel->getPosition();
    m_scoreHome = m_pScoreLabel->getPosition();
    // The bar picture's height caps the gauge in updateWinDisplay.
    m_gaugeHeight = static_cast<int32_t>(m_pGaugeBar->getContentSize().height);
    scheduleUpdate();
}

// --- per-frame step ------------------------------------------------------------------------------

void CCannon::update(float)
{
    if (m_pBase == nullptr) {
        return;  // never set up
    }
    // These steps only display state; the special-mode stages and the two shot timers after them
    // can change it.
    updateCatchMatch();
    updateScoreLabel();
    updateWinDisplay();
    updateLaserReady();
    updateSpecialParts();
    updateSpecialMode();
    // The award flag clears itself kAwardUpdates updates after it was set.
    if (m_bAwardShown && ++m_awardFrames >= kAwardUpdates) {
        m_bAwardShown = false;
        m_awardFrames = 0;
    }
    const int64_t now = GameClock::nowMs();
    // While not armed, m_armedSinceMs follows the clock. After arming, it holds the arming time,
    // so the difference is how long the special shot has waited.
    if (m_bSpecialArmed) {
        // The scene fires a shot in the own name when this is set: only the own cannon may ask.
        // Other seats' special shots come in their shot records or as a due shot (below).
        if (now - m_armedSinceMs >= kAutoFireMs && m_chair == SelfChairID) {
            m_bSpecialAutoFire = true;
        }
    } else {
        m_bSpecialAutoFire = false;
        m_armedSinceMs = now;
    }
    if (m_bSpecialDue) {
        // While no shot is due, m_dueSinceMs follows the clock. A due shot waits kDueShotMs and,
        // if the cannon is still unarmed then, fires on the first update after arming. fire clears
        // the armed flag, so it fires once.
        if (now - m_dueSinceMs >= kDueShotMs && m_bSpecialArmed) {
            fire(m_aim, m_multiple, m_chair, kFireKindSpecial, 0, kNoReportChair);
            m_bSpecialDue = false;
        }
    } else {
        m_dueSinceMs = now;
    }
}

void CCannon::updateCatchMatch()
{
    // A displayed rank ends as soon as the shared CatchMatchClosing flag clears.
    if (m_bRankShown && !CatchMatchClosing) {
        m_bRankShown = false;
    }
    for (reef::Node* part : m_matchParts) {
        part->setVisible(m_bRankShown);
    }
    auto* reward = static_cast<reef::LabelAtlas*>(m_matchParts[4]);
    const int digits = digitCount(m_matchReward);
    // Rewards under 5 digits use scale 0.9. Wider ones shrink by 0.13 per digit: 6 digits give
    // 0.52, 9 give 0.13, and 10 would give 0, held at the floor.
    const float scale =
        digits < kMatchRewardWideDigits
            ? kMatchRewardScale
            : std::max(kMatchRewardScaleFloor, (kMatchRewardMaxDigits - digits) * kMatchRewardDigitScale);
    reward->setAnchorPoint(Vec2(0.5f, 0.5f));
    reward->setScale(scale);
    // A negative reward keeps the text it had; the scale is still set.
    if (m_matchReward >= 0) {
        reward->setScaleY(1.0f);
        reward->setString(std::to_string(m_matchReward));
    }
    // The flipped layout below runs only in the turned view, and only once the seat information
    // has arrived.
    if (!ownChairOnFarSide() || SeatInfoPending) {
        return;
    }
    // The turned view draws the cannons mirrored: the parts are flipped back and moved closer.
    const float r = static_cast<float>(m_seatRotation);
    for (int i = 0; i < 4; ++i) {
        // A vertical flip plus another half turn makes each part read upright in the mirrored
        // view. This is redone on every update while the view is turned.
        m_matchParts[i]->setScaleY(-1.0f);
        m_matchParts[i]->setRotation(r + kFarSide);
        m_matchParts[i]->setPosition(m_basePos + along(r) * kTurnedMatchDistances[i]);
    }
    reward->setScale(scale);
    reward->setScaleY(-1.0f);
    reward->setRotation(r + kFarSide);
    if (m_seatRotation != 0) {
        reward->setPosition(m_basePos.x + kRewardSide + kTurnedRewardDistance * sinDeg(r),
                            m_basePos.y + kTurnedRewardDistance * cosDeg(r));
    } else {
        // In the turned view, seat rotation 0 places the reward 50 points left of the base and 102
        // points up, without using the heading.
        reward->setPosition(m_basePos.x - kRewardSide, m_basePos.y + kTurnedRewardDistance);
    }
}

void CCannon::updateScoreLabel()
{
    m_pScoreLabel->setString(scoreText(m_score));
}

std::string CCannon::scoreText(int64_t score)
{
    // Only the text is clamped: a negative score reads 0, while m_score keeps its real value.
    return std::to_string(std::max<int64_t>(score, 0));
}

void CCannon::updateWinDisplay()
{
    if (!m_winQueue.empty() && m_pBounce->isDone()) {
        // Each queued win waits for the last bounce to finish. A cell width of 0 makes the shift
        // 0, so the number stays at its home point.
        placeNumber(m_winQueue.front(), m_seatRotation, m_pWinLabel, m_winHome, 0.0f);
        m_winQueue.pop_front();
        m_pWinLabel->runAction(m_pBounce);
    }
    // The energy comes from the server: the bar is kept between empty and its picture's height.
    const float energyHeight = std::isfinite(m_energy) ? m_energy * kGaugeFullHeight : 0.0f;
    const float height = std::clamp(energyHeight, 0.0f, static_cast<float>(m_gaugeHeight));
    // The texture rectangle is cut from the picture's origin, 19 points wide, so the bar's visible
    // height follows the energy.
    m_pGaugeBar->setTextureRect(reef::Rect(0.0f, 0.0f, kGaugeWidth, height));
    m_pGaugeBar->setVisible(true);
}

void CCannon::updateLaserReady()
{
    const float t = m_pTurret->getRotation();
    const float h = m_pTurret->getContentSize().height;
    const Vec2 turret = m_pTurret->getPosition();
    // The laser mark follows the turret: 0.82 of the turret's height along its rotation, plus a
    // fixed shift of 2 points in x.
    m_pLaserReady->setPosition(turret.x + kLaserReadyShift + sinDeg(t) * kLaserReadyShare * h,
                               turret.y + cosDeg(t) * kLaserReadyShare * h);
}

void CCannon::updateSpecialParts()
{
    const Vec2 base = m_pBase->getPosition();
    // Seat rotation 180 puts the special parts 26 points below the base; any other rotation puts
    // them 26 points above.
    const Vec2 q(base.x, m_seatRotation == kFarSide ? base.y - kSpecialPartsLift : base.y + kSpecialPartsLift);
    m_pSpecialEffect->setPosition(q);
    // The HUD that holds the special turret is drawn upright in the turned view.
    m_pSpecialTurret->setPosition(ownChairOnFarSide() ? Vec2(q.x, ScreenSize.height - q.y) : q);
}

void CCannon::updateSpecialMode()
{
    if (m_bulletKind != kSpecialKind) {
        return;
    }
    // Stage 0 blocks firing and the buttons and starts the swap in; its last step arms the special
    // shot. Stage 1 waits for the armed shot. fire sets stage 2, which restores the multiple and
    // swaps back out. Stage -1 is idle.
    switch (m_specialStage) {
    case 0:
        m_bFireEnabled = false;
        setButtonsEnabled(false);
        runSwap(&CCannon::onSpecialSwapIn, false);
        m_specialStage = 1;
        break;
    case 1: {
        m_multiple = m_specialMultiple;
        const int before = SpecialTick++;
        // SpecialTick reads 0, 1 and 2 without change. At 3 it is set back to 0 and the shown
        // multiple rerolls, so the label changes every fourth update.
        if (before >= kRollingTicks) {
            SpecialTick = 0;
            m_pMultipleLabel->setString(std::to_string(GameRandom::next() % kRollingRange + 1));
        }
        break;
    }
    case 2:
        m_pMultipleLabel->setString(std::to_string(m_multiple));
        runSwap(&CCannon::onSpecialSwapOut, true);
        m_specialStage = -1;
        break;
    default:
        break;
    }
}

void CCannon::runSwap(void (CCannon::*middle)(), bool ending)
{
    // directionOf(90) is (0, 1) and directionOf(-90) is (0, -1). A far seat moves its base and
    // turret 130 points up, and a near seat 130 points down, then back.
    const Vec2 out = directionOf(m_seatRotation == kFarSide ? kQuarterTurn : -kQuarterTurn) * kSwapDistance;
    const Vec2 back = -out;
    auto swap = [this, middle] { (this->*middle)(); };
    // The base and the turret each run the middle step, so it runs twice. The swap-in and swap-out
    // steps only set the same values again the second time.
    m_pBase->runAction(reef::Sequence::create(reef::MoveBy::create(kSwapSeconds, out), reef::CallFunc::create(swap),
                                              reef::MoveBy::create(kSwapSeconds, back), nullptr));
    // Only the turret's sequence carries the last step: arming after a swap in, or re-enabling
    // fire and leaving special mode after a swap out.
    reef::FiniteTimeAction* last =
        ending ? static_cast<reef::FiniteTimeAction*>(
                     reef::Sequence::create(reef::CallFunc::create([this] { enableFiring(); }),
                                            reef::CallFunc::create([this] { endSpecialMode(); }), nullptr))
               : reef::CallFunc::create([this] { armSpecial(); });
    m_pTurret->runAction(reef::Sequence::create(reef::MoveBy::create(kSwapSeconds, out),
                                                reef::CallFunc::create(swap),
                                                reef::MoveBy::create(kSwapSeconds, back), last, nullptr));
}

// --- shots ---------------------------------------------------------------------------------------

int CCannon::freeShotSlot(int from) const
{
    // The search returns the first free bullet at or after `from`, skipping empty slots, or -1
    // when there is none.
    for (int slot = std::max(from, 0); slot < kShotSlots; ++slot) {
        if (m_bullets[slot] != nullptr && m_bullets[slot]->m_state == CBullet::kFree) {
            return slot;
        }
    }
    return -1;
}

Vec2 CCannon::muzzleFrom(const Vec2& from) const
{
    // The muzzle lies 0.6 of the turret picture's height from the turret's point, along its
    // rotation, truncated to whole points.
    const int distance = static_cast<int>(kMuzzleShare * m_pTurret->getContentSize().height);
    return CBullet::pointAlong(from, m_pTurret->getRotation(), distance);
}

int CCannon::shotBullets(int fireKind) const
{
    // This counts the bullets fire would place without placing any. It gives 0 for a kind with no
    // bullet or no free slot, 1 for a single or special shot, and up to 3 for a triple.
    const bool special = m_bSpecialArmed || fireKind == kFireKindSpecial;
    if (m_pTurret == nullptr || (!special && fireKind != kFireKindTriple && !CBullet::isVisualKind(fireKind))) {
        return 0;
    }
    int slot = freeShotSlot(0);
    if (slot < 0) {
        return 0;
    }
    int bullets = 1;
    if (!special && fireKind == kFireKindTriple) {
        for (int i = 0; i < kSideBullets && (slot = freeShotSlot(slot + 1)) >= 0; ++i) {
            ++bullets;
        }
    }
    return bullets;
}

CCannon::PlacedShot CCannon::fire(float aim, int multiple, int chair, int fireKind, int bulletId, uint16_t reportChair,
                                  int maxBullets)
{
    PlacedShot placed;
    // A limit below 1 places nothing and returns an empty result.
    if (m_pTurret == nullptr || maxBullets < 1) {
        return placed;
    }
    // The look of the shot. The server's copy of another seat's special shot (fire kind 11) may
    // come before that cannon's swap has armed it: it is drawn as the special bullet. Any other
    // kind outside the bullet tables is dropped.
    int visualKind = fireKind;
    int bulletFireKind = fireKind;
    // An armed cannon always fires its special bullet, whatever kind was asked for. A triple
    // shot's middle bullet uses the laser's look.
    if (m_bSpecialArmed || fireKind == kFireKindSpecial) {
        visualKind = kSpecialVisualKind;
        bulletFireKind = kFireKindSpecial;
    } else if (fireKind == kFireKindTriple) {
        visualKind = CBullet::kLaserKind;
    } else if (!CBullet::isVisualKind(fireKind)) {
        reef::log("CCannon: fire kind %d of chair %d has no bullet; shot dropped", fireKind, chair);
        return placed;
    }
    const int slot = freeShotSlot(0);
    if (slot < 0) {
        return placed;
    }
    // The first id is always the one passed in; side bullets add theirs after it.
    placed.ids[placed.count++] = bulletId;
    CBullet* bullet = m_bullets[slot];
    ++m_inFlight;
    const bool special = m_bSpecialArmed;
    // Firing while armed uses up the special shot. It disarms, blocks further fire, and moves to
    // stage 2, so the next update swaps back.
    if (special) {
        m_bSpecialArmed = false;
        m_bFireEnabled = false;
        m_specialStage = 2;
    }
    bullet->initWithKind(visualKind, multiple, chair, bulletFireKind);
    if (special) {
        bullet->m_shotMode = kShotModeSpecial;
    } else if (fireKind == kFireKindTriple) {
        const float t = m_pTurret->getRotation();
        int next = slot + 1;
        int otherId = bulletId;
        // Each side bullet takes the next free slot after the last one taken, and the count never
        // passes maxBullets. The own chair draws fresh ids; other chairs count on from the
        // reported id.
        for (int i = 0; i < kSideBullets && placed.count < maxBullets; ++i) {
            const int sideSlot = freeShotSlot(next);
            if (sideSlot < 0) {
                break;
            }
            next = sideSlot + 1;
            CBullet* side = m_bullets[sideSlot];
            side->initWithKind(kTripleSideKind, multiple, chair, kFireKindTriple);
            side->m_shotMode = kShotModeTripleExtra;
            side->setRotation(aim);
            // Another chair's ids follow the reported one, wrapping as the counter does.
            otherId = nextBulletIdAfter(otherId);
            side->m_bulletId = chair == SelfChairID ? takeNextBulletId() : otherId;
            placed.ids[placed.count++] = side->m_bulletId;
            ++m_inFlight;
            // The first side bullet is offset 26 points at t-90 and the second at t+90; each is
            // then pushed out to muzzle distance along the turret's heading.
            const float sideAngle = i == 0 ? t - kQuarterTurn : t + kQuarterTurn;
            side->setPosition(muzzleFrom(m_pTurret->getPosition() + along(sideAngle) * kSideBulletSpacing));
        }
    }
    bullet->m_reportChair = reportChair;
    bullet->m_bulletId = bulletId;
    bullet->setRotation(aim);
    bullet->setPosition(muzzleFrom(m_pTurret->getPosition()));

    // Free shots cost nothing. They count down, and when the last one is used the buttons work
    // again.
    if (m_bFreeShots) {
        bullet->m_shotMode = kShotModeSpecial;
        if (m_freeShotCount > 0) {
            --m_freeShotCount;
        }
        if (m_freeShotCount == 0) {
            m_bFreeShots = false;
            setButtonsEnabled(true);
        }
    } else if (bullet->m_visualKind != kSpecialVisualKind && m_chair == SelfChairID) {
        // The own chair pays power times multiple once per call, side bullets included: power 12
        // at multiple 50 costs 600. Special bullets are not charged.
        addScore(-(static_cast<int64_t>(m_power) * multiple));
        showOwnGold(m_score);
    }
    if (m_chair == SelfChairID) {
        playEffect(kFireEffect);
    }
    return placed;
}

void CCannon::showShot(int bulletKind, int multiple, float angle)
{
    m_pTurret->setRotation(angle);
    setLook(bulletKind);
    // kTripleKind shows power 12, kLaserKind shows 10, and any other kind shows its number plus
    // one.
    const int power = bulletKind == kTripleKind ? kPowerOfKind9 : bulletKind == kLaserKind ? kPowerOfKind8 : bulletKind + 1;
    m_pPowerLabel->setString(std::to_string(power));
    m_pLaserReady->setVisible(showsLaserReady(bulletKind));
    m_pMultipleLabel->setString(std::to_string(multiple));
}

// --- special mode --------------------------------------------------------------------------------

void CCannon::startSpecial(int multiple)
{
    // A grant while the swap back of the last special mode still runs (stage -1 already, kind 13
    // until its middle) would keep kind 13 as the kind to return to: the cannon would stay in the
    // special look for good. It is ignored like a grant during the stages.
    if (m_specialStage != -1 || m_bSpecialMode) {
        return;
    }
    // Queued win numbers are dropped, so none show during the special mode.
    m_winQueue.clear();
    // The kind and multiple saved here are put back by onSpecialSwapOut.
    m_savedKind = m_bulletKind;
    m_savedMultiple = m_multiple;
    m_specialStage = 0;
    m_bulletKind = kSpecialKind;
    m_specialMultiple = multiple;
    m_bSpecialMode = true;
}

void CCannon::onSpecialSwapIn()
{
    m_pSpecialEffect->setVisible(true);
    m_pSpecialTurret->setVisible(true);
    m_pLaserReady->setVisible(false);
    setLook(m_bulletKind);
}

void CCannon::armSpecial()
{
    m_bSpecialArmed = true;
    m_bFireEnabled = true;
}

void CCannon::onSpecialSwapOut()
{
    m_pSpecialEffect->setVisible(false);
    m_pSpecialTurret->setVisible(false);
    m_bulletKind = m_savedKind;
    setLook(m_bulletKind);
    m_pLaserReady->setVisible(showsLaserReady(m_bulletKind));
    m_multiple = m_savedMultiple;
    m_pMultipleLabel->setString(std::to_string(m_multiple));
    setButtonsEnabled(true);
}

void CCannon::enableFiring()
{
    m_bFireEnabled = true;
}

void CCannon::endSpecialMode()
{
    m_bSpecialMode = false;
}

// --- buttons and displays ------------------------------------------------------------------------

void CCannon::onPowerButton(reef::Ref*)
{
    if (SelfChairID != m_chair) {
        return;
    }
    // Each press moves to the next kind. From kLaserKind-1 the power becomes 10, from kLaserKind
    // it becomes 12, and at kLastKind or above it wraps to kind 0 with power 1. Otherwise the
    // power is the new kind plus one.
    const int k = m_bulletKind;
    m_bulletKind = k + 1;
    if (k == kLaserKind - 1) {
        m_power = kPowerOfKind8;
    } else if (k == kLaserKind) {
        m_power = kPowerOfKind9;
    } else if (k >= kLastKind) {
        m_bulletKind = 0;
        m_power = 1;
    } else {
        m_power = k + 2;
    }
    m_pLaserReady->setVisible(showsLaserReady(m_bulletKind));
    setLook(m_bulletKind);
    m_pPowerLabel->setString(std::to_string(m_power));
    playEffect(kGunCutEffect);
}

void CCannon::onMultipleButton(reef::Ref*)
{
    if (SelfChairID != m_chair) {
        return;
    }
    // The multiple steps 1 to 10 one at a time, then climbs by 10. Once it reaches kMaxMultiple,
    // the next press sets it back to 1.
    if (m_multiple >= kMaxMultiple) {
        m_multiple = 1;
    } else if (m_multiple < kSingleStepUpTo) {
        ++m_multiple;
    } else {
        m_multiple += kMultipleStep;
    }
    m_pMultipleLabel->setString(std::to_string(m_multiple));
    playEffect(kGunCutEffect);
}

void CCannon::setButtonsEnabled(bool enabled)
{
    m_pPowerItem->setEnabled(enabled);
    m_pMultipleItem->setEnabled(enabled);
}

void CCannon::setLook(int bulletKind)
{
    constexpr int kLookCap = 10;
    constexpr int kBigBaseFrom = 8;
    constexpr int kMiddleBaseFrom = 5;
    // Kinds above 10 reuse the picture of kind 10. The base picture changes at kinds 5 and 8.
    const int capped = std::min(bulletKind, kLookCap);
    m_pTurret->setSpriteFrame(SheetFrames::frameName("cannon%d.png", capped));
    m_pBase->setSpriteFrame(capped >= kBigBaseFrom      ? "Bottom0_9-10.png"
                            : capped >= kMiddleBaseFrom ? "Bottom0_6-8.png"
                                                        : "Bottom0_1-5.png");
}

void CCannon::resetDisplay()
{
    m_pSpecialTurret->setVisible(false);
    m_pSpecialEffect->setVisible(false);
    setLook(0);
    m_pWinLabel->setString("0");
    m_pPowerLabel->setString("1");
    m_pMultipleLabel->setString("1");
    m_bSpecialMode = false;
    m_pBonusSign->setVisible(false);
}

void CCannon::addScore(int64_t change)
{
    int64_t sum = 0;
    // An overflowing change holds the score at the int64 limit in the change's direction instead
    // of wrapping, and logs it.
    if (__builtin_add_overflow(m_score, change, &sum)) {
        sum = change > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
        reef::log("CCannon: the score of chair %d is held at %lld (a change of %lld)", m_chair,
                  static_cast<long long>(sum), static_cast<long long>(change));
    }
    m_score = sum;
}

void CCannon::showMatchRank(int rank)
{
    static_cast<reef::Sprite*>(m_matchParts[2])->setSpriteFrame(SheetFrames::frameName("CatchMatchNum%d.png", rank));
}

void CCannon::placeNumber(int value, int rotation, reef::LabelAtlas* label, const Vec2& home, float cellWidth)
{
    // The digit strip has no minus sign: a number below 0 reads 0, as the score does.
    value = std::max(value, 0);
    // Three digits with a cell width of 26 give a shift of 26 points: left for rotation 0, right
    // for rotation 180. Any other rotation leaves the position as it was.
    const float shift = static_cast<float>(digitCount(value) - 1) * cellWidth / 2.0f;
    if (rotation == 0) {
        label->setPosition(home.x - shift, home.y);
    } else if (rotation == static_cast<int>(kFarSide)) {
        label->setPosition(home.x + shift, home.y);
    }
    label->setString(std::to_string(value));
}

// --- aiming --------------------------------------------------------------------------------------

float CCannon::aimAngleTo(const Vec2& point, const Vec2& origin)
{
    const Vec2 d = point - origin;
    // The result is a heading: a point straight up gives 0, right gives 90, down gives 180 and
    // left gives -90, so values run from -90 to 270.
    return (kHalfPi - std::atan2(d.y, d.x)) * kRadiansToDegrees;
}

float CCannon::clampAim(float angle)
{
    constexpr float kLeftmost = -90.0f;
    constexpr float kRightmost = 90.0f;
    constexpr float kFarLowest = 90.0f;
    constexpr float kFarHighest = 270.0f;
    float x = angle;
    // Seat 0 keeps aims between -90 and 90: at or below -90, or at 180 and above, becomes -90, and
    // 90 to 180 becomes 90. Seat 180 keeps aims between 90 and 270. Other seats pass through
    // unchanged, and the result is stored as the aim.
    if (m_seatRotation == 0) {
        if (x <= kLeftmost || x >= kFarSide) {
            x = kLeftmost;
        } else if (x >= kRightmost) {
            x = kRightmost;
        }
    } else if (m_seatRotation == static_cast<int>(kFarSide)) {
        if (x >= 0.0f && x <= kFarLowest) {
            x = kFarLowest;
        } else if (x < 0.0f || x >= kFarHighest) {
            x = kFarHighest;
        }
    }
    m_aim = x;
    return x;
}

Vec2 CCannon::directionOf(float angle)
{
    // This is used for the swap offset, where angle 90 must give (0, 1).
    return Vec2(cosDeg(angle), sinDeg(angle));
}
