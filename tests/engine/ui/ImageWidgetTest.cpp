// Image view and loading bar: loading and fitting images, the loading bar's percent clip from either
// end (checked in pixels), percent clamping, and the nine-slice switch refusing to ignore the size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Scene.h"
#include "ui/ImageView.h"
#include "ui/LoadingBar.h"
#include "ui/Scale9Sprite.h"
#include "UiTestSupport.h"

namespace reef {
namespace {

// kRed and kBlue name the two halves of the image built by test::halvesImage; the tables below
// expect the left half to read as kRed and the right half as kBlue.
const Color4B kRed = test::kHalfLeft;
const Color4B kBlue = test::kHalfRight;
// Fully transparent black, which is what the tests expect wherever nothing is drawn.
const Color4B kNone(0, 0, 0, 0);

class ImageWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixture needs the director from the support code; without a headless GL context each
        // test is skipped rather than failed.
        if (test::uiDirector() == nullptr) {
            GTEST_SKIP() << "no headless GL context";
        }
        scene = Scene::create();
    }
    Scene* scene = nullptr;
};

TEST_F(ImageWidgetTest, LoadingBarShowsItsPercentFromEitherEnd)
{
    const std::string file = test::halvesImage(40, 10);
    struct Case {
        ui::LoadingBar::Direction direction;
        float percent;
        std::vector<std::pair<int, Color4B>> row;  // x in the window at y = 32, expected colour
    };
    // The bar covers x 20..60 of the window.
    const std::vector<Case> cases = {
        {ui::LoadingBar::Direction::LEFT, 100, {{21, kRed}, {38, kRed}, {42, kBlue}, {58, kBlue}}},
        {ui::LoadingBar::Direction::LEFT, 50, {{21, kRed}, {38, kRed}, {42, kNone}, {58, kNone}}},
        {ui::LoadingBar::Direction::LEFT, 25, {{21, kRed}, {28, kRed}, {32, kNone}}},
        {ui::LoadingBar::Direction::RIGHT, 50, {{21, kNone}, {38, kNone}, {42, kRed}, {58, kRed}}},
        {ui::LoadingBar::Direction::RIGHT, 100, {{21, kBlue}, {38, kBlue}, {42, kRed}, {58, kRed}}},
    };
    // At x 40 the 40-pixel image spans 20 to 60, so LEFT at 50% shows only 20 to 40 and at 25%
    // only 20 to 30. RIGHT draws the image mirrored, with blue on the left and red on the right,
    // and at 50% keeps the window's right half, 40 to 60, which the table expects red.
    for (const Case& c : cases) {
        ui::LoadingBar* bar = ui::LoadingBar::create();
        bar->setDirection(c.direction);
        bar->loadTexture(file);
        bar->setPercent(c.percent);
        bar->setPosition(Vec2(40, 32));
        scene->addChild(bar);
        test::drawFrame(scene);
        for (const auto& probe : c.row) {
            EXPECT_EQ(test::pixel(probe.first, 32), probe.second)
                << "direction " << static_cast<int>(c.direction) << " at " << c.percent << "%, x " << probe.first;
        }
        // Each case removes its bar, so the next frame shows only the new one.
        bar->removeFromParent();
    }
}

TEST_F(ImageWidgetTest, LoadingBarClampsPercent)
{
    ui::LoadingBar* bar = ui::LoadingBar::create();
    // Pairs of the percent set and the percent read back: 150 comes back as 100 and -5 as 0, while
    // values inside the range are kept exactly.
    const std::vector<std::pair<float, float>> cases = {{150, 100}, {-5, 0}, {42.5f, 42.5f}, {0, 0}};
    for (const auto& c : cases) {
        bar->setPercent(c.first);
        EXPECT_EQ(bar->getPercent(), c.second) << c.first;
    }
}

TEST_F(ImageWidgetTest, ImageViewLoadsFitsAndKeepsItsSizeOnARepeatedLoad)
{
    const std::string file = test::halvesImage(40, 10);
    ui::ImageView* image = ui::ImageView::create(file);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->getContentSize().equals(Size(40, 10)));
    EXPECT_TRUE(image->getVirtualRendererSize().equals(Size(40, 10)));

    // With size adaptation off, the content size set next is kept instead of following the
    // texture.
    image->ignoreContentAdaptWithSize(false);
    image->setContentSize(Size(80, 30));
    image->loadTexture(file);
    EXPECT_TRUE(image->getContentSize().equals(Size(80, 30))) << "the same file again changes nothing";

    image->setPosition(Vec2(48, 32));  // covers (8, 17) to (88, 47)
    scene->addChild(image);
    test::drawFrame(scene);
    // The renderer is read as a Scale9Sprite; stretching 40 x 10 to 80 x 30 gives scales 80 / 40 =
    // 2 and 30 / 10 = 3.
    auto* renderer = static_cast<ui::Scale9Sprite*>(image->getVirtualRenderer());
    EXPECT_FLOAT_EQ(renderer->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(renderer->getScaleY(), 3.0f);
    EXPECT_EQ(test::pixel(10, 20), kRed);
    EXPECT_EQ(test::pixel(86, 45), kBlue);
    // y 50 lies above the image's top edge at 47.
    EXPECT_EQ(test::pixel(48, 50), kNone);

    image->setScale9Enabled(true);
    image->ignoreContentAdaptWithSize(true);
    EXPECT_FALSE(image->isIgnoreContentAdaptWithSize()) << "nine-slice scaling refuses to ignore the size";
    image->removeFromParent();
}

}  // namespace
}  // namespace reef
