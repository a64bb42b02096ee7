// The layer that reports a successful payment over the recharge screen: pay way, order number,
// account and amount; its return button leaves for the room list.
#pragma once

#include <string>

#include "2d/Layer.h"
#include "ui/Widget.h"

class CPayScuess : public reef::Layer {
public:
    static CPayScuess* create();
    bool init() override;
    // Fills the texts; a pay-way code not in the table leaves the pay way empty.
    void setPayInfo(const std::string& payWay, const std::string& orderNo, const std::string& account,
                    const std::string& amount);
    void returnTouch(reef::Ref* sender, reef::ui::Widget::TouchEventType type);
    // The shown name of a pay-way code (exact comparison); empty for other codes.
    static std::string payWayName(const std::string& code);
};
