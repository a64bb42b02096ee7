/*
 * Shows a sea-coloured layer with a centred title, and leaves the table on a touch's end or the
 * back key. Leaving sends one stand-up request through the client kernel. After kLeaveDelaySeconds
 * it swaps in the room list, closes the socket engine and asks the socket mission to restore its
 * connection. m_bLeaving makes every later touch or key a no-op, so the request is sent and the
 * delayed step scheduled only once.
 */
#include "game/GameSceneStandIn.h"

#include <new>

#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "base/Director.h"
#include "base/Log.h"
#include "game/FishGameGlobals.h"
#include "game/GameMessages.h"
#include "handle/ClientKernel.h"
#include "ui/RoomLayer.h"

using namespace reef;

namespace {

constexpr const char* kTitle = "Fish table (stand-in screen: the game scene comes later)\nTouch to stand up";
constexpr float kTitleFontSize = 32.0f;
const Color4B kSeaColour(8, 48, 96, 255);

}  // namespace

Scene* GameSceneStandIn::createScene()
{
    Scene* scene = Scene::create();
    scene->setName(kSceneName);
    if (GameSceneStandIn* layer = GameSceneStandIn::create()) {
        scene->addChild(layer, 0);
    }
    return scene;
}

GameSceneStandIn* GameSceneStandIn::create()
{
    // A failed allocation gives null, and deleting null does nothing, so this one path also frees
    // a layer whose init failed.
    auto* layer = new (std::nothrow) GameSceneStandIn();
    if (layer != nullptr && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool GameSceneStandIn::init()
{
    if (!Layer::init()) {
        return false;
    }
    addChild(LayerColor::createWithColor(kSeaColour));
    if (Label* title = Label::createWithSystemFont(kTitle, "", kTitleFontSize)) {
        title->setPosition(Vec2(ScreenSize.width / 2, ScreenSize.height / 2));
        addChild(title);
    }
    // In one-by-one mode a touch reaches onTouchEnded only if onTouchBegan claimed it by returning
    // true.
    setTouchMode(kTouchesOneByOne);
    setTouchEnabled(true);
    setKeypadEnabled(true);
    return true;
}

bool GameSceneStandIn::onTouchBegan(Touch* /*touch*/, Event* /*event*/) { return true; }

void GameSceneStandIn::onTouchEnded(Touch* /*touch*/, Event* /*event*/) { leaveGame(); }

void GameSceneStandIn::onKeyReleased(EventKeyboard::KeyCode keyCode, Event* /*event*/)
{
    if (keyCode == EventKeyboard::KeyCode::KEY_BACK) {
        leaveGame();
    }
}

void GameSceneStandIn::leaveGame()
{
    if (m_bLeaving) {
        return;
    }
    m_bLeaving = true;
    log("GameSceneStandIn: standing up; back to the room list");
    // The seat fields stay zero: the room server takes the stand-up for the sender's own seat.
    const CMD_GR_StandUpRequest request{0, 0, 1};
    CClientKernel::getInstance()->SendSocketData(kStandUpMainCommand, kStandUpSubCommand, &request, sizeof(request));
    // The stand-up leaves on the link's next polls before the link is ended.
    scheduleOnce(REEF_SCHEDULE_SELECTOR(GameSceneStandIn::onLeaveDone), kLeaveDelaySeconds);
}

void GameSceneStandIn::onLeaveDone(float /*dt*/)
{
    SeatInfoPending = true;
    Director::getInstance()->replaceScene(RoomLayer::scene());
    // The room list is already requested before the old link is closed and reconnected.
    CClientKernel* kernel = CClientKernel::getInstance();
    kernel->GetSocketEngine()->Close();
    kernel->GetSocketMission()->RecoverSocketConnect();
}
