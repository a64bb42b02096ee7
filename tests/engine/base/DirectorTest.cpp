// The director: the order of one frame, the time step, scene switches, projections, coordinate
// conversion, the matrix stacks, pause and resume, and the teardown.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "2d/Animation.h"
#include "2d/AnimationCache.h"
#include "2d/EventDispatcher.h"
#include "2d/Scene.h"
#include "base/EventCustom.h"
#include "base/EventListenerCustom.h"
#include "base/Scheduler.h"
#include "director/DisplayLinkDirector.h"
#include "math/Vec4.h"
#include "EventTestSupport.h"

namespace reef {
namespace {

// A scene that writes its lifecycle calls and its drawing into a trace.
class TracingScene : public Scene {
public:
    // Follows the engine's create pattern: init, then autorelease. The scene lives only as long as
    // something such as the director retains it.
    static TracingScene* create(const std::string& name, std::vector<std::string>* trace)
    {
        auto* scene = new TracingScene(name, trace);
        scene->init();
        scene->autorelease();
        return scene;
    }
    void onEnter() override
    {
        _trace->push_back(_label + " enter");
        Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override
    {
        _trace->push_back(_label + " enter finished");
        Scene::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override
    {
        _trace->push_back(_label + " exit started");
        Scene::onExitTransitionDidStart();
    }
    void onExit() override
    {
        _trace->push_back(_label + " exit");
        Scene::onExit();
    }
    void cleanup() override
    {
        _trace->push_back(_label + " cleanup");
        Scene::cleanup();
    }
    // Records a draw entry instead of rendering, so traces show where drawing falls relative to
    // the lifecycle calls.
    void draw(Renderer*, const Mat4&, uint32_t) override { _trace->push_back(_label + " draw"); }

private:
    // The trace is borrowed, not owned. The fixture's trace vector must outlive every scene that
    // writes to it.
    TracingScene(const std::string& label, std::vector<std::string>* trace) : _label(label), _trace(trace) {}
    std::string _label;
    std::vector<std::string>* _trace;
};

// An autoreleased object that notes when the pool lets it go.
class PoolProbe : public Ref {
public:
    explicit PoolProbe(std::vector<std::string>* trace) : _trace(trace) {}
    // Runs when the autorelease pool drops the last reference, so this entry marks where the pool
    // is drained within the frame.
    ~PoolProbe() override { _trace->push_back("pool cleared"); }

private:
    std::vector<std::string>* _trace;
};

class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The view helper is handed the trace. The expected traces below show a "poll" entry at
        // the start of each frame and a "present" entry after drawing.
        director = static_cast<DisplayLinkDirector*>(test::directorWithView(&trace));
        // The manual clock makes every frame's elapsed time exact, so delta times can be compared
        // directly.
        director->setClock(clock.function());
    }
    void TearDown() override
    {
        // A fresh director for the next test run in this process.
        if (Director* current = Director::getInstance()) {
            current->end();
            static_cast<DisplayLinkDirector*>(current)->mainLoop();
        }
    }
    // Advances the manual clock, then runs one pass of the main loop. The default of 16000 µs is
    // 16 ms.
    void frame(int64_t microseconds = 16000)
    {
        clock.advance(microseconds);
        director->mainLoop();
    }
    void listen(const char* eventName)
    {
        // Each listener records the event name itself, for example director_after_update.
        director->getEventDispatcher()->addCustomEventListener(eventName,
                                                               [this, eventName](EventCustom*) { trace.push_back(eventName); });
    }

    std::vector<std::string> trace;
    test::ManualClock clock;
    DisplayLinkDirector* director = nullptr;
};

TEST_F(DirectorTest, OneFrameRunsInTheSpecifiedOrder)
{
    listen(Director::EVENT_AFTER_UPDATE);
    listen(Director::EVENT_AFTER_VISIT);
    listen(Director::EVENT_AFTER_DRAW);
    int key = 0;
    // A per-frame callback keyed by &key. It is unscheduled at the end of the test so it cannot
    // outlive key or the trace.
    director->getScheduler()->schedulePerFrame([this](float) { trace.push_back("scheduler"); }, &key, 0, false);
    director->runWithScene(TracingScene::create("A", &trace));
    (new PoolProbe(&trace))->autorelease();

    // One frame runs in this order: input poll, scheduler, the after-update event, the pending
    // scene's enter calls, draw, after-visit, after-draw, present, and finally the pool drain.
    frame();

    EXPECT_EQ(trace, (std::vector<std::string>{"poll", "scheduler", "director_after_update", "A enter",
                                               "A enter finished", "A draw", "director_after_visit",
                                               "director_after_draw", "present", "pool cleared"}));
    director->getScheduler()->unscheduleUpdate(&key);
}

TEST_F(DirectorTest, DeltaTimeIsZeroAfterRunStartAndResumeAndNeverNegative)
{
    director->runWithScene(Scene::create());
    // The first frame after runWithScene reports 0 even though 50 ms passed.
    frame(50000);
    EXPECT_EQ(director->getDeltaTime(), 0.0f) << "first frame after runWithScene";
    frame(16000);
    // 16000 µs becomes 0.016 s.
    EXPECT_NEAR(director->getDeltaTime(), 0.016f, 1e-6f);

    director->stopAnimation();
    frame(16000);
    // A stopped animation runs no frame, so the delta keeps its previous value of 0.016.
    EXPECT_NEAR(director->getDeltaTime(), 0.016f, 1e-6f) << "a stopped animation draws nothing";
    director->startAnimation();
    // The 700 ms gap after startAnimation is discarded: the delta is 0.
    frame(700000);
    EXPECT_EQ(director->getDeltaTime(), 0.0f) << "first frame after startAnimation";

    director->pause();
    frame(250000);
    director->resume();
    frame(40000);
    EXPECT_EQ(director->getDeltaTime(), 0.0f) << "first frame after resume";

    // The clock moves back 5 s. The delta is clamped to 0 instead of going negative.
    frame(-5000000);
    EXPECT_EQ(director->getDeltaTime(), 0.0f) << "clock went backwards";

    frame(20000);
    EXPECT_NEAR(director->getDeltaTime(), 0.020f, 1e-6f);
    // When the clock fails to read, the frame's delta is 0.
    clock.fails = true;
    frame(20000);
    EXPECT_EQ(director->getDeltaTime(), 0.0f) << "clock could not be read";
}

TEST_F(DirectorTest, PausedDirectorDrawsWithoutRunningTheScheduler)
{
    int updates = 0;
    int key = 0;
    director->getScheduler()->schedulePerFrame([&](float) { ++updates; }, &key, 0, false);
    // pause replaces the 1/30 interval with 0.25. A second pause must not overwrite the saved
    // interval, or resume would restore 0.25 instead of 1/30.
    director->setAnimationInterval(1.0 / 30);
    director->runWithScene(Scene::create());
    frame();
    director->pause();
    director->pause();
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 0.25);
    frame();
    frame();
    // Three frames were drawn: one before the pause and two while paused. The single update shows
    // that the scheduler ran only in the first frame.
    const unsigned int drawn = director->getTotalFrames();
    director->resume();
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 30);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(drawn, 3u);
    director->getScheduler()->unscheduleUpdate(&key);
}

TEST_F(DirectorTest, ReplacingASceneSwitchesAtTheNextFrame)
{
    director->runWithScene(TracingScene::create("A", &trace));
    frame();
    trace.clear();

    // replaceScene only records the next scene, so no callback runs until the next frame.
    director->replaceScene(TracingScene::create("B", &trace));
    EXPECT_TRUE(trace.empty()) << "nothing happens before the next frame";
    frame();

    // The old scene finishes all three exit steps before the new scene's enter calls begin.
    EXPECT_EQ(trace, (std::vector<std::string>{"poll", "A exit started", "A exit", "A cleanup", "B enter",
                                               "B enter finished", "B draw", "present"}));
}

TEST_F(DirectorTest, SecondReplacementDropsThePendingScene)
{
    director->runWithScene(TracingScene::create("A", &trace));
    frame();
    trace.clear();

    director->replaceScene(TracingScene::create("B", &trace));
    // A second replace drops the pending B at once: B is cleaned up without ever entering, and C
    // takes its place.
    director->replaceScene(TracingScene::create("C", &trace));
    EXPECT_EQ(trace, (std::vector<std::string>{"B cleanup"}));
    frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"B cleanup", "poll", "A exit started", "A exit", "A cleanup", "C enter",
                                               "C enter finished", "C draw", "present"}));
}

TEST_F(DirectorTest, ReplaceBeforeTheFirstFrameStacksBothScenes)
{
    // Replacing before the first frame leaves both scenes stacked, with B on top. Only B enters.
    director->runWithScene(TracingScene::create("A", &trace));
    director->replaceScene(TracingScene::create("B", &trace));
    frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"poll", "B enter", "B enter finished", "B draw", "present"}));

    // Popping B uncovers A, which was never run.
    trace.clear();
    // Popping B uncovers A, which now enters for the first time.
    director->popScene();
    frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"poll", "B exit started", "B exit", "B cleanup", "A enter",
                                               "A enter finished", "A draw", "present"}));
}

TEST_F(DirectorTest, PoppingTheLastSceneEndsTheDirectorWithTheResetOrder)
{
    auto* listener = director->getEventDispatcher()->addCustomEventListener("probe", [](EventCustom*) {});
    // The extra retain keeps the listener alive after the reset removes it from the dispatcher, so
    // the test can still inspect it.
    listener->retain();
    director->runWithScene(TracingScene::create("A", &trace));
    frame();
    trace.clear();

    // Popping the last scene also waits for the next frame.
    director->popScene();
    EXPECT_TRUE(trace.empty());
    frame();

    // Only exit and cleanup run. There is no exit-started step, poll or present, because the reset
    // replaces the normal frame.
    EXPECT_EQ(trace, (std::vector<std::string>{"A exit", "A cleanup"}));
    EXPECT_FALSE(listener->isRegistered()) << "the reset removes the listeners";
    listener->release();
    // After the reset, getInstance returns a director that has no running scene and no GL view.
    Director* fresh = Director::getInstance();
    EXPECT_EQ(fresh->getRunningScene(), nullptr);
    EXPECT_EQ(fresh->getOpenGLView(), nullptr);
}

TEST_F(DirectorTest, EndingTheDirectorDestroysTheEngineCaches)
{
    // Stores an animation with no frames and a 0.1 delay under "walk".
    AnimationCache::getInstance()->addAnimation(Animation::create(Vector<AnimationFrame*>(), 0.1f), "walk");
    ASSERT_NE(AnimationCache::getInstance()->getAnimation("walk"), nullptr);
    director->runWithScene(TracingScene::create("A", &trace));
    frame();
    director->popScene();
    frame();
    // Ending the director through the last popScene empties the animation cache.
    EXPECT_EQ(AnimationCache::getInstance()->getAnimation("walk"), nullptr);
}

TEST_F(DirectorTest, ProjectionsForA1280x720Window)
{
    // Multiplies by the projection matrix, then divides by w to get normalized device coordinates.
    auto project = [this](float x, float y, float z) {
        Vec4 clip;
        director->getMatrix(Director::MATRIX_STACK_PROJECTION).transformVector(Vec4(x, y, z, 1.0f), &clip);
        return Vec4(clip.x / clip.w, clip.y / clip.w, clip.z / clip.w, 1.0f);
    };

    director->setProjection(Director::Projection::_2D);
    // The 2D projection is orthographic: window corner (0,0) maps to (-1,-1), and z 1024 maps to
    // -1.
    Vec4 corner = project(0.0f, 0.0f, 1024.0f);
    EXPECT_NEAR(corner.x, -1.0f, 1e-6f);
    EXPECT_NEAR(corner.y, -1.0f, 1e-6f);
    EXPECT_NEAR(corner.z, -1.0f, 1e-6f) << "z = 1024 is the near plane";
    // The opposite window corner at z -1024 maps to (+1,+1,+1).
    Vec4 opposite = project(1280.0f, 720.0f, -1024.0f);
    EXPECT_NEAR(opposite.x, 1.0f, 1e-6f);
    EXPECT_NEAR(opposite.y, 1.0f, 1e-6f);
    EXPECT_NEAR(opposite.z, 1.0f, 1e-6f);
    // Setting the 2D projection leaves the model-view matrix as identity.
    EXPECT_EQ(director->getMatrix(Director::MATRIX_STACK_MODELVIEW), Mat4::IDENTITY);

    director->setProjection(Director::Projection::_3D);
    // The eye distance is the height divided by 1.1566: 720 / 1.1566 ≈ 622.5.
    EXPECT_FLOAT_EQ(director->getZEye(), 720.0f / 1.1566f);
    // The centre of the window on the z = 0 plane lands at the origin of normalized coordinates.
    Vec4 centre = project(640.0f, 360.0f, 0.0f);
    EXPECT_NEAR(centre.x, 0.0f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-5f);
    // 60 degrees of view at the eye distance show the window at about 1:1.
    Vec4 origin = project(0.0f, 0.0f, 0.0f);
    // Half the height over the eye distance, 360 / 622.5 ≈ 0.578, is close to tan 30° ≈ 0.577, so
    // the corner lands within 0.01 of -1.
    EXPECT_NEAR(origin.x, -1.0f, 0.01f);
    EXPECT_NEAR(origin.y, -1.0f, 0.01f);
}

TEST_F(DirectorTest, ProjectionChangeIsAnnounced)
{
    listen(Director::EVENT_PROJECTION_CHANGED);
    // The change event fires during setProjection itself, not at the next frame.
    director->setProjection(Director::Projection::CUSTOM);
    EXPECT_EQ(trace, (std::vector<std::string>{"director_projection_changed"}));
    EXPECT_EQ(director->getProjection(), Director::Projection::CUSTOM);
}

TEST_F(DirectorTest, ConvertToGLFlipsTheViewOrientation)
{
    director->setProjection(Director::Projection::_2D);
    // Under the 2D projection the y axis flips (gl y = 720 − view y), so (320,180) becomes
    // (320,540).
    const Vec2 topLeft = director->convertToGL(Vec2(0.0f, 0.0f));
    EXPECT_NEAR(topLeft.x, 0.0f, 1e-3f);
    EXPECT_NEAR(topLeft.y, 720.0f, 1e-3f);
    const Vec2 bottomLeft = director->convertToGL(Vec2(0.0f, 720.0f));
    EXPECT_NEAR(bottomLeft.x, 0.0f, 1e-3f);
    EXPECT_NEAR(bottomLeft.y, 0.0f, 1e-3f);
    const Vec2 middle = director->convertToGL(Vec2(320.0f, 180.0f));
    EXPECT_NEAR(middle.x, 320.0f, 1e-3f);
    EXPECT_NEAR(middle.y, 540.0f, 1e-3f);
}

TEST_F(DirectorTest, MatrixStacksIgnoreUnknownKinds)
{
    Mat4 translation;
    Mat4::createTranslation(5.0f, 6.0f, 7.0f, &translation);
    // Kind 7 is not a known stack, yet getMatrix(7) returns the model-view top that was just
    // loaded.
    director->loadMatrix(Director::MATRIX_STACK_MODELVIEW, translation);
    EXPECT_EQ(director->getMatrix(7), translation);

    const Mat4 projection = director->getMatrix(Director::MATRIX_STACK_PROJECTION);
    // Push, load and multiply on the unknown kind 7 change neither the model-view nor the
    // projection stack.
    director->pushMatrix(7);
    director->loadMatrix(7, Mat4::ZERO);
    director->multiplyMatrix(7, Mat4::ZERO);
    EXPECT_EQ(director->getMatrix(Director::MATRIX_STACK_MODELVIEW), translation);
    EXPECT_EQ(director->getMatrix(Director::MATRIX_STACK_PROJECTION), projection);

    // The texture stack's top starts as identity. Multiplying by the translation gives the
    // translation, and popping restores identity.
    director->pushMatrix(Director::MATRIX_STACK_TEXTURE);
    director->multiplyMatrix(Director::MATRIX_STACK_TEXTURE, translation);
    EXPECT_EQ(director->getMatrix(Director::MATRIX_STACK_TEXTURE), translation);
    director->popMatrix(Director::MATRIX_STACK_TEXTURE);
    EXPECT_EQ(director->getMatrix(Director::MATRIX_STACK_TEXTURE), Mat4::IDENTITY);
}

TEST_F(DirectorTest, ListenerThatStopsAFrameEventDoesNotSilenceTheOthersForGood)
{
    int frames = 0;
    int secondCalls = 0;
    auto* dispatcher = director->getEventDispatcher();
    // Priority 1 runs first and stops propagation only during the first frame.
    dispatcher->addEventListenerWithFixedPriority(
        EventListenerCustom::create(Director::EVENT_AFTER_DRAW,
                                    [&](EventCustom* event) {
                                        if (++frames == 1) {
                                            event->stopPropagation();
                                        }
                                    }),
        1);
    dispatcher->addEventListenerWithFixedPriority(
        EventListenerCustom::create(Director::EVENT_AFTER_DRAW, [&](EventCustom*) { ++secondCalls; }), 2);
    director->runWithScene(Scene::create());
    frame();
    frame();
    frame();
    EXPECT_EQ(frames, 3);
    // The priority 2 listener misses only the first frame, so a stop lasts for one dispatch and
    // does not carry over to later frames.
    EXPECT_EQ(secondCalls, 2);
}

TEST(DirectorBasics, VersionAndSingleton)
{
    // The version string matches the reef2d.version value in the configuration.
    EXPECT_STREQ(engineVersionString(), "reef2d 3.4");
    EXPECT_EQ(Director::getInstance(), Director::getInstance());
    // Defaults: a 1/60 interval, the 3D projection and stats hidden.
    EXPECT_DOUBLE_EQ(Director::getInstance()->getAnimationInterval(), 1.0 / 60);
    EXPECT_EQ(Director::getInstance()->getProjection(), Director::Projection::_3D);
    EXPECT_FALSE(Director::getInstance()->isDisplayStats());
    // The debug console exists from start-up; nothing opens a socket for it.
    EXPECT_NE(Director::getInstance()->getConsole(), nullptr);
}

}  // namespace
}  // namespace reef
