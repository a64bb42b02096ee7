// Shared helpers of the scroll and table view tests: a running scene on the headless director, fingers
// placed in GL points, fixed time steps of the scheduler, and the finger travel that arms a drag.
#pragma once

#include <gtest/gtest.h>

#include "2d/Scene.h"
#include "base/Scheduler.h"
#include "base/Touch.h"
#include "director/Director.h"
#include "engine/scenes/SceneTestSupport.h"
#include "platform/Device.h"
#include "platform/GLView.h"
#include "extension/ScrollView.h"

namespace reef {
namespace test {

// One frame of a 60 Hz display, the fixed step the glide tests use.
constexpr float kFrameSeconds = 1.0f / 60.0f;

// A finger whose positions are given in GL points (origin bottom-left) of the test window.
class Finger {
public:
    explicit Finger(int id) : _touch(new Touch()), _id(id) {}
    ~Finger() { _touch->release(); }
    Finger(const Finger&) = delete;
    Finger& operator=(const Finger&) = delete;

    Touch* at(float x, float y)
    {
        _touch->setTouchInfo(_id, x, static_cast<float>(kWindowHeight) - y);
        return _touch;
    }
    Touch* touch() const { return _touch; }

private:
    Touch* _touch;
    int _id;
};

// Points a finger must travel before a drag moves anything.
inline float dragThresholdPoints()
{
    GLView* view = Director::getInstance()->getOpenGLView();
    const float scale = (view->getScaleX() + view->getScaleY()) / 2.0f;
    return extension::ScrollView::kMoveThresholdInches * static_cast<float>(Device::getDPI()) / scale;
}

// Runs the scheduler (per-frame callbacks and actions) for a number of fixed steps.
inline void step(int frames = 1)
{
    for (int i = 0; i < frames; ++i) {
        Director::getInstance()->getScheduler()->update(kFrameSeconds);
    }
}

// A fixture with a fresh running scene; skipped when no headless GL context can be made.
class RunningSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (sceneDirector() == nullptr) {
            GTEST_SKIP() << "no headless GL context";
        }
        scene = Scene::create();
        drawFrame(scene);
        ASSERT_TRUE(scene->isRunning());
    }
    // The scene keeps running until the next test replaces it: its nodes go now, with their
    // scheduled callbacks and actions, since their delegates and data sources die with the fixture.
    void TearDown() override
    {
        if (scene != nullptr) {
            scene->removeAllChildrenWithCleanup(true);
        }
    }

    Scene* scene = nullptr;
};

}  // namespace test
}  // namespace reef
