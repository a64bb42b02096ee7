// The application object: its launch configures the director and the asset folders and runs the
// loading scene; in the background no frame runs, and the first frame back in front has a time step
// of 0 however long the app was away.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "AppDelegate.h"
#include "director/Director.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/ios/DirectorCaller.h"
#include "support/HeadlessDirector.h"

namespace {

// One frame at 30 frames a second in microseconds (1/30 s is about 33333 us); the background gap
// is one minute, spent in three 20-second steps.
constexpr int32_t kFrameMicroseconds = 33333;
constexpr int64_t kMinuteSeconds = 60;

// A node that records the time step of every update it gets.
class StepRecorder : public reef::Node {
public:
    REEF_CREATE_FUNC(StepRecorder)
    bool init() override
    {
        // Registers for a per-frame update so update receives each frame's time step.
        scheduleUpdate();
        return true;
    }
    void update(float delta) override { steps.push_back(delta); }
    std::vector<float> steps;
};

class AppLifecycle : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The director's clock is replaced by _now, so every time step comes only from advance()
        // and is exact.
        _director = reef::test::headlessDirector();
        ASSERT_NE(_director, nullptr);
        _director->setClock([this](reef::Director::TimeOfDay* out) {
            *out = _now;
            return true;
        });
    }
    void TearDown() override
    {
        // Gives the director its own clock back for the tests that follow.
        _director->setClock(nullptr);
        reef::DirectorCaller::destroy();
    }

    // Carries whole seconds out of the microseconds: 990000 + 33333 = 1023333 adds 1 second and
    // leaves 23333.
    void advance(int64_t seconds, int32_t microseconds)
    {
        const int64_t micro = _now.microseconds + microseconds;
        _now.seconds += seconds + micro / 1000000;
        _now.microseconds = static_cast<int32_t>(micro % 1000000);
    }

    reef::Director* _director = nullptr;
    reef::Director::TimeOfDay _now;
};

TEST_F(AppLifecycle, BackgroundStopsFramesAndTheFirstFrameBackHasNoTimeStep)
{
    AppDelegate app;
    StepRecorder* recorder = StepRecorder::create();
    reef::Scene* scene = reef::Scene::create();
    scene->addChild(recorder);
    // Runs the scene; the frame after one advance shows the normal step of about 0.0333 s.
    reef::test::drawFrame(scene);
    advance(0, kFrameMicroseconds);
    reef::test::drawFrame();
    ASSERT_FALSE(recorder->steps.empty());
    EXPECT_NEAR(recorder->steps.back(), kFrameMicroseconds / 1e6f, 1e-4f);

    // In the background, three draws 20 s apart must neither count a frame nor reach the recorder.
    app.applicationDidEnterBackground();
    const unsigned framesBefore = _director->getTotalFrames();
    const size_t stepsBefore = recorder->steps.size();
    for (int i = 0; i < 3; ++i) {
        advance(kMinuteSeconds / 3, 0);
        reef::test::drawFrame();
    }
    EXPECT_EQ(_director->getTotalFrames(), framesBefore);
    EXPECT_EQ(recorder->steps.size(), stepsBefore);

    // Back in front, the first frame's step must be 0 despite the minute away, and the next one
    // normal again.
    app.applicationWillEnterForeground();
    advance(0, kFrameMicroseconds);
    reef::test::drawFrame();
    ASSERT_EQ(recorder->steps.size(), stepsBefore + 1);
    EXPECT_EQ(recorder->steps.back(), 0.0f);
    advance(0, kFrameMicroseconds);
    reef::test::drawFrame();
    EXPECT_NEAR(recorder->steps.back(), kFrameMicroseconds / 1e6f, 1e-4f);
}

TEST_F(AppLifecycle, LaunchSetsTheDesignSizeFrameIntervalSearchPathsAndTheLoadingScene)
{
    AppDelegate app;
    reef::GLView* view = _director->getOpenGLView();
    // Launch changes the shared view and file utilities, so their state is saved here and restored
    // at the end.
    const reef::Size savedDesign = view->getDesignResolutionSize();
    const reef::ResolutionPolicy savedPolicy = view->getResolutionPolicy();
    const std::vector<std::string> savedPaths = reef::FileUtils::getInstance()->getSearchPaths();

    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_EQ(view->getDesignResolutionSize().width, 1280.0f);
    EXPECT_EQ(view->getDesignResolutionSize().height, 720.0f);
    EXPECT_EQ(view->getResolutionPolicy(), reef::ResolutionPolicy::STRETCH);
    // 30 frames a second, the same rate as kFrameMicroseconds.
    EXPECT_DOUBLE_EQ(_director->getAnimationInterval(), 1.0 / 30.0);
    EXPECT_FALSE(_director->isDisplayStats());
    const std::vector<std::string> paths = reef::FileUtils::getInstance()->getSearchPaths();
    const char* const expected[] = {"assets/tarpo/game",  "assets/tarpo/ui",     "assets/tarpo/partcle",
                                    "assets/tarpo/scene", "assets/tarpo/effect", "assets/tarpo/music"};
    // The file utilities add the resource folder itself after the six.
    ASSERT_EQ(paths.size(), 7u);
    // Each of the six is checked in order as a substring, since the stored entries are full folder
    // paths.
    for (size_t i = 0; i < 6; ++i) {
        // The file utilities keep search paths as full folders ending in a separator.
        EXPECT_NE(paths[i].find(std::string(expected[i]) + "/"), std::string::npos) << paths[i];
    }
    // One frame is drawn before the loading scene and its main layer are looked up.
    reef::test::drawFrame();
    ASSERT_NE(_director->getRunningScene(), nullptr);
    EXPECT_EQ(_director->getRunningScene()->getName(), "CLoadingScene");
    EXPECT_NE(_director->getRunningScene()->getChildByName("mainlayer"), nullptr);

    view->setDesignResolutionSize(savedDesign.width, savedDesign.height, savedPolicy);
    reef::FileUtils::getInstance()->setSearchPaths(savedPaths);
}

}  // namespace
