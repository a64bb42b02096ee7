/*
 * Runs the phone-card recharge screen on CTelPay. init finds the channel by kProvider, takes its
 * exchange ratio and its first card value, and fills the amount picker's choices for the first
 * carrier. It then builds three carrier tabs, three input rows, and the amount and gold texts. A
 * carrier touch swaps the tab pictures and refills the choices, and a picked amount updates the
 * amount and gold texts. Confirm reads the shown amount back, turns it into fen, and passes it
 * with the card fields and the carrier to submitCardOrder.
 */
#include "ui/CTelCard.h"

#include <algorithm>
#include "2d/EventDispatcher.h"
#include "2d/Label.h"
#include "2d/Sprite.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Touch.h"
#include "ui/CTelHttpClient.h"
#include "ui/PayAmounts.h"
#include "ui/PayScreenParts.h"
#include "ui/Text.h"
#include "ui/TextField.h"

using namespace reef;
using Parts = PayScreenParts;

namespace {

struct Carrier {
    const char* background;
    Vec2 backgroundPosition;
    const char* label;
    Vec2 labelPosition;
};
// Indexed by carrier number 0..2, which matches m_carrier, the channel's customFee entries and the
// handlers in init. label is the name of the carrier's caption node.
const Carrier kCarriers[CTelCard::kCarrierCount] = {
    {"tel_yidong", Vec2(406, 504), "tel_pay_mark_1", Vec2(526, 539)},
    {"tel_dianxin", Vec2(679, 504), "tel_pay_mark_2", Vec2(799, 539)},
    {"tel_liantong", Vec2(949, 504), "tel_pay_mark_3", Vec2(1069, 539)},
};
constexpr const char* kChosenImage = "ui/pay/Btn_bg_click_ok.start";
constexpr const char* kOtherImage = "ui/pay/Btn_bg_noclick.start";
constexpr const char* kCreditName = "tel_credit";
constexpr const char* kNumberName = "tel_cardNumber";
constexpr const char* kPasswordName = "tel_password";
constexpr const char* kGoldName = "tel_gold";
constexpr int kFenPerYuan = 100;
const Vec2 kPanelAt(405, 150);

}  // namespace

Scene* CTelCard::scene()
{
    return Parts::sceneHolding<CTelCard>("CTelCard");
}

CTelCard* CTelCard::create()
{
    return PayScreenParts::createNode<CTelCard>();
}

// Builds the picker's choices from the current channel's fee entry for this carrier. Integer
// division drops any fen below a whole yuan: 5000 becomes 50 and 150 becomes 1. A negative option
// count clamps to 0 and gives an empty picker.
void CTelCard::fillChoices(int carrier)
{
    const tagPayChannel& channel = CTelHttpClient::getInstance()->GetPayChannel(m_channelId);
    const tagPayCustomFee& fee = channel.customFee[carrier];
    // Card values are in fen; the picker lists yuan. Only as many as the picker has slots.
    int32_t yuan[kPayAmountSlots] = {};
    const int32_t count = std::clamp(fee.optionCount, 0, kPayAmountSlots);
    for (int32_t i = 0; i < count; ++i) {
        yuan[i] = fee.options[i] / kFenPerYuan;
    }
    PayAmountChoices.assign(yuan, count);
}

bool CTelCard::init()
{
    if (!CTelPay::init()) {
        return false;
    }
    selectPayItem(kTelCard);
    CTelHttpClient* client = CTelHttpClient::getInstance();
    // When no channel has the provider, GetPayChannelId logs and gives 0, and GetPayChannel then
    // gives a default-constructed channel.
    m_channelId = static_cast<int16_t>(client->GetPayChannelId(kProvider));
    m_carrier = 0;
    const tagPayChannel& channel = client->GetPayChannel(m_channelId);
    m_ratio = channel.exchangeRatio;
    // Without custom fees, m_amount keeps the value it already had.
    if (channel.customFeeEnable) {
        m_amount = channel.customFee[0].options[0] / kFenPerYuan;
    }
    fillChoices(0);

    using Handler = bool (CTelCard::*)(Touch*, Event*);
    const Handler handlers[kCarrierCount] = {&CTelCard::yidongTouch, &CTelCard::dianxinTouch,
                                             &CTelCard::liantongTouch};
    EventListenerTouchOneByOne* first = nullptr;
    for (int i = 0; i < kCarrierCount; ++i) {
        Sprite* background = Parts::addSprite(this, i == 0 ? kChosenImage : kOtherImage,
                                              kCarriers[i].backgroundPosition, 3, kCarriers[i].background);
        // The first listener is created and the rest are cloned from it. Each gets its own
        // onTouchBegan for its carrier and is registered with that carrier's background, so its
        // priority follows that sprite in the scene graph.
        EventListenerTouchOneByOne* listener = first == nullptr ? EventListenerTouchOneByOne::create() : first->clone();
        listener->setSwallowTouches(true);
        const Handler handler = handlers[i];
        listener->onTouchBegan = [this, handler](Touch* touch, Event* event) { return (this->*handler)(touch, event); };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, background);
        first = first == nullptr ? listener : first;

        // The caption is the name of the carrier's fee entry from the channel, centred on its
        // label position.
        Label* label = Label::createWithSystemFont(channel.customFee[i].name, Parts::gameFont(), Parts::kTextSize,
                                                   Size::ZERO, TextHAlignment::CENTER, TextVAlignment::CENTER);
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
        label->setTextColor(Parts::kOrange);
        label->setPosition(kCarriers[i].labelPosition);
        addChild(label, 4, kCarriers[i].label);
    }

    // The panel's foot is below the gold's row (from y 181), so that its edge does not run along it.
    Parts::addSprite(this, "ui/pay/tel_content.start", kPanelAt, 3, "tel_content");
    Parts::addSprite(this, "ui/pay/input.start", Vec2(602, 407), 3, "tel_input1");
    Parts::addSprite(this, "ui/pay/input.start", Vec2(600, 324), 3, "tel_input2");
    Parts::addSprite(this, "ui/pay/input.start", Vec2(600, 243), 3, "tel_input3");
    Parts::addButton(this, "ui/pay/arrow_1.start", "ui/pay/arrow_1.start", Vec2(1110, 400), 5, "List_name",
                     [this](Ref* sender, TouchType type) { listTouch(sender, type); });
    // The amount text shows yuan and is what confirmPayTouch reads back, so the shown value is the
    // value ordered.
    Parts::addText(this, std::to_string(m_amount), Parts::kTextSize, Parts::kBlack, Vec2(609, 417), 4, kCreditName);
    Parts::addField(this, Vec2(609, 324), 4, kNumberName, kCardFieldLength, false);
    Parts::addField(this, Vec2(609, 243), 4, kPasswordName, kCardFieldLength, true);
    Parts::addText(this, goldText(m_amount, m_ratio), Parts::kTextSize, Parts::kBlack, Vec2(600, 181), 4, kGoldName);
    return true;
}

// Returns false for a touch outside the carrier's background, leaving it to other listeners.
// Inside, it marks this carrier's picture as chosen, stores the carrier and refills the picker
// choices; the shown amount is not reset.
bool CTelCard::carrierTouch(int carrier, Touch* touch)
{
    auto* background = dynamic_cast<Sprite*>(getChildByName(kCarriers[carrier].background));
    if (background == nullptr) {
        return false;
    }
    const Vec2 local = background->convertToNodeSpace(touch->getLocation());
    const Size size = background->getContentSize();
    if (local.x < 0 || local.y < 0 || local.x > size.width || local.y > size.height) {
        return false;
    }
    for (int i = 0; i < kCarrierCount; ++i) {
        if (auto* other = dynamic_cast<Sprite*>(getChildByName(kCarriers[i].background))) {
            other->setTexture(Parts::asset(i == carrier ? kChosenImage : kOtherImage));
        }
    }
    m_carrier = static_cast<int16_t>(carrier);
    fillChoices(carrier);
    return true;
}

bool CTelCard::yidongTouch(Touch* touch, Event*)
{
    return carrierTouch(0, touch);
}

bool CTelCard::dianxinTouch(Touch* touch, Event*)
{
    return carrierTouch(1, touch);
}

bool CTelCard::liantongTouch(Touch* touch, Event*)
{
    return carrierTouch(2, touch);
}

void CTelCard::listTouch(Ref*, TouchType type)
{
    if (type == TouchType::ENDED) {
        // The picker reports back through onAmountChosen.
        openAmountPicker(static_cast<SEL_CallFuncN>(&CTelCard::onAmountChosen));
    }
}

void CTelCard::onAmountChosen(Node* node)
{
    // chosenAmount is given m_amount to fill. When it reports that nothing was picked, both texts
    // stay as they were.
    if (!chosenAmount(node, &m_amount)) {
        return;
    }
    if (auto* credit = dynamic_cast<ui::Text*>(getChildByName(kCreditName))) {
        credit->setString(std::to_string(m_amount));
    }
    if (auto* gold = dynamic_cast<ui::Text*>(getChildByName(kGoldName))) {
        gold->setString(goldText(m_amount, m_ratio));
    }
}

void CTelCard::confirmPayTouch(Ref*, TouchType type)
{
    // Acts only on a finished touch, and only when refuseWhilePending() does not refuse it.
    if (type != TouchType::ENDED || refuseWhilePending()) {
        return;
    }
    auto* credit = dynamic_cast<ui::Text*>(getChildByName(kCreditName));
    const std::string amountText = credit != nullptr ? credit->getString() : std::string();
    int32_t yuan = 0;
    // The shown amount is a card value in yuan (fen / 100), so its fen fit 32 bits.
    PayScreenParts::leadingAmount(amountText, &yuan);
    m_amount = yuan * kFenPerYuan;
    // The two card fields go with a flag for whether the amount text was empty, the amount in fen
    // and the chosen carrier.
    submitCardOrder(dynamic_cast<ui::TextField*>(getChildByName(kNumberName)),
                    dynamic_cast<ui::TextField*>(getChildByName(kPasswordName)), amountText.empty(), m_amount,
                    m_carrier);
}
