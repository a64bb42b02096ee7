// The layer that reports a failed payment with its message; its retry button only removes the
// layer, so the player can try again on the screen beneath.
#pragma once

#include <string>

#include "2d/Layer.h"
#include "ui/Widget.h"

class CPayFail : public reef::Layer {
public:
    static CPayFail* create();
    bool init() override;
    void setFailText(const std::string& text);
    void relinkTouch(reef::Ref* sender, reef::ui::Widget::TouchEventType type);
};
