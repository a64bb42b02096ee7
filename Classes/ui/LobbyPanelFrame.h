// Parts the lobby panels share: pictures placed by their centre, the close button and a vertical list
// of rows of pictures (the bag's boxes, the help pages).
#pragma once

#include <functional>
#include <string>

#include "math/Vec2.h"
#include "ui/ListView.h"
#include "ui/Widget.h"

class LobbyPanelFrame {
public:
    static constexpr const char* kCloseName = "bulletin_shutdown";
    // Local Z of every panel widget.
    static constexpr int kWidgetZ = 4;
    // The space right of each picture in a row (points).
    static constexpr float kPictureRightMargin = 10.0f;

    // A picture under the asset folder centred at `position`; logged when it could not be made.
    static void addSprite(reef::Node* parent, const char* image, const reef::Vec2& position);
    // The close button "bulletin_shutdown" at `position`.
    static void addCloseButton(reef::Node* parent, const reef::Vec2& position, reef::Ref* target,
                               reef::ui::Widget::SEL_TouchEvent handler);
    // A vertical, bouncing list named `name` of `rows` rows of `perRow` pictures each, every row a
    // clipping horizontal layout of `rowSize`; `picture(row, place)` names each picture.
    static reef::ui::ListView* addPictureList(reef::Node* parent, const char* name, const reef::Size& size,
                                              const reef::Vec2& position, int rows, int perRow,
                                              const reef::Size& rowSize,
                                              const std::function<std::string(int, int)>& picture);
};
