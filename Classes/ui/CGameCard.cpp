/*
 * Builds the game-card screen on the shared recharge frame and submits the card's number and
 * password as an order. init marks the game-card channel, looks up the provider's channel id, and
 * adds the panel, two input boxes and two fields of up to 64 characters. The confirm acts only on
 * a finished tap and only when refuseWhilePending lets it through, and it passes the two fields
 * found by name to submitCardOrder.
 */
#include "ui/CGameCard.h"

#include "base/Log.h"
#include "ui/CTelHttpClient.h"
#include "ui/PayScreenParts.h"
#include "ui/TextField.h"

using namespace reef;
using Parts = PayScreenParts;

namespace {

constexpr const char* kNumberName = "GameCard_numberId";
constexpr const char* kPasswordName = "GameCard_password";
const Vec2 kPanelAt(422, 376);

}  // namespace

Scene* CGameCard::scene()
{
    return Parts::sceneHolding<CGameCard>("CGameCard");
}

CGameCard* CGameCard::create()
{
    return PayScreenParts::createNode<CGameCard>();
}

bool CGameCard::init()
{
    if (!CTelPay::init()) {
        return false;
    }
    selectPayItem(kGameCard);
    // The channel id for kProvider is looked up as the screen opens and stored narrowed to
    // int16_t.
    m_channelId = static_cast<int16_t>(CTelHttpClient::getInstance()->GetPayChannelId(kProvider));
    // The panel's foot is below the password's box (from y 394), so that the panel holds both rows.
    Parts::addSprite(this, "ui/pay/gamecard_content.start", kPanelAt, 3, "GameCard_content");
    Parts::addSprite(this, "ui/pay/input.start", Vec2(602, 480), 3, "GameCard_input1");
    Parts::addSprite(this, "ui/pay/input.start", Vec2(600, 394), 3, "GameCard_input2");
    // The fields go in at z 4, above the input boxes at z 3 that they lie on, and are found later
    // by these names.
    Parts::addField(this, Vec2(600, 480), 4, kNumberName, kCardFieldLength, false);
    Parts::addField(this, Vec2(600, 395), 4, kPasswordName, kCardFieldLength, true);
    return true;
}

void CGameCard::confirmPayTouch(Ref*, TouchType type)
{
    if (type != TouchType::ENDED || refuseWhilePending()) {
        return;
    }
    log("CGameCard::confirmPayTouch");
    // The card carries its value: total fee 0, the channel's first custom fee.
    if (submitCardOrder(dynamic_cast<ui::TextField*>(getChildByName(kNumberName)),
                        dynamic_cast<ui::TextField*>(getChildByName(kPasswordName)), false, 0, 0)) {
        // The end log is written only when submitCardOrder reports success.
        log("CGameCard::confirmPayTouch end");
    }
}
