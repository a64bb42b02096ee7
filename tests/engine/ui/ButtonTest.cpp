// Buttons drawn headless: the normal, pressed (zoomed) and disabled (gray) looks and the title in
// pixels, own pressed and disabled images, a missing image that leaves the button without size or
// touch, and the sizing rules of reloading, nine-slice scaling and cap insets.
#include <gtest/gtest.h>

#include <string>

#include "2d/Label.h"
#include "2d/Scene.h"
#include "ui/Button.h"
#include "ui/Scale9Sprite.h"
#include "UiTestSupport.h"

namespace reef {
namespace {

using Code = EventTouch::EventCode;

const Color4B kCleared(0, 0, 0, 0);  // the frame's clear colour
const Color3B kTitleGreen(0, 255, 0);

// Pixels in the rectangle whose green clearly dominates: the title's ink over the red and blue image.
int greenPixels(int x0, int y0, int x1, int y1)
{
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Color4B c = test::pixel(x, y);
            count += (c.g > 128 && c.r < 100 && c.b < 100) ? 1 : 0;
        }
    }
    return count;
}

class ButtonTest : public ::testing::Test {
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

TEST_F(ButtonTest, NormalPressedAndDisabledLooksInPixels)
{
    // No pressed and no disabled image: pressing zooms the normal image, disabling grays it.
    ui::Button* button = ui::Button::create(image);
    ASSERT_NE(button, nullptr);
    button->setPosition(Vec2(48, 32));  // the image covers x 38..58, y 22..42
    scene->addChild(button);
    test::drawFrame(scene);
    EXPECT_EQ(test::pixel(40, 32), test::kHalfLeft);
    EXPECT_EQ(test::pixel(56, 32), test::kHalfRight);
    EXPECT_EQ(test::pixel(37, 32), kCleared);

    test::sendTouch(Code::BEGAN, 48, 32);
    test::drawFrame();
    // Scale 1.1 about the centre: 22 points wide, x 37..59.
    EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleX(), 1.1f);
    EXPECT_TRUE(button->getRendererClicked()->isVisible());
    EXPECT_EQ(test::pixel(37, 32), test::kHalfLeft);
    EXPECT_EQ(test::pixel(58, 32), test::kHalfRight);
    test::sendTouch(Code::ENDED, 48, 32);
    test::drawFrame();
    EXPECT_EQ(test::pixel(37, 32), kCleared);

    button->setBright(false);
    test::drawFrame();
    // Luminance of pure red and pure blue.
    const Color4B left = test::pixel(40, 32);
    const Color4B right = test::pixel(56, 32);
    EXPECT_EQ(left.r, left.g);
    EXPECT_EQ(left.g, left.b);
    EXPECT_NEAR(left.r, 54, 2);
    EXPECT_NEAR(right.r, 18, 2);
    EXPECT_EQ(right.r, right.b);

    button->setBright(true);
    test::drawFrame();
    EXPECT_EQ(test::pixel(40, 32), test::kHalfLeft) << "the gray look ends when enabled again";
}

TEST_F(ButtonTest, TitleSitsCentredAndZoomsWithThePress)
{
    ui::Button* button = ui::Button::create(image);
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(Size(60, 40));  // x 18..78, y 12..52
    button->setPosition(Vec2(48, 32));
    button->setTitleFontName("DejaVu Sans");
    button->setTitleFontSize(14);
    button->setTitleText("OK");
    button->setTitleColor(kTitleGreen);
    scene->addChild(button);
    test::drawFrame(scene);
    EXPECT_EQ(button->getTitleText(), "OK");
    EXPECT_EQ(button->getTitleRenderer()->getPosition(), Vec2(30, 20));
    const int normalInk = greenPixels(18, 12, 78, 52);
    EXPECT_GT(normalInk, 15);
    EXPECT_EQ(greenPixels(0, 0, 18, 64) + greenPixels(78, 0, 96, 64), 0) << "ink only inside the button";

    test::sendTouch(Code::BEGAN, 48, 32);
    test::drawFrame();
    EXPECT_FLOAT_EQ(button->getTitleRenderer()->getScale(), 1.1f);
    EXPECT_GT(greenPixels(18, 12, 78, 52), normalInk) << "the zoomed title covers more pixels";
    test::sendTouch(Code::ENDED, 48, 32);
    EXPECT_FLOAT_EQ(button->getTitleRenderer()->getScale(), 1.0f);
}

TEST_F(ButtonTest, OwnPressedAndDisabledImagesReplaceTheNormalOneWithoutZoomOrGray)
{
    const Color4B red(255, 0, 0, 255);
    const Color4B green(0, 255, 0, 255);
    const Color4B blue(0, 0, 255, 255);
    ui::Button* button = ui::Button::create(test::solidImage(20, 20, red), test::solidImage(20, 20, green),
                                            test::solidImage(20, 20, blue));
    ASSERT_NE(button, nullptr);
    button->setPosition(Vec2(48, 32));  // x 38..58, y 22..42
    scene->addChild(button);
    test::drawFrame(scene);
    EXPECT_EQ(test::pixel(48, 32), red);

    test::sendTouch(Code::BEGAN, 48, 32);
    test::drawFrame();
    EXPECT_EQ(test::pixel(48, 32), green);
    EXPECT_FALSE(button->getRendererNormal()->isVisible());
    EXPECT_FLOAT_EQ(button->getRendererClicked()->getScaleX(), 1.0f) << "a pressed image is not zoomed";
    EXPECT_EQ(test::pixel(37, 32), kCleared);
    test::sendTouch(Code::ENDED, 48, 32);
    test::drawFrame();
    EXPECT_EQ(test::pixel(48, 32), red);
    EXPECT_FALSE(button->getRendererClicked()->isVisible());

    button->setBright(false);
    test::drawFrame();
    EXPECT_EQ(test::pixel(48, 32), blue) << "the disabled image, not the normal one grayed";
    EXPECT_FALSE(button->getRendererNormal()->isVisible());
    EXPECT_FALSE(button->getRendererClicked()->isVisible());
    button->setBright(true);
    test::drawFrame();
    EXPECT_EQ(test::pixel(48, 32), red);
}

TEST_F(ButtonTest, AMissingImageLeavesTheButtonWithoutSizeOrTouch)
{
    ui::Button* button = ui::Button::create("no/such/button.png");
    ASSERT_NE(button, nullptr);
    int touches = 0;
    button->addTouchEventListener([&touches](Ref*, ui::Widget::TouchEventType) { ++touches; });
    button->setTitleText("Go");
    button->setPosition(Vec2(48, 32));
    scene->addChild(button);
    test::drawFrame(scene);
    EXPECT_TRUE(button->getNormalTextureSize().equals(Size::ZERO));
    EXPECT_TRUE(button->getContentSize().equals(Size::ZERO)) << "not even the title gives it a size";

    // Not even a touch on its very position reaches it.
    test::sendTouch(Code::BEGAN, 48, 32);
    test::sendTouch(Code::ENDED, 48, 32);
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(touches, 0);

    // Fitted to a custom size without dividing by a zero texture size.
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(Size(40, 20));
    test::drawFrame();
    EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleY(), 1.0f);
}

TEST_F(ButtonTest, ReloadingNineSliceAndCapInsets)
{
    ui::Button* button = ui::Button::create(image);
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(Size(40, 10));
    scene->addChild(button);
    test::drawFrame(scene);
    EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleX(), 2.0f);
    // The same name and kind again: nothing is reset.
    button->loadTextureNormal(image);
    EXPECT_TRUE(button->getContentSize().equals(Size(40, 10)));
    EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleX(), 2.0f);

    // Insets wider than the 20-point image collapse horizontally and keep what fits vertically.
    button->setCapInsetsNormalRenderer(Rect(5, 4, 30, 8));
    EXPECT_TRUE(button->getCapInsetsNormalRenderer().equals(Rect(0, 4, 0, 8)));

    // A nine-slice button never goes back to its natural size.
    button->setScale9Enabled(true);
    EXPECT_FALSE(button->isIgnoreContentAdaptWithSize());
    button->ignoreContentAdaptWithSize(true);
    EXPECT_FALSE(button->isIgnoreContentAdaptWithSize());
    test::drawFrame();
    EXPECT_TRUE((button->getRendererNormal()->getPreferredSize()).equals(Size(40, 10)));
    EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleX(), 1.0f);
}

}  // namespace
}  // namespace reef
