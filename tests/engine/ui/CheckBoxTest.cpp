// Check boxes toggled by completed taps: the events and their order after the ended touch callback, taps
// that leave the box, and the enlarged look while pressed without a pressed image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "ui/CheckBox.h"
#include "UiTestSupport.h"

namespace reef {
namespace {

using Code = EventTouch::EventCode;

// Fixture of the check box tests: each test gets a fresh scene and a 20 x 20 image from
// halvesImage. Tests are skipped when no headless director exists.
class CheckBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::uiDirector() == nullptr) {
            GTEST_SKIP() << "no headless GL context";
        }
        scene = Scene::create();
        image = test::halvesImage(20, 20);
    }
    Scene* scene = nullptr;
    std::string image;
};

TEST_F(CheckBoxTest, CompletedTapsToggleAndReportAfterTheTouchCallback)
{
    // Only the first and third image names are given and the other three are empty, so the box has
    // no pressed image.
    ui::CheckBox* box = ui::CheckBox::create(image, "", image, "", "");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isSelected());
    EXPECT_FALSE(box->getFrontCrossRenderer()->isVisible());
    box->setPosition(Vec2(30, 30));  // covers (20, 20) to (40, 40)
    std::vector<std::string> log;
    box->addTouchEventListener([&log](Ref*, ui::Widget::TouchEventType phase) {
        log.push_back("touch " + std::to_string(static_cast<int>(phase)));
    });
    box->addEventListener([&log](Ref*, ui::CheckBox::EventType type) {
        log.push_back("box " + std::to_string(static_cast<int>(type)));
    });
    // addEventCallback is counted separately from the two logging listeners; two toggles are
    // expected to give 2.
    int generic = 0;
    box->addEventCallback([&generic](Ref*, int) { ++generic; });
    scene->addChild(box);
    test::drawFrame(scene);

    // A completed tap inside the box toggles it. In the expected log its box event comes after the
    // touch callback's phase 2.
    test::sendTouch(Code::BEGAN, 30, 30);
    test::sendTouch(Code::ENDED, 30, 30);
    EXPECT_TRUE(box->isSelected());
    EXPECT_TRUE(box->getFrontCrossRenderer()->isVisible());
    test::sendTouch(Code::BEGAN, 30, 30);
    // Moves to x 70, which is 30 points right of the box's edge at 40.
    test::sendTouch(Code::MOVED, 70, 30);
    test::sendTouch(Code::ENDED, 70, 30);
    EXPECT_TRUE(box->isSelected()) << "a touch that leaves the box does not toggle";
    test::sendTouch(Code::BEGAN, 30, 30);
    test::sendTouch(Code::ENDED, 30, 30);
    EXPECT_FALSE(box->isSelected());
    // The tap that leaves the box ends with phase 3 instead of 2, and no box event follows it. Box
    // 0 follows the first completed tap and box 1 the third.
    EXPECT_EQ(log, (std::vector<std::string>{"touch 0", "touch 2", "box 0", "touch 0", "touch 1", "touch 3",
                                             "touch 0", "touch 2", "box 1"}));
    EXPECT_EQ(generic, 2);
}

TEST_F(CheckBoxTest, PressedWithoutAPressedImageEnlargesBackgroundAndCross)
{
    ui::CheckBox* box = ui::CheckBox::create(image, "", image, "", "");
    box->ignoreContentAdaptWithSize(false);
    box->setContentSize(Size(40, 20));  // background fitted with scales (2, 1)
    box->setPosition(Vec2(30, 30));
    scene->addChild(box);
    test::drawFrame(scene);

    // Without a pressed image the press adds 0.1 to each fitted scale, giving 2.1 and 1.1.
    // Multiplying by 1.1 would have given 2.2 on the wider axis.
    test::sendTouch(Code::BEGAN, 30, 30);
    EXPECT_FLOAT_EQ(box->getBackGroundRenderer()->getScaleX(), 2.1f);
    EXPECT_FLOAT_EQ(box->getBackGroundRenderer()->getScaleY(), 1.1f);
    EXPECT_FLOAT_EQ(box->getFrontCrossRenderer()->getScaleX(), 2.1f);
    // Ending the touch restores the fitted scales exactly, 2 and 1.
    test::sendTouch(Code::ENDED, 30, 30);
    EXPECT_FLOAT_EQ(box->getBackGroundRenderer()->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(box->getFrontCrossRenderer()->getScaleY(), 1.0f);
}

}  // namespace
}  // namespace reef
