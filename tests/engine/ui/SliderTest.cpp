// Sliders driven by touches: percentages from the ball's position, truncation and clamping, events on
// every move of a claimed touch, touches on the track that are not claimed, the pressed ball, and a
// slider without a track.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "ui/Slider.h"
#include "UiTestSupport.h"

namespace reef {
namespace {

using Code = EventTouch::EventCode;

// A listener object of the kind screens register: a target with a member function.
class PercentLog : public Ref {
public:
    void onChange(Ref* sender, ui::Slider::EventType) { seen.push_back(static_cast<ui::Slider*>(sender)->getPercent()); }
    std::vector<int> seen;
};

class SliderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::uiDirector() == nullptr) {
            GTEST_SKIP() << "no headless GL context";
        }
        scene = Scene::create();
        slider = ui::Slider::create();
        slider->loadBarTexture(test::halvesImage(80, 10));
        slider->loadProgressBarTexture(test::halvesImage(80, 10));
        slider->loadSlidBallTextures(test::halvesImage(10, 10), "", "");
        slider->setPosition(Vec2(48, 32));  // the track runs from x = 8 to x = 88 of the window
        slider->addEventListenerSlider(&log, static_cast<ui::Slider::SEL_SlidPercentChangedEvent>(&PercentLog::onChange));
        scene->addChild(slider);
        test::drawFrame(scene);
    }

    Scene* scene = nullptr;
    ui::Slider* slider = nullptr;
    PercentLog log;
};

TEST_F(SliderTest, SetPercentClampsWithoutEvents)
{
    const std::vector<std::pair<int, int>> cases = {{150, 100}, {-3, 0}, {42, 42}};
    for (const auto& c : cases) {
        slider->setPercent(c.first);
        EXPECT_EQ(slider->getPercent(), c.second) << c.first;
    }
    EXPECT_TRUE(log.seen.empty());
}

TEST_F(SliderTest, DraggingTheBallSetsThePercentOnEveryMove)
{
    slider->setPercent(25);  // ball centred at x = 8 + 20
    test::sendTouch(Code::BEGAN, 28, 32);
    EXPECT_FLOAT_EQ(slider->getSlidBallNormalRenderer()->getScaleX(), 1.1f) << "no pressed image: the ball grows";
    test::sendTouch(Code::MOVED, 87.9f, 32);
    test::sendTouch(Code::MOVED, 108, 32);
    test::sendTouch(Code::MOVED, 108, 40);
    test::sendTouch(Code::ENDED, 108, 40);
    EXPECT_EQ(log.seen, (std::vector<int>{25, 99, 100, 100}));
    EXPECT_FLOAT_EQ(slider->getSlidBallNormalRenderer()->getScaleX(), 1.0f);

    log.seen.clear();
    test::sendTouch(Code::BEGAN, 40, 32);  // on the track, away from the ball
    test::sendTouch(Code::MOVED, 45, 32);
    test::sendTouch(Code::ENDED, 45, 32);
    EXPECT_TRUE(log.seen.empty());
    EXPECT_EQ(slider->getPercent(), 100);
}

TEST_F(SliderTest, WithoutATrackATouchEndsAtZeroOrAHundred)
{
    ui::Slider* bare = ui::Slider::create();
    bare->loadSlidBallTextures(test::halvesImage(10, 10), "", "");
    bare->setPosition(Vec2(20, 50));
    scene->addChild(bare);
    test::drawFrame(scene);

    test::sendTouch(Code::BEGAN, 22, 50);
    EXPECT_EQ(bare->getPercent(), 100);
    test::sendTouch(Code::MOVED, 20, 50);
    EXPECT_EQ(bare->getPercent(), 0);
    test::sendTouch(Code::ENDED, 20, 50);
}

}  // namespace
}  // namespace reef
