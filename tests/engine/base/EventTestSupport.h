// Shared set-up of the director and event tests: a headless GL context, a GL view stand-in that
// records what the director asks of it, a manual clock and a running scene.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "2d/EventDispatcher.h"
#include "2d/Scene.h"
#include "director/Director.h"
#include "director/DisplayLinkDirector.h"
#include "platform/GLView.h"
#include "platform/linux/GLContext.h"

namespace reef {
namespace test {

constexpr int kSurfaceSize = 64;

// One offscreen context for the whole test program; never closed, so that the driver stays loaded.
inline bool ensureHeadlessContext()
{
    static GLContext* context = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        context = GLContext::create("reef director tests", kSurfaceSize, kSurfaceSize);
    }
    if (context != nullptr) {
        context->makeCurrent();
    }
    return context != nullptr;
}

// A GL view that records polls and presents into a shared trace.
class RecordingView : public GLView {
public:
    explicit RecordingView(std::vector<std::string>* trace, float width, float height) : _trace(trace)
    {
        setFrameSize(width, height);
    }
    void pollEvents() override
    {
        if (_trace) {
            _trace->push_back("poll");
        }
    }
    void swapBuffers() override
    {
        if (_trace) {
            _trace->push_back("present");
        }
    }
    bool isOpenGLReady() override { return true; }

private:
    std::vector<std::string>* _trace;
};

// A clock the test moves by hand.
struct ManualClock {
    Director::TimeOfDay now{1000, 0};
    bool fails = false;

    void advance(int64_t microseconds)
    {
        int64_t total = now.seconds * 1000000 + now.microseconds + microseconds;
        now.seconds = total / 1000000;
        now.microseconds = static_cast<int32_t>(total % 1000000);
    }
    Director::Clock function()
    {
        return [this](Director::TimeOfDay* out) {
            if (fails) {
                return false;
            }
            *out = now;
            return true;
        };
    }
};

// Attaches a recording view of the given size to the director and returns the director.
inline Director* directorWithView(std::vector<std::string>* trace = nullptr, float width = 1280.0f,
                                  float height = 720.0f)
{
    ensureHeadlessContext();
    Director* director = Director::getInstance();
    auto* view = new RecordingView(trace, width, height);
    director->setOpenGLView(view);
    view->release();
    return director;
}

// Runs the scene and draws one frame, so that it is the running scene.
inline void runScene(Director* director, Scene* scene)
{
    director->runWithScene(scene);
    static_cast<DisplayLinkDirector*>(director)->mainLoop();
}

}  // namespace test
}  // namespace reef
