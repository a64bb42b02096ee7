/*
 * The login screen. init builds the panel, fields, check box, arrow, hidden account list and
 * buttons, then schedules update so BaseLoginLayer's link wait advances each frame. A login tap
 * checks byte lengths and calls startLink. The base's sendRequest hook is answered here with
 * sendLogin, which hands the credentials to ClientPlazz and sends the logon. The
 * remembered-account list is rebuilt from RememberedAccounts each time the arrow opens it. The
 * index last reported by the list's selection event is what the delete button removes.
 */
#include "ui/LoginLayer.h"

#include <cstdlib>
#include <new>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/EventDispatcher.h"
#include "2d/Sprite.h"
#include "audio/SimpleAudioEngine.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Log.h"
#include "base/Touch.h"
#include "director/Director.h"
#include "handle/ClientKernel.h"
#include "handle/ClientPlazz.h"
#include "handle/LogonMessages.h"
#include "handle/SecureZero.h"
#include "ui/BankPasswordDigest.h"
#include "ui/Button.h"
#include "ui/DefaultBankPassword.h"
#include "ui/Layout.h"
#include "ui/RegisterLayer.h"
#include "ui/RememberedAccounts.h"
#include "ui/Text.h"
#include "ui/TextField.h"

using namespace reef;
using TouchType = ui::Widget::TouchEventType;

namespace {

// The names scene() gives to the scene and to its layer, so other code can find them by name.
constexpr const char* kSceneName = "LoginLayer";
constexpr const char* kMainLayerName = "mainLayer";

// Texts passed to showMessageBox when the account or password length check fails. kTimeoutText is
// what linkTimeoutText returns.
constexpr const char* kAccountLengthText = "用户名长度不正确";
constexpr const char* kPasswordLengthText = "密码长度不正确";
constexpr const char* kTimeoutText = "超时,请检查网络设置!";
constexpr const char* kRememberText = "记住密码";

constexpr const char* kFieldFont = "Helvetica";
constexpr int kFieldFontSize = 25;
const Size kFieldSize(250.0f, 56.0f);
constexpr const char* kPasswordMask = "*";
constexpr int kCheckLabelFontSize = 26;
constexpr int kListNameFontSize = 30;

// Positions are fixed points on the screen and do not follow the window size.
const Vec2 kPanelPosition(640.0f, 380.0f);
const Vec2 kAccountFieldPosition(570.0f, 272.0f);
const Vec2 kPasswordFieldPosition(570.0f, 190.0f);
const Vec2 kCheckBoxPosition(635.0f, 150.0f);
const Vec2 kCheckLabelPosition(660.0f, 150.0f);
const Vec2 kArrowPosition(820.0f, 285.0f);
constexpr float kArrowRotation = 90.0f;
constexpr float kArrowScale = 0.6f;
const Vec2 kListPosition(570.0f, 260.0f);
const Size kListSize(300.0f, 100.0f);
constexpr float kListScale = 0.8f;
const Size kListItemSize(830.0f, 30.0f);
constexpr float kListItemGap = 10.0f;
const Vec2 kListNamePosition(35.0f, 0.0f);
const Vec2 kRegisterButtonPosition(750.0f, 100.0f);
const Vec2 kLoginButtonPosition(540.0f, 100.0f);
const Vec2 kShutdownButtonPosition(870.0f, 450.0f);

constexpr int kPanelZ = 2;
constexpr int kFieldZ = 10;
constexpr int kCheckZ = 11;

// Both images are resolved through BaseLoginLayer::assetPath; the first is the normal state and
// the second the pressed state.
ui::Button* makeButton(const char* normal, const char* pressed, const Vec2& position)
{
    ui::Button* button = ui::Button::create(BaseLoginLayer::assetPath(normal), BaseLoginLayer::assetPath(pressed));
    button->setPosition(position);
    return button;
}

}  // namespace

Scene* LoginLayer::scene()
{
    Scene* scene = Scene::create();
    scene->setName(kSceneName);
    if (LoginLayer* layer = LoginLayer::create()) {
        scene->addChild(layer, 0, kMainLayerName);
    }
    return scene;
}

LoginLayer* LoginLayer::create()
{
    // The nothrow new yields null on allocation failure. A failed init deletes the layer, while
    // success autoreleases it so that addChild's retain owns it.
    auto* layer = new (std::nothrow) LoginLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool LoginLayer::init()
{
    if (!BaseLoginLayer::init()) {
        return false;
    }
    // State is reset on each init, to the same values as the member defaults.
    m_rememberPassword = false;
    m_accountListHidden = true;
    m_selectedAccountIndex = 0;
    // Passwords an earlier version left in the user defaults leave them now.
    RememberedAccounts::migrateLegacyPasswords();

    Sprite* panel = pictureSprite("ui/logon_bg.start");
    panel->setPosition(kPanelPosition);
    addChild(panel, kPanelZ, "logon_bg");

    ui::TextField* account = makeTextField(kAccountFieldPosition, kFieldFontSize, kFieldSize);
    account->setMaxLengthEnabled(true);
    // The field counts characters while onLoginTouch counts bytes. Sixteen characters of three
    // UTF-8 bytes each make 48 bytes, which exceeds kMaxAccountBytes of 32 and is rejected.
    account->setMaxLength(kAccountFieldCharacters);
    addChild(account, kFieldZ, kAccountFieldName);
    ui::TextField* password = makeTextField(kPasswordFieldPosition, kFieldFontSize, kFieldSize);
    password->setPasswordEnabled(true);
    password->setPasswordStyleText(kPasswordMask);
    addChild(password, kFieldZ, kPasswordFieldName);

    ui::CheckBox* check = ui::CheckBox::create(
        assetPath("ui/check/check_box_normal.start"), assetPath("ui/check/check_box_normal_press.start"),
        assetPath("ui/check/check_box_active.start"), assetPath("ui/check/check_box_normal_disable.start"),
        assetPath("ui/check/check_box_active_disable.start"));
    check->setPosition(kCheckBoxPosition);
    // Each select or unselect of the box reaches onRememberCheckBox, which keeps
    // m_rememberPassword in step.
    check->addEventListener([this](Ref* sender, ui::CheckBox::EventType type) { onRememberCheckBox(sender, type); });
    addChild(check, kCheckZ, kCheckBoxName);
    ui::Text* checkLabel = ui::Text::create(kRememberText, kFieldFont, kCheckLabelFontSize);
    checkLabel->setAnchorPoint(Vec2(0.0f, 0.5f));
    checkLabel->setPosition(kCheckLabelPosition);
    addChild(checkLabel, kCheckZ, "checkBoxLabel");

    Sprite* arrow = pictureSprite("ui/check/arrow.start");
    arrow->setRotation(kArrowRotation);
    arrow->setScale(kArrowScale);
    arrow->setPosition(kArrowPosition);
    addChild(arrow, kCheckZ, kArrowName);
    EventListenerTouchOneByOne* arrowListener = EventListenerTouchOneByOne::create();
    // Swallowing stops a touch the arrow claims from reaching the widgets below. onArrowTouchBegan
    // claims only touches inside the arrow, so other touches still pass through.
    arrowListener->setSwallowTouches(true);
    arrowListener->onTouchBegan = [this](Touch* touch, Event* event) { return onArrowTouchBegan(touch, event); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(arrowListener, arrow);

    ui::ListView* list = ui::ListView::create();
    list->setDirection(ui::ScrollView::Direction::VERTICAL);
    list->setBounceEnabled(true);
    list->setBackGroundImage(assetPath("ui/btn_background.start"));
    // The top-left anchor makes the list hang down from kListPosition.
    list->setAnchorPoint(Vec2(0.0f, 1.0f));
    list->setPosition(kListPosition);
    list->ignoreContentAdaptWithSize(false);
    list->setContentSize(kListSize);
    // At scale 0.8 the 300×100 list shows as 240×80 points on screen.
    list->setScale(kListScale);
    list->setItemsMargin(kListItemGap);
    list->setTouchEnabled(true);
    // The list starts hidden, matching m_accountListHidden = true; only the arrow shows it.
    list->setVisible(false);
    // Selection events record the chosen row's index, which onDeleteAccountTouch then uses.
    list->addEventListener([this](Ref* sender, ui::ListView::EventType type) { onAccountListEvent(sender, type); });
    addChild(list, kCheckZ, kListName);

    ui::Button* registerButton = makeButton("ui/register_btn_0.start", "ui/register_btn_1.start", kRegisterButtonPosition);
    registerButton->addTouchEventListener([this](Ref* sender, TouchType type) { onRegisterTouch(sender, type); });
    addChild(registerButton, kFieldZ, kRegisterButtonName);
    ui::Button* loginButton = makeButton("ui/star_btn_0.start", "ui/star_btn_1.start", kLoginButtonPosition);
    loginButton->addTouchEventListener([this](Ref* sender, TouchType type) { onLoginTouch(sender, type); });
    addChild(loginButton, kFieldZ, kLoginButtonName);
    ui::Button* shutdown = makeButton("ui/shutdown_btn_0.start", "ui/shutdown_btn_1.start", kShutdownButtonPosition);
    shutdown->addTouchEventListener([this](Ref* sender, TouchType type) { onShutdownTouch(sender, type); });
    addChild(shutdown, kFieldZ, kShutdownButtonName);

    // Without this, update would never run and the link wait driven by stepLinkWait would not
    // advance.
    scheduleUpdate();
    return true;
}

const char* LoginLayer::linkTimeoutText() const { return kTimeoutText; }

// Each frame passes its elapsed seconds to the base class's link wait.
void LoginLayer::update(float dt) { stepLinkWait(dt); }

void LoginLayer::onLoginTouch(Ref* /*sender*/, TouchType type)
{
    // Only the touch's release acts, so began, moved and cancelled events are ignored.
    if (type != TouchType::ENDED) {
        return;
    }
    auto* account = static_cast<ui::TextField*>(getChildByName(kAccountFieldName));
    auto* password = static_cast<ui::TextField*>(getChildByName(kPasswordFieldName));
    // size() counts bytes. An empty account (0 bytes) fails the minimum of 1, and a 5-byte
    // password fails the minimum of 6.
    const size_t accountBytes = account->getString().size();
    if (accountBytes < kMinAccountBytes || accountBytes > kMaxAccountBytes) {
        showMessageBox(kAccountLengthText);
        return;
    }
    const size_t passwordBytes = password->getString().size();
    if (passwordBytes < kMinPasswordBytes || passwordBytes > kMaxPasswordBytes) {
        showMessageBox(kPasswordLengthText);
        return;
    }
    // The link starts only after both checks pass; the logon itself is sent later from
    // sendRequest.
    startLink();
}

void LoginLayer::sendLogin()
{
    auto* accountInput = static_cast<ui::TextField*>(getChildByName(kAccountFieldName));
    auto* passwordInput = static_cast<ui::TextField*>(getChildByName(kPasswordFieldName));
    // Copies are taken here because both fields are cleared further down.
    std::string account = accountInput->getString();
    std::string password = passwordInput->getString();
    log("Login %s", account.c_str());

    // accountField writes the account into this fixed kAccountBytes buffer in the form
    // SetLoginInfo takes.
    uint8_t accountText[kAccountBytes];
    accountField(account, accountText);
    {
        const BankPasswordDigest digest(password);
        uint8_t bankDigestText[kPasswordBytes];
        // The second password sent is the default bank password's digest, not one derived from
        // what the user typed.
        DefaultBankPassword::digestField(bankDigestText);
        ClientPlazz::getInstance()->SetLoginInfo(accountText, digest.data());
        ClientPlazz::getInstance()->SetSecondPassword(bankDigestText);
        secureZero(bankDigestText, sizeof(bankDigestText));
    }
    // The send comes after SetLoginInfo and SetSecondPassword, so the logon uses the credentials
    // just stored.
    CClientKernel::getInstance()->GetSocketMission()->SendSocketLogin(this);

    passwordInput->setString("");
    accountInput->setString("");
    // The account is kept only when the box was ticked. This runs before the wipe below, while the
    // password copy still holds its text.
    if (m_rememberPassword) {
        rememberAccount(account, password);
    }
    // Clears the local password copy once it is no longer needed.
    secureZero(password);
}

void LoginLayer::rememberAccount(const std::string& account, const std::string& password)
{
    // A temporary RememberedAccounts object does the storing on each call.
    RememberedAccounts().remember(account, password);
}

void LoginLayer::onRegisterTouch(Ref* /*sender*/, TouchType type)
{
    if (type == TouchType::ENDED) {
        // The register screen replaces the login scene.
        Director::getInstance()->replaceScene(RegisterLayer::scene());
    }
}

void LoginLayer::onShutdownTouch(Ref* /*sender*/, TouchType type)
{
    if (type == TouchType::ENDED) {
        audio::SimpleAudioEngine::getInstance();
        audio::SimpleAudioEngine::end();
        // The audio engine is shut down first; exit(0) then ends the process without returning.
        std::exit(0);
    }
}

void LoginLayer::onRememberCheckBox(Ref* /*sender*/, ui::CheckBox::EventType type)
{
    // Any event other than SELECTED, that is an unselect, clears the flag.
    m_rememberPassword = type == ui::CheckBox::EventType::SELECTED;
}

bool LoginLayer::onArrowTouchBegan(Touch* touch, Event* /*event*/)
{
    Node* arrow = getChildByName(kArrowName);
    Node* list = getChildByName(kListName);
    // If either child is missing, the touch is not claimed and passes on.
    if (!arrow || !list) {
        return false;
    }
    // The touch is converted into the arrow's own space, so its rotation and scale are taken into
    // account. The hit test then checks the unrotated content rect from (0,0) to (width,height).
    const Vec2 point = arrow->convertToNodeSpace(touch->getLocation());
    const Size size = arrow->getContentSize();
    if (!Rect(0.0f, 0.0f, size.width, size.height).containsPoint(point)) {
        return false;
    }
    // Opening refills the list from storage each time, so added or removed accounts show. Closing
    // only hides the list.
    if (m_accountListHidden) {
        fillAccountList();
        list->setVisible(true);
        m_accountListHidden = false;
    } else {
        list->setVisible(false);
        m_accountListHidden = true;
    }
    // Returning true claims the touch; with swallowing on, no other listener gets it.
    return true;
}

void LoginLayer::fillAccountList()
{
    auto* list = static_cast<ui::ListView*>(getChildByName(kListName));
    // Old items are removed first, so opening the list again does not duplicate names.
    list->removeAllChildren();
    RememberedAccounts accounts;
    // Slots are scanned in order and empty ones skipped, so list indexes need not match slot
    // indexes. With names in slots 0 and 2 only, they become items 0 and 1.
    for (int slot = 0; slot < RememberedAccounts::kSlotCount; ++slot) {
        const std::string name = accounts.nameAt(slot);
        if (name.empty()) {
            continue;
        }
        ui::Layout* item = ui::Layout::create();
        item->setContentSize(kListItemSize);
        item->setTouchEnabled(true);

        ui::Button* remove = ui::Button::create(assetPath("ui/check/check_box_active.start"),
                                                assetPath("ui/check/check_box_active.start"));
        remove->setAnchorPoint(Vec2::ZERO);
        remove->setPosition(Vec2::ZERO);
        // The tags let onDeleteAccountTouch find the name text inside an item via kNameTextTag.
        remove->setTag(kDeleteButtonTag);
        remove->setTouchEnabled(true);
        remove->addTouchEventListener([this](Ref* sender, TouchType type) { onDeleteAccountTouch(sender, type); });
        item->addChild(remove);

        ui::Text* text = ui::Text::create(name, kFieldFont, kListNameFontSize);
        text->setAnchorPoint(Vec2::ZERO);
        text->setPosition(kListNamePosition);
        text->setTag(kNameTextTag);
        text->setTouchEnabled(true);
        text->addTouchEventListener([this](Ref* sender, TouchType type) { onAccountNameTouch(sender, type); });
        item->addChild(text);
        list->pushBackItem(item);
    }
}

void LoginLayer::onAccountListEvent(Ref* sender, ui::ListView::EventType type)
{
    // Only the end of a selection updates the index, narrowed to int16_t.
    if (type == ui::ListView::EventType::ON_SELECTED_ITEM_END) {
        m_selectedAccountIndex = static_cast<int16_t>(static_cast<ui::ListView*>(sender)->getCurSelectedIndex());
    }
}

void LoginLayer::onAccountNameTouch(Ref* sender, TouchType type)
{
    if (type != TouchType::ENDED) {
        return;
    }
    // The sender is the tapped name text, so its string is the account name.
    const std::string name = static_cast<ui::Text*>(sender)->getString();
    RememberedAccounts accounts;
    std::string password;
    // Only the account's own password: a name kept nowhere fills none.
    accounts.passwordAt(accounts.findSlot(name), &password);
    static_cast<ui::TextField*>(getChildByName(kAccountFieldName))->setString(name);
    static_cast<ui::TextField*>(getChildByName(kPasswordFieldName))->setString(password);
    // Clears the local copy once the field holds the password.
    secureZero(password);
    // Hides the list and keeps the flag in step, so the next arrow tap refills and shows it again.
    getChildByName(kListName)->setVisible(false);
    m_accountListHidden = true;
}

void LoginLayer::onDeleteAccountTouch(Ref* /*sender*/, TouchType type)
{
    if (type != TouchType::ENDED) {
        return;
    }
    auto* list = static_cast<ui::ListView*>(getChildByName(kListName));
    // The item is the one at m_selectedAccountIndex, the last index the list reported. getItem
    // gives null for an index out of range, and then nothing happens.
    ui::Widget* item = list->getItem(m_selectedAccountIndex);
    auto* text = item ? static_cast<ui::Text*>(item->getChildByTag(kNameTextTag)) : nullptr;
    if (!text) {
        return;
    }
    // The stored account is forgotten at once; its item leaves the list kDeleteItemDelaySeconds
    // (0.3 s) later.
    RememberedAccounts().forget(text->getString());
    runAction(Sequence::create(DelayTime::create(kDeleteItemDelaySeconds),
                               CallFunc::create(this, REEF_CALLFUNC_SELECTOR(LoginLayer::removeSelectedAccountItem)),
                               nullptr));
}

void LoginLayer::removeSelectedAccountItem()
{
    // Removes whatever item sits at m_selectedAccountIndex at the moment the delayed call runs.
    static_cast<ui::ListView*>(getChildByName(kListName))->removeItem(m_selectedAccountIndex);
}
