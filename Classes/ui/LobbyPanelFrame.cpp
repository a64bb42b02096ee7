/*
 * Static helpers that build lobby panel widgets under a given parent, all at kWidgetZ, with image
 * files resolved through CGameBanker::assetPath. addPictureList builds a vertical ListView whose
 * items are horizontal Layout rows, each filled left to right with pictures named by the caller's
 * callback. A part that cannot be made is skipped rather than ending the panel.
 */
#include "ui/LobbyPanelFrame.h"

#include "2d/Sprite.h"
#include "base/Log.h"
#include "ui/GameBanker.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/LinearLayoutParameter.h"

using namespace reef;

void LobbyPanelFrame::addSprite(Node* parent, const char* image, const Vec2& position)
{
    Sprite* sprite = Sprite::create(CGameBanker::assetPath(image));
    // A missing picture is logged and left out, and the rest of the panel is still built.
    if (sprite == nullptr) {
        log("lobby panel: picture \"%s\" could not be made", image);
        return;
    }
    sprite->setPosition(position);
    parent->addChild(sprite, kWidgetZ);
}

void LobbyPanelFrame::addCloseButton(Node* parent, const Vec2& position, Ref* target, ui::Widget::SEL_TouchEvent handler)
{
    // The button gets the name kCloseName, so a panel can find it again by that name; the two
    // images are its normal and pressed states.
    CGameBanker::addButton(parent, kCloseName, "ui/shutdown_btn_0.start", "ui/shutdown_btn_1.start", position,
                           kWidgetZ, target, handler);
}

ui::ListView* LobbyPanelFrame::addPictureList(Node* parent, const char* name, const Size& size, const Vec2& position,
                                              int rows, int perRow, const Size& rowSize,
                                              const std::function<std::string(int, int)>& picture)
{
    ui::ListView* list = ui::ListView::create();
    // On failure nothing is added to the parent and null comes back, so callers must check the
    // result before using the list.
    if (list == nullptr) {
        log("lobby panel: list \"%s\" could not be made", name);
        return nullptr;
    }
    list->setDirection(ui::ScrollView::Direction::VERTICAL);
    list->setTouchEnabled(true);
    list->setBounceEnabled(true);
    list->setContentSize(size);
    list->setPosition(position);
    // Rows are pushed in order, so row 0 is the list's first item.
    for (int row = 0; row < rows; ++row) {
        ui::Layout* line = ui::Layout::create();
        if (line == nullptr) {
            // A row that cannot be made is skipped, which leaves the list with fewer items than
            // `rows`.
            continue;
        }
        line->setLayoutType(ui::Layout::Type::HORIZONTAL);
        line->setTouchEnabled(true);
        line->setClippingEnabled(true);
        line->setContentSize(rowSize);
        for (int place = 0; place < perRow; ++place) {
            // picture is called once per cell in row-major order: rows 2 and perRow 3 give the
            // calls (0,0), (0,1), (0,2), (1,0), (1,1), (1,2).
            ui::ImageView* view = ui::ImageView::create(CGameBanker::assetPath(picture(row, place).c_str()));
            ui::LinearLayoutParameter* parameter = ui::LinearLayoutParameter::create();
            // A skipped cell leaves no gap: the horizontal layout packs the later pictures of that
            // row to the left.
            if (view == nullptr || parameter == nullptr) {
                continue;
            }
            view->setTouchEnabled(true);
            parameter->setGravity(ui::LinearLayoutParameter::LinearGravity::CENTER_VERTICAL);
            // The margin sets the space to the right of each picture, the last one included.
            // Centre-vertical gravity centres each picture within the row's height.
            parameter->setMargin(ui::Margin(0.0f, 0.0f, kPictureRightMargin, 0.0f));
            view->setLayoutParameter(parameter);
            line->addChild(view);
        }
        list->pushBackItem(line);
    }
    // The list is added under `name`, so the panel can look it up later.
    parent->addChild(list, kWidgetZ, name);
    return list;
}
