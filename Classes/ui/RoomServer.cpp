/*
 * Builds the customer-service panel as a lobby layer. After the lobby's own init, its touches are
 * silenced and the frame and service pictures are laid over it. The contact number is drawn with a
 * digit atlas from a file-level setting; setContactNumber changes it only for panels built
 * afterwards. The close button goes back to a new lobby through LobbyReturn.
 */
#include "ui/RoomServer.h"

#include <new>

#include "2d/LabelAtlas.h"
#include "base/Log.h"
#include "handle/GameAssetConstants.h"
#include "ui/LobbyPanelFrame.h"
#include "ui/LobbyReturn.h"
#include "ui/SceneFactory.h"

using namespace reef;

namespace {

// The number shown until the deployment sets its own.
constexpr int kDefaultContactNumber = 12345678;
int contactNumberSetting = kDefaultContactNumber;

// The digit chart: cell size (points) and its first character.
constexpr int kDigitWidth = 26;
constexpr int kDigitHeight = 19;
constexpr char kFirstDigit = '0';
constexpr float kNumberScale = 1.2f;
const Vec2 kNumberPosition(550.0f, 256.0f);

}  // namespace

void CRoomServer::setContactNumber(int number) { contactNumberSetting = number; }

int CRoomServer::contactNumber() { return contactNumberSetting; }

Scene* CRoomServer::scene() { return SceneFactory::holding<CRoomServer>("CRoomServer"); }

CRoomServer* CRoomServer::create()
{
    auto* panel = new (std::nothrow) CRoomServer();
    // A failed init deletes the half-made panel and returns null; a success hands the panel to the
    // autorelease pool.
    if (panel != nullptr && panel->init()) {
        panel->autorelease();
        return panel;
    }
    delete panel;
    return nullptr;
}

bool CRoomServer::init()
{
    if (!RoomLayer::init()) {
        return false;
    }
    // Called right after RoomLayer::init, so the lobby's listeners are taken out while the panel's
    // own, added afterwards, stay.
    silenceLobbyTouches();
    LobbyPanelFrame::addSprite(this, "ui/frame.start", Vec2(640.0f, 360.0f));
    LobbyPanelFrame::addSprite(this, "ui/server/server.start", Vec2(640.0f, 536.0f));
    LobbyPanelFrame::addSprite(this, "ui/server/server_qq.start", Vec2(470.0f, 256.0f));
    // The atlas is cut into 26 by 19 point cells, the first holding '0', and each digit picks its
    // cell by its distance from '0'. A failed atlas is only logged, and the panel still opens.
    LabelAtlas* number = LabelAtlas::create("1:", assetPath("number/gamebalance_num.start"), kDigitWidth,
                                            kDigitHeight, kFirstDigit);
    if (number != nullptr) {
        number->setString(std::to_string(contactNumberSetting));
        number->setAnchorPoint(Vec2(0.0f, 0.5f));
        number->setPosition(kNumberPosition);
        number->setScale(kNumberScale);
        addChild(number, LobbyPanelFrame::kWidgetZ, kNumberName);
    } else {
        log("CRoomServer: the contact number could not be made");
    }
    LobbyPanelFrame::addCloseButton(this, Vec2(914.0f, 538.0f), this,
                                    static_cast<ui::Widget::SEL_TouchEvent>(&CRoomServer::onCloseTouch));
    return true;
}

void CRoomServer::onCloseTouch(Ref* /*sender*/, ui::Widget::TouchEventType type)
{
    if (type == ui::Widget::TouchEventType::ENDED) {
        LobbyReturn::returnToLobby();
    }
}
