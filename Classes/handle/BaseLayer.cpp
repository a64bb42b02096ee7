/*
 * Shared behaviour of the lobby-side screens is built here. init adds a hidden tip text and a
 * hidden looping spinner as named children, and every later method finds them only by those names.
 * Request results clear the waiting flag, and failures also convert their UTF-16 text to UTF-8 for
 * the fading tip. The back key opens or closes one quit dialog, tracked by a file-wide owner
 * pointer that the destructor and the dialog paths clear. onLinkEx is a per-frame state machine
 * that measures link loss, asks the mission to reconnect, and waits for the link to return.
 */
#include "handle/BaseLayer.h"

#include <cstring>
#include <string>

#include "2d/ActionFade.h"
#include "2d/ActionInterval.h"
#include "2d/Animate.h"
#include "2d/Animation.h"
#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "base/Log.h"
#include "director/Director.h"
#include "handle/ClientKernel.h"
#include "handle/ClientPlazz.h"
#include "handle/GameAssetConstants.h"
#include "handle/PopupLayer.h"
#include "handle/TextEncoding.h"
#include "ui/Text.h"

using namespace reef;

namespace {

constexpr const char* kTipFont = "Helvetica";
constexpr int kTipFontSize = 30;
const Color4B kTipOutlineColour(20, 24, 40, 255);
constexpr int kTipOutlineSize = 3;
const Color4B kTipBackingColour(36, 42, 66, 255);
const Size kTipBackingPadding(32.0f, 16.0f);  // the box's points beyond the text, half on each side
const Vec2 kScreenCentre(640.0f, 360.0f);
// The conversion's output room: enough for 64 UTF-16 units as UTF-8, and a NUL.
constexpr size_t kTipOutputBytes = 258;
constexpr const char* kQuitQuestion = "确定要退出游戏吗";
constexpr float kQuitFontSize = 20.0f;
constexpr int kQuitPaddingX = 50;
constexpr int kQuitPaddingY = 100;

// The layer whose quit dialog is open: one dialog for the whole game at a time.
CBaseLayer* s_quitDialogOwner = nullptr;

// Builds a spinner frame's path from its 1-based index, e.g. index 3 gives the asset prefix
// followed by "ui/netdelay/netWaiting_3.start".
std::string netWaitingFrame(int index)
{
    return std::string(kAssetPrefix) + "ui/netdelay/netWaiting_" + std::to_string(index) + ".start";
}

// Units of a NUL-terminated UTF-16 text, counting at most `limit`.
size_t unitsUpTo(const char16_t* text, size_t limit)
{
    // Stops at the limit even without a NUL, so a 100-unit text counts as 64 and nothing past the
    // limit is read.
    size_t units = 0;
    while (units < limit && text[units] != u'\0') {
        ++units;
    }
    return units;
}

bool linkIsUp()
{
    ClientPlazz::getInstance();
    return CClientKernel::getInstance()->GetSocketEngine()->IsConnected();
}

// Whether the plaza object holds an account to log on with again.
bool accountStored()
{
    const uint8_t* account = ClientPlazz::getInstance()->GetAccounts();
    // Only the first two bytes are tested: the account counts as stored when either of them is
    // non-zero.
    return account[0] != 0 || account[1] != 0;
}

}  // namespace

// Clearing the owner here keeps a later back press from calling closeQuitDialog on a destroyed
// layer.
CBaseLayer::~CBaseLayer()
{
    if (s_quitDialogOwner == this) {
        s_quitDialogOwner = nullptr;
    }
    // No reply may reach a screen that is gone.
    CClientKernel::getInstance()->GetSocketMission()->ReleaseCallbacks(this);
}

bool CBaseLayer::init()
{
    if (!Layer::init()) {
        return false;
    }
    // The link watcher and waiting flag start from their idle state on every init, whatever the
    // fields held before.
    m_s_link_step = 0;
    m_b_net_waiting = false;
    m_b_no_link = false;
    m_f_link_time = 0.0f;

    ui::Text* tip = ui::Text::create("", kTipFont, kTipFontSize);
    tip->setTextColor(Color4B(255, 255, 255, 255));
    // A dark outline keeps the white tip readable where a screen places it over its own white or
    // light text (the bank's tip crosses the bank's figure).
    tip->getLabelRenderer()->enableOutline(kTipOutlineColour, kTipOutlineSize);
    tip->setPosition(kScreenCentre);
    tip->setVisible(false);
    tip->setName(kTipName);
    addChild(tip, kTipZ);

    m_b_quit_dialog = false;
    setKeypadEnabled(true);

    // When the first frame is missing, an empty sprite still gets the spinner's name, so the
    // by-name lookups below keep finding a child.
    Sprite* spinner = Sprite::create(netWaitingFrame(1));
    if (spinner == nullptr) {
        log("CBaseLayer: the waiting picture \"%s\" is missing", netWaitingFrame(1).c_str());
        spinner = Sprite::create();
    }
    spinner->setPosition(kScreenCentre);
    spinner->setVisible(false);
    spinner->setName(kNetWaitingName);
    addChild(spinner, kNetWaitingZ);
    // A null animation means some frame was missing; the spinner then stays a still picture.
    if (Action* animation = createNetWaitingAnimation()) {
        spinner->runAction(animation);
    }
    return true;
}

// Returns null at the first missing frame, so a partial loop never runs. One cycle takes 12 frames
// × 0.1 s = 1.2 s, and RepeatForever restarts it.
Action* CBaseLayer::createNetWaitingAnimation()
{
    Vector<SpriteFrame*> frames;
    for (int i = 1; i <= kNetWaitingFrames; ++i) {
        SpriteFrame* frame =
            SpriteFrame::create(netWaitingFrame(i), Rect(0.0f, 0.0f, kNetWaitingFrameSide, kNetWaitingFrameSide));
        if (frame == nullptr) {
            log("CBaseLayer: the waiting picture \"%s\" is missing", netWaitingFrame(i).c_str());
            return nullptr;
        }
        frames.pushBack(frame);
    }
    Animation* animation = Animation::createWithSpriteFrames(frames, kNetWaitingFrameSeconds, 1);
    return RepeatForever::create(Animate::create(animation));
}

// Callback and Error only clear the flag; the spinner is hidden or shown only when this is called.
void CBaseLayer::refreshNetWaiting() { setNetWaitingVisible(m_b_net_waiting); }

void CBaseLayer::setNetWaitingVisible(bool visible)
{
    if (Node* spinner = getChildByName(kNetWaitingName)) {
        spinner->setVisible(visible);
    }
}

void CBaseLayer::setNetWaitingPosition(const Vec2& position)
{
    if (Node* spinner = getChildByName(kNetWaitingName)) {
        spinner->setPosition(position);
    }
}

void CBaseLayer::setErrorLabelPosition(const Vec2& position)
{
    if (Node* tip = getChildByName(kTipName)) {
        tip->setPosition(position);
    }
}

void CBaseLayer::onAcceleration(Acceleration* /*acceleration*/, Event* /*event*/) {}

bool CBaseLayer::Callback()
{
    m_b_net_waiting = false;
    return true;
}

bool CBaseLayer::Error(const char16_t* text)
{
    showTip(text);
    m_b_net_waiting = false;
    return true;
}

// A null text, or a failed conversion, leaves the message empty, and the empty tip still runs its
// full fade.
void CBaseLayer::showTip(const char16_t* text)
{
    auto* tip = dynamic_cast<ui::Text*>(getChildByName(kTipName));
    std::string message;
    if (text != nullptr) {
        // Never past the text's own end: at most 64 units, up to its first NUL.
        size_t inputLeft = unitsUpTo(text, kTipTextUnits) * sizeof(char16_t);
        char output[kTipOutputBytes];
        // One byte is kept back from the converter so the terminator below always has room.
        size_t outputRoom = sizeof(output) - 1;
        if (convertCharset("UCS-2LE", reinterpret_cast<const char*>(text), inputLeft, output, outputRoom) == 0) {
            // The last byte is written after the conversion, so the string is bounded even when
            // the converter leaves no NUL.
            output[sizeof(output) - 1] = '\0';
            message = output;
        } else {
            log("wa2u error!");
        }
    }
    log("%s", message.c_str());
    if (tip != nullptr) {
        tip->setVisible(true);
        tip->setString(message);
        // The backing is resized on every tip because the text's size changes. With padding 32 ×
        // 16 it is text + 32 wide and text + 16 high, placed at (-16, -8), so it extends 16 points
        // on each side horizontally and 8 vertically.
        if (Node* backing = tip->getChildByName(kTipBackingName)) {
            const Size text = tip->getContentSize();
            backing->setContentSize(
                Size(text.width + kTipBackingPadding.width, text.height + kTipBackingPadding.height));
            backing->setPosition(Vec2(-kTipBackingPadding.width / 2, -kTipBackingPadding.height / 2));
        }
        // The tip stays visible after the fade; only its opacity returns to zero.
        tip->runAction(Sequence::create(FadeIn::create(kTipFadeInSeconds), DelayTime::create(kTipHoldSeconds),
                                        FadeOut::create(kTipFadeOutSeconds)));
    }
}

void CBaseLayer::backTip()
{
    Node* tip = getChildByName(kTipName);
    // Returns at once when a backing already exists, so repeated calls add only one box.
    if (tip == nullptr || tip->getChildByName(kTipBackingName) != nullptr) {
        return;
    }
    LayerColor* backing = LayerColor::createWithColor(kTipBackingColour);
    if (backing == nullptr) {
        return;
    }
    // Below zero it draws before the text, which the tip draws among its own parts.
    tip->addChild(backing, -1, kTipBackingName);
    // Cascading opacity makes the backing fade in and out together with the tip's own timeline.
    tip->setCascadeOpacityEnabled(true);
}

// ---- quit dialog ----

void CBaseLayer::onKeyReleased(EventKeyboard::KeyCode keyCode, Event* event)
{
    if (keyCode != EventKeyboard::KeyCode::KEY_BACK) {
        return;
    }
    // One press is one answer, however many screens listen for the key.
    if (event != nullptr) {
        event->stopPropagation();
    }
    // Whichever layer owns the open dialog closes it, even when another layer received the key;
    // otherwise this layer opens a new one.
    if (s_quitDialogOwner != nullptr) {
        s_quitDialogOwner->closeQuitDialog();
    } else {
        openQuitDialog();
    }
}

void CBaseLayer::openQuitDialog()
{
    PopupLayer* dialog = PopupLayer::create();
    if (dialog == nullptr) {
        return;
    }
    dialog->setupStandardDialog();
    dialog->setCallbackFunc(this, REEF_CALLFUNCN_SELECTOR(CBaseLayer::onQuitDialogButton));
    dialog->setContentText(kQuitQuestion, kQuitFontSize, kQuitPaddingX, kQuitPaddingY);
    // The dialog's name is how closeQuitDialog finds it again.
    dialog->setName(kMessageBoxName);
    addChild(dialog, kMessageBoxZ);
    m_b_quit_dialog = true;
    s_quitDialogOwner = this;
    log("CBaseLayer: the quit question is open");
}

void CBaseLayer::closeQuitDialog()
{
    if (Node* dialog = getChildByName(kMessageBoxName)) {
        dialog->removeFromParentAndCleanup(true);
    }
    m_b_quit_dialog = false;
    if (s_quitDialogOwner == this) {
        s_quitDialogOwner = nullptr;
    }
}

void CBaseLayer::onQuitDialogButton(Node* sender)
{
    // Only the OK tag leaves the scene. Any other button just clears the flag and the owner; this
    // method does not remove the dialog node.
    if (sender != nullptr && sender->getTag() == PopupLayer::kTagOk) {
        Director::getInstance()->popScene();
    }
    m_b_quit_dialog = false;
    if (s_quitDialogOwner == this) {
        s_quitDialogOwner = nullptr;
    }
}

// ---- link watcher ----

void CBaseLayer::onLinkEx(float dt)
{
    // The loss time is not reset when the link is seen up, so separate short drops add up. At 60
    // frames a second, 0.5 s is about 30 frames down.
    if (!m_b_no_link) {
        if (linkIsUp()) {
            return;
        }
        m_f_link_time += dt;
        if (m_f_link_time > kLinkLostSeconds) {
            m_f_link_time = 0.0f;
            m_b_no_link = true;
            m_s_link_step = 0;
            log("net have been nolink----!");
        }
        return;
    }
    // Step 0 asks for a reconnect once and then waits in step 1. Without a stored account it still
    // moves to step 1, where it only waits for the link.
    if (m_s_link_step == 0) {
        ClientPlazz::getInstance();
        if (accountStored()) {
            CClientKernel::getInstance()->GetSocketMission()->RecoverSocketConnect();
            log("onLinkEx");
        } else {
            // Nobody has logged on yet: there is no logon to restore, and an empty one must not be sent.
            log("onLinkEx: no account stored, no logon to restore");
        }
        m_s_link_step = 1;
        return;
    }
    if (m_s_link_step == 1) {
        // Clearing m_b_no_link sends the next call into the first branch. Step 2 has no branch of
        // its own and is reset to 0 when a new loss is detected.
        if (linkIsUp()) {
            log("m_s_link_step == 1");
            m_b_no_link = false;
            m_s_link_step = 2;
            return;
        }
        // The time was zeroed when the loss was flagged, so this wait counts from then. After 1.5
        // s without a link, step 0 asks again.
        m_f_link_time += dt;
        if (m_f_link_time > kReconnectWaitSeconds) {
            m_f_link_time = 0.0f;
            m_s_link_step = 0;
            log("m_s_link_step == 0");
        }
    }
}
