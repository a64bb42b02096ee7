/*
 * Builds the registration screen on the shared login base and checks what the player typed before
 * anything is sent. A confirm touch runs the length and character rules in a fixed order and, when
 * all pass, starts the link. sendRequest then sends the register request and hands the
 * bank-password digest and the login info to ClientPlazz. It also wipes every password copy and
 * empties the fields. update only drives the base's link wait, whose timeout message comes from
 * linkTimeoutText.
 */
#include "ui/RegisterLayer.h"

#include <new>

#include "2d/EventDispatcher.h"
#include "2d/Sprite.h"
#include "base/Log.h"
#include "director/Director.h"
#include "handle/ClientKernel.h"
#include "handle/ClientPlazz.h"
#include "handle/SecureZero.h"
#include "handle/TextEncoding.h"
#include "ui/BankPasswordDigest.h"
#include "ui/Button.h"
#include "ui/DefaultBankPassword.h"
#include "ui/LoginLayer.h"
#include "ui/TextField.h"

using namespace reef;
using TouchType = ui::Widget::TouchEventType;

namespace {

constexpr const char* kSceneName = "RegisterLayer";
constexpr const char* kMainLayerName = "mainLayer";

constexpr const char* kAccountLengthText = "用户名长度不正确";
constexpr const char* kAccountRuleText = "用户名必需以字母开头,包含字母，数字，下划线只能在中间出现一次";
constexpr const char* kPasswordLengthText = "密码长度不正确";
constexpr const char* kConfirmText = "请确定与上次输入的密码相同";
constexpr const char* kPasswordRuleText = "密码只能包含数字与字母";
constexpr const char* kTimeoutText = "超时，请检查网络设置!";

constexpr int kFieldFontSize = 25;
constexpr int kIdCardFontSize = 18;
const Size kFieldSize(240.0f, 47.0f);
constexpr const char* kPasswordMask = "*";

const Vec2 kPanelPosition(640.0f, 390.0f);
const Vec2 kAccountFieldPosition(605.0f, 346.0f);
const Vec2 kPasswordFieldPosition(605.0f, 290.0f);
const Vec2 kConfirmFieldPosition(605.0f, 235.0f);
const Vec2 kIdCardFieldPosition(605.0f, 180.0f);
const Vec2 kReturnButtonPosition(700.0f, 85.0f);
const Vec2 kConfirmButtonPosition(490.0f, 85.0f);

constexpr int kPanelZ = 2;
constexpr int kFieldZ = 10;
constexpr int kButtonZ = 3;

// The bounds are the login screen's and count bytes of the UTF-8 text, so a character outside
// ASCII counts as more than one.
constexpr size_t kMinAccountBytes = LoginLayer::kMinAccountBytes;
constexpr size_t kMaxAccountBytes = LoginLayer::kMaxAccountBytes;
constexpr size_t kMinPasswordBytes = LoginLayer::kMinPasswordBytes;
constexpr size_t kMaxPasswordBytes = LoginLayer::kMaxPasswordBytes;

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The cast is unchecked and callers dereference the result, so each name passed must be one that
// init added as a TextField.
ui::TextField* fieldNamed(Node* layer, const char* name) { return static_cast<ui::TextField*>(layer->getChildByName(name)); }

}  // namespace

Scene* RegisterLayer::scene()
{
    Scene* scene = Scene::create();
    scene->setName(kSceneName);
    // A failed create leaves the scene without its layer rather than returning null.
    if (RegisterLayer* layer = RegisterLayer::create()) {
        scene->addChild(layer, 0, kMainLayerName);
    }
    return scene;
}

RegisterLayer* RegisterLayer::create()
{
    // Deleting a null pointer does nothing, so a failed allocation and a failed init both end in
    // nullptr.
    auto* layer = new (std::nothrow) RegisterLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool RegisterLayer::init()
{
    if (!BaseLoginLayer::init()) {
        return false;
    }
    // This screen's background stays still. Only the ripple's listener goes: removing every listener
    // would also silence those of the application and the other screens (the back key, for one).
    removeBackgroundListener();

    Sprite* panel = pictureSprite("ui/logo_bg.start");
    panel->setPosition(kPanelPosition);
    addChild(panel, kPanelZ, "register_bg");

    addChild(makeTextField(kAccountFieldPosition, kFieldFontSize, kFieldSize), kFieldZ, kAccountFieldName);
    // The password and confirmation fields differ only in name and position, so one loop gives
    // both the masked style.
    for (const auto& [name, position] : {std::make_pair(kPasswordFieldName, kPasswordFieldPosition),
                                         std::make_pair(kConfirmFieldName, kConfirmFieldPosition)}) {
        ui::TextField* field = makeTextField(position, kFieldFontSize, kFieldSize);
        field->setPasswordEnabled(true);
        field->setPasswordStyleText(kPasswordMask);
        addChild(field, kFieldZ, name);
    }
    ui::TextField* idCard = makeTextField(kIdCardFieldPosition, kIdCardFontSize, kFieldSize);
    // The identity-card field is limited to kIdCardCharacters (18) characters, not bytes.
    idCard->setMaxLengthEnabled(true);
    idCard->setMaxLength(kIdCardCharacters);
    addChild(idCard, kFieldZ, kIdCardFieldName);

    ui::Button* back = ui::Button::create(assetPath("ui/regedit_return_btn_0.start"), assetPath("ui/regedit_return_btn_1.start"));
    back->setAnchorPoint(Vec2::ZERO);
    back->setPosition(kReturnButtonPosition);
    back->addTouchEventListener([this](Ref* sender, TouchType type) { onReturnTouch(sender, type); });
    addChild(back, kButtonZ, kReturnButtonName);
    ui::Button* confirm = ui::Button::create(assetPath("ui/affirm_btn_0.start"), assetPath("ui/affirm_btn_1.start"));
    confirm->setAnchorPoint(Vec2::ZERO);
    confirm->setPosition(kConfirmButtonPosition);
    confirm->addTouchEventListener([this](Ref* sender, TouchType type) { onConfirmTouch(sender, type); });
    addChild(confirm, kButtonZ, kConfirmButtonName);

    // Required for update to run, which advances the link wait each frame.
    scheduleUpdate();
    return true;
}

const char* RegisterLayer::linkTimeoutText() const { return kTimeoutText; }

void RegisterLayer::update(float dt) { stepLinkWait(dt); }

bool RegisterLayer::checkAccountName(const std::string& account)
{
    // An empty account, one not starting with an ASCII letter, or one ending in "_" fails before
    // the scan.
    if (account.empty() || !isLetter(account.front()) || account.back() == '_') {
        return false;
    }
    int underscores = 0;
    for (char c : account) {
        if (c == '_') {
            ++underscores;
        } else if (!isLetter(c) && !isDigit(c)) {
            return false;
        }
    }
    // Example: "a_b1" passes; "_ab" fails on its first character, "ab_" on its last, "a_b_c" on
    // its two underscores. Any byte other than an ASCII letter, digit or "_" fails at once.
    return underscores <= 1;
}

bool RegisterLayer::checkPassword(const std::string& password)
{
    // An empty password passes here; onConfirmTouch checks its length separately.
    for (char c : password) {
        if (!isLetter(c) && !isDigit(c)) {
            return false;
        }
    }
    return true;
}

void RegisterLayer::onConfirmTouch(Ref* /*sender*/, TouchType type)
{
    // Only a finished touch acts, so one tap runs the checks once.
    if (type != TouchType::ENDED) {
        return;
    }
    const std::string& account = fieldNamed(this, kAccountFieldName)->getString();
    const std::string& password = fieldNamed(this, kPasswordFieldName)->getString();
    const std::string& confirmation = fieldNamed(this, kConfirmFieldName)->getString();
    // The checks stop at the first failure, each with its own message. For example, a 2-byte
    // account shows the length text even if it also breaks the naming rule.
    if (account.size() < kMinAccountBytes || account.size() > kMaxAccountBytes) {
        showMessageBox(kAccountLengthText);
        return;
    }
    if (!checkAccountName(account)) {
        showMessageBox(kAccountRuleText);
        return;
    }
    if (password.size() < kMinPasswordBytes || password.size() > kMaxPasswordBytes) {
        showMessageBox(kPasswordLengthText);
        return;
    }
    // A mismatch empties both password fields so both are typed again. It is tested before the
    // character rule, so a mismatched pair with a bad character reports the mismatch.
    if (confirmation != password) {
        showMessageBox(kConfirmText);
        fieldNamed(this, kPasswordFieldName)->setString("");
        fieldNamed(this, kConfirmFieldName)->setString("");
        return;
    }
    if (!checkPassword(password)) {
        showMessageBox(kPasswordRuleText);
        return;
    }
    // Nothing is sent here; the request is built in sendRegister once the base has the link.
    startLink();
}

void RegisterLayer::sendRegister()
{
    // Copies, not references: the fields are emptied at the end, and the password copy is wiped.
    std::string account = fieldNamed(this, kAccountFieldName)->getString();
    std::string password = fieldNamed(this, kPasswordFieldName)->getString();

    // The default bank password's digest becomes the second password kept by ClientPlazz, and the
    // stack copy is wiped right after.
    uint8_t bankDigestText[kPasswordBytes];
    DefaultBankPassword::digestField(bankDigestText);
    ClientPlazz::getInstance()->SetSecondPassword(bankDigestText);
    secureZero(bankDigestText, sizeof(bankDigestText));

    uint8_t accountText[kAccountBytes];
    accountField(account, accountText);
    // The password goes into the member field as UTF-16, bounded by kMaxPasswordBytes. It is wiped
    // once the request is sent, so sentPasswordField then reads zeros.
    utf8ToUtf16Field(password, kMaxPasswordBytes, m_passwordText, sizeof(m_passwordText));
    // The server takes the typed password as the logon and the bank password, and the account as
    // the nickname.
    CClientKernel::getInstance()->GetSocketMission()->SendRegister(accountText, m_passwordText, m_passwordText,
                                                                   accountText, nullptr, this);
    secureZero(m_passwordText, sizeof(m_passwordText));

    {
        // The digest of the typed password lives only in this block, so it is destroyed right
        // after SetLoginInfo stores it with the account field.
        const BankPasswordDigest digest(password);
        ClientPlazz::getInstance()->SetLoginInfo(accountText, digest.data());
    }
    secureZero(password);

    // All three fields are emptied, so the next confirm starts from blank entries.
    fieldNamed(this, kAccountFieldName)->setString("");
    fieldNamed(this, kPasswordFieldName)->setString("");
    fieldNamed(this, kConfirmFieldName)->setString("");
}
