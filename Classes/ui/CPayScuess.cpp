/*
 * Builds the payment-success layer: a background, four empty grey texts placed by name, and a
 * return button that goes to the room list when the touch ends. setPayInfo fills the texts
 * afterwards and turns the pay-way code into a name through kPayWays.
 */
#include "ui/CPayScuess.h"

#include "ui/Button.h"
#include "ui/PayScreenParts.h"
#include "ui/RoomSceneRoute.h"
#include "ui/Text.h"

using namespace reef;
using Parts = PayScreenParts;

namespace {

struct PayWay {
    const char* code;
    const char* name;
};
const PayWay kPayWays[] = {
    {"ALLINPAY", "通联支付"}, {"OFPAY", "欧飞"}, {"HGCARD", "实体卡"}, {"ALLINPAYWAP", "通联手机支付"},
    {"ALIPAY", "支付宝"},
};

struct InfoText {
    const char* name;
    Vec2 position;
};
const InfoText kPayWayText = {"payscuss_payway", Vec2(681, 430)};
const InfoText kOrderText = {"payscuss_creditId", Vec2(641, 364)};
const InfoText kAccountText = {"payscuss_gameId", Vec2(601, 298)};
const InfoText kMoneyText = {"payscuss_money", Vec2(681, 227)};

// Sets the text of the child found by name; a missing or non-text child is skipped.
void setText(Node* layer, const char* name, const std::string& text)
{
    if (auto* label = dynamic_cast<ui::Text*>(layer->getChildByName(name))) {
        label->setString(text);
    }
}

}  // namespace

CPayScuess* CPayScuess::create()
{
    return PayScreenParts::createNode<CPayScuess>();
}

bool CPayScuess::init()
{
    if (!Layer::init()) {
        return false;
    }
    Parts::addSprite(this, "ui/pay/sucess.start", Vec2(0, 0), 3, "payscuss_bg");
    // Each text is named so setPayInfo can find it again, and all of them start empty.
    for (const InfoText& text : {kPayWayText, kOrderText, kAccountText, kMoneyText}) {
        Parts::addText(this, "", Parts::kResultTextSize, Parts::kGrey, text.position, 4, text.name);
    }
    Parts::addButton(this, "ui/pay/return_btn_0.start", "ui/pay/return_btn_1.start", Vec2(500, 100), 4, "",
                     [this](Ref* sender, ui::Widget::TouchEventType type) { returnTouch(sender, type); });
    return true;
}

std::string CPayScuess::payWayName(const std::string& code)
{
    for (const PayWay& way : kPayWays) {
        if (code == way.code) {
            return way.name;
        }
    }
    return std::string();
}

void CPayScuess::setPayInfo(const std::string& payWay, const std::string& orderNo, const std::string& account,
                            const std::string& amount)
{
    // An unknown code leaves the pay-way text as it was (empty after init) rather than blanking
    // it.
    const std::string name = payWayName(payWay);
    if (!name.empty()) {
        setText(this, kPayWayText.name, name);
    }
    setText(this, kOrderText.name, orderNo);
    setText(this, kAccountText.name, account);
    // The amount string is shown as given, with the yuan suffix added; it is not parsed.
    setText(this, kMoneyText.name, amount + " 元");
}

void CPayScuess::returnTouch(Ref*, ui::Widget::TouchEventType type)
{
    if (type == ui::Widget::TouchEventType::ENDED) {
        RoomSceneRoute::replaceWithRoomList();
    }
}
