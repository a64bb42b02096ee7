/*
 * Builds the fish table's bottom rail as a layer: a rail picture, the nickname label, a gold
 * counter, two gem counters and five buttons. The button handlers only flip member flags that
 * other code reads (m_bAutoFire, m_bExitRequested), or show and hide the side buttons. The gold
 * counter is also published in the shared HudNodes table for other code to update, and the
 * destructor withdraws it. Leaving goes through a PopupLayer exit box opened by the return button
 * or the back key; m_bDialogOpen tracks whether a box is shown, and only its confirm button sets
 * m_bExitRequested. Everything is built in init, so the layer must come from create.
 */
#include "game/CPlayUI.h"

#include <algorithm>
#include <new>

#include "2d/Label.h"
#include "2d/LabelAtlas.h"
#include "2d/Sprite.h"
#include "base/Log.h"
#include "game/CSetEX.h"
#include "handle/GameAssetConstants.h"
#include "handle/HudNodes.h"
#include "handle/PopupLayer.h"
#include "ui/Button.h"

using reef::Vec2;
using reef::ui::Widget;

namespace {

constexpr char kExitBoxName[] = "MessageBoxEx";
constexpr char kExitQuestion[] = "确定要退出游戏,返回大厅吗";
constexpr float kExitFontSize = 20.0f;
constexpr int kExitPaddingX = 50;
constexpr int kExitPaddingY = 100;
constexpr int kRailZOrder = 3;
constexpr int kRailButtonZOrder = 4;
constexpr int kSideButtonZOrder = 5;
constexpr float kNameFontSize = 28.0f;
constexpr int kDigitCellWidth = 26;
constexpr int kDigitCellHeight = 20;
constexpr float kGoldScaleX = 0.5f;
constexpr float kGemScaleX = 0.7f;
constexpr float kNameScaleStep = 0.2f;  // per three bytes beyond kNameBytesUnscaled
constexpr size_t kNameBytesPerStep = 3;
// The three side buttons that the menu button unfolds; showMenuButtons finds them by these names,
// so they must match the names given in buildHud.
const char* const kSideButtons[] = {"set_btn", "return_btn", "shop_btn"};

// Joins kAssetPrefix and a relative asset path into the full file name used to load it.
std::string asset(const char* path)
{
    return std::string(kAssetPrefix) + path;
}

// A digit label on one of the game's number strips; an empty label (logged) when it is missing.
reef::LabelAtlas* digitLabel(const char* file)
{
    // Each cell of the strip is 26 by 20 and the first cell stands for '0', so the string "123"
    // draws cells 1, 2 and 3; the label starts as "0".
    if (auto* label = reef::LabelAtlas::create("0", asset(file), kDigitCellWidth, kDigitCellHeight, '0')) {
        return label;
    }
    reef::log("CPlayUI: no digits %s", asset(file).c_str());
    // The fallback is an empty atlas label, so callers can position and add it without a null
    // check.
    return reef::LabelAtlas::create();
}

}  // namespace

CPlayUI* CPlayUI::create()
{
    // nothrow new yields nullptr instead of throwing; a failed init deletes the half-built layer,
    // and deleting nullptr does nothing, so every failure returns nullptr.
    auto* layer = new (std::nothrow) CPlayUI();
    if (layer != nullptr && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

CPlayUI::~CPlayUI()
{
    // The slot is cleared only while it still holds this layer's own gold label. A label that
    // another layer has since stored there is left alone, and no other code reaches the label of a
    // destroyed HUD through HudNodes.
    if (HudNodes[kOwnGoldNode] != nullptr && HudNodes[kOwnGoldNode]->getParent() == this) {
        HudNodes[kOwnGoldNode] = nullptr;
    }
}

bool CPlayUI::init()
{
    if (!reef::Layer::init()) {
        return false;
    }
    // buildHud ends by hiding the side buttons, which matches m_bMenuOpen's default of false.
    m_bAutoFire = false;
    m_bExitRequested = false;
    m_bDialogOpen = false;
    buildHud();
    // Key events are needed for the back-key handling in onKeyReleased.
    setKeypadEnabled(true);
    return true;
}

reef::ui::Button* CPlayUI::addButton(const char* name, const char* normal, const char* pressed, const Vec2& at,
                                     int zOrder, void (CPlayUI::*ended)())
{
    auto* button = reef::ui::Button::create(asset(normal), asset(pressed));
    if (button == nullptr) {
        reef::log("CPlayUI: no button %s", name);
        // A missing picture only logs and leaves the button out; callers ignore the result, so the
        // rest of the HUD is still built.
        return nullptr;
    }
    button->setPosition(at);
    button->setName(name);
    // A null handler, as for the shop button, leaves the button without a touch listener.
    if (ended != nullptr) {
        button->addTouchEventListener([this, ended](reef::Ref*, Widget::TouchEventType type) {
            // Only the ENDED phase triggers the handler; BEGAN, MOVED and CANCELED are ignored.
            if (type == Widget::TouchEventType::ENDED) {
                (this->*ended)();
            }
        });
    }
    addChild(button, zOrder);
    return button;
}

void CPlayUI::buildHud()
{
    const std::string railFile = asset("ui/game_ui/s_downRail.start");
    reef::Sprite* rail = reef::Sprite::create(railFile);
    // A missing rail picture is replaced by an empty sprite so the layout below still runs.
    if (rail == nullptr) {
        reef::log("CPlayUI: no rail picture %s", railFile.c_str());
        rail = reef::Sprite::create();
    }
    // Anchored by its bottom-left corner at the origin, the rail lies along the bottom of the
    // layer.
    rail->setAnchorPoint(Vec2::ZERO);
    rail->setPosition(Vec2::ZERO);
    rail->setName("frame_di");
    addChild(rail, kRailZOrder);

    m_pNameLabel = reef::Label::createWithSystemFont("", "Helvetica", kNameFontSize);
    m_pNameLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_pNameLabel->setColor(reef::Color3B::WHITE);
    m_pNameLabel->setPosition(Vec2(192, 26));
    m_pNameLabel->setName("ui_name");
    addChild(m_pNameLabel, kRailZOrder);

    reef::LabelAtlas* gold = digitLabel("number/goldNumber.start");
    gold->setAnchorPoint(Vec2(0.0f, 0.5f));
    gold->setScaleX(kGoldScaleX);
    gold->setPosition(Vec2(345, 26));
    gold->setString("0");
    addChild(gold, kRailZOrder);
    // Published for other code that updates the own gold; the destructor takes it out again.
    HudNodes[kOwnGoldNode] = gold;

    // The gem counters are kept as members, not in HudNodes, and keep the atlas label's initial
    // "0" until set.
    m_pGemLabelA = digitLabel("number/gemNumber.start");
    m_pGemLabelA->setAnchorPoint(Vec2(0.0f, 0.5f));
    m_pGemLabelA->setScaleX(kGemScaleX);
    m_pGemLabelA->setPosition(Vec2(540, 26));
    addChild(m_pGemLabelA, kRailZOrder);
    m_pGemLabelB = digitLabel("number/gemNumber.start");
    m_pGemLabelB->setAnchorPoint(Vec2(0.0f, 0.5f));
    m_pGemLabelB->setScaleX(kGemScaleX);
    m_pGemLabelB->setPosition(Vec2(770, 26));
    addChild(m_pGemLabelB, kRailZOrder);

    addButton("auto_fire_btn", "ui/game_ui/s_at_fire0.start", "ui/game_ui/s_at_fire1.start", Vec2(980, 30),
              kRailButtonZOrder, &CPlayUI::onAutoFireButton);
    addButton("menu_btn", "ui/game_ui/menu0.start", "ui/game_ui/menu1.start", Vec2(1200, 30), kRailButtonZOrder,
              &CPlayUI::onMenuButton);
    addButton("return_btn", "ui/game_ui/return_0.start", "ui/game_ui/return_1.start", Vec2(1200, 520),
              kSideButtonZOrder, &CPlayUI::onReturnButton);
    addButton("set_btn", "ui/game_ui/set_0.start", "ui/game_ui/set_1.start", Vec2(1200, 440), kSideButtonZOrder,
              &CPlayUI::onSettingsButton);
    // The shop button only shows; touching it does nothing.
    addButton("shop_btn", "ui/game_ui/shop_0.start", "ui/game_ui/shop_1.start", Vec2(1200, 360), kSideButtonZOrder,
              nullptr);
    // Side buttons start hidden and disabled, so the first menu press shows them.
    showMenuButtons(false);
}

void CPlayUI::onAutoFireButton()
{
    m_bAutoFire = !m_bAutoFire;
}

void CPlayUI::onMenuButton()
{
    // The buttons follow the new state: closed before means shown now.
    const bool wasOpen = m_bMenuOpen;
    m_bMenuOpen = !m_bMenuOpen;
    showMenuButtons(!wasOpen);
}

void CPlayUI::showMenuButtons(bool shown)
{
    for (const char* name : kSideButtons) {
        // dynamic_cast skips a missing child, such as a button that failed to load, and any node
        // of that name that is no widget.
        if (auto* button = dynamic_cast<Widget*>(getChildByName(name))) {
            button->setVisible(shown);
            // Disabling as well as hiding keeps a hidden button from reacting to touches.
            button->setEnabled(shown);
        }
    }
}

void CPlayUI::onReturnButton()
{
    // A second box over an open one would leave the first behind with no way to close it by key.
    if (m_bDialogOpen) {
        return;
    }
    openExitBox();
}

void CPlayUI::onSettingsButton()
{
    // A new panel each time; it removes itself when closed and stores every change as it is made.
    if (CSetEX* panel = CSetEX::create()) {
        addChild(panel, CSetEX::kPanelZOrder, CSetEX::kPanelName);
    } else {
        reef::log("CPlayUI: the settings panel could not be built");
    }
}

void CPlayUI::openExitBox()
{
    PopupLayer* box = PopupLayer::create();
    if (box == nullptr) {
        return;
    }
    box->setupStandardDialog();
    // Any button of the box reports to onQuitDialogButton with the pressed node, whose tag tells
    // confirm from cancel.
    box->setCallbackFunc(this, REEF_CALLFUNCN_SELECTOR(CPlayUI::onQuitDialogButton));
    box->setContentText(kExitQuestion, kExitFontSize, kExitPaddingX, kExitPaddingY);
    // onKeyReleased finds the box by this name to close it.
    box->setName(kExitBoxName);
    addChild(box, kExitBoxZOrder);
    // Set only after the box is added; a failed create leaves the flag false, so the next request
    // tries again.
    m_bDialogOpen = true;
}

void CPlayUI::onQuitDialogButton(reef::Node* pressed)
{
    // A null node or any tag other than kTagOk counts as cancel.
    if (pressed != nullptr && pressed->getTag() == PopupLayer::kTagOk) {
        // This only sets a flag; the game scene reads it and does the leaving.
        m_bExitRequested = true;
    }
    // Cleared for every answer, so the return button and the back key can open a new box.
    m_bDialogOpen = false;
}

void CPlayUI::onKeyReleased(reef::EventKeyboard::KeyCode keyCode, reef::Event* event)
{
    if (keyCode != reef::EventKeyboard::KeyCode::KEY_BACK) {
        return;
    }
    if (event != nullptr) {
        // Stopping propagation keeps other back-key listeners from also reacting.
        event->stopPropagation();
    }
    if (m_bDialogOpen) {
        // With a box open, the back key closes it as cancel would, without setting
        // m_bExitRequested.
        if (reef::Node* box = getChildByName(kExitBoxName)) {
            removeChild(box, true);
        } else {
            reef::log("key code error");
        }
        // Cleared even when no box was found, so a stale flag cannot block the next box.
        m_bDialogOpen = false;
    } else {
        openExitBox();
    }
}

float CPlayUI::nameScaleFor(size_t bytes)
{
    if (bytes <= static_cast<size_t>(kNameBytesUnscaled)) {
        return 1.0f;
    }
    // Whole steps of 3 bytes beyond 18: 24 or 26 bytes give 2 steps and scale 0.6, 27 bytes gives
    // 3 steps and 0.4, and 30 bytes would give 0.2 but is held at the 0.4 floor.
    const size_t steps = (bytes - kNameBytesUnscaled) / kNameBytesPerStep;
    // Without a floor a nickname of 33 bytes or more would get scale 0 or below and vanish.
    return std::max(kNameScaleFloor, 1.0f - kNameScaleStep * static_cast<float>(steps));
}

void CPlayUI::setOwnName(const std::string& name)
{
    m_pNameLabel->setString(name);
    // A name of 18 bytes or fewer leaves the label's scale as it is.
    if (name.size() > static_cast<size_t>(kNameBytesUnscaled)) {
        m_pNameLabel->setScale(nameScaleFor(name.size()));
    }
}
