// The help panel: twenty-four help pictures, four to a row, in a scrolling list.
#pragma once

#include "2d/Scene.h"
#include "ui/RoomLayer.h"
#include "ui/Widget.h"

class CGameHelp : public RoomLayer {
public:
    static constexpr const char* kListName = "help_listview";
    static constexpr int kPicturesPerRow = 4;
    static constexpr int kRows = 6;

    static reef::Scene* scene();
    static CGameHelp* create();

    bool init() override;
    // Back to the lobby at the touch's end.
    void onCloseTouch(reef::Ref* sender, reef::ui::Widget::TouchEventType type);

protected:
    CGameHelp() = default;
};
