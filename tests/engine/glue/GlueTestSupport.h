// Shared set-up of the glue tests: one platform view (a desktop window where a display exists, the
// offscreen surface otherwise) whose context stays current, and a GL view of any surface size.
#pragma once

#include <memory>

#include "director/Director.h"
#include "math/Rect.h"
#include "platform/GLView.h"
#include "platform/ios/EAGLView.h"
#include "platform/ios/GLViewImpl.h"
#include "platform/linux/GLContext.h"

namespace reef {
namespace test {

// The platform view's frame, in points.
constexpr float kViewWidth = 640.0f;
constexpr float kViewHeight = 360.0f;

// The one platform view of the test program; made on first use with the formats the glue asks for and
// never closed, so that the GL driver stays loaded until the leak check has run.
inline EAGLView* sharedEAGLView()
{
    static EAGLView* view = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        GLViewImpl::convertAttrs();
        view = EAGLView::viewWithFrame(Rect(0.0f, 0.0f, kViewWidth, kViewHeight), GLViewImpl::getPixelFormat(),
                                       GLViewImpl::getDepthFormat(), false, false, 0)
                   .release();
    }
    if (view != nullptr) {
        view->context()->makeCurrent();
        view->didMoveToWindow();  // back in its window if a test took it out
    }
    return view;
}

// A GL view whose surface size the test picks.
class SizedGLView : public GLView {
public:
    SizedGLView(float width, float height) { setFrameSize(width, height); }
    bool isOpenGLReady() override { return true; }
};

// Attaches a fresh view of the given surface size to the director; the director holds the only reference.
inline SizedGLView* attachSizedView(float width, float height)
{
    sharedEAGLView();
    auto* view = new SizedGLView(width, height);
    Director::getInstance()->setOpenGLView(view);
    view->release();
    return view;
}

}  // namespace test
}  // namespace reef
