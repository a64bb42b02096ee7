// The bag panel: ten rows of six boxes in a scrolling list. There is no item source, so every box
// is empty and touching one does nothing.
#pragma once

#include <cstdint>

#include "2d/Scene.h"
#include "ui/RoomLayer.h"
#include "ui/Widget.h"

class CBag : public RoomLayer {
public:
    static constexpr const char* kListName = "help_listview";
    static constexpr int kBoxesPerRow = 6;
    static constexpr int kRows = 10;

    static reef::Scene* scene();
    static CBag* create();

    bool init() override;
    // Back to the lobby at the touch's end.
    void onCloseTouch(reef::Ref* sender, reef::ui::Widget::TouchEventType type);

protected:
    CBag() = default;

    int32_t m_boxesPerRow = 0;
    int32_t m_rows = 0;
};
