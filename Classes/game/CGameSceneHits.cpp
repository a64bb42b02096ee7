// Hit detection and catch requests of the game scene: every frame each chair's flying bullets are
// tested against the fish; a hit ends the bullet, and when this client reports that bullet the
// server is told which fish were hit.
#include <algorithm>
#include <cmath>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/ScaleTo.h"
#include "audio/SimpleAudioEngine.h"
#include "game/BaseFish.h"
#include "game/CBullet.h"
#include "game/CCannon.h"
#include "game/CGameScene.h"
#include "game/FishGameGlobals.h"
#include "game/FishManager.h"
#include "game/SheetFrames.h"
#include "handle/GameAssetConstants.h"
#include "handle/ISocketEngine.h"

using reef::Vec2;

namespace {

// Tests flying bullets against fish and sends catch requests to the room. testBullets looks at one
// chair's armed, flying bullets and stops at the first bullet that hits. It may slow the fish,
// plays the hit, passes the hit to reportHit when this client is responsible for it, and then ends
// the bullet. reportHit chooses a request from the bullet's visual kind and the role of the hit
// fish. Ordinary catches gather nearby fish, and every sweep request goes through sendSweep and
// sendSweepRecord. endBullet shows a net or particle and lowers the owning cannon's in-flight
// count. kNeighbourRadii is indexed by bullet visual kind.
constexpr float kNeighbourRadii[kBulletVisualKinds] = {65, 75, 90, 100, 110, 120, 130, 140, 45, 45, 45};
constexpr int kNeighboursMax = 4;          // further fish of an ordinary catch
constexpr float kSweepNearRadius = 200.0f;
constexpr int kBigMultiple = 100;          // hit fish this valuable slow down
constexpr int kFlockGroup = 6;
constexpr int kNearSweepGroupsUpTo = 3;
constexpr int kSmallMultipleUpTo = 9;
constexpr int kSweepKindsUpTo = 37;
constexpr int kSameKindOffset = 23;
constexpr int kBlastEffect = 1;  // "effect/blast.mp3"
constexpr int kNetZOrder = 3;
constexpr float kNetGrowSeconds = 0.35f;
constexpr float kNetShownSeconds = 0.4f;
constexpr float kNetScaleExtra = 0.01f;
constexpr int kLastNetKind = 7;
constexpr float kSpecialHitScale = 1.5f;
constexpr int kSpecialHitMovement = 5;  // movement "6"

// Roles come only from roleOf, which maps a fish kind to one of these values.
enum class FishRole { SweepAll, SweepSmall, SweepSameKind, Ordinary, None };

// Kinds 17–21 sweep all fish and kind 16 sweeps small fish. Kinds 23–31 sweep one other kind,
// kinds below 16 plus 22 and 32 are ordinary, and every other kind (33 and up) gets None. For
// example, kind 25 maps to SweepSameKind and kind 40 maps to None.
FishRole roleOf(int kind)
{
    if (kind >= 17 && kind <= 21) {
        return FishRole::SweepAll;
    }
    if (kind == 16) {
        return FishRole::SweepSmall;
    }
    if (kind >= 23 && kind <= 31) {
        return FishRole::SweepSameKind;
    }
    if (kind < 16 || kind == 22 || kind == 32) {
        return FishRole::Ordinary;
    }
    return FishRole::None;
}

bool isLivingOnScreen(BaseFish* fish)
{
    return fish->lifeState == BaseFish::kAlive && fish->isOnScreen(fish);
}

}  // namespace

// For a kind that isVisualKind rejects the radius is 0, so an ordinary catch then counts only fish
// at exactly the hit fish's position as neighbours.
float CGameScene::neighbourRadius(int visualKind)
{
    return CBullet::isVisualKind(visualKind) ? kNeighbourRadii[visualKind] : 0.0f;
}

void CGameScene::testBullets(int chair)
{
    CCannon* cannon = m_pCannons[chair];
    for (CBullet* bullet : cannon->m_bullets) {
        // Null slots, bullets that are no longer flying and unarmed bullets never hit.
        if (bullet == nullptr || bullet->m_state != CBullet::kFlying || !bullet->m_bArmed) {
            continue;
        }
        // A hit found by checkSmallGameHit ends this chair's tests for this frame, just like a
        // fish hit.
        if (checkSmallGameHit(cannon, bullet)) {
            return;  // one hit per chair and frame
        }
        BaseFish* fish = m_pFishManager->fishAt(bullet->getPosition(), bullet->m_hitRadius);
        if (fish == nullptr) {
            continue;
        }
        // Only fish worth at least 100 are slowed, and only while no formation runs (formation
        // state below zero). Both move speed and turn speed become hitSpeed.
        if (fish->multiple >= kBigMultiple && m_pFishManager->m_formationState < 0) {
            fish->speed = fish->hitSpeed;
            fish->turnSpeed = fish->hitSpeed;
        }
        fish->playHit(fish->kind);
        // Every client shows the hit, but only the client whose own chair fired, or the client the
        // bullet names as reporter, sends a request.
        if (chair == SelfChairID || bullet->m_reportChair == SelfChairID) {
            reportHit(cannon, bullet, fish);
        }
        endBullet(bullet);
        return;  // one hit per chair and frame
    }
}

void CGameScene::reportHit(CCannon* cannon, CBullet* bullet, BaseFish* fish)
{
    const auto chair = static_cast<uint16_t>(cannon->m_chair);
    const int fireKind = bullet->m_fireKind;
    const int id = bullet->m_bulletId;
    const int mode = bullet->m_shotMode;
    // A special bullet always sweeps around the hit point, whatever the hit fish's role. It
    // reports the cannon's special multiple instead of the bullet's.
    if (bullet->m_visualKind == CBullet::kSpecialKind) {
        // Fish are taken from the formation list only while the formation state is 0 or 1 and the
        // group type is at most 3; otherwise they come from the live fish.
        const bool formationList = (m_pFishManager->m_formationState == 0 || m_pFishManager->m_formationState == 1) &&
                                   m_pFishManager->m_groupType <= kNearSweepGroupsUpTo;
        reportSweepNear(chair, fireKind, id, cannon->m_specialMultiple, fish, mode,
                        formationList ? m_pFishManager->m_formationFish : m_pFishManager->m_liveFish);
        audio::SimpleAudioEngine::getInstance()->playEffect(kEffectFiles[kBlastEffect].c_str(), false, 1.0f, 0.0f,
                                                            1.0f);
        return;
    }
    switch (roleOf(fish->kind)) {
    case FishRole::SweepAll:
        reportSweepAll(chair, fireKind, id, bullet->m_multiple, fish, mode);
        break;
    case FishRole::SweepSmall:
        reportSweepSmall(chair, fireKind, id, bullet->m_multiple, fish, mode);
        break;
    case FishRole::SweepSameKind:
        reportSweepSameKind(chair, fireKind, id, bullet->m_multiple, fish, mode);
        break;
    case FishRole::Ordinary:
        reportCatch(cannon, bullet, fish);
        break;
    // Kinds with no role send nothing, but testBullets still ends the bullet.
    case FishRole::None:
        break;
    }
}

void CGameScene::reportCatch(CCannon* cannon, CBullet* bullet, BaseFish* fish)
{
    const auto chair = static_cast<uint16_t>(cannon->m_chair);
    // Each slot starts at -1. Slot 0 holds the hit fish, and neighbours fill slots 1 upward, so
    // kCatchFishSlots must exceed kNeighboursMax. kind0 and kind9 collect only neighbour IDs,
    // starting at slot 0.
    int32_t ids[kCatchFishSlots];
    int32_t multiples[kCatchFishSlots];
    int32_t kind0[kCatchFishSlots];
    int32_t kind9[kCatchFishSlots];
    std::fill(std::begin(ids), std::end(ids), -1);
    std::fill(std::begin(multiples), std::end(multiples), -1);
    std::fill(std::begin(kind0), std::end(kind0), -1);
    std::fill(std::begin(kind9), std::end(kind9), -1);
    ids[0] = fish->fishId;
    multiples[0] = fish->multiple;
    int found = 0;
    int found0 = 0;
    int found9 = 0;
    const float radius = neighbourRadius(bullet->m_visualKind);
    const Vec2 at = fish->getPosition();
    for (BaseFish* p : m_pFishManager->m_liveFish) {
        if (found >= kNeighboursMax) {
            break;
        }
        // Written so that a distance that is not a number misses.
        if (p == fish || !(p->getPosition().distance(at) <= radius) || !isLivingOnScreen(p)) {
            continue;
        }
        // A sweep-role neighbour turns the whole catch into that sweep, with the neighbour as the
        // main fish, and no catch request is sent. Ordinary and None neighbours are both counted.
        switch (roleOf(p->kind)) {
        case FishRole::SweepAll:
            reportSweepAll(chair, bullet->m_fireKind, bullet->m_bulletId, bullet->m_multiple, p, bullet->m_shotMode);
            return;
        case FishRole::SweepSmall:
            reportSweepSmall(chair, bullet->m_fireKind, bullet->m_bulletId, bullet->m_multiple, p, bullet->m_shotMode);
            return;
        case FishRole::SweepSameKind:
            reportSweepSameKind(chair, bullet->m_fireKind, bullet->m_bulletId, bullet->m_multiple, p,
                                bullet->m_shotMode);
            return;
        default:
            break;
        }
        ++found;
        ids[found] = p->fishId;
        multiples[found] = p->multiple;
        if (p->kind == 9) {
            kind9[found9++] = p->fishId;
        } else if (p->kind == 0) {
            kind0[found0++] = p->fishId;
        }
    }
    const int32_t* send = ids;
    // In flock group 6 the record carries the kind-0 neighbours if there are any, otherwise the
    // kind-9 neighbours, otherwise the full list. The first two lists leave out the hit fish
    // itself.
    if (m_pFishManager->m_groupType == kFlockGroup) {
        send = found0 > 0 ? kind0 : found9 > 0 ? kind9 : ids;
    } else {
        orderByMultiple(ids, multiples);
    }
    int32_t sent[kCatchFishSlots];
    // The chosen list is copied so the record always receives kCatchFishSlots values, with -1 in
    // unused slots.
    std::copy(send, send + kCatchFishSlots, sent);
    const CMD_C_CatchFish record = makeCatchFish(chair, sent, bullet->m_fireKind, bullet->m_bulletId,
                                                 bullet->m_multiple, cannon->m_power,
                                                 static_cast<uint8_t>(bullet->m_shotMode));
    sendToRoom(kGameMainCommand, SUB_C_CATCH_FISH, &record, sizeof(record));
}

// Sorts ascending by multiple and swaps the IDs along with their multiples. For example, multiples
// {20,5,8,-1,-1} become {5,8,20,-1,-1}. Filled slots come first, and a -1 slot is never moved in
// front of them.
void CGameScene::orderByMultiple(int32_t (&ids)[kCatchFishSlots], int32_t (&multiples)[kCatchFishSlots])
{
    for (int i = 0; i < kCatchFishSlots - 1; ++i) {
        for (int j = i + 1; j < kCatchFishSlots; ++j) {
            if (multiples[j] != -1 && multiples[i] > multiples[j]) {
                std::swap(multiples[i], multiples[j]);
                std::swap(ids[i], ids[j]);
            }
        }
    }
}

// --- sweep requests ----------------------------------------------------------------------------

void CGameScene::sendSweep(uint16_t chair, int fireKind, int bulletId, int multiple, BaseFish* fish, int shotMode,
                           const reef::Vector<BaseFish*>& list, const std::function<bool(BaseFish*)>& keep)
{
    // Collects at most kSweepFishMax IDs in list order. The hit fish, fish off screen, dead fish,
    // fish with IDs ≤ 0 and fish the filter rejects are skipped.
    int32_t further[kSweepFishMax];
    int count = 0;
    for (BaseFish* p : list) {
        if (count >= kSweepFishMax) {
            break;
        }
        if (p == fish || !p->isOnScreen(p) || p->lifeState != BaseFish::kAlive || p->fishId <= 0 || !keep(p)) {
            continue;
        }
        // Each listed fish is flagged as reported before the request is sent.
        p->reported = 1;
        further[count++] = p->fishId;
    }
    sendSweepRecord(chair, fireKind, bulletId, multiple, fish, shotMode, further, count);
}

void CGameScene::sendSweepRecord(uint16_t chair, int fireKind, int bulletId, int multiple, BaseFish* fish, int shotMode,
                                 const int32_t* further, int count)
{
    m_sweepRequest = makeCatchSweepFish(chair, fish->fishId, fish->kind, fireKind, bulletId, multiple, further, count,
                                        static_cast<uint8_t>(shotMode));
    sendToRoom(kGameMainCommand, SUB_C_CATCH_SWEEP_FISH, &m_sweepRequest, sizeof(m_sweepRequest));
    // The member is cleared after each send so it never holds the previous request.
    m_sweepRequest = CMD_C_CatchSweepFish{};
}

void CGameScene::reportSweepNear(uint16_t chair, int fireKind, int bulletId, int multiple, BaseFish* fish,
                                 int shotMode, const reef::Vector<BaseFish*>& list)
{
    const Vec2 at = fish->getPosition();
    // Keeps fish within 200 units of the hit fish's position at the time of the hit.
    sendSweep(chair, fireKind, bulletId, multiple, fish, shotMode, list,
              [&](BaseFish* p) { return p->getPosition().distance(at) <= kSweepNearRadius; });
}

void CGameScene::reportSweepAll(uint16_t chair, int fireKind, int bulletId, int multiple, BaseFish* fish,
                                int shotMode)
{
    sendSweep(chair, fireKind, bulletId, multiple, fish, shotMode, m_pFishManager->m_liveFish,
              [](BaseFish* p) { return roleOf(p->kind) != FishRole::SweepAll && p->kind <= kSweepKindsUpTo; });
}

void CGameScene::reportSweepSmall(uint16_t chair, int fireKind, int bulletId, int multiple, BaseFish* fish,
                                  int shotMode)
{
    sendSweep(chair, fireKind, bulletId, multiple, fish, shotMode, m_pFishManager->m_liveFish,
              [](BaseFish* p) { return p->multiple <= kSmallMultipleUpTo; });
}

void CGameScene::reportSweepSameKind(uint16_t chair, int fireKind, int bulletId, int multiple, BaseFish* fish,
                                     int shotMode)
{
    // The target kind is the hit kind minus 23; for example, kind 25 sweeps kind-2 fish.
    const int sameKind = fish->kind - kSameKindOffset;
    sendSweep(chair, fireKind, bulletId, multiple, fish, shotMode, m_pFishManager->m_liveFish,
              [sameKind](BaseFish* p) { return p->kind == sameKind; });
}

// --- ending a bullet ---------------------------------------------------------------------------

void CGameScene::endBullet(CBullet* bullet)
{
    const int kind = bullet->m_visualKind;
    bullet->playEnd(kind);
    // Visual kinds 0–7 show a net at the bullet's current scale, and the special kind shows a
    // particle burst at scale 1.5.
    if (kind >= 0 && kind <= kLastNetKind) {
        showNet(bullet->getPosition(), bullet->getScale());
    } else if (kind == CBullet::kSpecialKind) {
        ParticleEffect(bullet->getPosition(), kSpecialHitScale, kDigitTexts[kSpecialHitMovement]);
    }
    // A sunflower bullet leaves the in-flight count unchanged. Otherwise the owner chair is
    // clamped into range and the count never drops below zero.
    if (kind != CBullet::kSunflowerKind) {
        CCannon* cannon = m_pCannons[std::clamp(bullet->m_chair, 0, kGameChairCount - 1)];
        cannon->m_inFlight = std::max(0, cannon->m_inFlight - 1);
    }
}

void CGameScene::showNet(const Vec2& at, float scale)
{
    reef::Sprite* net = SheetFrames::sprite("Ring1.png");
    net->setPosition(at);
    addChild(net, kNetZOrder);
    // The net grows to its scale plus 0.01 over 0.35 s, stays for 0.4 s and then removes itself
    // from the scene.
    net->runAction(reef::Sequence::create(reef::ScaleTo::create(kNetGrowSeconds, scale + kNetScaleExtra),
                                          reef::DelayTime::create(kNetShownSeconds),
                                          reef::CallFunc::create([net] { net->removeFromParent(); }),
                                          nullptr));
}
