// The game scene's side of the game messages: what each record that passed the dispatcher's
// guards does to the fish, the cannons, the HUD and the scene's state.
#include <algorithm>
#include <cstring>

#include "2d/Label.h"
#include "base/Log.h"
#include "game/CCannon.h"
#include "game/CGameScene.h"
#include "game/CPlayUI.h"
#include "game/CScrollText.h"
#include "game/FishGameGlobals.h"
#include "game/FishManager.h"
#include "game/GameClock.h"
#include "handle/ClientKernel.h"
#include "handle/IClientUserItem.h"
#include "handle/TextEncoding.h"
#include "handle/UserManage.h"

using reef::Vec2;

namespace {

// Applies game messages to the scene. Callback hands each message to m_dispatcher, which calls the
// on… handlers below. The handlers update the fish manager, the cannons, the play UI and the
// shared globals SelfChairID, ChairScore and SceneIndex. Several handlers ignore a record while a
// formation runs (formation state not -1). onSeated, onOwnSeat and onShowInfo can end the wait for
// a seat by setting m_seatWaitSinceMs to -1.
constexpr uint32_t kOwnSeatStatus = 5;  // the user list's status of a seated player
constexpr size_t kShownNickBytes = 32;  // the first 16 characters of a nickname are shown

bool isChair(int chair)
{
    return chair >= 0 && chair < kGameChairCount;
}

}  // namespace

bool CGameScene::Callback(uint16_t main, uint16_t sub, const void* data, int size)
{
    return m_dispatcher.dispatch(main, sub, data, size);
}

bool CGameScene::isSeatOccupied(int chair) const
{
    // The range check comes first, so an out-of-range chair is never used as an index.
    return isChair(chair) && m_seatUsed[chair] != 0;
}

uint32_t CGameScene::kernelSelfChair() const
{
    return CClientKernel::getInstance()->GetSelfChairID();
}

void CGameScene::onMessageTaken()
{
    // The kernel's chair ID is truncated to 16 bits.
    m_selfChair = static_cast<uint16_t>(CClientKernel::getInstance()->GetSelfChairID());
}

void CGameScene::endSceneSwitching()
{
    stopScrollNotice();
    m_bSceneSwitching = false;
}

void CGameScene::onFishTraces(const CMD_S_FishTrace* records, int count)
{
    // Traces are accepted only when no formation runs or the group type is 4.
    if (m_pFishManager->m_formationState != -1 && m_pFishManager->m_groupType != 4) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        Vec2 points[kPathPoints];
        for (int p = 0; p < kPathPoints; ++p) {
            // The path holds flat x,y pairs, so point p comes from entries 2p and 2p+1.
            points[p] = Vec2(records[i].fPath[2 * p], records[i].fPath[2 * p + 1]);
        }
        m_pFishManager->addServerFish(static_cast<int>(records[i].nKind), points, records[i].nFishID);
    }
}

void CGameScene::onExchange(const CMD_S_ExchangeFishScore& record)
{
    const int chair = record.wChairID;
    CCannon* cannon = m_pCannons[chair];
    // ChairScore mirrors the cannon's score after the change. The own gold display is refreshed on
    // every exchange, whichever chair changed.
    cannon->addScore(record.lScoreChange);
    ChairScore[chair] = cannon->m_score;
    if (isChair(SelfChairID)) {
        showOwnGold(ChairScore[SelfChairID]);
    }
    m_userGold[chair] = record.lGold;
}

void CGameScene::onUserFire(const CMD_S_UserFire& record)
{
    CCannon* cannon = m_pCannons[record.wChairID];
    // In normal mode, special-kind shots are dropped and all other shots fire. In special mode a
    // special shot fires and turns the turret. Any other shot only stores its angle and sets
    // m_bSpecialDue, and while that flag is set every shot record for this cannon is dropped.
    if (!cannon->m_bSpecialMode) {
        if (record.nFireKind == kFireKindSpecial) {
            return;
        }
        cannon->fire(record.fAngle, record.nMultiple, record.wChairID, record.nFireKind, record.nBulletID,
                     record.wReportChair);
        cannon->showShot(record.nFireKind, record.nMultiple, record.fAngle);
    } else if (!cannon->m_bSpecialDue) {
        if (record.nFireKind == kFireKindSpecial) {
            cannon->fire(record.fAngle, record.nMultiple, record.wChairID, record.nFireKind, record.nBulletID,
                         record.wReportChair);
            cannon->m_pTurret->setRotation(record.fAngle);
        } else {
            cannon->m_aim = record.fAngle;
            cannon->m_bSpecialDue = true;
        }
    }
}

void CGameScene::onFormationStart(const SceneStart& start)
{
    // A formation start is ignored unless BackgroundSwitchState is -1.
    if (BackgroundSwitchState != -1) {
        return;
    }
    SceneIndex = start.sceneIndex;
    SceneSlideDirection = start.slideDirection;
    m_pFishManager->startFormation(start.type, start.kinds, start.ids, start.fishCount);
}

void CGameScene::onGroupStart(const SceneStart& start)
{
    m_pFishManager->startGroup(start.type, start.kinds, start.ids, start.fishCount);
}

void CGameScene::onShowInfo(const CMD_S_UserShowInfo& record)
{
    for (int chair = 0; chair < kGameChairCount; ++chair) {
        m_seatUsed[chair] = record.cbSeatUsed[chair];
        uint8_t nick[sizeof(record.szNickName[0])];
        std::memcpy(nick, record.szNickName[chair], sizeof(nick));
        // The nickname is converted from the first 32 bytes of its field.
        m_pPlayUI->m_nickNames[chair] = wa2u(nick, kShownNickBytes);
        CCannon* cannon = m_pCannons[chair];
        const int64_t reported = record.lScore[chair];  // by value: the record is packed
        // A negative reported score is shown as 0.
        const int64_t score = reported < 0 ? 0 : reported;
        // While CatchMatchClosing is set, the cannon keeps its current score.
        if (!CatchMatchClosing) {
            cannon->m_score = score;
        }
        cannon->m_energy = record.fEnergy[chair];
        // The nickname label is updated only when it is a Label.
        if (auto* label = dynamic_cast<reef::Label*>(cannon->m_pNickLabel)) {
            label->setString(m_pPlayUI->m_nickNames[chair]);
        }
        const bool occupied = m_seatUsed[chair] != 0;
        cannon->setVisible(occupied);
        for (reef::Node* label : numberLabels(cannon)) {
            label->setVisible(occupied);
        }
        // Empty seats also reset their cannon's display.
        if (!occupied) {
            cannon->resetDisplay();
        }
    }
    if (isChair(SelfChairID)) {
        ChairScore[SelfChairID] = m_pCannons[SelfChairID]->m_score;
    }
    // After a reconnect a player list that shows the own chair taken names the seat again, as the
    // own seat record does: the wait for it ends here too.
    const uint32_t ownChair = kernelSelfChair();
    if (!SeatInfoPending && ownChair < static_cast<uint32_t>(kGameChairCount) && m_seatUsed[ownChair] != 0) {
        m_seatWaitSinceMs = -1;
    }
}

void CGameScene::onSeated(const CMD_S_UserShowInfo& record)
{
    m_seatWaitSinceMs = -1;
    m_pPlayUI->setOwnName(m_pPlayUI->m_nickNames[SelfChairID]);
    if (IClientUserItem* self = CClientKernel::getInstance()->GetSelfUserItem()) {
        m_userGold[SelfChairID] = self->GetUserScore();
    }
    sendExchangeRequest();
    showOwnGold(ChairScore[SelfChairID]);
    SceneIndex = record.nSceneIndex;
    setBackground(SceneIndex, 0);
    m_pLoadingBg->setVisible(false);
    // When the own chair sits on the far side, the view is flipped so that chair appears nearest.
    if (ownChairOnFarSide()) {
        flipView();
    }
    ChairScore[SelfChairID] = m_pCannons[SelfChairID]->m_score;
}

void CGameScene::onOwnSeat(const CMD_S_QueryMeTableInfo& record)
{
    CClientKernel* kernel = CClientKernel::getInstance();
    if (IClientUserItem* self = kernel->GetSelfUserItem()) {
        // The user list records the player as seated at the reported table and chair.
        kernel->GetUserManage()->UpdateUserStatus(self->GetUserID(), record.wTableID, record.wChairID,
                                                  kOwnSeatStatus);
    }
    // After a reconnect the room names the seat again: the wait for it ends here.
    if (!SeatInfoPending && kernel->GetSelfChairID() < static_cast<uint32_t>(kGameChairCount)) {
        m_seatWaitSinceMs = -1;
    }
}

void CGameScene::onFishSchool(const CMD_S_FishSchool& record)
{
    // Schools are accepted only when no formation runs.
    if (m_pFishManager->m_formationState != -1) {
        return;
    }
    Vec2 points[kPathPoints];
    for (int p = 0; p < kPathPoints; ++p) {
        points[p] = Vec2(record.fPath[2 * p], record.fPath[2 * p + 1]);
    }
    uint32_t kinds[kSchoolFishMax];
    int32_t ids[kSchoolFishMax];
    // Fixed-size copies of the kind and ID arrays are handed to addSchool, together with the count
    // from the record.
    std::memcpy(kinds, record.nKinds, sizeof(kinds));
    std::memcpy(ids, record.nFishIDs, sizeof(ids));
    m_pFishManager->addSchool(kinds, points, record.nShape, ids, record.nCount, record.fTurnStep);
}

void CGameScene::onSpecialCannon(const CMD_S_SpecialCannon& record)
{
    CCannon* cannon = m_pCannons[record.nChairID];
    // A special cannon that is already active is not restarted.
    if (!cannon->m_bSpecialMode) {
        cannon->startSpecial(record.nMultiple);
    }
}

void CGameScene::onFishSplit(const CMD_S_FishSplit& record)
{
    // Splits are ignored while the formation state is 0 or 1.
    if (m_pFishManager->m_formationState == 0 || m_pFishManager->m_formationState == 1) {
        return;
    }
    m_pFishManager->queueSplit(record);
}

void CGameScene::onCatchMatchStart(const CMD_S_CatchMatchStart& record)
{
    m_pFishManager->startCatchMatch(record.nCount, record.nFirstID, record.nKind);
}

void CGameScene::onCatchMatchResult(const CMD_S_CatchMatchResult& record)
{
    // A result is ignored when no catch match is active (match state below zero). Otherwise every
    // chair's rank and reward are stored.
    if (m_pFishManager->m_matchState < 0) {
        return;
    }
    m_pFishManager->m_matchResultState = 1;
    for (int chair = 0; chair < kGameChairCount; ++chair) {
        m_pCannons[chair]->m_matchRank = record.nRank[chair];
        m_pCannons[chair]->m_matchReward = record.nReward[chair];
    }
}
