/*
 * The Alipay recharge screen keeps one amount in yuan from either the list picker or the typed
 * field and shows the gold it buys. Confirm turns the amount into fen and places an order. When
 * the cashier's order string comes back, startAlipay checks that it names the client's trade
 * number and hands it to the SDK. It records that trade number so that update() starts watching
 * the in-flight payment each frame. When an earlier payment is still in the SDK as the screen
 * opens, init takes over its trade number, order number and amount.
 */
#include "ui/Calipay.h"

#include "base/Log.h"
#include "handle/MoneyInFlight.h"
#include "ui/AlipayBridge.h"
#include "ui/CTelHttpClient.h"
#include "ui/PayAmounts.h"
#include "ui/PayScreenParts.h"
#include "ui/Text.h"

using namespace reef;
using Parts = PayScreenParts;

namespace {

constexpr const char* kCreditName = "alipay_credit";
constexpr const char* kFieldName = "alipay_othercredit";
constexpr const char* kGoldName = "alipay_goldtext";
constexpr const char* kStartAmountText = "10.0";
constexpr int kFenPerYuan = 100;
constexpr const char* kTipOverLimit = "单笔支付不能超过5000元";

// Builds the minimum-amount tip with the minimum in whole yuan; the unit suffix is added only when
// withYuan is set, so a minimum of 10 ends in "10元" or just "10".
std::string minimumTip(int32_t minimum, bool withYuan)
{
    return "充值金额必须大于等于 " + std::to_string(minimum) + (withYuan ? "元" : "");
}

}  // namespace

Scene* Calipay::scene()
{
    return Parts::sceneHolding<Calipay>("Calipay");
}

Calipay* Calipay::create()
{
    return PayScreenParts::createNode<Calipay>();
}

Calipay::Calipay()
{
    // The picker lists the default amounts without the first (1 yuan).
    PayAmountChoices.assign(DefaultPayAmounts.amounts + 1, DefaultPayAmounts.count - 1);
}

bool Calipay::init()
{
    if (!CTelPay::init()) {
        return false;
    }
    selectPayItem(kAlipay);
    CTelHttpClient* client = CTelHttpClient::getInstance();
    // The channel id is looked up by provider name, and its channel entry supplies both the gold
    // ratio and the minimum fee.
    m_channelId = static_cast<int16_t>(client->GetPayChannelId(kProvider));
    const tagPayChannel& channel = client->GetPayChannel(m_channelId);
    m_ratio = channel.exchangeRatio;
    // The channel's minimum is in fen and is stored in yuan, so 1000 becomes 10; every later
    // minimum check compares whole yuan.
    m_minFee = channel.exchangeMinFee / kFenPerYuan;
    m_customAmount.clear();
    m_orderNoText.clear();
    m_amountText = kStartAmountText;
    m_awaitResult = false;
    m_amount = kStartAmount;
    // A payment placed from an earlier Alipay screen that is still inside the SDK is this screen's
    // to await (a result that came meanwhile is shown as the screen opens).
    if (isAwaitingPayResult()) {
        const MoneyInFlight* money = MoneyInFlight::getInstance();
        m_tradeNoText = money->tradeNo();
        m_orderNoText = money->orderNo();
        // The in-flight amount is in fen, and the label shows it in yuan: 5000 becomes "50".
        m_amountText = std::to_string(money->amount() / kFenPerYuan);
        m_awaitResult = true;
    }

    Parts::addSprite(this, "ui/pay/alipay_content.start", Vec2(340, 320), 3, "alipay_content");
    Parts::addSprite(this, "ui/pay/input.start", Vec2(600, 480), 3, "alipay_input1");
    Parts::addSprite(this, "ui/pay/input.start", Vec2(600, 395), 3, "alipay_input2");
    Parts::addButton(this, "ui/pay/arrow_1.start", "ui/pay/arrow_1.start", Vec2(1086, 480), 5, "List_name",
                     [this](Ref* sender, TouchType type) { listTouch(sender, type); });
    const std::string amount = std::to_string(m_amount);
    Parts::addText(this, amount, Parts::kTextSize, Parts::kBlack, Vec2(610, 495), 4, kCreditName);
    ui::TextField* field = Parts::addField(this, Vec2(610, 400), 4, kFieldName, kAmountFieldLength, false);
    field->addEventListener([this](Ref* sender, ui::TextField::EventType type) { otherCreditEvent(sender, type); });
    // The field starts with the same number as the list label, so confirming untouched pays the
    // start amount.
    field->setString(amount);
    Parts::addText(this, goldText(m_amount, m_ratio), Parts::kTextSize, Parts::kBlack, Vec2(610, 335), 4, kGoldName);
    return true;
}

void Calipay::showAmount(int32_t yuan)
{
    const std::string text = std::to_string(yuan);
    if (auto* credit = dynamic_cast<ui::Text*>(getChildByName(kCreditName))) {
        credit->setString(text);
    }
    if (auto* field = dynamic_cast<ui::TextField*>(getChildByName(kFieldName))) {
        field->setString(text);
    }
}

void Calipay::setGold(int32_t yuan)
{
    if (auto* gold = dynamic_cast<ui::Text*>(getChildByName(kGoldName))) {
        gold->setString(goldText(yuan, m_ratio));
    }
}

void Calipay::listTouch(Ref*, TouchType type)
{
    if (type == TouchType::ENDED) {
        // Only a completed touch opens the picker; its choice comes back through onAmountChosen.
        openAmountPicker(static_cast<SEL_CallFuncN>(&Calipay::onAmountChosen));
    }
}

void Calipay::onAmountChosen(Node* node)
{
    // When the picker yields no amount, the label, field and gold keep their old values.
    if (!chosenAmount(node, &m_amount)) {
        return;
    }
    showAmount(m_amount);
    setGold(m_amount);
}

void Calipay::otherCreditEvent(Ref* sender, ui::TextField::EventType type)
{
    auto* field = dynamic_cast<ui::TextField*>(sender);
    auto* credit = dynamic_cast<ui::Text*>(getChildByName(kCreditName));
    if (field == nullptr || credit == nullptr) {
        return;
    }
    // Typing overrides any list choice, so the label goes back to the prompt on every inserted
    // character.
    if (type == ui::TextField::EventType::INSERT_TEXT) {
        credit->setString(kAmountPrompt);
        const std::string text = field->getString();
        // Any non-digit rolls the field back to the last accepted text, so m_customAmount only
        // ever holds text that passed these checks.
        if (!Parts::allDigits(text)) {
            field->setString(m_customAmount);
            return;
        }
        int32_t typed = 0;
        // More digits than any valid amount has are over the limit, whatever 32 bits would make of them.
        const bool fits = Parts::leadingAmount(text, &typed);
        // A value under the channel minimum is refused the same way: with a minimum of 10, typing
        // a single "5" restores the previous text and shows the tip without the unit.
        if (fits && typed < m_minFee) {
            field->setString(m_customAmount);
            tip(minimumTip(m_minFee, false));
        } else if (fits && typed <= kMaxTypedYuan) {
            m_customAmount = text;
            setGold(typed);
        } else {
            field->setString(m_customAmount);
            tip(kTipOverLimit);
        }
    } else if (type == ui::TextField::EventType::DELETE_BACKWARD) {
        credit->setString(kAmountPrompt);
        // Deleting is never refused: the shortened text is stored as is, and the gold is priced
        // from whatever leadingAmount leaves in typed, which starts at 0.
        m_customAmount = field->getString();
        int32_t typed = 0;
        Parts::leadingAmount(m_customAmount, &typed);
        setGold(typed);
    }
}

void Calipay::confirmPayTouch(Ref*, TouchType type)
{
    // While the last payment is inside the SDK (or any money request is out or not known), a
    // second order could be paid as well.
    if (type != TouchType::ENDED || refuseWhilePending() || refuseWhileMoneyOut()) {
        return;
    }
    auto* field = dynamic_cast<ui::TextField*>(getChildByName(kFieldName));
    auto* credit = dynamic_cast<ui::Text*>(getChildByName(kCreditName));
    // A non-empty field wins; otherwise the list label's text is paid.
    const std::string text = field != nullptr && !field->getString().empty()
                                 ? field->getString()
                                 : (credit != nullptr ? credit->getString() : std::string());
    int32_t yuan = 0;
    // Text that leadingAmount cannot read as an amount gets the over-limit tip.
    if (!Parts::leadingAmount(text, &yuan)) {
        tip(kTipOverLimit);
        return;
    }
    if (yuan < m_minFee) {
        tip(minimumTip(m_minFee, true));
        return;
    }
    // The order is placed in fen: 50 yuan becomes 5000.
    m_amount = yuan * kFenPerYuan;
    // Whatever an earlier payment left is not this order's.
    resetPayResultStatus();
    m_tradeNoText.clear();
    // m_awaitResult is set only when the order went out, but update() still ignores it until
    // startAlipay records a trade number.
    if (placeOrder(m_amount, 0)) {
        m_awaitResult = true;
    }
}

void Calipay::onOrderCreated(const std::string& orderNo, const std::string& amountText)
{
    m_orderNoText = orderNo;
    m_amountText = amountText;
}

void Calipay::startAlipay(const std::string& orderString)
{
    const std::string tradeNo = CTelHttpClient::getInstance()->GetTradeNo();
    // An empty client trade number, or a string naming any other trade, stops the payment before
    // the SDK sees it.
    if (tradeNo.empty() || tradeNoOfOrderString(orderString) != tradeNo) {
        failPayment("the cashier's order string names another order");
        return;
    }
    if (!payWithAlipay(std::string(orderString))) {
        failPayment("the order could not be signed");
        return;
    }
    // Recording the trade number is what lets update() begin comparing it with the in-flight
    // payment.
    m_tradeNoText = tradeNo;
    m_orderPending = false;
}

void Calipay::failPayment(const char* why)
{
    log("Calipay: payment not started: %s", why);
    // The in-flight record is closed before the failure layer shows, so a later confirm is not
    // held back by refuseWhileMoneyOut.
    MoneyInFlight::getInstance()->ended();
    PayResultInfo info;
    info.outcome = PayOutcome::Failure;
    info.failText = kFailText;
    showResult(info);
    m_orderPending = false;
    m_awaitResult = false;
}

void Calipay::update(float)
{
    // A kept outcome, once shown, ends both the pending order and the wait.
    if (showKeptOutcome()) {
        m_orderPending = false;
        m_awaitResult = false;
        return;
    }
    // Until the order reaches the SDK there is nothing more to watch.
    if (!m_awaitResult || m_tradeNoText.empty()) {
        return;
    }
    MoneyInFlight* money = MoneyInFlight::getInstance();
    // If another kind of request or another trade now occupies the in-flight slot, this screen
    // stops watching without showing anything.
    if (money->kind() != MoneyInFlight::Kind::WalletPayment || money->tradeNo() != m_tradeNoText) {
        log("Calipay: the payment awaited is no longer the one in flight");
        m_awaitResult = false;
        return;
    }
    // Only an unknown outcome is handled here; a known result reaches the screen through
    // showKeptOutcome on a later frame.
    if (money->isNotKnown()) {
        // The SDK kept the payment past the bound: whether it was paid is for the records to tell.
        log("Calipay: no payment result in time; the order's outcome is not known");
        m_awaitResult = false;
        tip(CTelHttpClient::kTextResultUnknown);
    }
}
