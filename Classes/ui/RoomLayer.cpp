/*
 * Builds the lobby room screen: a top bar with the player's nickname and score, a horizontal list
 * of the rooms the kernel knows, and a menu of buttons that slides away. Each menu button replaces
 * the scene. Choosing a room starts a room entry through the socket mission, with this layer as
 * the sink. Until Callback or Error ends the entry, m_s_room_busy blocks new selections, menu
 * touches and the per-frame link step. init also registers RoomLayer::scene as the way back for
 * other screens and may send a bank-password probe. The probe's answer, through the member sink,
 * decides what the bank button opens.
 */
#include "ui/RoomLayer.h"

#include <algorithm>
#include <cinttypes>
#include <new>

#include "2d/ActionInterval.h"
#include "2d/ActionMove.h"
#include "2d/EventDispatcher.h"
#include "2d/LabelAtlas.h"
#include "2d/ScaleTo.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/Log.h"
#include "director/Director.h"
#include "game/CGameScene.h"
#include "game/FishGameGlobals.h"
#include "handle/ClientKernel.h"
#include "handle/ClientPlazz.h"
#include "handle/GameAssetConstants.h"
#include "handle/TextEncoding.h"
#include "renderer/TextureCache.h"
#include "ui/Bag.h"
#include "ui/Button.h"
#include "ui/Calipay.h"
#include "ui/ChangeBankPWD.h"
#include "ui/ChoseTable.h"
#include "ui/Deposit.h"
#include "ui/Enjoy.h"
#include "ui/GameHelp.h"
#include "ui/Layout.h"
#include "ui/LobbyGlobals.h"
#include "ui/LobbyReturn.h"
#include "ui/LoginLayer.h"
#include "ui/RoomSceneRoute.h"
#include "ui/RoomSetting.h"
#include "ui/RoomServer.h"
#include "ui/Text.h"

using namespace reef;

namespace {

constexpr int kNickNameFontSize = 24;
const Vec2 kNickNamePosition(172.0f, 685.0f);
const Vec2 kTopBarPosition(0.0f, 612.0f);

// The three top-bar numbers: digit cells (points), the first cell's character and the squeeze.
constexpr int kDigitCellWidth = 26;
constexpr int kDigitCellHeight = 20;
constexpr char kFirstDigit = '0';
constexpr float kDigitScaleX = 0.54f;
const Vec2 kScorePosition(360.0f, 685.0f);
const Vec2 kSecondNumberPosition(595.0f, 685.0f);
const Vec2 kGemPosition(870.0f, 685.0f);

const Vec2 kRoomListPosition(100.0f, 200.0f);
const Vec2 kCornerButtonPosition(1150.0f, 10.0f);
const Vec2 kShutdownPosition(1194.0f, 662.0f);
// Where the waiting indicator goes, from the selected room item's world position.
const Vec2 kWaitingOffset(192.0f, 108.0f);

constexpr int kRoomListZ = 1;
constexpr int kRetractZ = 2;
constexpr int kPopUpZ = 3;
constexpr int kButtonZ = 1;

// The menu is built in this order of its table.
constexpr int kMenuBuildOrder[RoomLayer::kMenuButtonCount] = {3, 4, 5, 6, 7, 0, 1, 2};

// The room pictures of a key: "room_list_%d" normal and "room_list_%d%d" pressed, with key - 1.
std::string roomPicture(int key, bool pressed)
{
    // Keys count from 1 and file names from 0: key 2 gives "room_list_1" and, when pressed,
    // "room_list_11".
    const std::string digit = std::to_string(key - 1);
    return assetPath("ui/room/room_list_" + digit + (pressed ? digit : std::string()) + ".start");
}

// Every socket call below goes through the kernel's socket mission.
reef::CSocketMission* mission() { return CClientKernel::getInstance()->GetSocketMission(); }

}  // namespace

// Each entry holds the child name, the two images, the expanded (home) and collapsed positions,
// the seconds its scale change takes, and its touch handler. The first three form a column and
// collapse to (1226, 60); the other five form a row and collapse to (1226, 46). Scale seconds
// shrink along each group, so the buttons finish shrinking one after another.
const RoomLayer::MenuButton RoomLayer::kMenuButtons[kMenuButtonCount] = {
    {"room_bank", "ui/room/bank_btn_1.start", "ui/room/bank_btn_0.start", Vec2(1226.0f, 435.0f),
     Vec2(1226.0f, 60.0f), 0.6f, &RoomLayer::onBankTouch},
    {"room_help", "ui/room/help_btn_1.start", "ui/room/help_btn_0.start", Vec2(1226.0f, 305.0f),
     Vec2(1226.0f, 60.0f), 0.4f, &RoomLayer::onHelpTouch},
    {"room_set", "ui/room/set_btn_1.start", "ui/room/set_btn_0.start", Vec2(1226.0f, 175.0f),
     Vec2(1226.0f, 60.0f), 0.2f, &RoomLayer::onSetTouch},
    {"room_index", "ui/room/enjoy_btn_1.start", "ui/room/enjoy_btn_0.start", Vec2(529.0f, 46.0f),
     Vec2(1226.0f, 46.0f), 0.6f, &RoomLayer::onIndexTouch},
    {"room_pay", "ui/room/pay_btn_1.start", "ui/room/pay_btn_0.start", Vec2(665.0f, 46.0f), Vec2(1226.0f, 46.0f),
     0.48f, &RoomLayer::onPayTouch},
    {"room_shop", "ui/room/gift_btn_1.start", "ui/room/gift_btn_0.start", Vec2(801.0f, 46.0f),
     Vec2(1226.0f, 46.0f), 0.36f, &RoomLayer::onShopTouch},
    {"room_bag", "ui/room/bag_btn_1.start", "ui/room/bag_btn_0.start", Vec2(937.0f, 46.0f), Vec2(1226.0f, 46.0f),
     0.24f, &RoomLayer::onBagTouch},
    {"room_server", "ui/room/service_btn_1.start", "ui/room/service_btn_0.start", Vec2(1073.0f, 46.0f),
     Vec2(1226.0f, 46.0f), 0.12f, &RoomLayer::onServerTouch},
};

Scene* RoomLayer::scene()
{
    Scene* scene = Scene::create();
    scene->setName(kSceneName);
    // A failed create leaves the scene without its layer rather than returning null.
    if (RoomLayer* layer = RoomLayer::create()) {
        scene->addChild(layer, 0, kMainLayerName);
    }
    return scene;
}

RoomLayer* RoomLayer::create()
{
    auto* layer = new (std::nothrow) RoomLayer();
    if (layer != nullptr && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

RoomLayer::RoomLayer()
{
    CClientKernel* kernel = CClientKernel::getInstance();
    IClientUserItem* own = kernel->GetSelfUserItem();
    // Without an own user item, SelfNickName keeps its previous value.
    if (own != nullptr) {
        // The first 16 units of the nickname; an empty or unconvertible one keeps the last name.
        const std::string nickname = wa2u(own->GetNickName(), kNameTextBytes);
        if (!nickname.empty()) {
            SelfNickName = nickname;
        }
    }
    m_scoreText = ownScoreText();
    m_gemText = "0";
    // The kernel's count is clamped to 0..INT16_MAX for the 16-bit member, so a negative count
    // lists no rooms.
    m_roomCount = static_cast<int16_t>(std::clamp(kernel->GetServerCount(), 0, static_cast<int>(INT16_MAX)));
    m_s_room_busy = false;
    m_s_callback_state = 0;
    for (int i = 0; i < kRoomCapacity; ++i) {
        // Slots past the kernel's count, or without a server item, get key 0; addRoomList later
        // clamps the listed ones to a key that has a picture.
        const tagServerListItem* server = i < m_roomCount ? mission()->GetServerListItem(i) : nullptr;
        m_roomKeys[i] = server != nullptr ? server->wSortID : 0;
    }
}

RoomLayer::~RoomLayer()
{
    // The base withdraws the room entry's sink (this layer); the probe's is a member of its own.
    mission()->ReleaseCallbacks(&m_bankProbe);
}

int32_t RoomLayer::getRoomKey(int index) const
{
    // An index outside the array gives 0 rather than reading past it.
    return index >= 0 && index < kRoomCapacity ? m_roomKeys[index] : 0;
}

bool RoomLayer::init()
{
    if (!CBaseLayer::init()) {
        return false;
    }
    // A missing background or top-bar picture is skipped, and the screen still builds.
    if (Sprite* background = Sprite::create(assetPath("scene/bg3.start"))) {
        background->setAnchorPoint(Vec2::ZERO);
        background->setPosition(Vec2::ZERO);
        addChild(background, 0, kBackgroundName);
    }
    if (Sprite* topBar = Sprite::create(assetPath("ui/room/UpFrame.start"))) {
        topBar->setAnchorPoint(Vec2::ZERO);
        topBar->setPosition(kTopBarPosition);
        addChild(topBar, 0, kTopBarName);
    }
    ui::Text* nickname = ui::Text::create(SelfNickName, a2u(kFontName), kNickNameFontSize);
    nickname->setPosition(kNickNamePosition);
    nickname->setAnchorPoint(Vec2(0.5f, 0.5f));
    nickname->setTextHorizontalAlignment(TextHAlignment::LEFT);
    addChild(nickname, 1, kNickNameName);

    // Only the score label gets a name, so update can find and refresh it. The middle number is
    // always "0", and the gem number is m_gemText, which the constructor sets to "0".
    const struct {
        std::string text;
        const char* font;
        Vec2 position;
        const char* name;
    } numbers[] = {{m_scoreText, "number/goldNumber.start", kScorePosition, kScoreName},
                   {std::string("0"), "number/gemNumber.start", kSecondNumberPosition, ""},
                   {m_gemText, "number/gemNumber.start", kGemPosition, ""}};
    for (const auto& number : numbers) {
        LabelAtlas* label =
            LabelAtlas::create(number.text, assetPath(number.font), kDigitCellWidth, kDigitCellHeight, kFirstDigit);
        // A missing digit font skips that label; for the score, update then finds no child and
        // refreshes nothing.
        if (label == nullptr) {
            log("RoomLayer: the digit font \"%s\" is missing", assetPath(number.font).c_str());
            continue;
        }
        label->setAnchorPoint(Vec2(0.0f, 0.5f));
        label->setScaleX(kDigitScaleX);
        label->setPosition(number.position);
        addChild(label, 0, number.name);
    }

    addRoomList();

    // Retract and pop-up share one corner. The pop-up starts hidden and disabled above it and is
    // shown only once the menu collapses.
    ui::Button* retract = ui::Button::create(assetPath("ui/room/retract_btn_1.start"), assetPath("ui/room/retract_btn_0.start"),
                                             assetPath("ui/room/retract_btn_0.start"));
    retract->setPosition(kCornerButtonPosition);
    retract->setAnchorPoint(Vec2::ZERO);
    retract->addTouchEventListener(this, static_cast<ui::Widget::SEL_TouchEvent>(&RoomLayer::onRetractTouch));
    addChild(retract, kRetractZ, kRetractName);

    ui::Button* popUp = ui::Button::create(assetPath("ui/room/popUp_btn_1.start"), assetPath("ui/room/popUp_btn_0.start"),
                                           assetPath("ui/room/popUp_btn_0.start"));
    popUp->setPosition(kCornerButtonPosition);
    popUp->setAnchorPoint(Vec2::ZERO);
    popUp->setVisible(false);
    popUp->setEnabled(false);
    popUp->addTouchEventListener(this, static_cast<ui::Widget::SEL_TouchEvent>(&RoomLayer::onPopUpTouch));
    addChild(popUp, kPopUpZ, kPopUpName);

    ui::Button* shutdown = ui::Button::create(assetPath("ui/shutdown_btn_0.start"), assetPath("ui/shutdown_btn_1.start"),
                                              assetPath("ui/shutdown_btn_1.start"));
    shutdown->setPosition(kShutdownPosition);
    shutdown->setAnchorPoint(Vec2::ZERO);
    shutdown->addTouchEventListener(this, static_cast<ui::Widget::SEL_TouchEvent>(&RoomLayer::onShutdownTouch));
    addChild(shutdown, kButtonZ, kShutdownName);

    // The buttons are added row first, then the column. This order fixes their order among the
    // children, not their positions, which come from the table.
    for (int index : kMenuBuildOrder) {
        addMenuButton(kMenuButtons[index]);
    }

    // Leaving the fish table, a panel, a bank dialog or the recharge screens leads back here.
    CGameScene::setRoomListFactory(&RoomLayer::scene);
    LobbyReturn::setLobbyScene(&RoomLayer::scene);
    RoomSceneRoute::setSceneMaker(&RoomLayer::scene);
    // The probe goes out only while the check is pending and a default digest is stored;
    // m_s_callback_state stays 0 until the probe is answered.
    if (BankPasswordCheckPending != 0 && hasDefaultBankDigest()) {
        sendBankProbe();
    } else {
        // Without the setting DefaultBankPassword the login stored no digest: a probe would carry
        // empty fields. None is sent, and the bank button opens the bank as for a changed password.
        m_s_callback_state = 1;
    }
    scheduleUpdate();
    return true;
}

void RoomLayer::addRoomList()
{
    ui::ListView* list = ui::ListView::create();
    list->setTouchEnabled(true);
    list->setBounceEnabled(true);
    list->setBackGroundImageScale9Enabled(true);
    list->setContentSize(Size(kRoomListWidth, kRoomListHeight));
    list->setPosition(kRoomListPosition);
    list->setDirection(ui::ScrollView::Direction::HORIZONTAL);
    list->addEventListener([this](Ref* sender, ui::ListView::EventType type) { onRoomListEvent(sender, type); });
    addChild(list, kRoomListZ, kRoomListName);

    // Never more items than the key array holds, even if the kernel reports more servers.
    const int listed = std::min<int>(m_roomCount, kRoomCapacity);
    for (int i = 0; i < listed; ++i) {
        // Only three room pictures exist: any other key shows the nearest of them.
        const int key = std::clamp<int32_t>(m_roomKeys[i], kLowestRoomKey, kHighestRoomKey);
        // The clamped key is written back, so getRoomKey returns the key whose picture is shown.
        m_roomKeys[i] = key;
        ui::Layout* item = ui::Layout::create();
        item->setTouchEnabled(true);
        item->setContentSize(Size(kRoomItemWidth, kRoomItemHeight));
        ui::Button* picture =
            ui::Button::create(roomPicture(key, false), roomPicture(key, true));
        picture->setScale(kRoomPictureScale);
        picture->setTouchEnabled(true);
        picture->setAnchorPoint(Vec2::ZERO);
        item->addChild(picture, 0, kRoomButtonName);
        list->pushBackItem(item);
    }
    list->setItemsMargin(kRoomItemsMargin);
}

void RoomLayer::addMenuButton(const MenuButton& button)
{
    ui::Button* widget = ui::Button::create(assetPath(button.normalImage), assetPath(button.pressedImage));
    widget->setPosition(button.home);
    // The table's member-function pointer is cast to the selector type that the listener takes.
    widget->addTouchEventListener(this, static_cast<ui::Widget::SEL_TouchEvent>(button.handler));
    addChild(widget, kButtonZ, button.name);
}

bool RoomLayer::hasDefaultBankDigest()
{
    const uint8_t* digest = ClientPlazz::getInstance()->GetSecondPassword();
    // An all-zero digest means none was stored; any non-zero byte counts as one.
    return std::any_of(digest, digest + kPasswordBytes, [](uint8_t byte) { return byte != 0; });
}

void RoomLayer::sendBankProbe()
{
    // The stored digest of the default bank password as both the old and the new one: the server
    // accepts the change only while the password is still the default.
    reef::CSocketMission* m = mission();
    // The sink is set before the request, so the reply reaches m_bankProbe rather than this
    // layer's own Callback and Error.
    m->SetBankCallback(&m_bankProbe);
    const uint8_t* digest = ClientPlazz::getInstance()->GetSecondPassword();
    m->SendModifyBankPassword(digest, digest);
}

void RoomLayer::onBankProbeAnswer(bool stillDefault)
{
    if (m_s_callback_state != 0) {
        return;  // the probe was answered already: a later bank reply is not its answer
    }
    // Marks the probe answered and the check no longer pending. Only an answer that the password
    // is still the default sets BankPasswordReady, which makes the bank button open the
    // change-password screen.
    m_s_callback_state = 1;
    BankPasswordCheckPending = 0;
    if (stillDefault) {
        BankPasswordReady = 1;
    }
    log("RoomLayer: bank password probe answered (%s)", stillDefault ? "default" : "changed");
}

bool RoomLayer::BankProbeSink::Callback()
{
    // The change succeeded with the default as the old password, so the default was still in use.
    _owner->onBankProbeAnswer(true);
    return true;
}

bool RoomLayer::BankProbeSink::Error(const char16_t* /*text*/)
{
    // A changed password: nothing to show.
    _owner->onBankProbeAnswer(false);
    return true;
}

void RoomLayer::onEnter()
{
    CBaseLayer::onEnter();
    // Runs both on entering and on leaving, so frames, textures and cached data left unused by the
    // previous scene and by this one are dropped.
    releaseUnusedCaches();
}

void RoomLayer::onEnterTransitionDidFinish() {}

void RoomLayer::onExit()
{
    CBaseLayer::onExit();
    releaseUnusedCaches();
}

void RoomLayer::releaseUnusedCaches()
{
    SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
    TextureCache::getInstance()->removeUnusedTextures();
    Director::getInstance()->purgeCachedData();
}

std::string RoomLayer::ownScoreText()
{
    const IClientUserItem* own = CClientKernel::getInstance()->GetSelfUserItem();
    // A negative score shows as "0", and so does a missing own user item.
    return std::to_string(own != nullptr ? std::max<int64_t>(own->GetUserScore(), 0) : 0);
}

void RoomLayer::update(float dt)
{
    refreshNetWaiting();
    const std::string score = ownScoreText();
    // The score is compared every frame, and the label is set only when its text changed.
    if (score != m_scoreText) {
        m_scoreText = score;
        if (auto* gold = dynamic_cast<LabelAtlas*>(getChildByName(kScoreName))) {
            gold->setString(score);
        }
    }
    // The link step is paused while a room entry waits for its answer.
    if (!m_s_room_busy) {
        onLinkEx(dt);
    }
}

// ---- rooms ----

void RoomLayer::onRoomListEvent(Ref* sender, ui::ListView::EventType type)
{
    auto* list = dynamic_cast<ui::ListView*>(sender);
    if (list == nullptr) {
        return;
    }
    const ssize_t index = list->getCurSelectedIndex();
    if (type == ui::ListView::EventType::ON_SELECTED_ITEM_START) {
        log("select child start index = %ld", static_cast<long>(index));
        return;
    }
    if (type != ui::ListView::EventType::ON_SELECTED_ITEM_END) {
        return;
    }
    // One entry at a time: a selection made while another entry is under way is only logged.
    if (m_s_room_busy) {
        log("RoomLayer: a room entry is under way; the selection of room %ld is ignored", static_cast<long>(index));
        return;
    }
    // Indices outside the listed rooms are ignored.
    if (index < 0 || index >= std::min<int>(m_roomCount, kRoomCapacity)) {
        return;
    }
    CurrentRoomIndex = static_cast<int>(index);
    log("select child end index = %ld", static_cast<long>(index));
    reef::CSocketMission* m = mission();
    m->SetChooseTable(true);
    // This layer is the sink for the entry's answer: Callback on success, Error otherwise.
    m->EnterRoom(this, static_cast<int>(index));

    setNetWaiting(true);
    // The link timer restarts with each entry, and the busy flag holds until Callback or Error
    // clears it.
    m_f_link_time = 0.0f;
    m_s_room_busy = true;
    if (ui::Widget* item = list->getItem(index)) {
        // The waiting indicator goes at the item's world origin plus kWaitingOffset; an item at
        // (100, 200) puts it at (292, 308).
        setNetWaitingPosition(item->convertToWorldSpace(Vec2::ZERO) + kWaitingOffset);
    }
}

bool RoomLayer::Callback()
{
    // Busy and the indicator are cleared before the scene is replaced by the table chooser.
    m_s_room_busy = false;
    setNetWaiting(false);
    log(" m_s_callback_state = %d", m_s_callback_state);
    Director::getInstance()->replaceScene(CChoseTable::scene());
    return true;
}

bool RoomLayer::Error(const char16_t* text)
{
    m_s_room_busy = false;
    // Busy is cleared so the room list accepts another selection, and the socket is recovered
    // before the base's Error gets the text.
    mission()->RecoverSocketConnect();
    return CBaseLayer::Error(text);
}

// ---- menu ----

void RoomLayer::collapseMenu()
{
    for (const MenuButton& button : kMenuButtons) {
        if (Node* node = getChildByName(button.name)) {
            // Running actions are stopped first, so a collapse started during an expand does not
            // fight it.
            node->stopAllActions();
            // Each button moves over kMenuMoveSeconds but scales over its own scaleSeconds.
            node->runAction(Spawn::create(MoveTo::create(kMenuMoveSeconds, button.collapsed),
                                          ScaleTo::create(button.scaleSeconds, kCollapsedScale)));
        }
    }
    if (auto* popUp = dynamic_cast<ui::Widget*>(getChildByName(kPopUpName))) {
        // Once the menu is collapsed, the pop-up is the only way to expand it again.
        popUp->setVisible(true);
        popUp->setEnabled(true);
    }
}

void RoomLayer::expandMenu()
{
    for (const MenuButton& button : kMenuButtons) {
        if (Node* node = getChildByName(button.name)) {
            node->stopAllActions();
            node->runAction(Spawn::create(MoveTo::create(kMenuMoveSeconds, button.home),
                                          ScaleTo::create(button.scaleSeconds, kExpandedScale)));
        }
    }
    if (auto* popUp = dynamic_cast<ui::Widget*>(getChildByName(kPopUpName))) {
        popUp->setVisible(false);
        popUp->setEnabled(false);
    }
}

// ---- buttons ----

bool RoomLayer::touchActs(TouchType type) const { return type == TouchType::ENDED && !m_s_room_busy; }

void RoomLayer::onRetractTouch(Ref* /*sender*/, TouchType type)
{
    if (touchActs(type)) {
        collapseMenu();
    }
}

void RoomLayer::onPopUpTouch(Ref* /*sender*/, TouchType type)
{
    if (touchActs(type)) {
        expandMenu();
    }
}

void RoomLayer::onShutdownTouch(Ref* /*sender*/, TouchType type)
{
    if (!touchActs(type)) {
        return;
    }
    Director::getInstance()->replaceScene(LoginLayer::scene());
    // Only forgets the enter-room callback; the link stays as it is.
    mission()->EnterRoom(nullptr, 0);
}

void RoomLayer::onIndexTouch(Ref* /*sender*/, TouchType type)
{
    if (touchActs(type)) {
        Director::getInstance()->replaceScene(CEnjoy::scene());
    }
}

void RoomLayer::onPayTouch(Ref* /*sender*/, TouchType type)
{
    if (touchActs(type)) {
        Director::getInstance()->replaceScene(Calipay::scene());
    }
}

void RoomLayer::onShopTouch(Ref* /*sender*/, TouchType /*type*/) {}

void RoomLayer::onBagTouch(Ref* /*sender*/, TouchType type)
{
    if (touchActs(type)) {
        Director::getInstance()->replaceScene(CBag::scene());
    }
}

void RoomLayer::onServerTouch(Ref* /*sender*/, TouchType type)
{
    if (touchActs(type)) {
        Director::getInstance()->replaceScene(CRoomServer::scene());
    }
}

void RoomLayer::onBankTouch(Ref* /*sender*/, TouchType type)
{
    if (!touchActs(type)) {
        return;
    }
    // A set BankPasswordReady means the default password is still in use, so the player is sent to
    // change it. Otherwise the deposit screen opens with a bank query pending, but only while the
    // socket is connected; without a connection the touch does nothing.
    if (BankPasswordReady != 0) {
        Director::getInstance()->replaceScene(CChangeBankPWD::scene());
    } else if (CClientKernel::getInstance()->GetSocketEngine()->IsConnected()) {
        BankQueryPending = 1;
        Director::getInstance()->replaceScene(CDeposit::scene());
    }
}

void RoomLayer::onHelpTouch(Ref* /*sender*/, TouchType type)
{
    if (touchActs(type)) {
        Director::getInstance()->replaceScene(CGameHelp::scene());
    }
}

void RoomLayer::onSetTouch(Ref* /*sender*/, TouchType type)
{
    if (touchActs(type)) {
        Director::getInstance()->replaceScene(CRoomSetting::scene());
    }
}

void RoomLayer::onReturnTouch(Ref* /*sender*/, TouchType type)
{
    if (touchActs(type)) {
        // Rebuilds this same screen as a fresh scene.
        Director::getInstance()->replaceScene(RoomLayer::scene());
    }
}

void RoomLayer::silenceLobbyTouches()
{
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    for (Node* child : getChildren()) {
        // Removes the listeners of each direct child and, with true, of its descendants; listeners
        // on the layer itself stay.
        dispatcher->removeEventListenersForTarget(child, true);
    }
}
