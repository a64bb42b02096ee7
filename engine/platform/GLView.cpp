#include "platform/GLView.h"

namespace reef {

GLView::GLView() = default;

GLView::~GLView() = default;

void GLView::end() { release(); }

bool GLView::isOpenGLReady() { return false; }

void GLView::swapBuffers() {}

void GLView::pollEvents() {}

void GLView::setFrameSize(float width, float height)
{
    _screenSize = Size(width, height);
    _designResolutionSize = Size(width, height);
}

void GLView::setDesignResolutionSize(float width, float height)
{
    if (width == 0.0f || height == 0.0f) {
        return;
    }
    _designResolutionSize = Size(width, height);
}

Size GLView::getVisibleSize() const { return _designResolutionSize; }

Vec2 GLView::getVisibleOrigin() const { return Vec2::ZERO; }

void GLView::setViewPortInPoints(float x, float y, float w, float h) { _viewPortInPoints = Rect(x, y, w, h); }

}  // namespace reef
