/*
 * Keeps one shared caller that owns a FramePacer display link on the main run loop. Each tick
 * calls doCaller, which makes the GL view's context current and runs one pass of the director's
 * main loop. Changing the interval tears down the link and builds a new one, so at most one link
 * is live.
 */
#include "platform/ios/DirectorCaller.h"

#include <climits>
#include <cmath>
#include <new>

#include "director/Director.h"
#include "platform/GLView.h"
#include "platform/ios/EAGLView.h"
#include "platform/linux/FramePacer.h"
#include "platform/linux/GLContext.h"
#include "platform/linux/RunLoop.h"

namespace reef {

namespace {
DirectorCaller* s_sharedDirectorCaller = nullptr;
}

DirectorCaller* DirectorCaller::sharedDirectorCaller()
{
    // Created with nothrow new, so callers get null if allocation fails.
    if (s_sharedDirectorCaller == nullptr) {
        s_sharedDirectorCaller = new (std::nothrow) DirectorCaller();
    }
    return s_sharedDirectorCaller;
}

void DirectorCaller::destroy()
{
    if (s_sharedDirectorCaller != nullptr) {
        s_sharedDirectorCaller->stopMainLoop();
        delete s_sharedDirectorCaller;
        s_sharedDirectorCaller = nullptr;
    }
}

DirectorCaller::~DirectorCaller() { stopMainLoop(); }

int DirectorCaller::frameIntervalForSeconds(double seconds)
{
    // E.g. 0.5 s -> 30 refreshes, 0.05 s -> 3, and 0.001 s -> 0.06, which becomes 1; fractions of
    // a refresh are truncated.
    const double refreshes = seconds * kRefreshesPerSecond;
    // The link does not take 0 (or less); a huge value is capped where the conversion stays defined.
    if (!(refreshes >= 1.0)) {
        return 1;
    }
    if (refreshes >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    return static_cast<int>(refreshes);
}

void DirectorCaller::startMainLoop()
{
    // Stopping first keeps a restart from leaving two links ticking at once.
    stopMainLoop();
    // The link calls back into this object; stopMainLoop, which the destructor also runs, removes
    // the link before the caller goes away.
    _displayLink = std::make_unique<FramePacer>([this]() { doCaller(); });
    _displayLink->setFrameInterval(_interval);
    _displayLink->addToRunLoop(RunLoop::main());
}

void DirectorCaller::stopMainLoop()
{
    if (_displayLink) {
        _displayLink->invalidate();
        _displayLink.reset();
    }
}

void DirectorCaller::setAnimationInterval(double seconds)
{
    stopMainLoop();
    _interval = frameIntervalForSeconds(seconds);
    startMainLoop();
}

void DirectorCaller::doCaller()
{
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    if (view != nullptr && view->getEAGLView() != nullptr) {
        if (GLContext* context = view->getEAGLView()->context()) {
            context->makeCurrent();
        }
    }
    // The loop may end the director, which destroys this caller: nothing touches it afterwards.
    director->mainLoop();
}

}  // namespace reef
