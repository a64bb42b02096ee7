/*
 * Builds the recharge frame that each channel screen derives from, and the order steps those
 * screens share. init lays out the frame and hands the payment client its result-layer and
 * records-scene factories. It then asks for the pay configuration and shows a tip when the signing
 * key, the configuration or a money request's outcome is missing. After that, update checks every
 * frame for an outcome the money-in-flight record kept while no screen could show it. An order
 * must pass placeOrder's checks of the key, money out and configuration before the client sends
 * it, and only a sent request sets the pending flag and makes this screen the client's pay screen.
 */
#include "ui/CTelPay.h"

#include "2d/ActionFade.h"
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/Scene.h"
#include "base/Log.h"
#include "director/Director.h"
#include "handle/ClientPlazz.h"
#include "handle/MoneyInFlight.h"
#include "handle/SecureZero.h"
#include "handle/TextEncoding.h"
#include "handle/UserInfo.h"
#include "ui/AlipayBridge.h"
#include "ui/BankRequestWait.h"
#include "ui/CBankCard.h"
#include "ui/CChosePayLayer.h"
#include "ui/CGameCard.h"
#include "ui/CPayRecords.h"
#include "ui/CSMS.h"
#include "ui/CTelCard.h"
#include "ui/CTelHttpClient.h"
#include "ui/Calipay.h"
#include "ui/PayAmounts.h"
#include "ui/PayResultLayers.h"
#include "ui/PayScreenParts.h"
#include "ui/RoomSceneRoute.h"
#include "ui/TextField.h"

using namespace reef;
using Parts = PayScreenParts;

namespace {

// One row per channel button: its normal and pressed images, position, node name, the marker's y
// beside it, and the factory of the channel's screen that switchTo and placeOrder call.
struct ChannelButton {
    const char* normal;
    const char* pressed;
    Vec2 position;
    const char* name;
    float markerY;
    Scene* (*scene)();
};

// Rows follow the Channel enum and the handlers array in init: button i runs handlers[i], and
// switchTo(i) builds kChannels[i].scene, so the three orders must stay in step.
const ChannelButton kChannels[CTelPay::kChannelCount] = {
    {"ui/pay/alipay_btn_0.start", "ui/pay/alipay_btn_1.start", Vec2(0, 477), "pay_alipay_btn", 478, &Calipay::scene},
    {"ui/pay/bankcard_btn_0.start", "ui/pay/bankcard_btn_1.start", Vec2(0, 362), "pay_bankcard_btn", 363,
     &CBankCard::scene},
    {"ui/pay/tel_btn_0.start", "ui/pay/tel_btn_1.start", Vec2(0, 246), "pay_tel_btn", 248, &CTelCard::scene},
    {"ui/pay/sms_btn_0.start", "ui/pay/sms_btn_1.start", Vec2(0, 131), "pay_sms_btn", 133, &CSMS::scene},
    {"ui/pay/gamecard_btn_0.start", "ui/pay/gamecard_btn_1.start", Vec2(0, 16), "pay_gamecard_btn", 18,
     &CGameCard::scene},
};

const Vec2 kNamePosition(650, 610);
const Vec2 kConfirmPosition(400, 48);
const Vec2 kReturnPosition(1140, 655);
const Vec2 kRecordPosition(1090, 590);
const Vec2 kMarkerStart(0, 363);
const Size kTipPadding(20, 15);
// Kept amounts are in fen: showKeptOutcome divides by this with integer division, so 1050 fen
// shows as "10" and the 50 fen are dropped.
constexpr int kFenPerYuan = 100;
// The tip fades in over a fifth of its time, stays 1.5 fifths and fades out over 2.5 fifths.
constexpr float kTipFifths = 5.0f;
// With kTipSeconds at 3, a fifth is 0.6 s: fade in 0.6 s, hold 0.9 s, fade out 1.5 s, 3 s in all.
constexpr float kTipHoldFifths = 1.5f;
constexpr float kTipFadeOutFifths = 2.5f;

}  // namespace

const Color4B CTelPay::kTipBoxColour(130, 120, 120, 255);

CTelPay::CTelPay() = default;

CTelPay::~CTelPay() = default;

bool CTelPay::init()
{
    if (!Layer::init()) {
        return false;
    }
    // Cashier replies of this screen's orders open the result layers; the order list opens the records.
    CTelHttpClient::getInstance()->setResultLayerFactory(&PayResultLayers::make);
    CTelHttpClient::getInstance()->setRecordsSceneFactory(&CPayRecords::scene);
    Parts::addSprite(this, "ui/pay/paybg_kq58.start", Vec2(0, 0), 0, "pay_bg");
    const std::string account = wa2u(ClientPlazz::getInstance()->GetAccounts(), kAccountBytes);
    Parts::addText(this, account, Parts::kTextSize, Parts::kBlack, kNamePosition, 1, "pay_name");

    using Handler = void (CTelPay::*)(Ref*, TouchType);
    // Same order as kChannels; each button's lambda captures its own member pointer and calls it
    // on this screen.
    const Handler handlers[kChannelCount] = {&CTelPay::alipayTouch, &CTelPay::bankCardTouch, &CTelPay::telCardTouch,
                                             &CTelPay::smsTouch, &CTelPay::gameCardTouch};
    for (int i = 0; i < kChannelCount; ++i) {
        Handler handler = handlers[i];
        Parts::addButton(this, kChannels[i].normal, kChannels[i].pressed, kChannels[i].position, 1, kChannels[i].name,
                         [this, handler](Ref* sender, TouchType type) { (this->*handler)(sender, type); });
    }
    Parts::addButton(this, "ui/pay/confirm_btn_0.start", "ui/pay/confirm_btn_1.start", kConfirmPosition, 1,
                     "pay_confirm_btn", [this](Ref* sender, TouchType type) { confirmPayTouch(sender, type); });
    Parts::addButton(this, "ui/pay/return.start", "ui/pay/return.start", kReturnPosition, 2, "pay_return",
                     [this](Ref* sender, TouchType type) { returnTouch(sender, type); });
    Parts::addButton(this, "ui/pay/rec/record_btn_0.start", "ui/pay/rec/record_btn_1.start", kRecordPosition, 2,
                     "record_btn", [this](Ref* sender, TouchType type) { recordTouch(sender, type); });
    Parts::addSprite(this, "ui/pay/item.start", kMarkerStart, 2, kMarkerName);
    // Without the pay configuration every channel would read as empty: ask again and say so.
    CTelHttpClient* client = CTelHttpClient::getInstance();
    // ensurePayConfig is true only when the configuration is ready now; otherwise it has started a
    // fetch. The flag then makes placeOrder rebuild the screen instead of ordering with the empty
    // channel values read here.
    m_configMissing = !client->ensurePayConfig();
    // The not-set-up tip takes precedence: without the key no request is sent, the configuration
    // fetch included.
    if (client->isSignKeyMissing()) {
        tip(CTelHttpClient::kTextNotSetUp);
    } else if (m_configMissing) {
        tip(kTipNotReady);
    }
    // Shown last, this tip replaces any tip above, since showTip keeps only one box up.
    if (MoneyInFlight::getInstance()->isNotKnown()) {
        // Still not known from an earlier screen, link or launch: where to see what became of it.
        tip(moneyOutText());
    }
    // Makes update run every frame; that is how an outcome kept while no screen could show it
    // reaches this screen.
    scheduleUpdate();
    return true;
}

void CTelPay::update(float)
{
    showKeptOutcome();
}

bool CTelPay::showKeptOutcome()
{
    MoneyInFlight* money = MoneyInFlight::getInstance();
    // With nothing kept, or this screen's scene not running (during a scene replacement), the
    // outcome stays kept for a later frame or screen.
    if (money->keptOutcome() == MoneyInFlight::Outcome::None || resultParent() == nullptr) {
        return false;
    }
    if (money->keptOutcome() == MoneyInFlight::Outcome::GivenUp) {
        tip(CTelHttpClient::kTextGivenUp);
        money->outcomeShown();
        return true;
    }
    // Indexed by the kept outcome's enum value; None and GivenUp return before this point, so only
    // the remaining values reach the table.
    static const PayOutcome kShown[] = {PayOutcome::Success, PayOutcome::Success, PayOutcome::Waiting,
                                        PayOutcome::Failure};
    // A wallet outcome takes the wallet screen's pay way and failure text instead of the ones kept
    // with it.
    const bool wallet = money->keptFromWallet();
    PayResultInfo info;
    info.outcome = kShown[static_cast<int>(money->keptOutcome())];
    info.payWay = wallet ? Calipay::kPayWay : money->keptPayWay();
    info.orderNo = money->keptOrderNo();
    info.account = wa2u(ClientPlazz::getInstance()->GetAccounts(), kAccountBytes);
    info.amount = std::to_string(money->keptAmount() / kFenPerYuan);
    info.failText = wallet ? Calipay::kFailText : money->keptFailText();
    showResult(info);
    // Clears the kept outcome, so the next frame's update does not lay the same result again.
    money->outcomeShown();
    resetPayResultStatus();
    return true;
}

std::string CTelPay::moneyOutText()
{
    MoneyInFlight* money = MoneyInFlight::getInstance();
    // Checked in this order: an unreadable record, then a bank request, then one still awaited
    // (pending tip), then a state the records list, then the cashier's being-verified answer or
    // plain unknown.
    if (money->isUnreadable()) {
        return CTelHttpClient::kTextRecordUnreadable;
    }
    if (money->isBank()) {
        // A deposit, withdrawal or transfer: the bank's figures tell, not the order records.
        const char16_t* text = BankRequestWait::kUnknownOutcomeText;
        // wa2u takes a byte count that includes the terminator: a 10-character text gives (10 + 1)
        // × 2 = 22 bytes.
        return wa2u(text, (std::char_traits<char16_t>::length(text) + 1) * sizeof(char16_t));
    }
    if (!money->isNotKnown()) {
        return kTipPending;
    }
    if (money->listedStatus() != MoneyInFlight::kNotListed) {
        return CTelHttpClient::listedStateText(money->listedStatus());
    }
    return money->isBeingVerified() ? CTelHttpClient::kTextBeingVerified : CTelHttpClient::kTextResultUnknown;
}

bool CTelPay::refuseWhileMoneyOut()
{
    MoneyInFlight* money = MoneyInFlight::getInstance();
    // isOut covers both a request still awaited and one whose outcome is not known; the log line
    // tells the two apart.
    if (!money->isOut()) {
        return false;
    }
    log(money->isNotKnown() ? "pay screen: a money request's outcome is not known; nothing sent"
                            : "pay screen: a money request is still awaited; nothing sent");
    tip(moneyOutText());
    return true;
}

Node* CTelPay::resultParent()
{
    Scene* scene = getScene();
    // Null during a scene replacement or after this screen's scene left, so no result layer is
    // added to a scene on its way out.
    return scene != nullptr && scene == Director::getInstance()->getRunningScene() ? scene : nullptr;
}

void CTelPay::showResult(const PayResultInfo& info)
{
    Node* parent = resultParent();
    // The factory may return null for an outcome with no layer; then nothing is added.
    Node* layer = parent != nullptr ? PayResultLayers::make(info) : nullptr;
    if (layer != nullptr) {
        parent->addChild(layer, CTelHttpClient::kResultLayerZOrder, CTelHttpClient::kResultLayerName);
    }
}

void CTelPay::selectPayItem(int channel)
{
    Node* marker = getChildByName(kMarkerName);
    if (marker == nullptr || channel < 0 || channel >= kChannelCount) {
        return;
    }
    m_channelIndex = channel;
    marker->setPosition(Vec2(0, kChannels[channel].markerY));
}

void CTelPay::showTip(const std::string& text, float& seconds)
{
    Label* label = Label::createWithSystemFont(text, Parts::gameFont(), Parts::kTextSize);
    label->setTextColor(Color4B(255, 255, 255, 255));
    label->setIgnoreAnchorPointForPosition(false);
    label->setAnchorPoint(Vec2(0.5f, 0.5f));

    // Every tip stands at the same place: a newer one replaces the one still up there.
    while (Node* older = getChildByName(kTipName)) {
        older->removeFromParentAndCleanup(true);
    }
    LayerColor* box = LayerColor::createWithColor(kTipBoxColour);
    box->setIgnoreAnchorPointForPosition(false);
    box->setAnchorPoint(Vec2(0.5f, 0.5f));
    const Size labelSize = label->getContentSize();
    box->setContentSize(Size(labelSize.width + kTipPadding.width, labelSize.height + kTipPadding.height));
    addChild(box, kTipZOrder, kTipName);
    box->addChild(label);

    const Size visible = Director::getInstance()->getVisibleSize();
    box->setPosition(Vec2(visible.width / 2, visible.height / 2));
    label->setPosition(Vec2(box->getContentSize().width / 2, box->getContentSize().height / 2));

    // The phases scale with the seconds passed in, so the same fifths hold for any tip length.
    const float fifth = seconds / kTipFifths;
    auto* sequence = Sequence::create(FadeIn::create(fifth), DelayTime::create(fifth * kTipHoldFifths),
                                      FadeOut::create(fifth * kTipFadeOutFifths),
                                      CallFuncN::create([this](Node* node) { onTipFinished(node); }), nullptr);
    // The label runs a clone because one action runs on one node. Both fade from the zero opacity
    // set next, and each calls onTipFinished for its own node.
    auto* action = Repeat::create(Spawn::create(sequence, nullptr), 1);
    box->setOpacity(0);
    label->setOpacity(0);
    box->runAction(action);
    label->runAction(action->clone());
}

void CTelPay::onTipFinished(Node* node)
{
    log("node = %s", node->getDescription().c_str());
    // The box takes its label along; the label's clone of the action may end first and go alone.
    node->removeFromParentAndCleanup(true);
}

void CTelPay::tip(const std::string& text)
{
    // Copied into a local because showTip takes its seconds by non-const reference.
    float seconds = kTipSeconds;
    showTip(text, seconds);
}

bool CTelPay::refuseWhilePending()
{
    if (m_orderPending) {
        tip(kTipPending);
        return true;
    }
    return false;
}

bool CTelPay::placeOrder(int totalFee, int customFeeIndex)
{
    CTelHttpClient* client = CTelHttpClient::getInstance();
    // Checks go key, money out, configuration, and only then the request, so a refused case sends
    // nothing and leaves the pending flag clear.
    if (client->isSignKeyMissing()) {
        tip(CTelHttpClient::kTextNotSetUp);
        return false;
    }
    if (refuseWhileMoneyOut()) {
        return false;
    }
    if (m_configMissing) {
        // The channel values were read from an empty configuration: a fresh screen reads them
        // once the configuration is there; until then no order goes out.
        if (client->ensurePayConfig() && m_channelIndex >= 0) {
            Director::getInstance()->replaceScene(kChannels[m_channelIndex].scene());
        } else {
            tip(kTipNotReady);
        }
        return false;
    }
    if (!client->RequestCreateOrder(m_channelId, totalFee, customFeeIndex)) {
        // Nothing went out, so no reply will ever clear the flag: the screen stays usable.
        tip(client->isAnotherPlayersOrderAwaited() ? kTipOtherPlayerAwaited : kTipNetwork);
        return false;
    }
    // Set only after a sent request, so the client's replies find this screen and
    // refuseWhilePending blocks channel switches until a reply clears the flag.
    client->setPayLayer(this);
    m_orderPending = true;
    return true;
}

bool CTelPay::initUnsupported(int channel)
{
    // Qualified, so the frame's own init runs and not a derived screen's override that may call
    // this function.
    if (!CTelPay::init()) {
        return false;
    }
    selectPayItem(channel);
    tip(kTipUnsupported);
    return true;
}

void CTelPay::openAmountPicker(SEL_CallFuncN callback)
{
    // A count of zero or less means no amounts; the picker is not opened.
    if (PayAmountChoices.count <= 0) {
        // An empty list would leave the player under a veil with nothing to touch.
        tip(kTipNoAmounts);
        return;
    }
    CChosePayLayer* picker = CChosePayLayer::create();
    if (picker == nullptr) {
        return;
    }
    picker->setChoseCallback(this, callback);
    addChild(picker, CChosePayLayer::kZOrder, CChosePayLayer::kName);
}

bool CTelPay::submitCardOrder(ui::TextField* number, ui::TextField* password, bool amountMissing, int totalFee,
                              int customFeeIndex)
{
    if (number == nullptr || password == nullptr) {
        return false;
    }
    // Local copies of the field texts; wipeCopies overwrites their bytes before clearing, since
    // clear alone leaves the bytes in the buffer.
    std::string cardNumber = number->getString();
    std::string cardPassword = password->getString();
    auto wipeCopies = [&] {
        for (std::string* text : {&cardNumber, &cardPassword}) {
            if (!text->empty()) {
                secureZero(&(*text)[0], text->size());
            }
            text->clear();
        }
    };
    // Empty inputs or no chosen amount: refused before anything is copied into the channel.
    if (amountMissing || cardNumber.empty() || cardPassword.empty()) {
        wipeCopies();
        tip(kTipCardEmpty);
        return false;
    }
    // The service splits "name=value&..." texts: anything but letters and digits could add fields.
    if (!PayScreenParts::alphanumeric(cardNumber) || !PayScreenParts::alphanumeric(cardPassword)) {
        wipeCopies();
        tip(kTipCardText);
        return false;
    }
    // The card texts are not handed on for an order that cannot go.
    if (refuseWhileMoneyOut()) {
        wipeCopies();
        return false;
    }
    // GetPayChannel returns a reference into the client's channels, or its placeholder for an id
    // no channel has, so these writes reach what the request is built from.
    tagPayChannel& channel = CTelHttpClient::getInstance()->GetPayChannel(m_channelId);
    channel.customInput[0].value = cardNumber;
    channel.customInput[1].value = cardPassword;
    // The screen's copies go as soon as the channel holds the texts; the channel's own copies are
    // the client's to wipe.
    wipeCopies();
    // The client wipes the channel's inputs once the request is built, sent or not.
    if (!placeOrder(totalFee, customFeeIndex)) {
        return false;
    }
    tip(kTipCardSubmitted);
    // Fields are emptied only when the order went; on a refusal they keep what the player typed.
    number->setString("");
    password->setString("");
    return true;
}

bool CTelPay::chosenAmount(Node* node, int32_t* yuan)
{
    auto* picker = dynamic_cast<CChosePayLayer*>(node);
    // -1 when the node is not a picker, which the range check below turns into false.
    const int index = picker != nullptr ? picker->getChoseIndex() : -1;
    if (index < 0 || index >= PayAmountChoices.count) {
        return false;
    }
    *yuan = PayAmountChoices.amounts[index];
    return true;
}

void CTelPay::switchTo(int channel)
{
    // The touch handlers pass only Channel constants, so the index stays inside kChannels.
    if (refuseWhilePending()) {
        return;
    }
    Director::getInstance()->replaceScene(kChannels[channel].scene());
}

void CTelPay::alipayTouch(Ref*, TouchType type)
{
    if (type == TouchType::ENDED) {
        switchTo(kAlipay);
    }
}

void CTelPay::bankCardTouch(Ref*, TouchType type)
{
    if (type == TouchType::ENDED) {
        switchTo(kBankCard);
    }
}

void CTelPay::telCardTouch(Ref*, TouchType type)
{
    if (type == TouchType::ENDED) {
        switchTo(kTelCard);
    }
}

void CTelPay::smsTouch(Ref*, TouchType type)
{
    if (type == TouchType::ENDED) {
        switchTo(kSms);
    }
}

void CTelPay::gameCardTouch(Ref*, TouchType type)
{
    if (type == TouchType::ENDED) {
        switchTo(kGameCard);
    }
}

void CTelPay::returnTouch(Ref*, TouchType type)
{
    if (type == TouchType::ENDED) {
        RoomSceneRoute::replaceWithRoomList();
    }
}

void CTelPay::recordTouch(Ref*, TouchType type)
{
    if (type == TouchType::ENDED) {
        CTelHttpClient* client = CTelHttpClient::getInstance();
        // Set before the request, so the client tells this screen of a failure and opens the
        // records only while it is still running.
        client->setRecordsScreen(this);
        client->RequestOrderList();
    }
}
