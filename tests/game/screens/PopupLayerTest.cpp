// The popup message box on the game's 1280 x 720 design: its geometry with one to three buttons, the
// pop-in bounce, touches withheld from everything under it, and which button the caller learns.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "2d/EventDispatcher.h"
#include "2d/LabelTTF.h"
#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/Scene.h"
#include "base/EventListenerTouchOneByOne.h"
#include "ScreensTestSupport.h"
#include "director/Director.h"
#include "handle/PopupLayer.h"
#include "ui/Scale9Sprite.h"

namespace reef {
namespace {

using Code = EventTouch::EventCode;

// Learns which button was pressed.
class Answer : public Ref {
public:
    // A press reported without a sender is recorded as -1, so it stays visible to the checks
    // rather than being dropped.
    void onButton(Node* sender) { tags.push_back(sender != nullptr ? sender->getTag() : -1); }
    std::vector<int> tags;
};

class PopupLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::headlessDirector() == nullptr) {
            GTEST_SKIP() << "no headless GL context";
        }
        ASSERT_FALSE(screens_test::resourceRoot().empty()) << "the test pictures could not be made";
        // The design size switches to 1280 x 720 only once the director is known to exist, and it
        // stays in force until TearDown resets it.
        design = std::make_unique<screens_test::GameDesignSize>();
        scene = Scene::create();
    }
    // Dropping the guard returns the director to the headless window's own size before the next
    // test runs.
    void TearDown() override { design.reset(); }

    // The button of the given tag.
    static Node* button(PopupLayer* popup, int tag) { return popup->getMenuButton()->getChildByTag(tag); }

    std::unique_ptr<screens_test::GameDesignSize> design;
    Scene* scene = nullptr;
};

TEST_F(PopupLayerTest, StandardDialogGeometry)
{
    PopupLayer* popup = PopupLayer::create();
    ASSERT_NE(popup, nullptr);
    popup->setupStandardDialog();
    popup->setContentText("确定要退出游戏吗", 20, 50, 100);
    scene->addChild(popup);
    test::drawFrame(scene);

    ASSERT_NE(popup->getS9BackGround(), nullptr);
    EXPECT_EQ(popup->getS9BackGround()->getParent(), popup);
    // A 340 x 200 box centred on the design centre, so it spans x 470..810 and y 260..460.
    EXPECT_TRUE(popup->getS9BackGround()->getContentSize().equals(Size(340, 200)));
    EXPECT_TRUE(popup->getS9BackGround()->getPosition().equals(Vec2(640, 360)));
    ASSERT_EQ(popup->getMenuButton()->getChildrenCount(), 2);
    // Two buttons split the 340 width into thirds: 470 + 113.333 gives 583.333 and 470 + 226.667
    // gives 696.667. Their y is the bottom edge plus a third of the height: 260 + 66.667 =
    // 293.333.
    EXPECT_NEAR(button(popup, PopupLayer::kTagOk)->getPosition().x, 583.333f, 0.01f);
    EXPECT_NEAR(button(popup, PopupLayer::kTagOk)->getPosition().y, 293.333f, 0.01f);
    EXPECT_NEAR(button(popup, PopupLayer::kTagCancel)->getPosition().x, 696.667f, 0.01f);
    EXPECT_NEAR(button(popup, PopupLayer::kTagCancel)->getPosition().y, 293.333f, 0.01f);
    EXPECT_TRUE(popup->getLabelTitle()->getPosition().equals(Vec2(640, 425)));
    EXPECT_EQ(popup->getLabelTitle()->getString(), "提示");
    EXPECT_TRUE(popup->getLabelContentText()->getRenderLabel()->getDimensions().equals(Size(240, 100)));
    EXPECT_EQ(popup->getLabelContentText()->getRenderLabel()->getHorizontalAlignment(), TextHAlignment::LEFT);
}

TEST_F(PopupLayerTest, ButtonsShareTheDialogWidthEvenly)
{
    struct Case {
        int buttons;
        std::vector<float> xs;
    };
    // With n buttons the width is cut into n + 1 equal parts: for three buttons 340 / 4 = 85,
    // giving 555, 640 and 725.
    const std::vector<Case> cases = {{1, {640}}, {3, {555, 640, 725}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buttons);
        PopupLayer* popup = PopupLayer::create();
        // The background and size are set by hand instead of through setupStandardDialog, so the
        // menu holds only the buttons added below, tagged 0 to n-1.
        popup->setS9BackGround(ui::Scale9Sprite::create("vesk/ui/btn_background.start"));
        popup->setContentSize(Size(340, 200));
        for (int i = 0; i < c.buttons; ++i) {
            popup->addButton("vesk/ui/button_n.start", "vesk/ui/button_n.start", "b", i);
        }
        Scene* own = Scene::create();
        own->addChild(popup);
        test::drawFrame(own);
        for (int i = 0; i < c.buttons; ++i) {
            EXPECT_NEAR(button(popup, i)->getPosition().x, c.xs[static_cast<size_t>(i)], 0.01f);
        }
    }
}

TEST_F(PopupLayerTest, PopsInWithABounce)
{
    PopupLayer* popup = PopupLayer::create();
    popup->setupStandardDialog();
    scene->addChild(popup);
    test::drawFrame(scene);
    float largest = 0.0f;
    // Forty steps of 0.01 s run the actions for 0.4 s; the largest scale seen is the overshoot,
    // and the last one shows where the bounce settles.
    for (int i = 0; i < 40; ++i) {
        screens_test::stepActions(0.01f);
        largest = std::max(largest, popup->getScale());
    }
    EXPECT_NEAR(largest, 1.05f, 0.01f);
    EXPECT_FLOAT_EQ(popup->getScale(), 1.0f);
}

TEST_F(PopupLayerTest, TouchesAreWithheldAndThePressedButtonIsReported)
{
    // Something under the popup that would take every touch.
    Node* below = Node::create();
    scene->addChild(below);
    int reachedBelow = 0;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&reachedBelow](Touch*, Event*) {
        ++reachedBelow;
        return true;
    };
    // The listener takes every touch it is offered, so any touch the popup lets through shows up
    // in reachedBelow.
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, below);

    Answer answer;
    PopupLayer* popup = PopupLayer::create();
    popup->setupStandardDialog();
    popup->setCallbackFunc(&answer, REEF_CALLFUNCN_SELECTOR(Answer::onButton));
    // Z order 100 places the popup above the node below, so its touch handling comes first.
    scene->addChild(popup, 100);
    test::drawFrame(scene);

    // Outside the dialog, and on the dialog away from the buttons: nothing happens.
    for (const Vec2& at : {Vec2(100, 100), Vec2(640, 400)}) {
        screens_test::sendTouch(Code::BEGAN, at.x, at.y);
        screens_test::sendTouch(Code::ENDED, at.x, at.y);
    }
    EXPECT_EQ(reachedBelow, 0);
    EXPECT_TRUE(answer.tags.empty());
    EXPECT_EQ(popup->getParent(), scene);

    // "取消": the caller learns tag 1, and the popup is gone afterwards.
    popup->retain();
    // The Cancel button's centre, from the geometry checked in StandardDialogGeometry.
    screens_test::sendTouch(Code::BEGAN, 696.67f, 293.33f);
    screens_test::sendTouch(Code::ENDED, 696.67f, 293.33f);
    EXPECT_EQ(answer.tags, std::vector<int>{PopupLayer::kTagCancel});
    EXPECT_EQ(popup->getParent(), nullptr);
    popup->release();

    // With the popup gone, touches reach what was under it again.
    screens_test::sendTouch(Code::BEGAN, 100, 100);
    screens_test::sendTouch(Code::ENDED, 100, 100);
    // Only this touch, sent after the popup was removed, reached the listener, so the count is
    // one.
    EXPECT_EQ(reachedBelow, 1);
}

TEST_F(PopupLayerTest, APressWithoutACallbackOnlyRemovesThePopup)
{
    PopupLayer* popup = PopupLayer::create();
    popup->setupStandardDialog();
    scene->addChild(popup);
    test::drawFrame(scene);
    popup->retain();
    // The OK button's centre; no callback was set, so removing the popup is all the press can do.
    screens_test::sendTouch(Code::BEGAN, 583.33f, 293.33f);
    screens_test::sendTouch(Code::ENDED, 583.33f, 293.33f);
    EXPECT_EQ(popup->getParent(), nullptr);
    popup->release();
}

}  // namespace
}  // namespace reef
