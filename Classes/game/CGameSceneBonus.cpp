// The game scene's side of the bonus games: starting one beside a chair's cannon, testing bullets
// against its items, and paying and removing it once it has finished.
#include <algorithm>

#include "2d/MenuItem.h"
#include "base/Log.h"
#include "game/BaseFish.h"
#include "game/CBullet.h"
#include "game/CCannon.h"
#include "game/CCannonUILayer.h"
#include "game/CGameScene.h"
#include "game/CSmallGame.h"
#include "game/FishGameGlobals.h"
#include "game/FishManager.h"
#include "handle/ISocketEngine.h"

using reef::Vec2;

namespace {

constexpr int kGameZOrder = 0;
constexpr float kItemHitMargin = 40.0f;     // items are hit this much farther out than fish
// Starfish below this opacity are passed over by hit tests.
constexpr GLubyte kStarfishShownOpacity = 201;  // a starfish fading in counts from this opacity
constexpr float kItemSweepRadius = 200.0f;
// Only an item whose kind is 32 plus the game type is reported, e.g. kind 34 in a game of type 2;
// a hit on any other item still ends the bullet.
constexpr int kFirstItemKind = 32;          // the item kind of game type t is 32 + t

}  // namespace

// No bonus game starts while the formation state is 0 or 1, or while a catch match runs (a match
// state other than -1). None starts either while the chair already plays one.
void CGameScene::onSmallGameStart(const CMD_S_SmallGameStart& record)
{
    const int formation = m_pFishManager->m_formationState;
    if (formation == 0 || formation == 1 || m_pFishManager->m_matchState != -1) {
        return;
    }
    CCannon* cannon = m_pCannons[record.nChairID];
    if (cannon->m_bInBonusGame) {
        return;
    }
    startSmallGame(record.nType, cannon, record.nCount, record.nKind, record.nFishIDs, record.nMultiples);
}

void CGameScene::startSmallGame(int type, CCannon* cannon, int count, int itemKind, const int32_t* ids,
                                const int32_t* multiples)
{
    if (cannon == nullptr || type < CSmallGame::kFreeGame || type >= CSmallGame::kTypeCount) {
        reef::log("CGameScene: bonus game type %d starts nothing", type);
        return;
    }
    // The server's count sizes the free shots and the item arrays of at most 20.
    count = std::clamp(count, 0, CSmallGame::kMaxItems);
    CSmallGame* game = CSmallGame::create();
    if (game == nullptr) {
        return;
    }
    // The free-shot count is set before setup and stays set when setup returns false.
    cannon->m_freeShotCount = count;
    if (!game->setup(type, viewPosition(cannon->m_chair), viewRotation(cannon->m_chair), cannon->m_chair, count, ids, itemKind,
                     multiples)) {
        return;
    }
    // From here the game is listed for hit tests and checkSmallGamesDone, and the cannon counts as
    // busy until that removes it.
    cannon->m_bInBonusGame = true;
    m_pCannonUI->addChild(game, kGameZOrder);
    m_smallGames.pushBack(game);
    // A free game locks the cannon's power and multiple buttons and switches it to free shots.
    if (type == CSmallGame::kFreeGame) {
        cannon->m_pPowerItem->setEnabled(false);
        cannon->m_pMultipleItem->setEnabled(false);
        cannon->m_bFreeShots = true;
    }
}

// Only games flagged finished are handled, and only the first of them each call: erasing it shifts
// the list, so returning keeps the next entry from being skipped. The award shows only for a
// positive total outside a catch match.
void CGameScene::checkSmallGamesDone()
{
    for (ssize_t i = 0; i < m_smallGames.size(); ++i) {
        CSmallGame* game = m_smallGames.at(i);
        if (!game->m_bFinished) {
            continue;
        }
        game->unscheduleUpdate();
        CCannon* cannon = m_pCannons[std::clamp(game->m_chair, 0, kGameChairCount - 1)];
        if (game->m_totalScore > 0 && m_pFishManager->m_matchState < 0) {
            showAward(game->m_totalScore, cannon);
        }
        for (BaseFish* item : game->m_items) {
            item->removeFromParent();
        }
        game->m_items.clear();
        if (game->m_pictures[CSmallGame::kSignPicture] != nullptr) {
            game->m_pictures[CSmallGame::kSignPicture]->removeFromParent();
        }
        // The picture pointers are cleared before the node's children go, so nothing keeps
        // pointing at removed nodes.
        std::fill(std::begin(game->m_pictures), std::end(game->m_pictures), nullptr);
        game->m_bFinished = false;
        cannon->m_bInBonusGame = false;
        game->removeAllChildren();
        game->removeFromParent();
        m_smallGames.erase(i);
        return;  // one game per frame
    }
}

// Only unfinished games whose hit chair is the cannon's chair are tested. The first item hit ends
// the bullet and returns true. A free game has no items: it is marked finished once the cannon has
// no free shots left, for checkSmallGamesDone to pay.
bool CGameScene::checkSmallGameHit(CCannon* cannon, CBullet* bullet)
{
    const Vec2 at = bullet->getPosition();
    for (ssize_t g = 0; g < m_smallGames.size(); ++g) {
        CSmallGame* game = m_smallGames.at(g);
        if (game->m_bFinished || game->m_hitChair != cannon->m_chair) {
            continue;
        }
        if (game->m_type == CSmallGame::kFreeGame) {
            if (cannon->m_freeShotCount == 0) {
                game->m_bFinished = true;
            }
            continue;
        }
        if (game->m_bIntro) {
            continue;
        }
        for (BaseFish* item : game->m_items) {
            if (item->lifeState != CSmallGame::kItemInPlay ||
                (game->m_type == CSmallGame::kStarfish && item->getOpacity() < kStarfishShownOpacity)) {
                continue;
            }
            // The bonus games live in the upright cannon layer.
            Vec2 position = item->getPosition();
            // Example: on a 720-point-high screen an item at y 100 is tested at y 620.
            if (ownChairOnFarSide()) {
                position.y = ScreenSize.height - position.y;
            }
            // Written so that a distance that is not a number misses.
            if (!(position.distance(at) <= bullet->m_hitRadius + kItemHitMargin)) {
                continue;
            }
            // The bullet's multiple is recorded on the item whether or not this client reports the
            // hit.
            item->hitMultiple = bullet->m_multiple;
            // A hit is reported when it is the own cannon's or when the bullet's report chair is
            // the own chair; other hits only end the bullet.
            const bool reports = cannon->m_chair == SelfChairID || bullet->m_reportChair == SelfChairID;
            if (reports && item->kind == kFirstItemKind + game->m_type) {
                const auto chair = static_cast<uint16_t>(cannon->m_chair);
                // A special bullet asks for a sweep with the cannon's special multiple. Any other
                // bullet sends one catch naming just this item, with the remaining slots -1.
                if (bullet->m_visualKind == CBullet::kSpecialKind) {
                    reportSweepSmallGame(chair, bullet->m_fireKind, bullet->m_bulletId, cannon->m_specialMultiple,
                                         item, bullet->m_shotMode, static_cast<int>(g));
                } else {
                    const int32_t ids[kCatchFishSlots] = {item->fishId, -1, -1, -1, -1};
                    const CMD_C_CatchFish record =
                        makeCatchFish(chair, ids, bullet->m_fireKind, bullet->m_bulletId, bullet->m_multiple,
                                      cannon->m_power, static_cast<uint8_t>(bullet->m_shotMode));
                    sendToRoom(kGameMainCommand, SUB_C_CATCH_FISH, &record, sizeof(record));
                }
            }
            endBullet(bullet);
            return true;
        }
    }
    return false;
}

// Collects the other visible items of game `gameIndex` within 200 points of `item`, at most
// kSweepFishMax. Each is marked reported and sent with `item` in one sweep request. An index
// outside the list sends nothing.
void CGameScene::reportSweepSmallGame(uint16_t chair, int fireKind, int bulletId, int multiple, BaseFish* item,
                                      int shotMode, int gameIndex)
{
    if (gameIndex < 0 || gameIndex >= static_cast<int>(m_smallGames.size())) {
        return;
    }
    const Vec2 at = item->getPosition();
    const CSmallGame* game = m_smallGames.at(gameIndex);
    int32_t further[kSweepFishMax];
    int count = 0;
    for (BaseFish* p : game->m_items) {
        if (count >= kSweepFishMax) {
            break;
        }
        if (p == item || !p->isVisible() || !(p->getPosition().distance(at) <= kItemSweepRadius)) {
            continue;
        }
        p->reported = 1;
        further[count++] = p->fishId;
    }
    sendSweepRecord(chair, fireKind, bulletId, multiple, item, shotMode, further, count);
}
