// The glue brought up the way the application controller does it: platform view, GL view, director,
// application and display link at frame interval 2; a screenshot of the drawn scene and a click that
// reaches a one-by-one touch listener in design coordinates. In a desktop window where a display exists
// (the CTest entry runs it under a virtual X server), on the offscreen surface otherwise.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "2d/EventDispatcher.h"
#include "2d/Node.h"
#include "2d/Scene.h"
#include "GlueTestSupport.h"
#include "base/EventCustom.h"
#include "base/EventListenerCustom.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Touch.h"
#include "platform/Application.h"
#include "platform/PngWriter.h"
#include "platform/ios/DirectorCaller.h"
#include "platform/linux/FramePacer.h"
#include "platform/linux/InputTranslator.h"
#include "platform/linux/RunLoop.h"
#include "renderer/CustomCommand.h"
#include "renderer/GL.h"
#include "renderer/Renderer.h"

namespace reef {
namespace {

constexpr float kDesignWidth = 1280.0f;
constexpr float kDesignHeight = 720.0f;
// The painted rectangle in design points (GL orientation) and the two colours, RGBA bytes.
const Rect kPaintedRect(100.0f, 100.0f, 400.0f, 200.0f);
constexpr unsigned char kBackground[4] = {0, 64, 128, 255};
constexpr unsigned char kPainted[4] = {255, 0, 0, 255};
constexpr unsigned kFramesBeforeScreenshot = 4;
constexpr unsigned kFramesToRun = 6;

// A node that clears the background and then paints one rectangle through the GL view's scissor box.
class PaintNode : public Node {
public:
    REEF_CREATE_FUNC(PaintNode)

    void draw(Renderer* renderer, const Mat4& /*transform*/, uint32_t /*flags*/) override
    {
        _command.init(getGlobalZOrder());
        _command.func = []() {
            GLView* view = Director::getInstance()->getOpenGLView();
            glDisable(GL_SCISSOR_TEST);
            glClearColor(kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glEnable(GL_SCISSOR_TEST);
            view->setScissorInPoints(kPaintedRect.origin.x, kPaintedRect.origin.y, kPaintedRect.size.width,
                                     kPaintedRect.size.height);
            glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
        };
        renderer->addCommand(&_command);
    }

private:
    CustomCommand _command;
};

// The game's side of start-up: design resolution, frame rate, first scene.
class WindowApp : public Application {
public:
    bool applicationDidFinishLaunching() override
    {
        Director* director = Director::getInstance();
        director->getOpenGLView()->setDesignResolutionSize(kDesignWidth, kDesignHeight, ResolutionPolicy::STRETCH);
        director->setAnimationInterval(1.0 / 30);
        // The display link takes the director's interval through the application.
        setAnimationInterval(director->getAnimationInterval());
        Scene* scene = Scene::create();
        scene->addChild(PaintNode::create());
        director->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

std::vector<unsigned char> pixelAt(const std::vector<unsigned char>& rgba, int width, int x, int y)
{
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return std::vector<unsigned char>(rgba.begin() + static_cast<long>(at), rgba.begin() + static_cast<long>(at) + 4);
}

TEST(GlueWindow, DisplayLinkDrawsTheSceneAndAClickArrivesInDesignPoints)
{
    WindowApp app;
    app.initGLContextAttrs();
    EAGLView* eaglView = test::sharedEAGLView();
    ASSERT_NE(eaglView, nullptr);
    if (std::getenv("REEF_GLUE_EXPECT_WINDOW") != nullptr) {
        EXPECT_FALSE(eaglView->context()->isHeadless());
    }
    Director* director = Director::getInstance();
    GLViewImpl* glView = GLViewImpl::createWithEAGLView(eaglView);
    ASSERT_NE(glView, nullptr);
    EXPECT_TRUE(glView->getFrameSize().equals(Size(test::kViewWidth, test::kViewHeight)));
    // The director takes its window size from the view it is given.
    glView->setDesignResolutionSize(kDesignWidth, kDesignHeight, ResolutionPolicy::STRETCH);
    director->setOpenGLView(glView);

    std::vector<Vec2> beganInView;
    std::vector<Vec2> began;
    std::vector<Vec2> ended;
    auto* touchListener = EventListenerTouchOneByOne::create();
    touchListener->onTouchBegan = [&](Touch* touch, Event*) {
        beganInView.push_back(touch->getLocationInView());
        began.push_back(touch->getLocation());
        return true;
    };
    touchListener->onTouchEnded = [&ended](Touch* touch, Event*) { ended.push_back(touch->getLocation()); };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(touchListener, -1);

    const int width = eaglView->getWidth();
    const int height = eaglView->getHeight();
    std::vector<unsigned char> screenshot;
    unsigned framesDrawn = 0;
    EventListenerCustom* afterDraw = director->getEventDispatcher()->addCustomEventListener(
        Director::EVENT_AFTER_DRAW, [&](EventCustom*) {
            // Read before the frame is presented: the back buffer holds it until then.
            if (++framesDrawn == kFramesBeforeScreenshot) {
                screenshot.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
                glPixelStorei(GL_PACK_ALIGNMENT, 1);
                glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, screenshot.data());
            }
        });

    EXPECT_EQ(app.run(), 0);
    DirectorCaller* caller = DirectorCaller::sharedDirectorCaller();
    EXPECT_EQ(caller->interval(), 2);
    ASSERT_NE(caller->displayLink(), nullptr);
    EXPECT_DOUBLE_EQ(caller->displayLink()->getPeriodSeconds(), 2.0 / 60.0);
    EXPECT_EQ(RunLoop::main().scheduledCount(), 1u);

    EXPECT_EQ(RunLoop::main().run(kFramesToRun), kFramesToRun);
    EXPECT_EQ(framesDrawn, kFramesToRun);

    ASSERT_FALSE(screenshot.empty());
    const char* outPath = std::getenv("REEF_GLUE_SCREENSHOT");
    const std::string path =
        outPath ? std::string(outPath) : (std::filesystem::temp_directory_path() / "reef_glue_window.png").string();
    EXPECT_TRUE(PngWriter::write(path, width, height, screenshot)) << path;
    // 1280x720 design points on 640x360 pixels: half a pixel per point.
    const std::vector<unsigned char> painted(kPainted, kPainted + 4);
    const std::vector<unsigned char> background(kBackground, kBackground + 4);
    EXPECT_EQ(pixelAt(screenshot, width, 150, 100), painted);   // inside (50..250, 50..150)
    EXPECT_EQ(pixelAt(screenshot, width, 51, 51), painted);
    EXPECT_EQ(pixelAt(screenshot, width, 10, 10), background);
    EXPECT_EQ(pixelAt(screenshot, width, 300, 300), background);
    EXPECT_EQ(pixelAt(screenshot, width, 251, 100), background);

    // A click at view point (160, 90): design (320, 180) from the top, (320, 540) in GL orientation.
    ASSERT_TRUE(InputTranslator::postMouseButton(160.0f, 90.0f, true));
    ASSERT_TRUE(InputTranslator::postMouseButton(160.0f, 90.0f, false));
    EXPECT_EQ(RunLoop::main().run(1), 1u);
    ASSERT_EQ(began.size(), 1u);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_NEAR(beganInView[0].x, 320.0f, 1e-3f);
    EXPECT_NEAR(beganInView[0].y, 180.0f, 1e-3f);
    // The flip to GL orientation goes through the director's 3D projection, which is good to a point.
    EXPECT_NEAR(began[0].x, 320.0f, 1.0f);
    EXPECT_NEAR(began[0].y, 540.0f, 1.0f);
    EXPECT_NEAR(ended[0].x, 320.0f, 1.0f);
    EXPECT_NEAR(ended[0].y, 540.0f, 1.0f);

    // Ending the director ends the view, which destroys the display link; no tick arrives afterwards.
    director->getEventDispatcher()->removeEventListener(afterDraw);
    director->getEventDispatcher()->removeEventListener(touchListener);
    director->end();
    caller->doCaller();
    EXPECT_EQ(RunLoop::main().scheduledCount(), 0u);
    EXPECT_EQ(InputTranslator::getSink(), nullptr);
}

}  // namespace
}  // namespace reef
