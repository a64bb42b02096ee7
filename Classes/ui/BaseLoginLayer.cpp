/*
 * Builds the shared login-screen frame and runs its network wait. init lays out a ripple grid
 * holding the background, then the title and two copies of the frame, the upper one turned half
 * round. It attaches a swallowing touch listener to the background, and on the process's first
 * screen it also fires the pay-configuration request and starts the login music. A subclass calls
 * startLink and then stepLinkWait every frame: the subclass's request goes out once the link is
 * up, and either timer running out shows a message box. Callback moves on to the lobby, and onExit
 * strips this screen's actions and empties the texture and sprite-frame caches.
 */
#include "ui/BaseLoginLayer.h"

#include <cstring>

#include "2d/ActionGrid.h"
#include "2d/ActionManager.h"
#include "2d/EventDispatcher.h"
#include "2d/NodeGrid.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "audio/SimpleAudioEngine.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Log.h"
#include "base/Touch.h"
#include "director/Director.h"
#include "handle/ClientKernel.h"
#include "handle/GameAssetConstants.h"
#include "handle/PopupLayer.h"
#include "handle/TextEncoding.h"
#include "renderer/TextureCache.h"
#include "ui/TextField.h"
#include "ui/CTelHttpClient.h"
#include "ui/LoginLayer.h"
#include "ui/RoomLayer.h"

using namespace reef;

// Only init reads and clears this, so the music and the pay-configuration request start once per
// process, not each time the login screens return.
bool FirstLoginScreen = true;

namespace {

// The login screens' music: entry 2 of the music list, looping.
constexpr int kLoginMusicIndex = 2;

const Vec2 kBackgroundPosition(640.0f, 360.0f);
const Vec2 kTitlePosition(200.0f, 560.0f);
const Vec2 kUpperFramePosition(640.0f, 686.0f);
constexpr float kUpperFrameRotation = 180.0f;

void requestPayConfig() { CTelHttpClient::getInstance()->RequestPayConfig(); }

BaseLoginLayer::PayConfigRequest& payConfigRequest()
{
    // A function-local static is built on first use, so the default is in place whatever the
    // static initialisation order; both setters overwrite this same object.
    static BaseLoginLayer::PayConfigRequest request = requestPayConfig;
    return request;
}

constexpr const char* kFieldFont = "Helvetica";
// Bytes of an account that go into its field.
constexpr size_t kMaxAccountTextBytes = 32;
const Color4B kFieldTextColour(128, 64, 0, 255);

}  // namespace

void BaseLoginLayer::stopActionsBelow(Node* node, ActionManager* actions)
{
    actions->removeAllActionsFromTarget(node);
    for (Node* child : node->getChildren()) {
        stopActionsBelow(child, actions);
    }
}

std::string BaseLoginLayer::assetPath(const char* name) { return std::string(kAssetPrefix) + name; }

Sprite* BaseLoginLayer::pictureSprite(const char* name)
{
    Sprite* sprite = Sprite::create(assetPath(name));
    // The empty fallback keeps every caller's setPosition and addChild calls valid when the
    // picture is missing.
    return sprite ? sprite : Sprite::create();
}

void BaseLoginLayer::accountField(const std::string& account, uint8_t (&field)[kAccountBytes])
{
    // The converter keeps a terminating unit, which this field has no room for: convert into a field
    // one unit larger and keep the first 32 units.
    uint8_t widened[kAccountBytes + sizeof(char16_t)];
    utf8ToUtf16Field(account, kMaxAccountTextBytes, widened, sizeof(widened));
    // Only kAccountBytes bytes are copied, which drops the widened buffer's last unit, the
    // terminator's slot.
    std::memcpy(field, widened, sizeof(field));
}

ui::TextField* BaseLoginLayer::makeTextField(const Vec2& position, int fontSize, const Size& size)
{
    ui::TextField* field = ui::TextField::create("", kFieldFont, fontSize);
    field->setAnchorPoint(Vec2(0.0f, 0.5f));
    field->setPosition(position);
    // Content adapting is off so that setTextAreaSize fixes the field's size rather than letting
    // it follow the text.
    field->ignoreContentAdaptWithSize(false);
    field->setTextAreaSize(size);
    field->setTextHorizontalAlignment(TextHAlignment::LEFT);
    field->setTextColor(kFieldTextColour);
    return field;
}

void BaseLoginLayer::setPayConfigRequest(PayConfigRequest request) { payConfigRequest() = std::move(request); }

void BaseLoginLayer::restoreDefaultPayConfigRequest() { payConfigRequest() = requestPayConfig; }

bool BaseLoginLayer::init()
{
    if (!CBaseLayer::init()) {
        return false;
    }
    // Only the run's first screen asks for the pay configuration and starts the music; an empty
    // request function is skipped.
    if (FirstLoginScreen) {
        if (payConfigRequest()) {
            payConfigRequest()();
        }
        audio::SimpleAudioEngine::getInstance()->playBackgroundMusic(kMusicFiles[kLoginMusicIndex].c_str(), true);
    }
    // The flag is cleared whatever happened above, so any later login or registration screen in
    // this process skips both.
    FirstLoginScreen = false;

    // The background sits inside the NodeGrid because the ripple runs on the grid and distorts
    // what it holds; onBackgroundTouchBegan finds both by their names.
    NodeGrid* grid = NodeGrid::create();
    grid->setPosition(Vec2::ZERO);
    addChild(grid, 0, kGridName);
    Sprite* background = pictureSprite("scene/bg3.start");
    background->setPosition(kBackgroundPosition);
    grid->addChild(background, 0, kBackgroundName);

    Sprite* title = pictureSprite("ui/dl_title.start");
    title->setPosition(kTitlePosition);
    addChild(title, 0);
    Sprite* lowerFrame = pictureSprite("ui/dl_farme.start");
    lowerFrame->setAnchorPoint(Vec2::ZERO);
    lowerFrame->setPosition(Vec2::ZERO);
    addChild(lowerFrame, 0);
    // The same frame picture is turned 180 degrees and placed near the top, so one asset frames
    // both edges.
    Sprite* upperFrame = pictureSprite("ui/dl_farme.start");
    upperFrame->setRotation(kUpperFrameRotation);
    upperFrame->setPosition(kUpperFramePosition);
    addChild(upperFrame, 0);

    // The listener is bound to the background in the scene graph, and its pointer is kept so that
    // removeBackgroundListener can take off this one alone.
    EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onBackgroundTouchBegan(touch, event); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, background);
    m_backgroundListener = listener;
    return true;
}

void BaseLoginLayer::removeBackgroundListener()
{
    if (m_backgroundListener) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(m_backgroundListener);
        m_backgroundListener = nullptr;
    }
}

void BaseLoginLayer::onEnter() { CBaseLayer::onEnter(); }

void BaseLoginLayer::onExit()
{
    CBaseLayer::onExit();
    Director* director = Director::getInstance();
    // Only this screen's own actions: the screen replacing it has queued its actions already (a
    // loading scene's hand-over, a spinner), and they must survive.
    stopActionsBelow(this, director->getActionManager());
    // Textures and sprite frames are dropped as the screen leaves, so the next screen loads its
    // own pictures afresh.
    director->getTextureCache()->removeAllTextures();
    SpriteFrameCache::getInstance()->removeSpriteFrames();
    director->purgeCachedData();
    SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
    director->getTextureCache()->removeUnusedTextures();
}

bool BaseLoginLayer::onBackgroundTouchBegan(Touch* touch, Event* /*event*/)
{
    Node* grid = getChildByName(kGridName);
    Node* background = grid ? grid->getChildByName(kBackgroundName) : nullptr;
    // If either child is missing, the touch stays unclaimed and passes on to other listeners.
    if (!background) {
        return false;
    }
    // In the background's node space, the hit test needs only the plain rectangle from the origin
    // to the content size.
    const Vec2 point = background->convertToNodeSpace(touch->getLocation());
    const Size size = background->getContentSize();
    if (!Rect(0.0f, 0.0f, size.width, size.height).containsPoint(point)) {
        return false;
    }
    // The ripple centres on the touch point and runs on the grid; returning true claims the touch,
    // and the swallowing listener keeps it from the layers below.
    grid->runAction(Ripple3D::create(kRippleSeconds, Size(kRippleGridWidth, kRippleGridHeight), point, kRippleRadius,
                                     kRippleWaves, kRippleAmplitude));
    return true;
}

void BaseLoginLayer::showMessageBox(const std::string& text)
{
    PopupLayer* box = PopupLayer::create();
    // If the popup cannot be created, nothing is shown.
    if (!box) {
        return;
    }
    box->setupStandardDialog();
    // The box's button calls onMessageBoxButton, which clears the network-waiting state; until
    // then the screen stays marked as waiting.
    box->setCallbackFunc(this, REEF_CALLFUNCN_SELECTOR(BaseLoginLayer::onMessageBoxButton));
    box->setContentText(text, kMessageFontSize, kMessagePaddingX, kMessagePaddingY);
    addChild(box, kMessageBoxZ, kMessageBoxName);
}

void BaseLoginLayer::onMessageBoxButton(Node* /*sender*/) { setNetWaiting(false); }

void BaseLoginLayer::onReturnTouch(Ref* /*sender*/, ui::Widget::TouchEventType type)
{
    // Only a finished tap leaves the screen; began, moved and cancelled touches do nothing.
    if (type == ui::Widget::TouchEventType::ENDED) {
        Director::getInstance()->replaceScene(LoginLayer::scene());
    }
}

bool BaseLoginLayer::Callback()
{
    log("BaseLoginLayer::Callback");
    // The reply wait stops first, so stepLinkWait does not count toward a time-out after success.
    m_waitingForReply = false;
    CBaseLayer::Callback();
    setNetWaiting(false);
    // The lobby replaces this scene, and the mission is then given null in place of this screen,
    // so later logon messages do not reach the layer being replaced.
    Director::getInstance()->replaceScene(RoomLayer::scene());
    CClientKernel::getInstance()->GetSocketMission()->SendSocketLogin(nullptr);
    return true;
}

bool BaseLoginLayer::Error(const char16_t* text)
{
    // Ending the reply wait here means an error answer is never followed by the no-answer box.
    m_waitingForReply = false;
    return CBaseLayer::Error(text);
}

void BaseLoginLayer::startLink()
{
    // The link is polled by the scheduler the kernel runs on: the director's, unless one was given.
    if (!CClientKernel::GetScheduler()) {
        CClientKernel::SetScheduler(Director::getInstance()->getScheduler());
    }
    CClientKernel::getInstance()->GetSocketMission()->CreateConnect();
    // Clearing the reply flag makes a retried link wait for the link before anything else.
    setNetWaiting(true);
    m_waitingForLink = true;
    m_waitingForReply = false;
}

void BaseLoginLayer::stepLinkWait(float dt)
{
    // The waiting indicator is refreshed first; then the reply wait, if one is running, takes
    // precedence and returns early, so the link branch runs only while no reply is owed.
    refreshNetWaiting();
    if (m_waitingForReply) {
        m_replyWaitTime += dt;
        // Example: at 60 frames per second the reply wait gives up on the first frame past 10 s,
        // around frame 601; exactly 10.0 s does not yet trigger it.
        if (m_replyWaitTime > kReplyTimeoutSeconds) {
            log("BaseLoginLayer: no answer within %.0f s; the link is closed", kReplyTimeoutSeconds);
            m_waitingForReply = false;
            m_replyWaitTime = 0.0f;
            reef::CSocketMission* mission = CClientKernel::getInstance()->GetSocketMission();
            // A late answer finds neither the link nor this screen.
            mission->SendSocketLogin(nullptr);
            CClientKernel::getInstance()->Close();
            // The box appears after the link is closed, and its button makes the screen idle
            // again.
            showMessageBox(kNoReplyText);
        }
        return;
    }
    if (!m_waitingForLink) {
        return;
    }
    // The request goes out on the first frame that sees the link up, and ending the link wait
    // there sends it only once.
    if (CClientKernel::getInstance()->GetSocketEngine()->IsConnected()) {
        sendRequest();
        m_waitingForLink = false;
        m_linkWaitTime = dt;
        m_waitingForReply = true;
        m_replyWaitTime = 0.0f;
        return;
    }
    m_linkWaitTime += dt;
    // Example: frames of 0.5 s bring the link wait to 4.0 s after eight frames, which is not yet
    // over the limit, so it times out on the ninth frame, at 4.5 s.
    if (m_linkWaitTime > kLinkTimeoutSeconds) {
        m_waitingForLink = false;
        m_linkWaitTime = 0.0f;
        showMessageBox(linkTimeoutText());
    }
}
