/*
 * Creates a headless GL context and a view the size of the test window, both once per process, and
 * hands the view to the director. The view always reports GL ready and presents nothing. Each
 * later call makes the same context current again, or returns false when none could be made.
 */
#include "ActionTestSupport.h"

#include <cstdlib>

#include "platform/GLView.h"
#include "platform/linux/GLContext.h"

namespace reef {
namespace test {

namespace {

class OffscreenView : public GLView {
public:
    OffscreenView() { setFrameSize(kWindowWidth, kWindowHeight); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
};

}  // namespace

bool attachHeadlessView()
{
    static GLContext* context = nullptr;
    // Set before the attempt and never cleared, so a failed creation is not retried and every
    // later call returns false at once.
    static bool tried = false;
    if (!tried) {
        tried = true;
        // Set before the context is made so that SDL picks its offscreen video driver instead of
        // needing a display.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        context = GLContext::create("reef action tests", kWindowWidth, kWindowHeight);
        if (context != nullptr) {
            auto* view = new OffscreenView();
            Director::getInstance()->setOpenGLView(view);
            view->release();
        }
    }
    if (context == nullptr) {
        return false;
    }
    context->makeCurrent();
    return true;
}

}  // namespace test
}  // namespace reef
