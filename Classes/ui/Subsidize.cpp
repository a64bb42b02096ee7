/*
 * Builds the transfer dialog's widgets in init, looks up the friend's nickname when the game-id
 * field leaves the keyboard, and on OK asks for confirmation before sendTransfer checks the amount
 * and sends the digest-signed transfer. Answers arrive through the mission: a look-up's reply at
 * Callback(data, size), a transfer's at Callback(), a refusal at Error. The request wait
 * (beginRequest/endRequest) and m_transferPending are the shared state: one request is out at a
 * time, and only the pending transfer's timely answer shows the "done" message. The bank figure is
 * re-read from the player's own user item after every bank answer.
 */
#include "ui/Subsidize.h"

#include <cstring>
#include <new>

#include "2d/ActionInstant.h"
#include "2d/Sprite.h"
#include "base/Log.h"
#include "handle/BankMessages.h"
#include "handle/ClientKernel.h"
#include "handle/GameAssetConstants.h"
#include "handle/PopupLayer.h"
#include "handle/SecureZero.h"
#include "handle/SocketMission.h"
#include "handle/TextEncoding.h"
#include "ui/BankAmount.h"
#include "ui/BankPasswordDigest.h"
#include "ui/Text.h"
#include "ui/SceneFactory.h"

using namespace reef;

namespace {

// Frames draw under the texts; the password field and the OK button draw above them.
constexpr int kFrameZ = 2;
constexpr int kTextZ = 4;
constexpr int kPasswordZ = 5;
constexpr int kOkZ = 5;

const char* const kFieldFont = "Helvetica";
constexpr int kFieldFontSize = 34;
constexpr int kCreditFontSize = 30;
constexpr int kFieldMaxLength = 32;
const Size kCreditSize(254.0f, 47.0f);
const Size kFieldSize(208.0f, 50.0f);
const Size kPasswordSize(206.0f, 47.0f);
constexpr float kMessageFontSize = 20.0f;
constexpr int kMessagePaddingX = 50;
constexpr int kMessagePaddingY = 100;

// Gives null when the field cannot be made; callers then add nothing, and childText reads a
// missing field as empty text.
ui::TextField* makeField(const Size& size, const Vec2& position)
{
    ui::TextField* field = ui::TextField::create("", kFieldFont, kFieldFontSize);
    if (field != nullptr) {
        field->ignoreContentAdaptWithSize(false);
        field->setAnchorPoint(Vec2(0.0f, 0.5f));
        field->setTextAreaSize(size);
        field->setTouchSize(size);
        field->setPosition(position);
        field->setTextHorizontalAlignment(TextHAlignment::LEFT);
    }
    return field;
}

}  // namespace

// The converter's output goes to a buffer one UTF-16 unit longer than the field, and only the
// field's bytes are copied out, so the unit kept for a terminator is dropped.
void CSubsidize::writeGameIdField(const std::string& text, uint8_t (&field)[kGameIdTextBytes])
{
    // The converter keeps one unit for a terminator: it writes into one unit more than the field.
    uint8_t wide[kGameIdTextBytes + sizeof(char16_t)];
    utf8ToUtf16Field(text, kFieldTextBytes, wide, sizeof(wide));
    // sizeof(field) is taken through the array reference, so exactly kGameIdTextBytes bytes are
    // copied and the extra unit in wide is left behind.
    std::memcpy(field, wide, sizeof(field));
}

// The scene is named "CSubsidize" and is empty when create() fails.
Scene* CSubsidize::scene() { return ::SceneFactory::holding<CSubsidize>("CSubsidize"); }

// On a failed init the object is not yet autoreleased, so it is deleted directly; deleting a null
// pointer from a failed allocation does nothing.
CSubsidize* CSubsidize::create()
{
    auto* dialog = new (std::nothrow) CSubsidize();
    if (dialog != nullptr && dialog->init()) {
        dialog->autorelease();
        return dialog;
    }
    delete dialog;
    return nullptr;
}

// The bank figure is read before init so that the credit label made there shows it.
CSubsidize::CSubsidize()
{
    m_mode = kModeTransfer;
    m_ready = 0;
    readBankScore();
}

CSubsidize::~CSubsidize()
{
    // Both registrations: the bank callback and the look-up receiver.
    mission()->ReleaseCallbacks(this);
    // The password text is wiped before the string's storage is freed.
    secureZero(m_passwordText.data(), m_passwordText.size());
}

// The figure is the player's own insure value: 0 when there is no own user item, and a negative
// value is logged and clamped to 0.
void CSubsidize::readBankScore()
{
    const IClientUserItem* own = CClientKernel::getInstance()->GetSelfUserItem();
    m_bank_score = own != nullptr ? own->GetUserInsure() : 0;
    if (m_bank_score < 0) {
        log("m_bank_score < 0");
        m_bank_score = 0;
    }
}

bool CSubsidize::init()
{
    // The base layer must be set up before any child is added; a failure returns false and
    // create() deletes the dialog.
    if (!CGameBanker::init()) {
        return false;
    }
    m_ready = 1;
    if (Sprite* frame = Sprite::create(assetPath("ui/banker/subsidize_farme.start"))) {
        frame->setPosition(Vec2(640.0f, 360.0f));
        addChild(frame, kFrameZ);
    }
    // One box behind each input: a field anchored at its left edge x 412 and 208 wide spans 412 to
    // 620, centred at 516; one at 776 is centred at 880. The rows sit at 296 and 226.
    for (const Vec2& at : {Vec2(516.0f, 296.0f), Vec2(880.0f, 296.0f), Vec2(516.0f, 226.0f), Vec2(880.0f, 226.0f)}) {
        if (Sprite* box = Sprite::create(assetPath("ui/banker/banker_ui_farme.start"))) {
            box->setPosition(at);
            addChild(box, kFrameZ);
        }
    }
    addButton(this, kOkName, "ui/banker/ok_1.start", "ui/banker/ok_0.start", Vec2(638.0f, 143.0f), kOkZ, this,
              static_cast<ui::Widget::SEL_TouchEvent>(&CSubsidize::onOkTouch));

    // The figure shown is the one read in the constructor; Callback() rewrites this label after
    // each bank answer.
    if (ui::Text* credit = ui::Text::create(std::to_string(m_bank_score), a2u(kFontName), kCreditFontSize)) {
        credit->ignoreContentAdaptWithSize(false);
        credit->setTextColor(Color4B(255, 255, 255, 255));
        credit->setAnchorPoint(Vec2::ZERO);
        credit->setTextAreaSize(kCreditSize);
        credit->setPosition(Vec2(412.0f, 338.0f));
        credit->setTextHorizontalAlignment(TextHAlignment::LEFT);
        addChild(credit, kTextZ, kBankCreditName);
    }
    if (ui::TextField* gameId = makeField(kFieldSize, Vec2(412.0f, 290.0f))) {
        gameId->setMaxLengthEnabled(true);
        gameId->setMaxLength(kFieldMaxLength);
        // The look-up is triggered by this listener only, when the field detaches from the
        // keyboard.
        gameId->addEventListener([this](Ref* sender, ui::TextField::EventType type) { onGameIdEvent(sender, type); });
        addChild(gameId, kTextZ, kGameIdName);
    }
    if (ui::Text* name = ui::Text::create("", kFieldFont, kFieldFontSize)) {
        name->ignoreContentAdaptWithSize(false);
        name->setAnchorPoint(Vec2(0.0f, 0.5f));
        name->setTextAreaSize(kFieldSize);
        name->setPosition(Vec2(776.0f, 290.0f));
        name->setTextHorizontalAlignment(TextHAlignment::LEFT);
        addChild(name, kTextZ, kNickNameName);
    }
    if (ui::TextField* value = makeField(kFieldSize, Vec2(412.0f, 220.0f))) {
        value->setMaxLengthEnabled(true);
        value->setMaxLength(kFieldMaxLength);
        addChild(value, kTextZ, kValueName);
    }
    if (ui::TextField* password = makeField(kPasswordSize, Vec2(776.0f, 216.0f))) {
        password->setPasswordEnabled(true);
        password->setPasswordStyleText("*");
        addChild(password, kPasswordZ, kPasswordName);
    }
    // Registers the dialog for bank answers; the destructor's ReleaseCallbacks takes it off again.
    mission()->SetBankCallback(this);
    return true;
}

// Gives the string of a TextField or a Text child found by name, and an empty string for a missing
// child or one of another kind.
std::string CSubsidize::childText(const char* name) const
{
    Node* child = getChildByName(name);
    if (const auto* field = dynamic_cast<const ui::TextField*>(child)) {
        return field->getString();
    }
    if (const auto* text = dynamic_cast<const ui::Text*>(child)) {
        return text->getString();
    }
    return std::string();
}

void CSubsidize::onGameIdEvent(Ref* /*sender*/, ui::TextField::EventType type)
{
    if (type != ui::TextField::EventType::DETACH_WITH_IME) {
        return;
    }
    if (isWaitingForAnswer()) {
        // The bank's answers name no request: a look-up's answer (or refusal) would end the wait of
        // the request out, whose own answer would then go unmentioned.
        log("CSubsidize: a request is awaited; the look-up is not sent");
        return;
    }
    // The length is in UTF-8 bytes: "1234" (4 bytes) gets the tip, while two CJK characters (6
    // bytes) pass the minimum of 5.
    m_targetGameId = childText(kGameIdName);
    if (m_targetGameId.size() < kMinimumGameIdBytes) {
        showTip(kShortGameId);
        m_ready = 1;
        return;
    }
    uint8_t gameId[kGameIdTextBytes];
    writeGameIdField(m_targetGameId, gameId);
    // The look-up answer goes to this dialog's Callback(data, size); beginRequest starts the wait
    // that endRequest ends there.
    mission()->SendQueryTransferUser(gameId, this);
    beginRequest();
    // The old nickname is cleared so that it is not shown beside the new id while the look-up is
    // out.
    if (auto* name = dynamic_cast<ui::Text*>(getChildByName(kNickNameName))) {
        name->setString("");
    }
}

bool CSubsidize::Callback(const void* data, size_t size)
{
    // Only a reply of exactly 68 bytes is read: 4 leading bytes, then 32 UTF-16 units of nickname
    // (64 bytes) starting at offset 4.
    if (data == nullptr || size != kLookupReplyBytes) {
        return false;
    }
    // A true result from endRequest is treated as an answer after the time-out; the name is still
    // shown.
    const bool late = endRequest();
    m_targetName = wa2u(static_cast<const uint8_t*>(data) + kLookupNameOffset, kNameTextBytes);
    if (auto* name = dynamic_cast<ui::Text*>(getChildByName(kNickNameName))) {
        name->setString(m_targetName);
    }
    if (late) {
        log("CSubsidize: the look-up's answer came after the time-out; its name is shown");
    }
    return true;
}

bool CSubsidize::Error(const char16_t* text)
{
    // A refusal frees the dialog for another transfer before the base shows the refusal's text.
    m_transferPending = false;
    return CGameBanker::Error(text);
}

void CSubsidize::onOkTouch(Ref* /*sender*/, TouchType type)
{
    // Acts only when the touch ends, and not while a transfer's answer is still awaited.
    if (type != TouchType::ENDED || isTransferPending()) {
        return;
    }
    PopupLayer* box = PopupLayer::create();
    if (box == nullptr) {
        log("CSubsidize: the confirmation could not be made");
        return;
    }
    box->setupStandardDialog();
    box->setContentText(kConfirmText, kMessageFontSize, kMessagePaddingX, kMessagePaddingY);
    box->setCallbackFunc(this, REEF_CALLFUNCN_SELECTOR(CSubsidize::onConfirmDialog));
    // The confirmation's answer goes to onConfirmDialog.
    addChild(box, kBankMessageBoxZ, kMessageBoxName);
}

void CSubsidize::onConfirmDialog(Node* sender)
{
    // Any button but cancel sends the transfer; a null sender sends nothing.
    if (sender != nullptr && sender->getTag() != PopupLayer::kTagCancel) {
        sendTransfer();
    }
}

// Closing the bad-amount message hides the network-waiting indicator.
void CSubsidize::onAmountDialog(Node* /*sender*/) { setNetWaitingVisible(false); }

void CSubsidize::sendTransfer()
{
    if (isTransferPending()) {
        // The bank has not answered the last transfer: a second one would move the amount twice.
        log("CSubsidize: a transfer is outstanding; nothing sent");
        return;
    }
    // Every field is read afresh at send time, so edits made after the look-up are what is sent.
    m_targetName = childText(kNickNameName);
    m_targetGameId = childText(kGameIdName);
    m_amountText = childText(kValueName);
    // The previous password is wiped before the string is overwritten with the new one.
    secureZero(m_passwordText.data(), m_passwordText.size());
    m_passwordText = childText(kPasswordName);

    // The whole text must be a number in the range; "150000abc" is not read as 150000.
    int64_t amount = 0;
    // With the limits 100000 and 100000000, an amount of 100000 or 99999999 is sent and 100000000
    // or 99999 gets the message.
    if (!readBankAmount(m_amountText, amount) || amount < kMinimumTransfer || amount >= kTransferLimit) {
        PopupLayer* box = PopupLayer::create();
        if (box == nullptr) {
            log("CSubsidize: the amount message could not be made");
            return;
        }
        box->setupStandardDialog();
        box->setContentText(kBadAmount, kMessageFontSize, kMessagePaddingX, kMessagePaddingY);
        box->setCallbackFunc(this, REEF_CALLFUNCN_SELECTOR(CSubsidize::onAmountDialog));
        addChild(box, kBankMessageBoxZ, kMessageBoxName);
        return;
    }
    // When the base check refuses, nothing is sent and this method adds no message of its own.
    if (!mayMoveGold()) {
        return;
    }
    // Only the password's digest is passed to SendBankTransfer, not the typed text.
    const BankPasswordDigest digest(m_passwordText);
    uint8_t gameId[kGameIdTextBytes];
    uint8_t nickName[kPasswordBytes];
    writeGameIdField(m_targetGameId, gameId);
    utf8ToUtf16Field(m_targetName, kFieldTextBytes, nickName, sizeof(nickName));
    // Registers again just before sending, so the transfer's answer comes to this dialog's
    // Callback().
    mission()->SetBankCallback(this);
    mission()->SendBankTransfer(amount, digest.data(), gameId, nickName);
    // The wait starts before the pending flag is set; isTransferPending needs both to hold.
    beginRequest(true);
    m_transferPending = true;
}

bool CSubsidize::Callback()
{
    const bool awaited = m_transferPending;
    m_transferPending = false;
    // Only the answer to this dialog's own transfer, in time, is its "done": after the time-out the
    // answer only updates the figure (the time-out's message was the word), and an answer owed to
    // another dialog's deposit or withdrawal is figures too.
    if (!endRequest() && awaited) {
        addMessageBox(this, kDone);
    }
    // The figure is re-read and shown after every bank answer, including late ones and answers to
    // other requests.
    readBankScore();
    if (auto* credit = dynamic_cast<ui::Text*>(getChildByName(kBankCreditName))) {
        credit->setString(std::to_string(m_bank_score));
    }
    // The late case is only logged; the updated figure is already on screen.
    if (m_wait.isLate()) {
        log("CSubsidize: the transfer's answer came after the time-out; bank now %lld",
            static_cast<long long>(m_bank_score));
    }
    return true;
}
