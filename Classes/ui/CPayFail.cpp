/*
 * Builds the payment-failure layer: a background, one centred orange text that setFailText fills
 * later, and a relink button that removes the layer when its touch ends. create goes through
 * PayScreenParts::createNode.
 */
#include "ui/CPayFail.h"

#include "ui/Button.h"
#include "ui/PayScreenParts.h"
#include "ui/Text.h"

using namespace reef;
using Parts = PayScreenParts;

namespace {

constexpr const char* kTextName = "payfail_text";

}  // namespace

CPayFail* CPayFail::create()
{
    return PayScreenParts::createNode<CPayFail>();
}

bool CPayFail::init()
{
    if (!Layer::init()) {
        return false;
    }
    Parts::addSprite(this, "ui/pay/fail.start", Vec2(0, 0), 3, "payfail_bg");
    ui::Text* text =
        Parts::addText(this, "", Parts::kResultTextSize, Parts::kOrange, Vec2(640, 420), 4, kTextName, Vec2(0.5f, 0.5f));
    text->setTextHorizontalAlignment(TextHAlignment::CENTER);
    Parts::addButton(this, "ui/pay/relink_btn_0.start", "ui/pay/relink_btn_1.start", Vec2(526, 241), 4, "payfail_btn",
                     [this](Ref* sender, ui::Widget::TouchEventType type) { relinkTouch(sender, type); });
    return true;
}

void CPayFail::setFailText(const std::string& text)
{
    // The text is looked up by name on each call, so if that child is missing or is not a text,
    // the call does nothing.
    if (auto* label = dynamic_cast<ui::Text*>(getChildByName(kTextName))) {
        label->setString(text);
    }
}

void CPayFail::relinkTouch(Ref*, ui::Widget::TouchEventType type)
{
    if (type == ui::Widget::TouchEventType::ENDED) {
        removeFromParentAndCleanup(true);
    }
}
