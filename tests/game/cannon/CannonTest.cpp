// Cannons: buttons, aiming, the three kinds of fire with their ids and costs, free shots, the
// special mode on the injected game clock, the win queue, the gauge, the award flag, the
// catch-match parts and the layout by chair.
#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "2d/Action.h"
#include "2d/LabelAtlas.h"
#include "2d/Layer.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "WeaponTestSupport.h"
#include "game/CBullet.h"
#include "game/CCannon.h"
#include "game/FishGameGlobals.h"
#include "game/NextBulletId.h"
#include "handle/HudNodes.h"

using reef::Vec2;
using weapon_test::WeaponFixture;

namespace {

// The scene's cannon positions and rotations by chair.
const Vec2 kSeatPos[4] = {{318, 686}, {927, 686}, {927, 108}, {318, 108}};
// Chairs 0 and 1 sit on the top edge turned 180 degrees; chairs 2 and 3 sit on the bottom edge
// upright.
const float kSeatRotation[4] = {180, 180, 0, 0};
// Used for the expected muzzle point: 100 + 66 = 166 for the upright chair-2 turret.
constexpr int kMuzzle = 66;  // whole part of 0.6 x the turret's 110 points

// Builds cannons on one HUD layer shared within a test and fills each cannon's bullet slots with
// fresh free bullets; keep, shows, stepActions and nowMs come from WeaponFixture.
class CannonTest : public WeaponFixture {
protected:
    // A cannon of `chair` with its 80 bullets, all free.
    CCannon* cannon(int chair)
    {
        // One layer per test, so every cannon's win label is parented to the same hud the layout
        // test compares against.
        if (hud == nullptr) {
            hud = keep(reef::Layer::create());
        }
        CCannon* made = keep(CCannon::create());
        made->setup(kSeatPos[chair], chair, kSeatRotation[chair], hud);
        // Slots are taken by reference so the created bullets land in the cannon's own array.
        for (CBullet*& slot : made->m_bullets) {
            slot = keep(CBullet::create());
        }
        return made;
    }
    // The own gold label of the HUD.
    reef::LabelAtlas* goldLabel()
    {
        // Registered as HudNodes[10]; own-chair shots write the new score here, and the tests read
        // it back to see whether a shot charged the own seat.
        auto* label = reef::LabelAtlas::create("0", "vesk/number/goldNumber.start", 26, 20, '0');
        HudNodes[10] = keep(label);
        return label;
    }
    // Each press advances the bullet kind by one, so three presses from kind 0 give kind 3 and
    // nine give kind 9.
    static void pressPower(CCannon* c, int times)
    {
        for (int i = 0; i < times; ++i) {
            c->onPowerButton(nullptr);
        }
    }
    static void expectAt(const reef::Node* node, float x, float y)
    {
        EXPECT_NEAR(node->getPositionX(), x, 0.01f);
        EXPECT_NEAR(node->getPositionY(), y, 0.01f);
    }
    static std::string text(reef::LabelAtlas* label) { return label->getString(); }
    // The static cast holds only for nodes that are LabelAtlas labels; the tests use it on the
    // reward part and the cannon's labels.
    static std::string text(reef::Node* label) { return static_cast<reef::LabelAtlas*>(label)->getString(); }

    reef::Layer* hud = nullptr;
};

// Starting from kind 0, ten presses visit kinds 1 to 9 and wrap to 0. Power is kind + 1 up to kind
// 7, then 10 for kind 8 and 12 for kind 9; the base frame changes at kinds 5 and 8, and the
// laser-ready mark shows only for kinds 8 and 9.
TEST_F(CannonTest, PowerButtonCyclesThroughTheTenKinds)
{
    CCannon* own = cannon(2);
    struct Step {
        int kind;
        int power;
        const char* base;
    };
    const Step steps[] = {{1, 2, "Bottom0_1-5.png"},  {2, 3, "Bottom0_1-5.png"},  {3, 4, "Bottom0_1-5.png"},
                          {4, 5, "Bottom0_1-5.png"},  {5, 6, "Bottom0_6-8.png"},  {6, 7, "Bottom0_6-8.png"},
                          {7, 8, "Bottom0_6-8.png"},  {8, 10, "Bottom0_9-10.png"}, {9, 12, "Bottom0_9-10.png"},
                          {0, 1, "Bottom0_1-5.png"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.kind);
        own->onPowerButton(nullptr);
        EXPECT_EQ(own->m_bulletKind, s.kind);
        EXPECT_EQ(own->m_power, s.power);
        EXPECT_EQ(text(own->m_pPowerLabel), std::to_string(s.power));
        EXPECT_EQ(own->m_pLaserReady->isVisible(), s.kind == 8 || s.kind == 9);
        EXPECT_TRUE(shows(own->m_pTurret, "cannon" + std::to_string(s.kind) + ".png"));
        EXPECT_TRUE(shows(own->m_pBase, s.base));
    }
    // Another chair's buttons do nothing.
    CCannon* other = cannon(3);
    other->onPowerButton(nullptr);
    other->onMultipleButton(nullptr);
    EXPECT_EQ(other->m_bulletKind, 0);
    EXPECT_EQ(other->m_power, 1);
    EXPECT_EQ(other->m_multiple, 1);
}

// Multiples step by 1 up to 10, then by 10 up to 80, and the seventeenth press wraps to 1.
TEST_F(CannonTest, MultipleButtonCycles)
{
    CCannon* own = cannon(2);
    const int expected[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30, 40, 50, 60, 70, 80, 1};
    for (int multiple : expected) {
        own->onMultipleButton(nullptr);
        EXPECT_EQ(own->m_multiple, multiple);
        EXPECT_EQ(text(own->m_pMultipleLabel), std::to_string(multiple));
    }
}

// Upright chairs keep aims within -90..90 and turned chairs within 90..270, and the clamped value
// is also stored as m_aim. Outside the range the expected value is the nearer end around the
// circle, e.g. 200 gives -90 (70 degrees away) and -30 gives 270 for chair 0; the equidistant 180
// and 0 give -90 and 90.
TEST_F(CannonTest, AimClampTable)
{
    struct Case {
        int chair;
        float angle;
        float clamped;
    };
    const Case cases[] = {
        {2, 200, -90}, {2, 120, 90}, {2, -90, -90}, {2, -100, -90}, {2, 180, -90}, {2, 90, 90},
        {2, 45, 45},   {2, -89, -89}, {3, 89.5f, 89.5f},
        {0, 45, 90},   {0, -30, 270}, {0, 0, 90},   {0, 90, 90},     {0, 270, 270}, {0, 300, 270},
        {1, 180, 180}, {1, 90.5f, 90.5f}, {1, 269, 269},
    };
    CCannon* cannons[4] = {cannon(0), cannon(1), cannon(2), cannon(3)};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "chair " << c.chair << " angle " << c.angle);
        EXPECT_FLOAT_EQ(cannons[c.chair]->clampAim(c.angle), c.clamped);
        EXPECT_FLOAT_EQ(cannons[c.chair]->m_aim, c.clamped);
    }
}

// aimAngleTo gives degrees clockwise from straight up: a target above the origin is 0, to the
// right 90, to the left -90, below 180. directionOf maps 90 to (0, 1) and -90 to y -1.
TEST_F(CannonTest, AimAnglesAndDirections)
{
    const Vec2 origin(100, 100);
    EXPECT_NEAR(CCannon::aimAngleTo(Vec2(100, 200), origin), 0.0f, 1e-4f);
    EXPECT_NEAR(CCannon::aimAngleTo(Vec2(200, 100), origin), 90.0f, 1e-4f);
    EXPECT_NEAR(CCannon::aimAngleTo(Vec2(0, 100), origin), -90.0f, 1e-4f);
    EXPECT_NEAR(CCannon::aimAngleTo(Vec2(100, 0), origin), 180.0f, 1e-4f);
    EXPECT_NEAR(CCannon::directionOf(90).x, 0.0f, 1e-6f);
    EXPECT_NEAR(CCannon::directionOf(90).y, 1.0f, 1e-6f);
    EXPECT_NEAR(CCannon::directionOf(-90).y, -1.0f, 1e-6f);
}

// Kind 3 has power 4, so at multiple 5 each own shot costs 4 × 5 = 20: 1000 becomes 980, then 960,
// and the gold label follows. Each shot takes the lowest free slot, 0 then 1.
TEST_F(CannonTest, NormalShotsTakeTheFirstFreeSlotAndTheOwnChairPays)
{
    reef::LabelAtlas* gold = goldLabel();
    CCannon* own = cannon(2);
    pressPower(own, 3);  // kind 3, power 4
    own->m_multiple = 5;
    own->m_score = 1000;
    // Read back by the checks: aim 30, multiple 5, chair 2, fire kind 3, bullet id 17, report
    // chair 0xFFFF.
    own->fire(30, 5, 2, 3, 17, 0xFFFF);
    CBullet* shot = own->m_bullets[0];
    EXPECT_EQ(shot->m_state, CBullet::kFlying);
    EXPECT_EQ(shot->m_visualKind, 3);
    EXPECT_EQ(shot->m_fireKind, 3);
    EXPECT_EQ(shot->m_bulletId, 17);
    EXPECT_EQ(shot->m_reportChair, 0xFFFF);
    EXPECT_EQ(shot->m_shotMode, 0);
    EXPECT_EQ(shot->m_multiple, 5);
    EXPECT_FLOAT_EQ(shot->getRotation(), 30.0f);
    // At the muzzle along the turret's own rotation (0), not the aim.
    expectAt(shot, 927, 100 + kMuzzle);
    EXPECT_EQ(own->m_score, 980);
    EXPECT_EQ(gold->getString(), "980");
    EXPECT_EQ(own->m_inFlight, 1);
    own->fire(30, 5, 2, 3, 18, 0xFFFF);
    EXPECT_EQ(own->m_bullets[1]->m_bulletId, 18);
    EXPECT_EQ(own->m_score, 960);

    // Another chair's shot reported by the server costs that cannon nothing here.
    CCannon* other = cannon(3);
    other->m_score = 1000;
    // A shot for chair 3 carrying report chair 2: the bullet keeps both values, and neither chair
    // 3's score nor the own gold label changes.
    other->fire(-20, 2, 3, 2, 5, 2);
    EXPECT_EQ(other->m_bullets[0]->m_reportChair, 2);
    EXPECT_EQ(other->m_bullets[0]->m_bulletId, 5);
    EXPECT_EQ(other->m_score, 1000);
    EXPECT_EQ(gold->getString(), "960");
}

TEST_F(CannonTest, ANegativeScoreOrWinReadsZero)
{
    // The digit strip has no minus sign: the magnitude would read as a gain.
    CCannon* own = cannon(2);
    // Both -1000 and the smallest 64-bit value show as 0, while 1000 shows as is.
    for (int64_t score : {int64_t{-1000}, std::numeric_limits<int64_t>::min()}) {
        own->m_score = score;
        own->updateScoreLabel();
        EXPECT_EQ(text(own->m_pScoreLabel), "0") << score;
    }
    own->m_score = 1000;
    own->updateScoreLabel();
    EXPECT_EQ(text(own->m_pScoreLabel), "1000");
    // The win label likewise (a sweep's total of the smallest 64-bit value comes as the smallest
    // 32-bit win).
    for (int32_t win : {std::numeric_limits<int32_t>::min(), -1, 0, 70}) {
        // Writing 5 first makes each check see a rewritten label rather than a leftover 0:
        // negative wins read 0, 0 reads 0 and 70 reads 70.
        own->placeNumber(5, 0, own->m_pWinLabel, Vec2(0, 0), 0);
        own->placeNumber(win, 0, own->m_pWinLabel, Vec2(0, 0), 0);
        EXPECT_EQ(text(own->m_pWinLabel), std::to_string(std::max(win, 0))) << win;
    }
}

TEST_F(CannonTest, NoShotWhenSlotsZeroToFiftyNineFly)
{
    CCannon* own = cannon(2);
    // Shots use only slots 0 to kShotSlots − 1; with all of them flying, fire makes no bullet and
    // charges nothing, and the slots above stay free.
    for (int slot = 0; slot < CCannon::kShotSlots; ++slot) {
        own->m_bullets[slot]->initWithKind(0, 1, 2, 0);
    }
    own->m_score = 1000;
    own->fire(0, 1, 2, 0, 1, 0xFFFF);
    EXPECT_EQ(own->m_inFlight, 0);
    EXPECT_EQ(own->m_score, 1000);
    for (int slot = CCannon::kShotSlots; slot < CCannon::kBulletSlots; ++slot) {
        EXPECT_EQ(own->m_bullets[slot]->m_state, CBullet::kFree);
    }
}

// Kind 9 has power 12, so the triple shot at multiple 5 costs 60 once, not per bullet. The centre
// bullet is visual kind 8 with mode 0 and the given id; the two side bullets are kind 4 with mode
// 2 and the next two ids, and NextBulletId ends on the last id used, 43.
TEST_F(CannonTest, TripleShotIdsPlacesAndOneCost)
{
    CCannon* own = cannon(2);
    pressPower(own, 9);  // kind 9, power 12
    own->m_score = 1000;
    own->m_pTurret->setRotation(20);
    NextBulletId = 41;  // the scene took id 41 for this shot
    own->fire(20, 5, 2, 9, 41, 0xFFFF);
    const int ids[3] = {41, 42, 43};
    const int kinds[3] = {8, 4, 4};
    const int modes[3] = {0, 2, 2};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(own->m_bullets[i]->m_bulletId, ids[i]);
        EXPECT_EQ(own->m_bullets[i]->m_visualKind, kinds[i]);
        EXPECT_EQ(own->m_bullets[i]->m_fireKind, 9);
        EXPECT_EQ(own->m_bullets[i]->m_shotMode, modes[i]);
        EXPECT_FLOAT_EQ(own->m_bullets[i]->getRotation(), 20.0f);
    }
    EXPECT_EQ(NextBulletId, 43);
    EXPECT_EQ(own->m_score, 1000 - 60);
    EXPECT_EQ(own->m_inFlight, 3);
    // The side bullets leave 26 points left and right of the turret, moved along its rotation.
    const float t = 20.0f * 3.14159265f / 180.0f;
    const float q = 3.14159265f / 2.0f;
    const Vec2 turret(927, 100);
    const Vec2 ahead(kMuzzle * std::sin(t), kMuzzle * std::cos(t));
    expectAt(own->m_bullets[0], turret.x + ahead.x, turret.y + ahead.y);
    expectAt(own->m_bullets[1], turret.x + 26 * std::sin(t - q) + ahead.x, turret.y + 26 * std::cos(t - q) + ahead.y);
    expectAt(own->m_bullets[2], turret.x + 26 * std::sin(t + q) + ahead.x, turret.y + 26 * std::cos(t + q) + ahead.y);

    // Another chair's triple shot: the reported id and the two after it; the own counter stays.
    CCannon* other = cannon(3);
    other->m_score = 1000;
    // The loop starts at 1 and skips 30, so only slots 0 and 30 are free: the centre bullet takes
    // 0 and only one side bullet fits, in 30, with id 101.
    for (int slot = 1; slot < CCannon::kShotSlots; ++slot) {
        if (slot != 30) {
            other->m_bullets[slot]->initWithKind(0, 1, 3, 0);
        }
    }
    other->fire(0, 5, 3, 9, 100, 0xFFFF);
    EXPECT_EQ(other->m_bullets[0]->m_bulletId, 100);
    EXPECT_EQ(other->m_bullets[30]->m_bulletId, 101);  // only one free slot: one side bullet
    EXPECT_EQ(other->m_inFlight, 2);
    EXPECT_EQ(other->m_score, 1000);
    EXPECT_EQ(NextBulletId, 43);

    // Ids reported at the top of the range wrap as the counter does.
    CCannon* wrap = cannon(1);
    // INT_MAX stays in slot 0; the side ids wrap to 1 and 2, the same step nextBulletIdAfter
    // gives.
    wrap->fire(180, 1, 1, 9, INT_MAX, 0xFFFF);
    EXPECT_EQ(wrap->m_bullets[1]->m_bulletId, 1);
    EXPECT_EQ(wrap->m_bullets[2]->m_bulletId, 2);
}

TEST_F(CannonTest, TheIdAfterAnId)
{
    // Ids from 0 up to INT_MAX − 1 step by one and -1 becomes 0; INT_MAX, -2 and INT_MIN all give
    // 1.
    const int cases[][2] = {{0, 1}, {41, 42}, {-1, 0}, {-2, 1}, {INT_MIN, 1}, {INT_MAX, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(nextBulletIdAfter(c[0]), c[1]) << c[0];
    }
}

// The server's copy of a shot may carry a fire kind without a bullet: 11 before that cannon's swap
// has armed its special shot is drawn as the special bullet; others are dropped without a trace.
TEST_F(CannonTest, FireKindsWithoutABulletAreDroppedAndElevenIsDrawnAsTheSpecialShot)
{
    // Kinds 12, -1, 255 and INT_MIN make no bullet. Kind 11 on this cannon, whose special mode
    // never started, flies as the special bullet while m_specialStage stays -1 and firing stays
    // enabled.
    CCannon* other = cannon(3);
    for (int kind : {12, -1, 255, INT_MIN}) {
        other->fire(0, 1, 3, kind, 9, 0xFFFF);
        EXPECT_EQ(other->m_inFlight, 0) << kind;
        EXPECT_EQ(other->m_bullets[0]->m_state, CBullet::kFree) << kind;
    }
    other->fire(10, 4, 3, 11, 9, 0xFFFF);
    CBullet* special = other->m_bullets[0];
    EXPECT_EQ(special->m_state, CBullet::kFlying);
    EXPECT_EQ(special->m_visualKind, CBullet::kSpecialKind);
    EXPECT_EQ(special->m_fireKind, 11);
    EXPECT_EQ(other->m_specialStage, -1);
    EXPECT_TRUE(other->m_bFireEnabled);
}

// With free shots on, each of the three costs nothing and has mode 1; the third clears the flag
// and count and re-enables both buttons. The fourth is a paid normal shot: power 4 × multiple 2 =
// 8.
TEST_F(CannonTest, FreeShotsCostNothingAndTheLastEnablesTheButtons)
{
    CCannon* own = cannon(2);
    pressPower(own, 3);
    own->m_multiple = 2;
    own->m_score = 500;
    own->m_bFreeShots = true;
    own->m_freeShotCount = 3;
    own->m_pPowerItem->setEnabled(false);
    own->m_pMultipleItem->setEnabled(false);
    for (int shot = 0; shot < 3; ++shot) {
        own->fire(0, 2, 2, 3, shot + 1, 0xFFFF);
        EXPECT_EQ(own->m_bullets[shot]->m_shotMode, 1);
        EXPECT_EQ(own->m_score, 500);
        EXPECT_EQ(own->m_pPowerItem->isEnabled(), shot == 2);
        EXPECT_EQ(own->m_pMultipleItem->isEnabled(), shot == 2);
    }
    EXPECT_FALSE(own->m_bFreeShots);
    EXPECT_EQ(own->m_freeShotCount, 0);
    own->fire(0, 2, 2, 3, 4, 0xFFFF);
    EXPECT_EQ(own->m_bullets[3]->m_shotMode, 0);
    EXPECT_EQ(own->m_score, 500 - 8);
}

// The grant saves kind 3 and multiple 7, switches to kind 13, clears the win queue and starts
// stage 0; the first update moves to stage 1 and disables firing and both buttons. About 3 s of
// actions swap the special parts in, 3 s more bring the base back and arm it. After 30000 ms armed
// the own cannon asks to auto-fire; firing kind 11 moves to stage 2, and the next update sets -1
// and starts the swap back.
TEST_F(CannonTest, SpecialModeStagesOnTheGameClock)
{
    CCannon* own = cannon(2);
    pressPower(own, 3);
    own->m_multiple = 7;
    own->m_score = 1000;
    own->m_winQueue.push_back(300);
    own->startSpecial(50);
    EXPECT_EQ(own->m_specialStage, 0);
    EXPECT_EQ(own->m_bulletKind, 13);
    EXPECT_EQ(own->m_savedKind, 3);
    EXPECT_EQ(own->m_savedMultiple, 7);
    EXPECT_TRUE(own->m_winQueue.empty());
    EXPECT_TRUE(own->m_bSpecialMode);
    own->startSpecial(60);  // a grant during the mode is ignored
    EXPECT_EQ(own->m_specialMultiple, 50);

    own->update(weapon_test::kFrameDt);
    EXPECT_EQ(own->m_specialStage, 1);
    EXPECT_FALSE(own->m_bFireEnabled);
    EXPECT_FALSE(own->m_pPowerItem->isEnabled());
    EXPECT_FALSE(own->m_pMultipleItem->isEnabled());
    const Vec2 basePos = own->m_pBase->getPosition();

    stepActions(3.05f);  // out, and the special parts come in
    EXPECT_TRUE(own->m_pSpecialEffect->isVisible());
    EXPECT_TRUE(own->m_pSpecialTurret->isVisible());
    EXPECT_TRUE(shows(own->m_pTurret, "cannon10.png"));
    EXPECT_TRUE(shows(own->m_pBase, "Bottom0_9-10.png"));
    EXPECT_FALSE(own->m_bSpecialArmed);
    stepActions(3.0f);  // and back: armed
    EXPECT_TRUE(own->m_bSpecialArmed);
    EXPECT_TRUE(own->m_bFireEnabled);
    expectAt(own->m_pBase, basePos.x, basePos.y);

    // Waiting in stage 1: the multiple is the granted one, the label rolls every fourth update.
    SpecialTick = 0;
    for (int update = 1; update <= 8; ++update) {
        own->m_pMultipleLabel->setString("0");
        own->update(weapon_test::kFrameDt);
        EXPECT_EQ(own->m_multiple, 50);
        const int shown = std::stoi(text(own->m_pMultipleLabel));
        if (update % 4 == 0) {
            EXPECT_GE(shown, 1);
            EXPECT_LE(shown, 80);
        } else {
            EXPECT_EQ(shown, 0) << "update " << update;
        }
    }
    own->startSpecial(60);
    EXPECT_EQ(own->m_specialMultiple, 50);

    // Armed for 30 s on the game clock: the scene may fire it for the own chair.
    nowMs += 29999;
    own->update(weapon_test::kFrameDt);
    EXPECT_FALSE(own->m_bSpecialAutoFire);
    nowMs += 1;
    own->update(weapon_test::kFrameDt);
    EXPECT_TRUE(own->m_bSpecialAutoFire);

    // The special shot is visual kind 9 with mode 1 and costs nothing, so the score stays 1000; it
    // disarms the cannon and disables firing.
    own->fire(15, 50, 2, 11, 9, 0xFFFF);
    CBullet* special = own->m_bullets[0];
    EXPECT_EQ(special->m_visualKind, 9);
    EXPECT_EQ(special->m_fireKind, 11);
    EXPECT_EQ(special->m_shotMode, 1);
    EXPECT_EQ(own->m_specialStage, 2);
    EXPECT_FALSE(own->m_bSpecialArmed);
    EXPECT_FALSE(own->m_bFireEnabled);
    EXPECT_EQ(own->m_score, 1000);  // the special shot costs nothing

    own->update(weapon_test::kFrameDt);
    EXPECT_EQ(own->m_specialStage, -1);
    EXPECT_FALSE(own->m_bSpecialAutoFire);
    EXPECT_EQ(text(own->m_pMultipleLabel), "50");
    // A grant while the swap back runs would keep kind 13 as the kind to return to: ignored.
    own->startSpecial(60);
    EXPECT_EQ(own->m_specialStage, -1);

    // After the swap back the saved kind and multiple return and the power button works again, but
    // firing stays off and the mode stays set until the base has come back 3 s later.
    stepActions(3.05f);
    EXPECT_EQ(own->m_bulletKind, 3);
    EXPECT_EQ(own->m_multiple, 7);
    EXPECT_EQ(text(own->m_pMultipleLabel), "7");
    EXPECT_FALSE(own->m_pSpecialEffect->isVisible());
    EXPECT_TRUE(shows(own->m_pTurret, "cannon3.png"));
    EXPECT_TRUE(own->m_pPowerItem->isEnabled());
    EXPECT_FALSE(own->m_bFireEnabled);
    EXPECT_TRUE(own->m_bSpecialMode);
    stepActions(3.0f);
    EXPECT_TRUE(own->m_bFireEnabled);
    EXPECT_FALSE(own->m_bSpecialMode);
    expectAt(own->m_pBase, basePos.x, basePos.y);

    // A grant after the mode has fully ended starts a new cycle and saves the restored kind 3.
    own->startSpecial(60);
    EXPECT_EQ(own->m_specialStage, 0);
    EXPECT_EQ(own->m_savedKind, 3);
}

// Another seat's armed special shot is never fired in the own name: its cannon does not ask the
// scene to; it fires itself, with id 0, 10 s after a shot of that chair arrived.
TEST_F(CannonTest, OtherSeatsSpecialShotsComeDueAfterTenSeconds)
{
    // Ten seconds pass while the cannon is not yet armed, so nothing fires; once 6.1 s of actions
    // have armed it, the next update fires a special bullet from slot 0 at the cannon's aim of 12
    // degrees, with id 0 and report chair 0xFFFF, and clears the flag.
    CCannon* other = cannon(3);
    other->startSpecial(20);
    other->update(weapon_test::kFrameDt);
    other->m_bSpecialDue = true;  // a shot of the chair arrived before its swap armed the cannon
    nowMs += 10000;
    other->update(weapon_test::kFrameDt);
    EXPECT_TRUE(other->m_bSpecialDue);  // not armed yet
    stepActions(6.1f);
    ASSERT_TRUE(other->m_bSpecialArmed);
    other->m_aim = 12.0f;
    other->update(weapon_test::kFrameDt);
    CBullet* due = other->m_bullets[0];
    EXPECT_EQ(due->m_state, CBullet::kFlying);
    EXPECT_EQ(due->m_visualKind, 9);
    EXPECT_EQ(due->m_bulletId, 0);
    EXPECT_EQ(due->m_reportChair, 0xFFFF);
    EXPECT_FLOAT_EQ(due->getRotation(), 12.0f);
    EXPECT_FALSE(other->m_bSpecialDue);

    // Armed for longer than 30 s: still no request to fire from the own seat.
    CCannon* armed = cannon(1);
    // This cannon is armed for 40 s with no due shot and never sets m_bSpecialAutoFire. Its due
    // flag then counts 10 s from the update at +40000: +9999 fires nothing, +10000 fires.
    armed->startSpecial(20);
    armed->update(weapon_test::kFrameDt);
    stepActions(6.1f);
    ASSERT_TRUE(armed->m_bSpecialArmed);
    nowMs += 40000;
    armed->update(weapon_test::kFrameDt);
    EXPECT_FALSE(armed->m_bSpecialAutoFire);
    // The due rule counts from the last update at which no shot was due.
    armed->m_bSpecialDue = true;
    nowMs += 9999;
    armed->update(weapon_test::kFrameDt);
    EXPECT_EQ(armed->m_inFlight, 0);
    nowMs += 1;
    armed->update(weapon_test::kFrameDt);
    EXPECT_EQ(armed->m_inFlight, 1);
}

// The queue drains one amount per finished bounce: the first update finds the build's bounce still
// running, after 0.35 s the next update shows 100, an update straight after keeps 100, and 0.35 s
// later 2000 shows, the queue is empty and the label is back at m_winHome, bouncing again.
TEST_F(CannonTest, WinQueueShowsEachAmountAfterTheBounce)
{
    CCannon* own = cannon(2);
    own->m_winQueue = {100, 2000};
    own->update(weapon_test::kFrameDt);
    EXPECT_EQ(text(own->m_pWinLabel), "0");  // the bounce of the build still runs
    stepActions(0.35f);
    own->update(weapon_test::kFrameDt);
    EXPECT_EQ(text(own->m_pWinLabel), "100");
    own->update(weapon_test::kFrameDt);
    EXPECT_EQ(text(own->m_pWinLabel), "100");
    stepActions(0.35f);
    own->update(weapon_test::kFrameDt);
    EXPECT_EQ(text(own->m_pWinLabel), "2000");
    EXPECT_TRUE(own->m_winQueue.empty());
    expectAt(own->m_pWinLabel, own->m_winHome.x, own->m_winHome.y);
    EXPECT_FALSE(own->m_pBounce->isDone());  // bouncing again
}

TEST_F(CannonTest, GaugeFollowsTheEnergyWithinTheBar)
{
    CCannon* own = cannon(2);
    EXPECT_FALSE(own->m_pGaugeBar->isVisible());
    EXPECT_EQ(own->m_gaugeHeight, static_cast<int>(weapon_test::kGaugeBarHeight));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float cases[][2] = {{0.5f, 45.5f}, {0.0f, 0.0f}, {1.0f, 91.0f}, {3.0f, 91.0f}, {-1.0f, 0.0f}, {nan, 0.0f}};
    for (const auto& c : cases) {
        own->m_energy = c[0];
        own->update(weapon_test::kFrameDt);
        EXPECT_TRUE(own->m_pGaugeBar->isVisible());
        EXPECT_FLOAT_EQ(own->m_pGaugeBar->getTextureRect().size.width, 19.0f);
        EXPECT_FLOAT_EQ(own->m_pGaugeBar->getTextureRect().size.height, c[1]) << c[0];
    }
}

// The flag survives 59 updates; the 60th clears it and resets m_awardFrames to 0.
TEST_F(CannonTest, AwardFlagClearsAfterSixtyUpdates)
{
    CCannon* own = cannon(2);
    own->m_bAwardShown = true;
    for (int update = 1; update < 60; ++update) {
        own->update(weapon_test::kFrameDt);
    }
    EXPECT_TRUE(own->m_bAwardShown);
    own->update(weapon_test::kFrameDt);
    EXPECT_FALSE(own->m_bAwardShown);
    EXPECT_EQ(own->m_awardFrames, 0);
}

// With the closing flag and the rank shown, the rank part shows the rank's frame and each update
// sizes the reward label: up to four digits 0.9, from five digits (10 − digits) × 0.13, so 5 gives
// 0.65 and 6 gives 0.52, never below 0.13. The negative reward keeps the previous text at scale
// 0.9. Clearing the closing flag makes the next update hide all five parts and clear m_bRankShown.
TEST_F(CannonTest, CatchMatchPartsAndTheRewardScale)
{
    CCannon* own = cannon(2);
    CatchMatchClosing = true;
    own->m_bRankShown = true;
    own->showMatchRank(2);
    EXPECT_TRUE(shows(static_cast<reef::Sprite*>(own->m_matchParts[2]), "CatchMatchNum2.png"));
    struct Case {
        int reward;
        float scale;
        const char* text;
    };
    // Ten digits would give (10 - 10) x 0.13 = 0: the scale stops at 0.13 so the reward stays visible.
    const Case cases[] = {{1234, 0.9f, "1234"},         {0, 0.9f, "0"},          {99999, 0.65f, "99999"},
                          {123456, 0.52f, "123456"},    {123456789, 0.13f, "123456789"},
                          {1234567890, 0.13f, "1234567890"}, {-5, 0.9f, "1234567890"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reward);
        own->m_matchReward = c.reward;
        own->update(weapon_test::kFrameDt);
        EXPECT_NEAR(own->m_matchParts[4]->getScaleX(), c.scale, 1e-5f);
        EXPECT_EQ(text(own->m_matchParts[4]), c.text);
        for (reef::Node* part : own->m_matchParts) {
            EXPECT_TRUE(part->isVisible());
        }
    }
    CatchMatchClosing = false;
    own->update(weapon_test::kFrameDt);
    EXPECT_FALSE(own->m_bRankShown);
    for (reef::Node* part : own->m_matchParts) {
        EXPECT_FALSE(part->isVisible());
    }
}

// For own chair 0 in the turned view, parts 0 to 3 are flipped (scale Y -1), rotated 360 and
// placed 200, 220, 220 and 105 points below the top seat; the six-digit reward is scaled 0.52 and
// placed 50 right and 102 down. The upright chair 2 mirrors the reward's offset: 50 left and 102
// up.
TEST_F(CannonTest, CatchMatchPartsInTheTurnedView)
{
    SelfChairID = 0;
    CCannon* own = cannon(0);  // rotation 180 at (318, 686)
    own->m_matchReward = 123456;
    own->update(weapon_test::kFrameDt);
    const float distances[4] = {200, 220, 220, 105};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(own->m_matchParts[i]->getScaleY(), -1.0f);
        EXPECT_FLOAT_EQ(own->m_matchParts[i]->getRotation(), 360.0f);
        expectAt(own->m_matchParts[i], 318, 686 - distances[i]);
    }
    EXPECT_FLOAT_EQ(own->m_matchParts[4]->getScaleY(), -1.0f);
    EXPECT_NEAR(own->m_matchParts[4]->getScaleX(), 0.52f, 1e-5f);
    expectAt(own->m_matchParts[4], 318 + 50, 686 - 102);
    CCannon* near = cannon(2);  // rotation 0
    near->update(weapon_test::kFrameDt);
    expectAt(near->m_matchParts[4], 927 - 50, 108 + 102);
}

// Upright chair 2: the turret sits 8 points below its seat (108 to 100) with anchor y 0.3, and the
// bonus sign 200 points out at 72 degrees from up (1.2566 rad). Turned chair 0 mirrors it: turret
// 8 above (686 to 694), rotation and aim 180, buttons 104 right and 108 left of the seat, sign at
// 108 degrees. Setup stamps m_lastShotMs with the current clock.
TEST_F(CannonTest, PartsByChair)
{
    CCannon* near = cannon(2);
    expectAt(near->m_pTurret, 927, 100);
    EXPECT_FLOAT_EQ(near->m_pTurret->getAnchorPoint().y, 0.3f);
    expectAt(near->m_pCoinIcon, 1087, 120);
    expectAt(near->m_pGaugeFrame, 795, 80);
    EXPECT_FLOAT_EQ(near->m_pGaugeFrame->getRotation(), -90.0f);
    expectAt(near->m_pWinLabel, 770, 108);
    EXPECT_EQ(near->m_pWinLabel->getParent(), hud);
    EXPECT_EQ(near->m_pWinLabel->getLocalZOrder(), 10);
    expectAt(near->m_pScoreLabel, 1111, 118);
    EXPECT_FLOAT_EQ(near->m_pScoreLabel->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(near->m_pScoreLabel->getScaleY(), 0.7f);
    expectAt(near->m_pBonusSign, 927 + 200 * std::sin(1.2566371f), 108 + 200 * std::cos(1.2566371f));
    expectAt(near->m_matchParts[3], 927, 108 + 110);
    expectAt(near->m_matchParts[4], 927 + 50, 108 + 110);
    EXPECT_EQ(near->m_lastShotMs, nowMs);

    CCannon* far = cannon(0);
    expectAt(far->m_pTurret, 318, 694);
    EXPECT_FLOAT_EQ(far->m_pTurret->getRotation(), 180.0f);
    EXPECT_FLOAT_EQ(far->m_aim, 180.0f);
    expectAt(far->m_pPowerMenu, 422, 696);
    expectAt(far->m_pMultipleMenu, 210, 696);
    expectAt(far->m_pBonusSign, 318 + 200 * std::sin(1.8849556f), 686 + 200 * std::cos(1.8849556f));
    expectAt(far->m_matchParts[4], 318 - 50, 686 - 110);

    // Each frame: the laser-ready mark at the muzzle, the special parts over the base.
    near->update(weapon_test::kFrameDt);
    // The laser-ready mark sits 2 right of the turret and 0.82 × 110 = 90.2 up; the special effect
    // and turret sit 26 from the base, up for chair 2 and down for chair 0.
    expectAt(near->m_pLaserReady, 927 + 2, 100 + 0.82f * 110);
    expectAt(near->m_pSpecialEffect, 927, 108 + 26);
    expectAt(near->m_pSpecialTurret, 927, 108 + 26);
    far->update(weapon_test::kFrameDt);
    expectAt(far->m_pSpecialEffect, 318, 686 - 26);
    SelfChairID = 0;  // the turned view: the HUD holding the special turret is drawn upright
    near->update(weapon_test::kFrameDt);
    // With the view turned, the special turret is placed at 720 − (108 + 26) = 586.
    expectAt(near->m_pSpecialTurret, 927, 720 - 134);
}

// showShot draws another seat's shot with the given kind, multiple label and rotation but leaves
// the cannon's kind 0, power 1 and multiple 1. resetDisplay puts the default turret and labels
// back and clears the special mode, sign and effect.
TEST_F(CannonTest, ShownShotsResetSeatsAndPlacedNumbers)
{
    CCannon* other = cannon(3);
    const struct {
        int kind;
        const char* power;
        bool laser;
    } shots[] = {{9, "12", true}, {8, "10", true}, {4, "5", false}};
    for (const auto& s : shots) {
        other->showShot(s.kind, 30, 45);
        EXPECT_FLOAT_EQ(other->m_pTurret->getRotation(), 45.0f);
        EXPECT_TRUE(shows(other->m_pTurret, "cannon" + std::to_string(s.kind) + ".png"));
        EXPECT_EQ(text(other->m_pPowerLabel), s.power);
        EXPECT_EQ(other->m_pLaserReady->isVisible(), s.laser);
        EXPECT_EQ(text(other->m_pMultipleLabel), "30");
    }
    EXPECT_EQ(other->m_bulletKind, 0);
    EXPECT_EQ(other->m_power, 1);
    EXPECT_EQ(other->m_multiple, 1);

    other->m_bSpecialMode = true;
    other->m_pBonusSign->setVisible(true);
    other->m_pSpecialEffect->setVisible(true);
    other->resetDisplay();
    EXPECT_TRUE(shows(other->m_pTurret, "cannon0.png"));
    EXPECT_EQ(text(other->m_pPowerLabel), "1");
    EXPECT_EQ(text(other->m_pMultipleLabel), "1");
    EXPECT_EQ(text(other->m_pWinLabel), "0");
    EXPECT_FALSE(other->m_bSpecialMode);
    EXPECT_FALSE(other->m_pBonusSign->isVisible());
    EXPECT_FALSE(other->m_pSpecialEffect->isVisible());

    // placeNumber puts the label 26 left of home at rotation 0 and 26 right at 180; at rotation 90
    // only the text changes and the label stays at (526, 100).
    const Vec2 home(500, 100);
    other->placeNumber(123, 0, other->m_pWinLabel, home, 26);
    expectAt(other->m_pWinLabel, 500 - 26, 100);
    EXPECT_EQ(text(other->m_pWinLabel), "123");
    other->placeNumber(123, 180, other->m_pWinLabel, home, 26);
    expectAt(other->m_pWinLabel, 500 + 26, 100);
    other->placeNumber(7, 90, other->m_pWinLabel, Vec2(0, 0), 26);
    expectAt(other->m_pWinLabel, 500 + 26, 100);
    EXPECT_EQ(text(other->m_pWinLabel), "7");
}

}  // namespace
