/*
 * Builds the bag panel on a RoomLayer: a frame, a title sprite, a close button and a picture list
 * of m_rows rows of m_boxesPerRow boxes. The close button returns to the lobby.
 */
#include "ui/Bag.h"

#include <new>

#include "ui/LobbyPanelFrame.h"
#include "ui/LobbyReturn.h"
#include "ui/SceneFactory.h"

using namespace reef;

namespace {

const Size kListSize(582.0f, 248.0f);
const Vec2 kListPosition(404.0f, 210.0f);
const Size kRowSize(500.0f, 82.0f);

}  // namespace

Scene* CBag::scene() { return SceneFactory::holding<CBag>("CBag"); }

CBag* CBag::create()
{
    auto* panel = new (std::nothrow) CBag();
    if (panel != nullptr && panel->init()) {
        panel->autorelease();
        return panel;
    }
    delete panel;
    return nullptr;
}

bool CBag::init()
{
    if (!RoomLayer::init()) {
        return false;
    }
    silenceLobbyTouches();
    LobbyPanelFrame::addSprite(this, "ui/frame.start", Vec2(640.0f, 360.0f));
    LobbyPanelFrame::addSprite(this, "ui/bag/bag.start", Vec2(640.0f, 536.0f));
    LobbyPanelFrame::addCloseButton(this, Vec2(914.0f, 538.0f), this,
                                    static_cast<ui::Widget::SEL_TouchEvent>(&CBag::onCloseTouch));
    // The counts are stored in members before the list is built, which takes them as its row and
    // box counts.
    m_boxesPerRow = kBoxesPerRow;
    m_rows = kRows;
    LobbyPanelFrame::addPictureList(this, kListName, kListSize, kListPosition, m_rows, m_boxesPerRow, kRowSize,
                                    [](int, int) { return std::string("ui/bag/bagBox.start"); });
    return true;
}

void CBag::onCloseTouch(Ref* /*sender*/, ui::Widget::TouchEventType type)
{
    // Only ENDED acts; began, moved and cancelled touches do nothing.
    if (type == ui::Widget::TouchEventType::ENDED) {
        LobbyReturn::returnToLobby();
    }
}
