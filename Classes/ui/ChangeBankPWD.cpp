/*
 * The bank-password dialog sits over the lobby with two masked fields. Confirm checks that the new
 * password is 6 to 32 bytes long and typed the same twice. sendChange then registers the dialog as
 * the mission's bank callback, sends a digest of the password and starts a BankRequestWait.
 * update() reports a time-out through the base class's Error. Callback returns to the lobby even
 * when the answer comes late, while a late refusal is dropped.
 */
#include "ui/ChangeBankPWD.h"

#include <new>

#include "2d/Sprite.h"
#include "base/Log.h"
#include "handle/ClientKernel.h"
#include "handle/ClientPlazz.h"
#include "handle/SocketMission.h"
#include "ui/BankPasswordDigest.h"
#include "ui/GameBanker.h"
#include "ui/LobbyGlobals.h"
#include "ui/LobbyReturn.h"
#include "ui/TextField.h"
#include "ui/SceneFactory.h"

using namespace reef;

namespace {

constexpr int kFrameZ = 3;
constexpr int kFieldZ = 4;
constexpr int kButtonZ = 5;

const char* const kFontName = "Helvetica";
constexpr int kFontSize = 30;
const Size kFieldSize(254.0f, 47.0f);

CSocketMission* mission() { return CClientKernel::getInstance()->GetSocketMission(); }

}  // namespace

Scene* CChangeBankPWD::scene() { return SceneFactory::holding<CChangeBankPWD>("CChangeBankPWD"); }

CChangeBankPWD* CChangeBankPWD::create()
{
    auto* dialog = new (std::nothrow) CChangeBankPWD();
    if (dialog != nullptr && dialog->init()) {
        dialog->autorelease();
        return dialog;
    }
    delete dialog;
    return nullptr;
}

// sendChange registers this dialog as the mission's bank callback, so the registration is released
// before the dialog goes away.
CChangeBankPWD::~CChangeBankPWD() { mission()->ReleaseCallbacks(this); }

bool CChangeBankPWD::init()
{
    if (!RoomLayer::init()) {
        return false;
    }
    silenceLobbyTouches();
    if (Sprite* frame = Sprite::create(CGameBanker::assetPath("ui/room/changepwd.start"))) {
        frame->setPosition(Vec2(640.0f, 360.0f));
        addChild(frame, kFrameZ, kFrameName);
    }
    // The password field sits at y 362 and the repeat field at y 298; both are masked with "*".
    for (const auto& [name, y] : {std::pair{kPasswordName, 362.0f}, std::pair{kPasswordAgainName, 298.0f}}) {
        ui::TextField* field = ui::TextField::create("", kFontName, kFontSize);
        if (field == nullptr) {
            continue;
        }
        field->ignoreContentAdaptWithSize(false);
        field->setAnchorPoint(Vec2(0.0f, 0.5f));
        field->setTextAreaSize(kFieldSize);
        field->setTouchSize(kFieldSize);
        field->setPosition(Vec2(590.0f, y));
        field->setTextHorizontalAlignment(TextHAlignment::LEFT);
        field->setPasswordEnabled(true);
        field->setPasswordStyleText("*");
        // Only the first field is capped at 32 bytes; the repeat needs no cap, since it must equal
        // the first.
        if (name == std::string(kPasswordName)) {
            field->setMaxLengthEnabled(true);
            field->setMaxLength(static_cast<int>(kMaximumPasswordBytes));
        }
        addChild(field, kFieldZ, name);
    }
    CGameBanker::addButton(this, kConfirmName, "ui/affirm_btn_0.start", "ui/affirm_btn_1.start", Vec2(638.0f, 170.0f),
                           kButtonZ, this, static_cast<ui::Widget::SEL_TouchEvent>(&CChangeBankPWD::onConfirmTouch));
    CGameBanker::addButton(this, kShutdownName, "ui/shutdown_btn_0.start", "ui/shutdown_btn_1.start",
                           Vec2(952.0f, 536.0f), kButtonZ, this,
                           static_cast<ui::Widget::SEL_TouchEvent>(&RoomLayer::onReturnTouch));
    return true;
}

std::string CChangeBankPWD::fieldText(const char* name) const
{
    const auto* field = dynamic_cast<const ui::TextField*>(getChildByName(name));
    return field != nullptr ? field->getString() : std::string();
}

std::string CChangeBankPWD::getPassword() const { return fieldText(kPasswordName); }

std::string CChangeBankPWD::getPasswordAgain() const { return fieldText(kPasswordAgainName); }

void CChangeBankPWD::onConfirmTouch(Ref* /*sender*/, TouchType type)
{
    if (type != TouchType::ENDED) {
        return;
    }
    const std::string password = getPassword();
    // The bounds count bytes of the field's string, so a character that takes several bytes counts
    // more than once against 6 and 32.
    if (password.size() < kMinimumPasswordBytes || password.size() > kMaximumPasswordBytes) {
        CGameBanker::addMessageBox(this, kBadLength);
        return;
    }
    if (password != getPasswordAgain()) {
        CGameBanker::addMessageBox(this, kNotTheSame);
        return;
    }
    sendChange();
}

void CChangeBankPWD::sendChange()
{
    // While a change waits for its answer, a second confirm sends nothing.
    if (m_wait.isWaiting()) {
        return;
    }
    // Only a digest of the new password is sent, along with the player's stored second password.
    const BankPasswordDigest digest(getPassword());
    // The callback is set before sending so that the reply, however soon it comes, reaches this
    // dialog.
    mission()->SetBankCallback(this);
    mission()->SendModifyBankPassword(ClientPlazz::getInstance()->GetSecondPassword(), digest.data());
    setNetWaiting(true);
    m_wait.start();
}

void CChangeBankPWD::update(float dt)
{
    // When m_wait.step reports that the reply time has run out, the no-answer text is shown
    // through the base class directly, past this class's Error override.
    if (m_wait.step(dt)) {
        log("CChangeBankPWD: no answer within %.0f s", static_cast<double>(BankRequestWait::kReplySeconds));
        CBaseLayer::Error(BankRequestWait::kNoAnswerText);
    }
    RoomLayer::update(dt);
}

bool CChangeBankPWD::Callback()
{
    log("CChangeBankPWD::Callback");
    if (m_wait.answered()) {
        log("CChangeBankPWD: the change's answer came after the time-out; the password is changed");
    }
    setNetWaiting(false);
    // The lobby global is cleared before the dialog leaves, once the change has gone through.
    BankPasswordReady = 0;
    LobbyReturn::returnToLobby();
    return true;
}

bool CChangeBankPWD::Error(const char16_t* text)
{
    // Once the wait has given up, a refusal only clears the waiting state and is reported as
    // handled, without a tip.
    if (m_wait.answered()) {
        setNetWaiting(false);
        log("CChangeBankPWD: a refusal came after the time-out; not shown");
        return true;
    }
    return CBaseLayer::Error(text);
}
