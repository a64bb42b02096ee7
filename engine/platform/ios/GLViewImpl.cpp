/*
 * Adapts the platform view to the portable GL view. Presenting, opening and closing the keyboard
 * and scale queries go to the EAGLView when one is set, and are skipped or fall back to defaults
 * otherwise. Two file-wide values hold the colour and depth formats. They start at the 565 colour
 * format and kDepthComponent16, and convertAttrs may raise them.
 */
#include "platform/ios/GLViewImpl.h"

#include <new>

#include "platform/ios/DirectorCaller.h"
#include "platform/ios/EAGLView.h"

namespace reef {

namespace {

constexpr GLenum kDepthComponent16 = 0x81A5;
constexpr GLenum kDepth24Stencil8 = 0x88F0;
constexpr int kFullChannelBits = 8;
constexpr int kFullDepthBits = 24;
constexpr int kFullStencilBits = 8;
constexpr float kRetinaScale = 2.0f;

std::string s_pixelFormat = EAGLView::kColorFormatRGB565;
GLenum s_depthFormat = kDepthComponent16;

}  // namespace

GLViewImpl* GLViewImpl::createWithEAGLView(EAGLView* eaglView)
{
    auto* view = new (std::nothrow) GLViewImpl();
    if (view == nullptr) {
        return nullptr;
    }
    view->_eaglview = eaglView;
    if (eaglView != nullptr) {
        // Without a view, the frame size is left as the base class has it.
        view->setFrameSize(static_cast<float>(eaglView->getWidth()), static_cast<float>(eaglView->getHeight()));
    }
    view->autorelease();
    return view;
}

void GLViewImpl::convertAttrs()
{
    const GLContextAttrs attrs = GLView::getGLContextAttrs();
    // Only exact matches raise a format, and nothing here lowers one. For example, attributes
    // 8/8/8/8 with depth 24 and stencil 8 give RGBA8 and kDepth24Stencil8, while 5/6/5/0 with
    // depth 16 keep both defaults.
    if (attrs.redBits == kFullChannelBits && attrs.greenBits == kFullChannelBits &&
        attrs.blueBits == kFullChannelBits && attrs.alphaBits == kFullChannelBits) {
        s_pixelFormat = EAGLView::kColorFormatRGBA8;
    }
    if (attrs.depthBits == kFullDepthBits && attrs.stencilBits == kFullStencilBits) {
        s_depthFormat = kDepth24Stencil8;
    }
}

const std::string& GLViewImpl::getPixelFormat() { return s_pixelFormat; }

GLenum GLViewImpl::getDepthFormat() { return s_depthFormat; }

void GLViewImpl::end()
{
    DirectorCaller::destroy();
    if (_eaglview != nullptr) {
        _eaglview->removeFromSuperview();
    }
    // Releases last, because the view may be freed here, so nothing may touch its members
    // afterwards.
    release();
}

bool GLViewImpl::isOpenGLReady() { return _eaglview != nullptr; }

void GLViewImpl::swapBuffers()
{
    if (_eaglview != nullptr) {
        _eaglview->swapBuffers();
    }
}

void GLViewImpl::setIMEKeyboardState(bool open)
{
    if (_eaglview == nullptr) {
        return;
    }
    if (open) {
        _eaglview->becomeFirstResponder();
    } else {
        _eaglview->resignFirstResponder();
    }
}

bool GLViewImpl::setContentScaleFactor(float contentScaleFactor)
{
    _scaleX = _scaleY = contentScaleFactor;
    // The desktop surface keeps its size: the layout the platform would run next has nothing to do.
    return true;
}

float GLViewImpl::getContentScaleFactor() const
{
    // Reads the platform view's factor rather than the stored scale; without a view the factor is
    // 1.
    return _eaglview != nullptr ? _eaglview->contentScaleFactor() : 1.0f;
}

// Exact comparison: only a factor of exactly 2 counts.
bool GLViewImpl::isRetinaDisplay() const { return getContentScaleFactor() == kRetinaScale; }

}  // namespace reef
