// Layers: the colour quad and the gradient corners on screen, the gradient's corner arithmetic, and
// the listeners that a layer's input settings register with the director's dispatcher.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "2d/EventDispatcher.h"
#include "2d/LayerColor.h"
#include "2d/LayerGradient.h"
#include "2d/Scene.h"
#include "base/EventListenerAcceleration.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerTouchAllAtOnce.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/EventTouch.h"
#include "base/Touch.h"
#include "SceneTestSupport.h"
#include "director/Director.h"

namespace reef {
namespace {

// Each test is skipped when no headless GL context exists; otherwise it gets a new empty scene.
class LayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        director = test::sceneDirector();
        if (director == nullptr) {
            GTEST_SKIP() << "no headless GL context";
        }
        scene = Scene::create();
    }

    Director* director = nullptr;
    Scene* scene = nullptr;
};

TEST_F(LayerTest, ColorLayerDefaultsAndFill)
{
    // A colour layer made with no arguments takes the window size, has opacity 0 and uses
    // non-premultiplied alpha blending.
    LayerColor* blank = LayerColor::create();
    ASSERT_NE(blank, nullptr);
    EXPECT_TRUE(blank->getContentSize().equals(Size(test::kWindowWidth, test::kWindowHeight)));
    EXPECT_EQ(blank->getDisplayedOpacity(), 0);
    EXPECT_EQ(blank->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    // Position is the lower-left corner: the anchor is ignored for the position.
    blank->setPosition(Vec2(10, 5));
    EXPECT_EQ(blank->getBoundingBox().origin, Vec2(10, 5));

    // The layer covers x 20..60 and y 10..40: (21,11) and (58,38) lie inside it, while (19,11) to
    // the left, (61,20) to the right and (30,41) above stay clear.
    LayerColor* layer = LayerColor::createWithColor(Color4B(200, 40, 10, 255));
    layer->setContentSize(Size(40, 30));
    layer->setPosition(Vec2(20, 10));
    scene->addChild(layer);
    test::drawFrame(scene);

    EXPECT_EQ(test::pixel(21, 11), Color4B(200, 40, 10, 255));
    EXPECT_EQ(test::pixel(58, 38), Color4B(200, 40, 10, 255));
    EXPECT_EQ(test::pixel(19, 11), Color4B(0, 0, 0, 0));
    EXPECT_EQ(test::pixel(61, 20), Color4B(0, 0, 0, 0));
    EXPECT_EQ(test::pixel(30, 41), Color4B(0, 0, 0, 0));
}

TEST_F(LayerTest, GradientCornersOnScreen)
{
    // Red at the top, blue at the bottom (the default vector points down).
    LayerGradient* gradient = LayerGradient::create();
    gradient->setStartColor(Color3B(255, 0, 0));
    gradient->setEndColor(Color3B(0, 0, 255));
    scene->addChild(gradient);
    test::drawFrame(scene);

    // Corner pixels sit half a pixel in from the gradient's ends, so they are checked within 7 of
    // pure red or blue, not exactly.
    const int right = test::kWindowWidth - 1;
    const int top = test::kWindowHeight - 1;
    for (const auto& corner : {std::make_pair(0, top), std::make_pair(right, top)}) {
        const Color4B c = test::pixel(corner.first, corner.second);
        EXPECT_GE(c.r, 248) << corner.first;
        EXPECT_LE(c.b, 7) << corner.first;
    }
    for (const auto& corner : {std::make_pair(0, 0), std::make_pair(right, 0)}) {
        const Color4B c = test::pixel(corner.first, corner.second);
        EXPECT_LE(c.r, 7) << corner.first;
        EXPECT_GE(c.b, 248) << corner.first;
    }
    const Color4B middle = test::pixel(test::kWindowWidth / 2, test::kWindowHeight / 2);
    EXPECT_NEAR(middle.r, 128, 6);
    EXPECT_NEAR(middle.b, 128, 6);
    // The layer's own colour reads back as the start colour.
    EXPECT_EQ(gradient->getColor(), Color3B(255, 0, 0));
}

TEST_F(LayerTest, GradientCornerShares)
{
    // Without compressed interpolation, the downward vector gives corner shares of (r - 1) / (2r),
    // about 0.146, at the bottom and (r + 1) / (2r), about 0.854, at the top; compressed
    // interpolation stretches these to 0 and 1.
    const float r = std::sqrt(2.0f);
    // Share of the start colour (white) over a black end colour, corners lower left, lower right,
    // upper left, upper right.
    struct Case {
        Vec2 vector;
        bool compressed;
        float shares[4];
    } cases[] = {
        {Vec2(0, -1), true, {0, 0, 1, 1}},
        {Vec2(0, -1), false, {(r - 1) / (2 * r), (r - 1) / (2 * r), (r + 1) / (2 * r), (r + 1) / (2 * r)}},
        {Vec2(1, 0), true, {1, 0, 1, 0}},
        {Vec2(1, 1), true, {1, 0.5f, 0.5f, 0}},
        // No direction: every corner keeps the plain colour.
        {Vec2(0, 0), true, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        LayerGradient* gradient = LayerGradient::create();
        gradient->setStartColor(Color3B::WHITE);
        gradient->setEndColor(Color3B::BLACK);
        gradient->setCompressedInterpolation(c.compressed);
        gradient->setVector(c.vector);
        const Color4F* colors = gradient->getCornerColors();
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(colors[i].r, c.shares[i], 1e-5f) << "vector " << c.vector.x << "," << c.vector.y << " corner " << i;
            // Alpha stays 1 in every corner, whatever the vector.
            EXPECT_NEAR(colors[i].a, 1.0f, 1e-6f);
        }
    }
}

// A layer that records the touches its handlers receive.
class TouchProbeLayer : public Layer {
public:
    static TouchProbeLayer* create()
    {
        auto* layer = new TouchProbeLayer();
        layer->init();
        layer->autorelease();
        return layer;
    }
    // Returning true claims the touch; with swallowing on, the one-by-one listener then stops it
    // from reaching other layers.
    bool onTouchBegan(Touch* touch, Event*) override
    {
        began.push_back(touch->getLocation());
        return true;
    }
    // Records every touch of an all-at-once batch.
    void onTouchesBegan(const std::vector<Touch*>& touches, Event*) override
    {
        for (Touch* touch : touches) {
            allAtOnce.push_back(touch->getLocation());
        }
    }
    std::vector<Vec2> began;
    std::vector<Vec2> allAtOnce;
};

TEST_F(LayerTest, TouchModesRegisterTheirListenerKinds)
{
    Layer* layer = Layer::create();
    // A new layer uses all-at-once mode and has no touch listener until touch is enabled.
    EXPECT_EQ(layer->getTouchMode(), Layer::kTouchesAllAtOnce);
    EXPECT_EQ(layer->getTouchListener(), nullptr);

    layer->setTouchEnabled(true);
    EventListener* first = layer->getTouchListener();
    ASSERT_NE(dynamic_cast<EventListenerTouchAllAtOnce*>(first), nullptr);
    // Enabling touch a second time keeps the existing listener.
    layer->setTouchEnabled(true);
    EXPECT_EQ(layer->getTouchListener(), first);

    // Changing the mode while touch is enabled swaps in a one-by-one listener, which swallows
    // touches by default.
    layer->setTouchMode(Layer::kTouchesOneByOne);
    auto* oneByOne = dynamic_cast<EventListenerTouchOneByOne*>(layer->getTouchListener());
    ASSERT_NE(oneByOne, nullptr);
    EXPECT_TRUE(oneByOne->isSwallowTouches());

    // The listener is fetched again because the swallow setting may replace it; the new one has
    // swallowing off.
    layer->setSwallowsTouches(false);
    oneByOne = dynamic_cast<EventListenerTouchOneByOne*>(layer->getTouchListener());
    ASSERT_NE(oneByOne, nullptr);
    EXPECT_FALSE(oneByOne->isSwallowTouches());

    layer->setTouchEnabled(false);
    EXPECT_EQ(layer->getTouchListener(), nullptr);

    // Keyboard and keypad share one listener: enabling the keyboard reports the keypad as enabled,
    // and disabling the keypad removes the keyboard listener.
    layer->setKeyboardEnabled(true);
    EXPECT_NE(dynamic_cast<EventListenerKeyboard*>(layer->getKeyboardListener()), nullptr);
    EXPECT_TRUE(layer->isKeypadEnabled());
    layer->setKeypadEnabled(false);
    EXPECT_EQ(layer->getKeyboardListener(), nullptr);

    layer->setAccelerometerEnabled(true);
    EXPECT_NE(dynamic_cast<EventListenerAcceleration*>(layer->getAccelerationListener()), nullptr);
    layer->setAccelerometerEnabled(false);
    EXPECT_EQ(layer->getAccelerationListener(), nullptr);
}

TEST_F(LayerTest, DispatchedTouchReachesHandlerInDesignCoordinates)
{
    TouchProbeLayer* oneByOne = TouchProbeLayer::create();
    oneByOne->setTouchMode(Layer::kTouchesOneByOne);
    oneByOne->setTouchEnabled(true);
    TouchProbeLayer* behind = TouchProbeLayer::create();
    behind->setTouchEnabled(true);
    scene->addChild(behind);
    // The one-by-one layer is added last and is expected to get the touch before the all-at-once
    // layer behind it.
    scene->addChild(oneByOne);
    test::drawFrame(scene);

    // View points: origin top left, Y down, in design points.
    Touch* touch = new Touch();
    // Touch id 0 at view point (30,14); with a 64-point-high window, the design location is (30,
    // 64 - 14) = (30,50).
    touch->setTouchInfo(0, 30.0f, 14.0f);
    EventTouch event;
    event.setEventCode(EventTouch::EventCode::BEGAN);
    event.setTouches({touch});
    director->getEventDispatcher()->dispatchEvent(&event);

    // The handlers have already run when dispatchEvent returns.
    ASSERT_EQ(oneByOne->began.size(), 1u);
    EXPECT_NEAR(oneByOne->began[0].x, 30.0f, 1e-3f);
    EXPECT_NEAR(oneByOne->began[0].y, test::kWindowHeight - 14.0f, 1e-3f);
    // The one-by-one layer claimed and swallowed the touch.
    EXPECT_TRUE(behind->allAtOnce.empty());

    // An ENDED event finishes the claimed touch before its reference is released.
    event.setEventCode(EventTouch::EventCode::ENDED);
    director->getEventDispatcher()->dispatchEvent(&event);
    touch->release();
}

}  // namespace
}  // namespace reef
