// The customer-service panel: the service picture and the contact number in digits.
#pragma once

#include "2d/Scene.h"
#include "ui/RoomLayer.h"
#include "ui/Widget.h"

class CRoomServer : public RoomLayer {
public:
    static constexpr const char* kNumberName = "server_number";
    // The contact number the panel shows; a setting of the deployment.
    static void setContactNumber(int number);
    static int contactNumber();

    static reef::Scene* scene();
    static CRoomServer* create();

    bool init() override;
    // Back to the lobby at the touch's end.
    void onCloseTouch(reef::Ref* sender, reef::ui::Widget::TouchEventType type);

protected:
    CRoomServer() = default;
};
