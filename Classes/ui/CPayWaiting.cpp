/*
 * Builds the payment-waiting layer: a background and a return button, both anchored at their
 * centres. The return button goes to the room list when its touch ends.
 */
#include "ui/CPayWaiting.h"

#include "ui/Button.h"
#include "ui/PayScreenParts.h"
#include "ui/RoomSceneRoute.h"

using namespace reef;
using Parts = PayScreenParts;

CPayWaiting* CPayWaiting::create()
{
    return PayScreenParts::createNode<CPayWaiting>();
}

bool CPayWaiting::init()
{
    if (!Layer::init()) {
        return false;
    }
    const Vec2 centre(0.5f, 0.5f);
    Parts::addSprite(this, "ui/pay/waiting.start", Vec2(640, 360), 3, "PayWaiting_bg", centre);
    Parts::addButton(this, "ui/pay/return_btn_0.start", "ui/pay/return_btn_1.start", Vec2(640, 150), 4,
                     "PayWaiting_btn", [this](Ref* sender, ui::Widget::TouchEventType type) { returnTouch(sender, type); },
                     centre);
    return true;
}

void CPayWaiting::returnTouch(Ref*, ui::Widget::TouchEventType type)
{
    if (type == ui::Widget::TouchEventType::ENDED) {
        RoomSceneRoute::replaceWithRoomList();
    }
}
