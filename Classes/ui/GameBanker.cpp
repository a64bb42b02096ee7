#include "ui/GameBanker.h"

#include "2d/Sprite.h"
#include "base/Log.h"
#include "director/Director.h"
#include "handle/ClientKernel.h"
#include "handle/GameAssetConstants.h"
#include "handle/MoneyInFlight.h"
#include "handle/PopupLayer.h"
#include "handle/SocketMission.h"
#include "ui/Button.h"
#include "ui/BankLog.h"
#include "ui/Deposit.h"
#include "ui/LobbyReturn.h"
#include "ui/Subsidize.h"
#include "ui/WithdrawingMoney.h"

using namespace reef;

namespace {

constexpr int kFrameButtonZ = 4;
const Vec2 kClosePosition(1024.0f, 566.0f);
// Where the bank's messages (its rate line, a refusal) are shown inside a bank dialog: in the free
// band between the tabs and the first figure. Just under the second figure, where the bank's figures
// and quick amounts leave no room for a line, they ran along that figure's field.
const Vec2 kBankTipPosition(640.0f, 498.0f);
// Message boxes: the text's size and its margins (points).
constexpr float kMessageFontSize = 20.0f;
constexpr int kMessagePaddingX = 50;
constexpr int kMessagePaddingY = 100;
// What a bank dialog says while a payment of the recharge screens is out or not known.
constexpr const char16_t* kPaymentPendingText = u"订单已提交，请耐心等待结果";
constexpr const char16_t* kPaymentNotKnownText = u"支付结果暂未确认，请在订单记录中查看";
// A card its cashier answered "WAIT" for: in the pay screens' words, where its result will show.
constexpr const char16_t* kCardBeingVerifiedText = u"订单正在验证中，请在订单记录中查看结果，确认前暂不能再次支付";
// What it says while a stored money record that could not be read holds the player.
constexpr const char16_t* kRecordUnreadableText = u"上次充值或银行操作的结果未知，请在订单记录或银行中查看";

// A request that moved gold and was given up on (no answer in time, or its dialog went while
// waiting) may have been carried out.
void giveUp(const BankRequestWait& wait)
{
    MoneyInFlight* money = MoneyInFlight::getInstance();
    if (wait.movesGold() && money->isBank() && money->state() == MoneyInFlight::State::Sent) {
        money->notKnown();
    }
}

}  // namespace


std::string CGameBanker::assetPath(const char* name) { return std::string(kAssetPrefix) + name; }

CSocketMission* CGameBanker::mission() { return CClientKernel::getInstance()->GetSocketMission(); }

CGameBanker::~CGameBanker()
{
    // A reply after the dialog is gone must not reach it.
    mission()->ReleaseCallbacks(this);
    if (m_wait.isWaiting()) {
        giveUp(m_wait);
    }
}

bool CGameBanker::init()
{
    if (!RoomLayer::init()) {
        return false;
    }
    // Only the dialog's own widgets, made from here on, take touches; the layer's keyboard listener
    // stays, so the back key's quit question works here as well.
    silenceLobbyTouches();
    addButton(this, kCloseName, "ui/shutdown_btn_0.start", "ui/shutdown_btn_1.start", kClosePosition, kFrameButtonZ, this,
              static_cast<ui::Widget::SEL_TouchEvent>(&CGameBanker::onCloseTouch));
    addButton(this, kWithdrawTabName, "ui/banker/withdrawing_money_1.start", "ui/banker/withdrawing_money_0.start", Vec2(526.0f, 566.0f), kFrameButtonZ, this,
              static_cast<ui::Widget::SEL_TouchEvent>(&CGameBanker::onWithdrawTab));
    addButton(this, kDepositTabName, "ui/banker/deposit_money_1.start", "ui/banker/deposit_money_0.start", Vec2(640.0f, 566.0f), kFrameButtonZ, this,
              static_cast<ui::Widget::SEL_TouchEvent>(&CGameBanker::onDepositTab));
    addButton(this, kSubsidizeTabName, "ui/banker/subsidize_1.start", "ui/banker/subsidize_0.start", Vec2(754.0f, 566.0f), kFrameButtonZ, this,
              static_cast<ui::Widget::SEL_TouchEvent>(&CGameBanker::onSubsidizeTab));
    addButton(this, kSubsidizeLogTabName, "ui/banker/subsidizeLog_1.start", "ui/banker/subsidizeLog_0.start", Vec2(868.0f, 566.0f), kFrameButtonZ, this,
              static_cast<ui::Widget::SEL_TouchEvent>(&CGameBanker::onSubsidizeLogTab));
    if (MoneyInFlight::getInstance()->isNotKnown()) {
        // Still not known from an earlier dialog, link or launch: where to see what became of it.
        showTip(moneyOutText());
    }
    return true;
}

const char16_t* CGameBanker::moneyOutText()
{
    MoneyInFlight* money = MoneyInFlight::getInstance();
    if (money->isUnreadable()) {
        return kRecordUnreadableText;
    }
    if (money->isBank()) {
        return BankRequestWait::kUnknownOutcomeText;
    }
    if (!money->isNotKnown()) {
        return kPaymentPendingText;
    }
    return money->isBeingVerified() ? kCardBeingVerifiedText : kPaymentNotKnownText;
}

void CGameBanker::update(float dt)
{
    if (m_wait.step(dt)) {
        log("bank: no answer within %.0f s; the dialog is idle again", static_cast<double>(BankRequestWait::kReplySeconds));
        giveUp(m_wait);
        m_ready = 1;
        showTip(m_wait.noAnswerText());
    }
    RoomLayer::update(dt);
}

void CGameBanker::showTip(const char16_t* text)
{
    CBaseLayer::Error(text);
    setErrorLabelPosition(kBankTipPosition);
}

void CGameBanker::beginRequest(bool movesGold)
{
    m_ready = 0;
    setNetWaiting(true);
    m_wait.start(movesGold);
}

bool CGameBanker::mayMoveGold()
{
    if (m_wait.isWaiting()) {
        log("bank: a request is outstanding; nothing sent");
        return false;
    }
    if (MoneyInFlight::getInstance()->isOut()) {
        // An earlier deposit, withdrawal, transfer or payment may have been carried out: the bank's
        // figures (or the order records) tell first, whichever link or dialog asks.
        log("bank: a money request is out or not known; nothing sent");
        showTip(moneyOutText());
        return false;
    }
    const uint32_t owed = mission()->BankAnswersOwed();
    if (owed == 0) {
        return true;
    }
    // The next answer may be the owed one's: it would be taken for this request's, and this one's
    // own answer would then be the one that goes missing.
    log("bank: %u answer(s) still owed; no gold is moved until they or fresh figures come", owed);
    showTip(BankRequestWait::kUnknownOutcomeText);
    return false;
}

bool CGameBanker::endRequest()
{
    m_ready = 1;
    setNetWaiting(false);
    return m_wait.answered();
}

bool CGameBanker::Error(const char16_t* text)
{
    // Every request of a dialog is waited for, so a text that comes while none is answers none of
    // them: the bank's rate line, which follows the figures that the lobby's bank button asks for.
    const bool answersRequest = m_wait.isWaiting();
    if (endRequest()) {
        // The time-out has spoken for this request already.
        log("bank: a refusal came after the time-out; not shown");
        return true;
    }
    if (!answersRequest && MoneyInFlight::getInstance()->isNotKnown()) {
        // What holds the money stays in the tip, as the dialog showed it on opening: the rate line
        // comes within a frame of that and would replace it before it was ever seen.
        log("bank: a text that answers no request while money is held; the tip keeps what holds it");
        showTip(moneyOutText());
        return true;
    }
    showTip(text);
    return true;
}

void CGameBanker::onCloseTouch(Ref* /*sender*/, TouchType type)
{
    if (type == TouchType::ENDED) {
        LobbyReturn::returnToLobby();
    }
}

void CGameBanker::switchTo(int16_t tabMode, SceneFactory factory, TouchType type)
{
    if (type != TouchType::ENDED || m_ready == 0 || m_mode == tabMode) {
        return;
    }
    Director::getInstance()->replaceScene(factory());
}

void CGameBanker::onWithdrawTab(Ref* /*sender*/, TouchType type)
{
    switchTo(kModeWithdraw, &CWithdrawingMoney::scene, type);
}

void CGameBanker::onDepositTab(Ref* /*sender*/, TouchType type)
{
    switchTo(kModeDeposit, &CDeposit::scene, type);
}

void CGameBanker::onSubsidizeTab(Ref* /*sender*/, TouchType type)
{
    switchTo(kModeTransfer, &CSubsidize::scene, type);
}

void CGameBanker::onSubsidizeLogTab(Ref* /*sender*/, TouchType type)
{
    switchTo(kModeLog, &CBankLog::scene, type);
}

ui::Button* CGameBanker::addButton(Node* parent, const char* name, const char* normal, const char* pressed,
                                   const Vec2& position, int z, Ref* target, ui::Widget::SEL_TouchEvent handler)
{
    ui::Button* button = ui::Button::create(assetPath(normal), assetPath(pressed));
    if (button == nullptr) {
        log("bank: button \"%s\" could not be made", name);
        return nullptr;
    }
    button->setPosition(position);
    button->addTouchEventListener(target, handler);
    parent->addChild(button, z, name);
    return button;
}

void CGameBanker::addMessageBox(Node* parent, const std::string& text)
{
    PopupLayer* box = PopupLayer::create();
    if (box == nullptr) {
        log("bank: message box could not be made for \"%s\"", text.c_str());
        return;
    }
    box->setupStandardDialog();
    box->setContentText(text, kMessageFontSize, kMessagePaddingX, kMessagePaddingY);
    parent->addChild(box, kBankMessageBoxZ, kMessageBoxName);
}
