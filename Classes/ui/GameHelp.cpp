/*
 * Help panel shown as its own scene over the lobby. init lays out the frame, title, close button
 * and a scrolling list of help pictures. Closing returns to the lobby.
 */
#include "ui/GameHelp.h"

#include <new>

#include "ui/LobbyPanelFrame.h"
#include "ui/LobbyReturn.h"
#include "ui/SceneFactory.h"

using namespace reef;

namespace {

const Size kListSize(582.0f, 248.0f);
const Vec2 kListPosition(392.0f, 210.0f);
const Size kRowSize(530.0f, 159.0f);

}  // namespace

Scene* CGameHelp::scene() { return SceneFactory::holding<CGameHelp>("CGameHelp"); }

CGameHelp* CGameHelp::create()
{
    // Returns null, deleting the half-made panel, when allocation or init fails; otherwise the
    // panel is autoreleased.
    auto* panel = new (std::nothrow) CGameHelp();
    if (panel != nullptr && panel->init()) {
        panel->autorelease();
        return panel;
    }
    delete panel;
    return nullptr;
}

bool CGameHelp::init()
{
    if (!RoomLayer::init()) {
        return false;
    }
    // Done before the panel's widgets are added, so only those take touches.
    silenceLobbyTouches();
    LobbyPanelFrame::addSprite(this, "ui/frame.start", Vec2(640.0f, 360.0f));
    LobbyPanelFrame::addSprite(this, "ui/help/help.start", Vec2(640.0f, 536.0f));
    LobbyPanelFrame::addCloseButton(this, Vec2(914.0f, 538.0f), this,
                                    static_cast<ui::Widget::SEL_TouchEvent>(&CGameHelp::onCloseTouch));
    // Pages 1 to 24 in reading order.
    LobbyPanelFrame::addPictureList(this, kListName, kListSize, kListPosition, kRows, kPicturesPerRow, kRowSize,
                                    [](int row, int place) {
                                        // The picture number is four per row plus the place plus
                                        // one. For example, row 0 place 0 gives "help (1)", and
                                        // row 5 place 3 gives 4*5+3+1 = 24.
                                        return "ui/help/help (" + std::to_string(kPicturesPerRow * row + place + 1) +
                                               ").start";
                                    });
    return true;
}

void CGameHelp::onCloseTouch(Ref* /*sender*/, ui::Widget::TouchEventType type)
{
    if (type == ui::Widget::TouchEventType::ENDED) {
        LobbyReturn::returnToLobby();
    }
}
