/*
 * Turns the deposit dialog into a withdrawal. The constructor sets the withdraw mode before create
 * calls init, and init adds the frame, two slots, a masked password field and a get-out button
 * wired to confirm. Confirm checks the password length and the typed amount against the bank
 * value, then sendWithdraw sends the amount with a digest of the password and clears the field.
 * Touching "all" fills in the bank value rounded down to the step.
 */
#include "ui/WithdrawingMoney.h"

#include <new>

#include "2d/Sprite.h"
#include "base/Log.h"
#include "handle/SocketMission.h"
#include "ui/BankAmount.h"
#include "ui/BankPasswordDigest.h"
#include "ui/TextField.h"
#include "ui/SceneFactory.h"

using namespace reef;

namespace {

// Draw order: the frame sits under the slots, and the slots sit under the password field and
// button.
constexpr int kFrameZ = 2;
constexpr int kSlotZ = 3;
constexpr int kActionZ = 5;

const char* const kFontName = "Helvetica";
constexpr int kPasswordFontSize = 30;
const Size kPasswordFieldSize(204.0f, 47.0f);
const Vec2 kPasswordFieldPosition(414.0f, 216.0f);

}  // namespace

Scene* CWithdrawingMoney::scene() { return ::SceneFactory::holding<CWithdrawingMoney>("CWithdrawingMoney"); }

CWithdrawingMoney* CWithdrawingMoney::create()
{
    // A failed allocation or a failed init returns null, and the half-made dialog is deleted.
    auto* dialog = new (std::nothrow) CWithdrawingMoney();
    if (dialog != nullptr && dialog->init()) {
        dialog->autorelease();
        return dialog;
    }
    delete dialog;
    return nullptr;
}

CWithdrawingMoney::CWithdrawingMoney() { m_mode = kModeWithdraw; }

bool CWithdrawingMoney::init()
{
    if (!CDeposit::init()) {
        return false;
    }
    // Set only after the base init succeeds; confirm and send do nothing while it is 0.
    m_ready = 1;
    if (Sprite* frame = Sprite::create(assetPath("ui/banker/withdrawing_money_farme.start"))) {
        frame->setPosition(Vec2(640.0f, 360.0f));
        addChild(frame, kFrameZ);
    }
    for (float y : {230.0f, 300.0f}) {
        if (Sprite* slot = Sprite::create(assetPath("ui/banker/banker_ui_farme.start"))) {
            slot->setPosition(Vec2(520.0f, y));
            addChild(slot, kSlotZ);
        }
    }
    ui::TextField* password = ui::TextField::create("", kFontName, kPasswordFontSize);
    if (password != nullptr) {
        password->ignoreContentAdaptWithSize(false);
        // Anchored left-middle, so the position is the field's left edge and typed text grows
        // rightward.
        password->setAnchorPoint(Vec2(0.0f, 0.5f));
        password->setTextAreaSize(kPasswordFieldSize);
        password->setTouchSize(kPasswordFieldSize);
        password->setPosition(kPasswordFieldPosition);
        password->setTextHorizontalAlignment(TextHAlignment::LEFT);
        password->setPasswordEnabled(true);
        password->setPasswordStyleText("*");
        addChild(password, kActionZ, kPasswordFieldName);
    }
    // Bound to the virtual confirm, which is this dialog's own.
    addButton(this, kGetOutName, "ui/banker/get_out_1.start", "ui/banker/get_out_0.start", Vec2(558.0f, 144.0f),
              kActionZ, this, static_cast<ui::Widget::SEL_TouchEvent>(&CDeposit::onConfirmTouch));
    return true;
}

void CWithdrawingMoney::onAllTouch(Ref* /*sender*/, TouchType type)
{
    if (type == TouchType::ENDED) {
        // Rounds down to a multiple of kAllStep: were the step 100, a bank value of 12345 gives
        // 12300. A bank value of zero or less gives 0.
        setAmount(m_bankValue > 0 ? m_bankValue / kAllStep * kAllStep : 0);
    }
}

void CWithdrawingMoney::onConfirmTouch(Ref* /*sender*/, TouchType type)
{
    if (type != TouchType::ENDED || m_ready == 0) {
        return;
    }
    const auto* password = dynamic_cast<const ui::TextField*>(getChildByName(kPasswordFieldName));
    // A missing field counts as length 0 and is refused. Length is in bytes, so 5 bytes is refused
    // and 6 to 32 bytes are accepted.
    const size_t length = password != nullptr ? password->getString().size() : 0;
    if (length < kMinimumPasswordBytes || length > kMaximumPasswordBytes) {
        addMessageBox(this, kBadPasswordLength);
        return;
    }
    // Nothing is taken out for an amount that is not a whole number from 1 to the bank value.
    int64_t amount = 0;
    const bool whole = readBankAmount(amountText(), amount);
    // The read amount is stored even when it is then refused.
    m_amount = amount;
    if (!whole || m_amount == 0 || m_amount > m_bankValue) {
        addMessageBox(this, kNotEnoughInBank);
        return;
    }
    sendWithdraw();
}

void CWithdrawingMoney::sendWithdraw()
{
    auto* password = dynamic_cast<ui::TextField*>(getChildByName(kPasswordFieldName));
    // Repeats the ready check and looks up the field again, because this public method can be
    // called without going through confirm.
    if (m_ready == 0 || password == nullptr || !mayMoveGold()) {
        return;
    }
    // Only the digest of the password goes into the request, never the typed text.
    const BankPasswordDigest digest(password->getString());
    mission()->SetBankCallback(this);
    mission()->SendBankWithdraw(m_amount, digest.data());
    beginRequest(true);
    // Emptied after sending, so the next withdrawal has to type the password again.
    password->setString("");
}
