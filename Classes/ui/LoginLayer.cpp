#include "ui/LoginLayer.h"

#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "base/Director.h"
#include "ui/SceneFactory.h"

namespace {

constexpr const char* kTitle = "Login";
constexpr const char* kNote = "(stand-in screen: the real login comes later)";
constexpr float kNoteFontSize = 24.0f;
constexpr float kNoteDrop = 130.0f;
constexpr float kTitleFontSize = 48.0f;
// The title's centre below the panel's top edge, in points.
constexpr float kTitleDrop = 60.0f;
constexpr reef::Color3B kTitleColor{16, 40, 72};

}  // namespace

reef::Scene* LoginLayer::scene() { return SceneFactory::holding<LoginLayer>("LoginLayer"); }

bool LoginLayer::init()
{
    if (!Layer::init()) {
        return false;
    }
    const reef::Size win = reef::Director::getInstance()->getWinSize();
    reef::LayerColor* background = reef::LayerColor::createWithColor(kBackgroundColor);
    background->setContentSize(win);
    addChild(background);
    reef::LayerColor* panel = reef::LayerColor::createWithColor(kPanelColor);
    panel->setContentSize(reef::Size(kPanelWidth, kPanelHeight));
    panel->setPosition(reef::Vec2((win.width - kPanelWidth) / 2, (win.height - kPanelHeight) / 2));
    addChild(panel);
    if (reef::Label* title = reef::Label::createWithSystemFont(kTitle, "", kTitleFontSize)) {
        title->setColor(kTitleColor);
        title->setPosition(reef::Vec2(kPanelWidth / 2, kPanelHeight - kTitleDrop));
        panel->addChild(title);
    }
    if (reef::Label* note = reef::Label::createWithSystemFont(kNote, "", kNoteFontSize)) {
        note->setColor(kTitleColor);
        note->setPosition(reef::Vec2(kPanelWidth / 2, kPanelHeight - kNoteDrop));
        panel->addChild(note);
    }
    return true;
}
