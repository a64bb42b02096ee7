// The HUD and its exit box, the back key, the name label's scale and the scrolling notice.
#include "2d/Label.h"
#include "base/EventKeyboard.h"
#include "base/EventTouch.h"
#include "game/CPlayUI.h"
#include "game/CScrollText.h"
#include "game/scene/SceneTestSupport.h"
#include "handle/PopupLayer.h"
#include "ui/Button.h"
#include "ui/Text.h"

using namespace scene_test;

namespace {

class SceneHud : public SceneFixture {
protected:
    void backKey()
    {
        ui()->onKeyReleased(reef::EventKeyboard::KeyCode::KEY_BACK, nullptr);
    }
    CPlayUI* ui() const { return scene->m_pPlayUI; }
    int exitBoxes() const
    {
        int count = 0;
        for (reef::Node* child : ui()->getChildren()) {
            count += child->getName() == "MessageBoxEx" ? 1 : 0;
        }
        return count;
    }
};

TEST(NameLabel, LongNamesShrinkDownToAFloor)
{
    const std::pair<size_t, float> cases[] = {{10, 1.0f}, {18, 1.0f}, {20, 1.0f}, {21, 0.8f},
                                              {24, 0.6f}, {30, 0.2f + 0.2f}, {33, 0.4f}, {64, 0.4f}};
    for (const auto& [bytes, scale] : cases) {
        EXPECT_FLOAT_EQ(CPlayUI::nameScaleFor(bytes), scale) << bytes << " bytes";
    }
}

TEST_F(SceneHud, TheExitBoxAsksTheBackKeyClosesItAndConfirmLeaves)
{
    seatAndPlay(2);
    // The menu unfolds the three side buttons and folds them again.
    ui()->onMenuButton();
    auto* ret = dynamic_cast<reef::ui::Button*>(ui()->getChildByName("return_btn"));
    ASSERT_NE(ret, nullptr);
    EXPECT_TRUE(ret->isVisible());
    ui()->onMenuButton();
    EXPECT_FALSE(ret->isVisible());
    EXPECT_FALSE(ret->isEnabled());

    // The return button opens one box; pressed again while it is open, it does nothing.
    ui()->onReturnButton();
    ui()->onReturnButton();
    EXPECT_EQ(exitBoxes(), 1);
    EXPECT_TRUE(ui()->m_bDialogOpen);
    // The back key closes the open box without leaving.
    backKey();
    EXPECT_EQ(exitBoxes(), 0);
    EXPECT_FALSE(ui()->m_bDialogOpen);
    step(16);
    EXPECT_TRUE(engine.of(3, 4).empty());

    // The back key opens it; cancel closes it and stays.
    backKey();
    EXPECT_EQ(exitBoxes(), 1);
    ui()->onQuitDialogButton(nullptr);
    EXPECT_FALSE(ui()->m_bExitRequested);

    // Confirm: the scene sends the stand-up on its next frame.
    reef::Node* ok = reef::Node::create();
    ok->setTag(PopupLayer::kTagOk);
    ui()->onQuitDialogButton(ok);
    EXPECT_TRUE(ui()->m_bExitRequested);
    step(16);
    EXPECT_FALSE(ui()->m_bExitRequested);
    ASSERT_EQ(engine.of(3, 4).size(), 1u);
    EXPECT_EQ(engine.of(3, 4)[0].bytes, (std::vector<uint8_t>{kOwnTable, 0, 2, 0, 1}));
}

TEST_F(SceneHud, RailButtonsToggleOnAnEndedTouchAndACancelledTouchTogglesNothing)
{
    seatAndPlay(2);
    using Code = reef::EventTouch::EventCode;
    auto press = [](const reef::Vec2& at, Code last) {
        screens_test::sendTouch(Code::BEGAN, at.x, at.y);
        screens_test::sendTouch(last, at.x, at.y);
    };
    auto* ret = dynamic_cast<reef::ui::Button*>(ui()->getChildByName("return_btn"));
    ASSERT_NE(ret, nullptr);
    const reef::Vec2 autoFire(980, 30);
    const reef::Vec2 menu(1200, 30);
    struct Case {
        const char* what;
        reef::Vec2 at;
        Code last;
        bool autoFireAfter;
        bool menuOpenAfter;
    };
    const Case cases[] = {
        {"auto fire, ended", autoFire, Code::ENDED, true, false},
        {"auto fire, cancelled", autoFire, Code::CANCELLED, true, false},
        {"auto fire, ended again", autoFire, Code::ENDED, false, false},
        {"menu, ended", menu, Code::ENDED, false, true},
        {"menu, cancelled", menu, Code::CANCELLED, false, true},
        {"menu, ended again", menu, Code::ENDED, false, false},
    };
    for (const Case& c : cases) {
        press(c.at, c.last);
        EXPECT_EQ(ui()->m_bAutoFire, c.autoFireAfter) << c.what;
        EXPECT_EQ(ret->isVisible(), c.menuOpenAfter) << c.what;
    }
}

TEST_F(SceneHud, TheSeatedNameAndTheScrollingNotice)
{
    buildScene(2);
    // Eight characters of three UTF-8 bytes each: 24 bytes scale the own name to 0.6. Of a longer
    // nickname only the first 16 characters are shown.
    CMD_S_UserShowInfo info{};
    info.cbSeatUsed[2] = 1;
    const char16_t name[] = u"鱼鱼鱼鱼鱼鱼鱼鱼";
    for (int i = 0; i < 8; ++i) {
        info.szNickName[2][i] = static_cast<uint16_t>(name[i]);
    }
    const char16_t longName[] = u"abcdefghijklmnopqrstuvwx";
    for (int i = 0; i < 24; ++i) {
        info.szNickName[3][i] = static_cast<uint16_t>(longName[i]);
    }
    deliver(SUB_S_USER_SHOW_INFO, info);
    EXPECT_EQ(ui()->m_nickNames[2], "鱼鱼鱼鱼鱼鱼鱼鱼");
    EXPECT_EQ(ui()->m_nickNames[3], "abcdefghijklmnop");
    EXPECT_FLOAT_EQ(ui()->m_pNameLabel->getScale(), 0.6f);

    // The notice runs until the first fish; a counted scroll stops at 800 after its last wrap, a
    // run-once scroll left of -800.
    EXPECT_TRUE(scene->m_pScrollText->m_bScrolling);
    endSwitching();
    EXPECT_FALSE(scene->m_pScrollText->m_bScrolling);
    CScrollText* text = scene->m_pScrollText;
    text->startScroll("x", false, 2);
    int steps = 0;
    while (text->m_bScrolling && steps < 1000) {
        text->updateScroll(0.1f);
        ++steps;
    }
    EXPECT_EQ(text->m_loopsDone, 2);
    EXPECT_FLOAT_EQ(text->m_pText->getPositionX(), 800.0f);
    text->startScroll("x", false, 0);
    while (text->m_bScrolling && steps < 2000) {
        text->updateScroll(0.1f);
        ++steps;
    }
    EXPECT_LT(text->m_pText->getPositionX(), -800.0f);
}

}  // namespace
