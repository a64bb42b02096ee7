// The game scene's catch display: caught fish and bonus-game items die with their score pop-up and
// their coins, big wins bring up the award tray, bombs shake the sea and burst, sweeping fish draw
// lines to their victims; catches that arrive before their fish wait for it; the catch match pays
// its ranks; the sunflower bullets ring out from a fish.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "2d/ActionEase.h"
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/ActionMove.h"
#include "2d/Animate.h"
#include "2d/Animation.h"
#include "2d/ScaleTo.h"
#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "armature/AnimationData.h"
#include "armature/Armature.h"
#include "armature/ArmatureAnimation.h"
#include "audio/SimpleAudioEngine.h"
#include "base/Log.h"
#include "game/BaseFish.h"
#include "game/CAwardTray.h"
#include "game/CBullet.h"
#include "game/CCannon.h"
#include "game/CGameScene.h"
#include "game/CPlayUI.h"
#include "game/CShake.h"
#include "game/CSmallGame.h"
#include "game/CatchDisplayRules.h"
#include "game/FishGameGlobals.h"
#include "game/FishManager.h"
#include "game/GameRandom.h"
#include "game/SheetFrames.h"
#include "game/SoundSettings.h"
#include "handle/GameAssetConstants.h"

using reef::Vec2;

namespace {

// Effects by their index in the effect list.
constexpr int kBlastEffect = 1;
// Indices into kEffectFiles, each played once through playEffect.
constexpr int kCoinEffect = 5;
constexpr int kFireworksEffect = 7;
constexpr int kCrabEffect = 9;
constexpr int kJellyfishEffect = 10;
constexpr int kShellEffect = 11;
constexpr int kStarfishEffect = 12;

// Group types whose fish are never looked up in the formation list.
constexpr int kFirstFreeGroup = 4;
// With group types 4 to 6, caught fish are looked up in the live list even during a formation.
constexpr int kLastFreeGroup = 6;
// Catches of this kind from the live list add to the cannon's catch-match win.
constexpr int kMatchFishKind = 32;

// Coin flights.
constexpr float kCoinWaitSeconds = 0.5f;
// Each coin waits kCoinWaitSeconds and grows for kCoinGrowSeconds. It then flies at 180 points a
// second plus 0.008 s per stagger step: 360 points with stagger 3 takes 2.024 s.
constexpr float kCoinGrowSeconds = 0.15f;
constexpr float kCoinPointsPerSecond = 180.0f;
constexpr float kCoinStaggerSeconds = 0.008f;

// A bomb's shake of the background and its burst.
constexpr int kCurrentBackgroundTag = 0;
// Only a bomb caught from the live list bursts here; the tag-0 background shakes as well only when
// shaking is enabled.
constexpr float kShakeSeconds = 1.0f;
constexpr float kShakeStrength = 20.0f;
constexpr float kBombBurstScale = 2.0f;
constexpr int kBombBurstMovement = 0;  // movement "1"

// Sweep lines.
constexpr float kLineWidth = 8.0f;
// Sweep lines are 8 points wide and removed half a second after they appear.
constexpr float kLineSeconds = 0.5f;
constexpr int kLineZOrder = 1;
const reef::Color3B kSmallSweepLineColour(0, 255, 64);

// The particle armature.
const char kParticleArmature[] = "NewAnimation";
// The particle armature plays at 0.6 speed above the sea and is removed 0.1 s after its movement
// completes.
constexpr float kParticleSpeed = 0.6f;
constexpr int kParticleZOrder = 3;
constexpr float kParticleLingerSeconds = 0.1f;

// Catch-match result.
constexpr int kLastShownRank = 3;
// Ranks 0 to 3 are shown; ranks 0 to 2 are also paid, with a flight of 10000 in coins.
constexpr int kLastPaidRank = 2;
constexpr int32_t kMatchCoinAmount = 10000;
constexpr int kMatchCoinSpread = 101;  // a random height of 0..100 points

// Sunflower bursts take free slots from here on, past the first shots of the cannon.
constexpr int kFirstBurstSlot = 20;

constexpr float kFullTurn = 360.0f;
constexpr float kCrabOpenSeconds = 0.2f;

// Plays one effect once, without looping, at full gain.
void playEffect(int index)
{
    audio::SimpleAudioEngine::getInstance()->playEffect(kEffectFiles[index].c_str(), false, 1.0f, 0.0f, 1.0f);
}

// Clamps to the 32-bit range: 5,000,000,000 becomes 2,147,483,647 and -5,000,000,000 becomes
// -2,147,483,648.
int32_t toInt32(int64_t value)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Linear search returning the first fish with the id, or null; a later fish with the same id is
// never found.
BaseFish* firstWithId(const reef::Vector<BaseFish*>& list, int32_t fishId)
{
    for (BaseFish* fish : list) {
        if (fish->fishId == fishId) {
            return fish;
        }
    }
    return nullptr;
}

// The node removes itself from its parent after `seconds`.
void removeLater(reef::Node* node, float seconds)
{
    node->runAction(reef::Sequence::create(reef::DelayTime::create(seconds),
                                           reef::CallFuncN::create([](reef::Node* n) { n->removeFromParent(); }),
                                           nullptr));
}

}  // namespace

// --- catches -----------------------------------------------------------------------------------

void CGameScene::onCatchEntry(const CMD_S_CatchFish& record, int entry)
{
    // The entry's win is added to the cannon's score before the catch is shown, so it counts even
    // when the fish is not found.
    CCannon* cannon = m_pCannons[record.wChairID];
    cannon->addScore(record.lWin[entry]);
    onCatchFish(record.wChairID, record.nFishID[entry], record.lWin[entry], record.nMultiple, record.fEnergy);
}

// True only for formation state 0 or 1 with a group type outside 4..6; e.g. state 1 with group 5
// searches the live list.
bool CGameScene::catchesFromFormationList() const
{
    const int state = m_pFishManager->m_formationState;
    const int group = m_pFishManager->m_groupType;
    return (state == 0 || state == 1) && (group < kFirstFreeGroup || group > kLastFreeGroup);
}

// The amount is clamped to 32 bits for the pop-up and the coins. The coins start at the fish's
// position before it dies.
void CGameScene::showCaughtFish(BaseFish* fish, int64_t shown, CCannon* cannon)
{
    const int32_t amount = toInt32(shown);
    fish->showScore(fish->kind, amount, static_cast<float>(cannon->m_seatRotation), m_pPlayUI);
    flyCoins(amount, fish->getPosition(), cannon, CatchDisplayRules::kCatchCoinMode);
    fish->die(fish->kind);
    fish->playDeathSound();
}

BaseFish* CGameScene::onCatchFish(uint16_t chair, int32_t fishId, int64_t amount, int32_t shotMultiple, float energy)
{
    // The chair is unsigned, so only the top is clamped: any chair past the last uses the last
    // cannon.
    CCannon* cannon = m_pCannons[std::min<int>(chair, kGameChairCount - 1)];
    // Only the own chair's catches play the coin sound.
    if (chair == SelfChairID) {
        playEffect(kCoinEffect);
    }
    // Bonus-game items are searched first; an id found there is never looked up among the fish.
    if (BaseFish* item = catchSmallGameItem(cannon, fishId, amount)) {
        return item;
    }
    const bool formationList = catchesFromFormationList();
    BaseFish* fish = firstWithId(formationList ? m_pFishManager->m_formationFish : m_pFishManager->m_liveFish, fishId);
    // A fish missing from the live list is queued for flushPendingKills; one missing from the
    // formation list is dropped.
    if (fish == nullptr) {
        if (!formationList) {
            // The catch can arrive before the fish's own spawn message: it waits for its fish.
            m_pendingKills.push({amount, fishId, cannon});
        }
        return nullptr;
    }
    // Kinds past kLastCatchableKind show no score, coins or death here, yet still go through the
    // award, fireworks, bomb and match steps below. A formation catch shows the server's amount;
    // otherwise CatchDisplayRules derives it from kind, multiples and amount.
    if (fish->kind <= CatchDisplayRules::kLastCatchableKind) {
        const int64_t shown =
            formationList ? amount : CatchDisplayRules::shownAmount(fish->kind, amount, fish->multiple, shotMultiple);
        showCaughtFish(fish, shown, cannon);
        // A fish already marked reported adds nothing to the win queue.
        if (fish->reported == 0) {
            cannon->m_winQueue.push_back(toInt32(amount));
        }
        cannon->m_energy = energy;
    }
    // The tray shows at most once while m_bAwardShown stays set on the cannon.
    if (CatchDisplayRules::catchShowsAward(amount) && !cannon->m_bAwardShown) {
        showAward(amount, cannon);
    }
    if (CatchDisplayRules::isFireworksKind(fish->kind)) {
        playEffect(kFireworksEffect);
    }
    if (!formationList && CatchDisplayRules::isBombKind(fish->kind)) {
        if (ShakeScreenEnabled) {
            if (reef::Node* background = getChildByTag(kCurrentBackgroundTag)) {
                background->runAction(CShake::create(kShakeSeconds, kShakeStrength));
            }
        }
        ParticleEffect(fish->getPosition(), kBombBurstScale, kDigitTexts[kBombBurstMovement]);
        playEffect(kBlastEffect);
    }
    // Example: a match win of 2,000,000,000 plus 500,000,000 stays at 2,147,483,647.
    if (!formationList && fish->kind == kMatchFishKind) {
        // Both within 32 bits first, so that the sum cannot overflow.
        cannon->m_matchWin = toInt32(static_cast<int64_t>(cannon->m_matchWin) + toInt32(amount));
    }
    return fish;
}

// Finds the first game holding an item with this id and catches it there. The position is read
// before the item is hidden or removed, and mirrored for a far-side own chair since items live in
// the upright layer. Unlike fish, every paid item goes onto the win queue.
BaseFish* CGameScene::catchSmallGameItem(CCannon* cannon, int32_t fishId, int64_t amount)
{
    for (CSmallGame* game : m_smallGames) {
        BaseFish* item = firstWithId(game->m_items, fishId);
        if (item == nullptr) {
            continue;
        }
        Vec2 at = item->getPosition();
        if (ownChairOnFarSide()) {
            at.y = ScreenSize.height - at.y;
        }
        switch (game->m_type) {
        case CSmallGame::kCrabs: {
            item->stopAllActions();
            item->lifeState = CSmallGame::kItemGone;
            // Crabs play frames 0 to 3 of their opening before removing themselves; without the
            // frames the crab goes at once.
            reef::Animation* opening = SheetFrames::fromFrames("CrabsOpen%d.png", 0, 3, kCrabOpenSeconds);
            if (opening != nullptr) {
                opening->setLoops(1);
                item->runAction(reef::Sequence::create(
                    reef::Animate::create(opening),
                    reef::CallFuncN::create([](reef::Node* n) { n->removeFromParent(); }), nullptr));
            } else {
                item->removeFromParent();
            }
            playEffect(kCrabEffect);
            break;
        }
        case CSmallGame::kShells:
            // One shell caught closes them all.
            for (BaseFish* shell : game->m_items) {
                shell->lifeState = CSmallGame::kItemGone;
                shell->setVisible(false);
            }
            playEffect(kShellEffect);
            break;
        default:
            item->stopAllActions();
            item->lifeState = CSmallGame::kItemGone;
            item->setVisible(false);
            playEffect(game->m_type == CSmallGame::kStarfish ? kStarfishEffect : kJellyfishEffect);
            break;
        }
        // The amount is clamped once and the same value is shown, flown and queued.
        const int32_t paid = toInt32(amount);
        game->showItemScore(at, paid, static_cast<float>(cannon->m_seatRotation), m_pPlayUI);
        flyCoins(paid, at, cannon, CatchDisplayRules::kCatchCoinMode);
        // The total is summed in 64 bits and clamped, so it stops at the 32-bit top rather than
        // wrapping.
        game->m_totalScore = toInt32(static_cast<int64_t>(game->m_totalScore) + paid);
        cannon->m_winQueue.push_back(paid);
        return item;
    }
    return nullptr;
}

// Shows one sweep victim. A fish from the live list shows its multiple times the shot multiple,
// e.g. 20 × 10 = 200. A fish found only in the formation list shows `amount`, which onCatchSweep
// passes as the sweep's total.
BaseFish* CGameScene::onSweepFish(uint16_t chair, int32_t fishId, int64_t amount, int32_t shotMultiple, float energy)
{
    CCannon* cannon = m_pCannons[std::min<int>(chair, kGameChairCount - 1)];
    BaseFish* fish = firstWithId(m_pFishManager->m_liveFish, fishId);
    int64_t shown = fish != nullptr ? static_cast<int64_t>(fish->multiple) * shotMultiple : amount;
    if (fish == nullptr && catchesFromFormationList()) {
        fish = firstWithId(m_pFishManager->m_formationFish, fishId);
    }
    if (fish == nullptr) {
        return nullptr;
    }
    showCaughtFish(fish, shown, cannon);
    cannon->m_energy = energy;
    return fish;
}

// The sweep's total is scored once, and the sweeper is shown through onCatchFish with that total;
// each victim found is shown and summed. The award is judged on summed multiples: victims of 2 and
// 5 with a sweeper of 10 and a shot of 100 make 1700. Lines join sweeper and victims only for the
// sweep-line and multiple kinds.
void CGameScene::onCatchSweep(const CMD_S_CatchSweepFishResult& record)
{
    CCannon* cannon = m_pCannons[record.wChairID];
    const int64_t total = record.lTotalWin;
    const int32_t shot = record.nMultiple;
    const float energy = record.fEnergy;
    cannon->addScore(total);
    BaseFish* sweeper = onCatchFish(record.wChairID, record.nFishID, total, shot, energy);
    const bool lines =
        sweeper != nullptr && (sweeper->kind == CatchDisplayRules::kSweepLineKind ||
                               CatchDisplayRules::isMultipleKind(sweeper->kind));
    int64_t sum = 0;
    for (int i = 0; i < record.nCount; ++i) {
        BaseFish* victim = onSweepFish(record.wChairID, record.nFishIDs[i], total, shot, energy);
        if (victim == nullptr) {
            continue;
        }
        sum += static_cast<int64_t>(victim->multiple) * shot;
        if (lines) {
            drawSweepLine(sweeper, victim, cannon);
        }
    }
    if (sweeper != nullptr) {
        sum += static_cast<int64_t>(sweeper->multiple) * shot;
        if (CatchDisplayRules::isBombKind(sweeper->kind)) {
            // A bomb clears the sea: every living fish on the screen goes with it.
            for (BaseFish* fish : m_pFishManager->m_liveFish) {
                // Each alive on-screen fish of the live list is shown at its own multiple times
                // the shot; these add nothing to the sum.
                if (fish->lifeState == BaseFish::kAlive && fish->isOnScreen(fish)) {
                    showCaughtFish(fish, static_cast<int64_t>(fish->multiple) * shot, cannon);
                }
            }
        }
    }
    // onCatchFish may already have shown a tray for the total; m_bAwardShown then holds this one
    // back.
    if (CatchDisplayRules::sweepShowsAward(sum) && !cannon->m_bAwardShown) {
        showAward(sum, cannon);
    }
}

void CGameScene::flushPendingKills()
{
    // Fish are looked up in the live list only; a queued kill without a cannon shows nothing.
    m_pendingKills.flush([this](int32_t fishId) { return firstWithId(m_pFishManager->m_liveFish, fishId); },
                         [this](const PendingKill& kill, BaseFish* fish) {
                             if (kill.cannon != nullptr) {
                                 showCaughtFish(fish, kill.amount, kill.cannon);
                             }
                         });
}

// --- coins, trays, lines and bursts ------------------------------------------------------------

void CGameScene::flyCoins(int32_t amount, const Vec2& start, CCannon* cannon, int mode)
{
    // A null cannon returns before the coin codes or the coin index change.
    if (cannon == nullptr) {
        return;
    }
    // The cannon's coin index advances through coinTarget even when the coin batch is missing.
    m_coinDigits = CatchDisplayRules::coinCodes(amount, mode);
    const Vec2 target = coinTarget(cannon);
    if (m_pCoinBatch == nullptr) {
        return;  // logged when the scene was built
    }
    const auto rotation = static_cast<float>(cannon->m_seatRotation);
    const bool mirrored = ownChairOnFarSide();
    const int count = static_cast<int>(m_coinDigits.size());
    for (int i = 0; i < count; ++i) {
        const int code = m_coinDigits[static_cast<size_t>(i)];
        reef::Sprite* coin = SheetFrames::sprite(SheetFrames::frameName("gold%d (1).png", code));
        if (auto* spin = SheetFrames::forever(SheetFrames::named(SheetFrames::frameName("gold%d", code)))) {
            coin->runAction(spin);
        }
        // Coins line up one coin width apart, truncated to whole points, rightward for seat
        // rotation 0 and leftward otherwise. With a width of 30.5 the coin at i 3 sits 91 points
        // out.
        const auto offset = static_cast<float>(static_cast<int>(static_cast<float>(i) * coin->getContentSize().width));
        const Vec2 at(cannon->m_seatRotation == 0 ? start.x + offset : start.x - offset, start.y);
        coin->setPosition(at);
        coin->setRotation(rotation);
        coin->setFlippedX(mirrored);
        coin->setScale(0.0f);
        // Coins right of the cannon's base count their stagger down and the others count up: of
        // five coins the first waits 5 steps on the right and 0 on the left.
        const int stagger = at.x > cannon->m_basePos.x ? count - i : i;
        const float flight = at.distance(target) / kCoinPointsPerSecond + kCoinStaggerSeconds * static_cast<float>(stagger);
        coin->runAction(reef::Sequence::create(
            reef::DelayTime::create(kCoinWaitSeconds), reef::ScaleTo::create(kCoinGrowSeconds, 1.0f),
            reef::EaseExponentialInOut::create(reef::MoveTo::create(flight, target)),
            reef::CallFuncN::create([](reef::Node* n) { n->removeFromParent(); }), nullptr));
        m_pCoinBatch->addChild(coin);
    }
}

Vec2 CGameScene::coinTarget(CCannon* cannon)
{
    constexpr int kLandingSpots = 4;
    // The index cycles 1, 2, 3, 0, so successive flights land on the four spots in turn; from 0
    // the first call gives 1.
    cannon->m_coinIndex = (cannon->m_coinIndex + 1) % kLandingSpots;
    return cannon->m_basePos +
           CatchDisplayRules::coinLandingOffset(cannon->m_coinIndex, static_cast<float>(cannon->m_seatRotation));
}

void CGameScene::showAward(int64_t amount, CCannon* cannon)
{
    constexpr int kAwardZOrder = 9;
    CAwardTray* tray = CAwardTray::create();
    if (tray == nullptr || cannon == nullptr) {
        return;
    }
    // The tray is turned half a circle when the own chair sits on the far side; a negative amount
    // shows as 0.
    const bool turned = ownChairOnFarSide();
    const Vec2 point = CatchDisplayRules::awardPoint(cannon->m_basePos, static_cast<float>(cannon->m_seatRotation),
                                                     turned, cannon->m_chair);
    if (turned) {
        tray->setRotation(180.0f);
    }
    m_pPlayUI->addChild(tray, kAwardZOrder);
    // The tray shows a 32-bit number; a larger win shows as the largest it can.
    tray->show(toInt32(std::max<int64_t>(amount, 0)), point, cannon->m_seatRotation);
    cannon->m_bAwardShown = true;
}

void CGameScene::drawSweepLine(BaseFish* sweeper, BaseFish* victim, CCannon*)
{
    if (m_pLineBatch == nullptr || sweeper == nullptr || victim == nullptr) {
        return;
    }
    // The line picture is the batch's own texture.
    reef::Sprite* line = reef::Sprite::createWithTexture(m_pLineBatch->getTexture());
    if (line == nullptr) {
        return;
    }
    if (sweeper->kind == CatchDisplayRules::kSweepLineKind) {
        line->setColor(kSmallSweepLineColour);
    }
    // The line runs from the victim to the sweeper. It is anchored at its bottom centre on the
    // victim, turned by the aim angle toward the sweeper, and as tall as their distance, e.g. 8 by
    // 300 for fish 300 points apart.
    const Vec2 from = victim->getPosition();
    const Vec2 to = sweeper->getPosition();
    line->setAnchorPoint(Vec2(0.5f, 0.0f));
    line->setRotation(CCannon::aimAngleTo(to, from));
    line->setPosition(from);
    line->setTextureRect(reef::Rect(0.0f, 0.0f, kLineWidth, from.distance(to)));
    m_pLineBatch->addChild(line, kLineZOrder);
    removeLater(line, kLineSeconds);
}

void CGameScene::ParticleEffect(const Vec2& position, float scale, const std::string& movement)
{
    auto* effect = armature::Armature::create(kParticleArmature);
    armature::AnimationData* data = effect != nullptr ? effect->getAnimation()->getAnimationData() : nullptr;
    // Nothing is shown unless the armature exists and has `movement`.
    if (data == nullptr || data->getMovement(movement) == nullptr) {
        // Nothing would ever end it: a missing armature shows nothing rather than lingering.
        reef::log("CGameScene: particle armature %s has no movement %s", kParticleArmature, movement.c_str());
        return;
    }
    armature::ArmatureAnimation* animation = effect->getAnimation();
    animation->setMovementEventCallback(
        [](armature::Armature* armature, armature::MovementEventType type, const std::string&) {
            // Only the movement's COMPLETE event ends the effect: the animation stops and the node
            // goes kParticleLingerSeconds later.
            if (type != armature::MovementEventType::COMPLETE) {
                return;
            }
            armature->getAnimation()->stop();
            removeLater(armature, kParticleLingerSeconds);
        });
    animation->setSpeedScale(kParticleSpeed);
    animation->play(movement);
    effect->setScale(scale);
    effect->setPosition(position);
    addChild(effect, kParticleZOrder);
}

void CGameScene::burstBullets(const Vec2& position, int chair, int count)
{
    // Takes free bullets from slot 20 up to the last slot, each turned kFullTurn / count further:
    // 8 bullets point at 0, 45, … 315 degrees. With fewer free slots, fewer bullets go, still at
    // those steps. Each carries the cannon's current multiple, bullet id 0 and kNoReportChair.
    if (chair < 0 || chair >= kGameChairCount || count <= 0) {
        return;
    }
    CCannon* cannon = m_pCannons[chair];
    int set = 0;
    for (int slot = kFirstBurstSlot; slot < kBulletsPerChair && set < count; ++slot) {
        CBullet* bullet = cannon->m_bullets[slot];
        if (bullet == nullptr || bullet->m_state != CBullet::kFree ||
            !bullet->initWithKind(CBullet::kSunflowerKind, cannon->m_multiple, chair, CBullet::kSunflowerKind)) {
            continue;
        }
        bullet->m_bulletId = 0;
        bullet->m_reportChair = kNoReportChair;
        bullet->setRotation(static_cast<float>(set) * kFullTurn / static_cast<float>(count));
        bullet->setPosition(position);
        ++set;
    }
}

void CGameScene::onBulletBurst(const CMD_S_BulletBurst& record)
{
    // A burst needs its fish in the live list; otherwise nothing happens.
    if (BaseFish* fish = firstWithId(m_pFishManager->m_liveFish, record.nFishID)) {
        burstBullets(fish->getPosition(), record.nChairID, record.nCount);
    }
}

// --- the catch match ---------------------------------------------------------------------------

void CGameScene::flushEventAwards()
{
    // The gone flag is consumed here, so the awards show once each time it is set. A seated chair
    // with a positive match win gets a tray even when m_bAwardShown is set.
    if (!m_pFishManager->m_matchFishGone) {
        return;
    }
    m_pFishManager->m_matchFishGone = false;
    for (int chair = 0; chair < kGameChairCount; ++chair) {
        CCannon* cannon = m_pCannons[chair];
        if (m_seatUsed[chair] != 0 && cannon->m_matchWin > 0) {
            showAward(cannon->m_matchWin, cannon);
        }
    }
}

void CGameScene::showCatchMatchResult()
{
    // Runs while the match closes and the result state is not negative; setting it to -1 at the
    // end makes it run once.
    if (!CatchMatchClosing || m_pFishManager->m_matchResultState < 0) {
        return;
    }
    const bool turned = ownChairOnFarSide();
    for (int chair = 0; chair < kGameChairCount; ++chair) {
        CCannon* cannon = m_pCannons[chair];
        const int rank = cannon->m_matchRank;
        // Only seated chairs ranked 0 to 3 are shown. Ranks 0 to 2 also get the reward added to
        // their score and a flight of kMatchCoinAmount in coins, with the rank as the coin mode.
        if (m_seatUsed[chair] == 0 || rank < 0 || rank > kLastShownRank) {
            continue;
        }
        cannon->showMatchRank(rank);
        cannon->m_bRankShown = true;
        if (rank <= kLastPaidRank) {
            cannon->addScore(cannon->m_matchReward);
            const Vec2 start =
                CatchDisplayRules::matchCoinStart(cannon->m_basePos, static_cast<float>(cannon->m_seatRotation), turned,
                                                  GameRandom::next() % kMatchCoinSpread);
            flyCoins(kMatchCoinAmount, start, cannon, rank);
        }
    }
    m_pFishManager->m_matchResultState = -1;
}
