/*
 * Dialog that moves gold from the player's carried gold into the bank. The constructor reads the
 * figures from the own user record. init builds the widgets, registers for bank answers and may
 * ask for fresh figures. The quick-amount buttons write into the amount field. On confirm, the
 * field's text is parsed, checked against the carried gold, and sent as a deposit. Callback
 * re-reads the record and redraws. The three figures live in m_carriedGold, m_bankValue and
 * m_amount, but the typed field text is what confirm acts on.
 */
#include "ui/Deposit.h"

#include <new>

#include "2d/Sprite.h"
#include "base/Log.h"
#include "handle/ClientKernel.h"
#include "handle/SocketMission.h"
#include "ui/BankAmount.h"
#include "ui/Button.h"
#include "ui/LobbyGlobals.h"
#include "ui/Text.h"
#include "ui/TextField.h"
#include "ui/SceneFactory.h"

using namespace reef;

namespace {

// Draw order: frame, then slot and quick buttons, then texts and the field, and the confirm and
// cancel buttons on top.
constexpr int kFrameZ = 2;
constexpr int kSlotZ = 3;
constexpr int kTextZ = 4;
constexpr int kActionZ = 5;

const char* const kFontName = "Helvetica";
constexpr int kFontSize = 34;
const Color4B kFigureColour(128, 64, 0, 255);
const Size kAmountFieldSize(208.0f, 56.0f);
constexpr int kAmountMaxLength = 32;
const Vec2 kAmountFieldAtWithdrawal(416.0f, 294.0f);
const Vec2 kAmountFieldAtDeposit(416.0f, 224.0f);

}  // namespace

Scene* CDeposit::scene() { return ::SceneFactory::holding<CDeposit>("CDeposit"); }

CDeposit* CDeposit::create()
{
    // On allocation or init failure it returns null and deletes any half-made dialog. On success
    // the dialog is autoreleased.
    auto* dialog = new (std::nothrow) CDeposit();
    if (dialog != nullptr && dialog->init()) {
        dialog->autorelease();
        return dialog;
    }
    delete dialog;
    return nullptr;
}

CDeposit::CDeposit()
{
    // Idle from the start, so the tabs work at once. m_mode is what switchTo compares against, so
    // the deposit tab does nothing here.
    m_ready = 1;
    m_mode = kModeDeposit;
    // Read before init, so its refreshTexts already shows real figures.
    readOwnRecord();
    m_amount = kAmount10w;
}

void CDeposit::readOwnRecord()
{
    const IClientUserItem* own = CClientKernel::getInstance()->GetSelfUserItem();
    // Without an own user item both figures are zero, so any amount is refused on confirm.
    m_bankValue = own != nullptr ? own->GetUserInsure() : 0;
    m_carriedGold = own != nullptr ? own->GetUserScore() : 0;
}

bool CDeposit::init()
{
    if (!CGameBanker::init()) {
        return false;
    }
    // A missing picture is skipped; the dialog still opens.
    if (Sprite* frame = Sprite::create(assetPath("ui/banker/deposit_farme.start"))) {
        frame->setPosition(Vec2(640.0f, 360.0f));
        addChild(frame, kFrameZ);
    }
    if (Sprite* slot = Sprite::create(assetPath("ui/banker/banker_ui_farme.start"))) {
        slot->setPosition(Vec2(520.0f, 230.0f));
        addChild(slot, kSlotZ);
    }
    addButton(this, kAmount10wName, "ui/banker/10w_1.start", "ui/banker/10w_0.start", Vec2(780.0f, 390.0f), kSlotZ, this,
              static_cast<ui::Widget::SEL_TouchEvent>(&CDeposit::onAmount10w));
    addButton(this, kAmount50wName, "ui/banker/50w_1.start", "ui/banker/50w_0.start", Vec2(920.0f, 390.0f), kSlotZ, this,
              static_cast<ui::Widget::SEL_TouchEvent>(&CDeposit::onAmount50w));
    addButton(this, kAmount100wName, "ui/banker/100w_1.start", "ui/banker/100w_0.start", Vec2(780.0f, 310.0f), kSlotZ, this,
              static_cast<ui::Widget::SEL_TouchEvent>(&CDeposit::onAmount100w));
    addButton(this, kAllName, "ui/banker/all_1.start", "ui/banker/all_0.start", Vec2(920.0f, 310.0f), kSlotZ, this,
              static_cast<ui::Widget::SEL_TouchEvent>(&CDeposit::onAllTouch));
    // Bound to the virtual confirm, so the withdrawal dialog's own check runs from it.
    addButton(this, kConfirmName, "ui/banker/deposit_btn_1.start", "ui/banker/deposit_btn_0.start", Vec2(558.0f, 144.0f), kActionZ, this,
              static_cast<ui::Widget::SEL_TouchEvent>(&CDeposit::onConfirmTouch));
    addButton(this, kCancelName, "ui/banker/cancle_1.start", "ui/banker/cancle_0.start", Vec2(722.0f, 144.0f), kActionZ, this,
              static_cast<ui::Widget::SEL_TouchEvent>(&CGameBanker::onCloseTouch));

    // The labels are found later by name in refreshTexts. One that could not be made is skipped,
    // and its figure is simply not drawn.
    for (const auto& [name, position] : {std::pair{kCreditName, Vec2(414.0f, 440.0f)},
                                         std::pair{kBankName, Vec2(414.0f, 378.0f)}}) {
        ui::Text* text = ui::Text::create("", kFontName, kFontSize);
        if (text == nullptr) {
            continue;
        }
        text->setAnchorPoint(Vec2(0.0f, 0.5f));
        text->setTextColor(kFigureColour);
        text->setTextHorizontalAlignment(TextHAlignment::LEFT);
        text->setPosition(position);
        addChild(text, kTextZ, name);
    }

    ui::TextField* field = ui::TextField::create(std::to_string(kAmount10w), kFontName, kFontSize);
    if (field != nullptr) {
        field->ignoreContentAdaptWithSize(false);
        field->setAnchorPoint(Vec2(0.0f, 0.5f));
        field->setTextAreaSize(kAmountFieldSize);
        field->setTouchSize(kAmountFieldSize);
        // m_mode is set by the constructor, which runs before init. A subclass in withdraw mode
        // therefore gets the other field position.
        field->setPosition(m_mode == kModeWithdraw ? kAmountFieldAtWithdrawal : kAmountFieldAtDeposit);
        field->setMaxLengthEnabled(true);
        field->setMaxLength(kAmountMaxLength);
        field->setTextHorizontalAlignment(TextHAlignment::LEFT);
        addChild(field, kTextZ, kAmountFieldName);
    }

    // Registers the dialog so the bank's answer reaches Callback.
    mission()->SetBankCallback(this);
    // Sent only once per pending flag, which is cleared here. beginRequest without movesGold means
    // a time-out on this query never marks money as not known.
    if (BankQueryPending != 0) {
        log("SendBankQueryInfo");
        mission()->SendBankQueryInfo();
        BankQueryPending = 0;
        beginRequest();
    }
    refreshTexts();
    return true;
}

void CDeposit::refreshTexts()
{
    // Looked up by name and type; a missing child is skipped.
    if (auto* credit = dynamic_cast<ui::Text*>(getChildByName(kCreditName))) {
        credit->setString(std::to_string(m_carriedGold));
    }
    if (auto* bank = dynamic_cast<ui::Text*>(getChildByName(kBankName))) {
        bank->setString(std::to_string(m_bankValue));
    }
    if (auto* field = dynamic_cast<ui::TextField*>(getChildByName(kAmountFieldName))) {
        field->setString(std::to_string(m_amount));
    }
}

void CDeposit::setAmount(int64_t amount)
{
    m_amount = amount;
    if (auto* field = dynamic_cast<ui::TextField*>(getChildByName(kAmountFieldName))) {
        field->setString(std::to_string(m_amount));
    }
}

std::string CDeposit::amountText() const
{
    const auto* field = dynamic_cast<const ui::TextField*>(getChildByName(kAmountFieldName));
    return field != nullptr ? field->getString() : std::string();
}

void CDeposit::onAmount10w(Ref* /*sender*/, TouchType type)
{
    if (type == TouchType::ENDED) {
        setAmount(kAmount10w);
    }
}

void CDeposit::onAmount50w(Ref* /*sender*/, TouchType type)
{
    if (type == TouchType::ENDED) {
        setAmount(kAmount50w);
    }
}

void CDeposit::onAmount100w(Ref* /*sender*/, TouchType type)
{
    if (type == TouchType::ENDED) {
        setAmount(kAmount100w);
    }
}

void CDeposit::onAllTouch(Ref* /*sender*/, TouchType type)
{
    if (type == TouchType::ENDED) {
        // Rounds down to a multiple of kAllStep. For example, carried 1234567 gives 1230000. A
        // non-positive balance gives 0.
        setAmount(m_carriedGold > 0 ? m_carriedGold / kAllStep * kAllStep : 0);
    }
}

void CDeposit::onConfirmTouch(Ref* /*sender*/, TouchType type)
{
    if (type != TouchType::ENDED) {
        return;
    }
    // The whole text must be a number; "12ab" or a number past the wire's range is refused rather
    // than read as something else.
    int64_t amount = 0;
    // The field's text, not m_amount, decides, since the player may have typed over the quick
    // amount.
    const bool whole = readBankAmount(amountText(), amount);
    m_amount = amount;
    // With carried 50000: 9999 is refused as below 10000, 60000 is refused as more than carried,
    // and 30000 passes.
    if (!whole || m_amount < kMinimumDeposit || m_amount > m_carriedGold) {
        addMessageBox(this, kNotEnoughCarried);
        return;
    }
    // m_ready is zero while a request is out. mayMoveGold shows its own tip when it refuses, so
    // nothing more is shown here.
    if (m_ready != 0 && mayMoveGold()) {
        mission()->SetBankCallback(this);
        mission()->SendBankDeposit(m_amount);
        // Marked as moving gold, so a time-out or closing while waiting can mark the money as not
        // known.
        beginRequest(true);
    }
}

bool CDeposit::Callback()
{
    log("CGameBanker::Callback");
    // Whether the answer came after the time-out; the dialog is idle again either way.
    const bool late = endRequest();
    setNetWaitingVisible(false);
    // The figures are re-read from the own user record, so the dialog shows what that record now
    // holds.
    readOwnRecord();
    refreshTexts();
    if (late) {
        log("bank: an answer came after the time-out; the figures now: carried %lld, bank %lld",
            static_cast<long long>(m_carriedGold), static_cast<long long>(m_bankValue));
    }
    return true;
}
