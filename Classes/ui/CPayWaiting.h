// The layer that reports a payment still being processed; its return button leaves for the room list.
#pragma once

#include "2d/Layer.h"
#include "ui/Widget.h"

class CPayWaiting : public reef::Layer {
public:
    static CPayWaiting* create();
    bool init() override;
    void returnTouch(reef::Ref* sender, reef::ui::Widget::TouchEventType type);
};
