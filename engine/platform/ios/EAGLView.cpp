/*
 * Implements the platform GL view: it creates an ES2 renderer surface sized from the frame and the
 * screen scale, presents frames, and follows surface resizes by resetting the GL view's frame and
 * design resolution. While in a window it is the input translator's sink and the soft keyboard's
 * observer; removeFromSuperview, which the destructor calls, undoes both. Text input goes to the
 * IME dispatcher, and keyboard frames are converted from view points to design coordinates.
 * Touches are scaled to surface pixels, filtered in single-touch mode and sent to the director's
 * GL view.
 */
#include "platform/ios/EAGLView.h"


#include <algorithm>

#include "2d/EventDispatcher.h"
#include "base/EventKeyboard.h"
#include "base/IMEDispatcher.h"
#include "base/Log.h"
#include "director/Director.h"
#include "platform/GLView.h"
#include "platform/ios/ES2Renderer.h"
#include "platform/linux/DisplayInfo.h"
#include "platform/linux/GLContext.h"
#include "renderer/GL.h"

namespace reef {

const char* const EAGLView::kColorFormatRGBA8 = "EAGLColorFormatRGBA8";
const char* const EAGLView::kColorFormatRGB565 = "EAGLColorFormat565";

namespace {
constexpr GLenum kInternalFormatRGB565 = 0x8D62;
constexpr GLenum kInternalFormatRGBA8 = 0x8058;
}  // namespace

std::unique_ptr<EAGLView> EAGLView::viewWithFrame(const Rect& frame)
{
    // Default surface: RGB565 colour, no depth buffer, no preserved back buffer and no
    // multisampling.
    return viewWithFrame(frame, kColorFormatRGB565, 0, false, false, 0);
}

std::unique_ptr<EAGLView> EAGLView::viewWithFrame(const Rect& frame, const std::string& pixelFormat,
                                                  GLenum depthFormat, bool preserveBackbuffer, bool multiSampling,
                                                  unsigned int numberOfSamples)
{
    std::unique_ptr<EAGLView> view(new EAGLView());
    view->_frame = frame;
    // True means the view declines to become first responder until becomeFirstResponder clears the
    // flag.
    view->_isUseUITextField = true;
    view->_pixelformat = pixelFormat;
    view->_depthFormat = depthFormat;
    view->_multiSampling = multiSampling;
    view->_requestedSamples = numberOfSamples;
    view->_preserveBackbuffer = preserveBackbuffer;
    view->_markedText.clear();
    // Set before setupSurface, because getWidth and getHeight, which size the renderer, read the
    // frame and this scale.
    view->_contentScaleFactor = DisplayInfo::getScreenScale();

    if (!view->setupSurface()) {
        // Returning null destroys the partly built view.
        return nullptr;
    }
    view->_originalRect = frame;
    view->_keyboardShowNotification.reset();
    view->didMoveToWindow();
    return view;
}

EAGLView::~EAGLView() { removeFromSuperview(); }

GLenum EAGLView::convertPixelFormat(const std::string& pixelFormat)
{
    // Any name other than the RGB565 one, including an unknown name, gets the RGBA8 format.
    return pixelFormat == kColorFormatRGB565 ? kInternalFormatRGB565 : kInternalFormatRGBA8;
}

bool EAGLView::setupSurface()
{
    _renderer = ES2Renderer::create(_depthFormat, convertPixelFormat(_pixelformat), _multiSampling,
                                    _requestedSamples, getWidth(), getHeight());
    if (!_renderer) {
        log("Assert failed in engine/platform/ios/EAGLView-ios: OpenGL ES 2.O is required.");
        return false;
    }
    // The renderer's answers replace the requested values; multisampling, for instance, may come
    // back off.
    _multiSampling = _renderer->isMultiSampling();
    _size = _renderer->backingSize();
    // Discarding needs the extension; a driver without it would fail every call.
    _discardFramebufferSupported = GLExtensions::discardFramebufferEXT != nullptr;
    checkGLError("EAGLView::setupSurface", __LINE__);
    return true;
}

void EAGLView::didMoveToWindow()
{
    _inWindow = true;
    InputTranslator::setSink(this);
    SoftKeyboard::reset();
    SoftKeyboard::setObserver([this](const KeyboardNotice& notice) { onUIKeyboardNotification(notice); });
}

void EAGLView::removeFromSuperview()
{
    if (!_inWindow) {
        return;
    }
    _inWindow = false;
    if (InputTranslator::getSink() == this) {
        InputTranslator::setSink(nullptr);
    }
    SoftKeyboard::setObserver(nullptr);
    SoftKeyboard::reset();
}

int EAGLView::getWidth() const
{
    // The frame size is truncated to whole points before scaling: a 320.7-point width at scale 2
    // gives 640 pixels.
    return static_cast<int>(static_cast<float>(static_cast<int>(_frame.size.width)) * _contentScaleFactor);
}

int EAGLView::getHeight() const
{
    return static_cast<int>(static_cast<float>(static_cast<int>(_frame.size.height)) * _contentScaleFactor);
}

GLContext* EAGLView::context() const { return _renderer ? _renderer->context() : nullptr; }

void EAGLView::layoutSubviews()
{
    // Dereferences the renderer, which every view returned by viewWithFrame has.
    _renderer->resizeFromLayer();
    const Size previous = _size;
    _size = _renderer->backingSize();
    // A desktop window the user resized: the frame follows, and the GL view fits the same design
    // size to the new surface.
    if (!_size.equals(previous) && _size.width > 0.0f && _size.height > 0.0f) {
        // E.g. a 1280x720 backing at scale 2 gives a 640x360 frame.
        _frame.size = Size(_size.width / _contentScaleFactor, _size.height / _contentScaleFactor);
        GLView* glView = Director::getInstance()->getOpenGLView();
        if (glView != nullptr && glView->getEAGLView() == this) {
            const Size design = glView->getDesignResolutionSize();
            const ResolutionPolicy policy = glView->getResolutionPolicy();
            glView->setFrameSize(_size.width, _size.height);
            // Applying the same design size and policy again after setFrameSize makes the GL view
            // recompute its scale and viewport for the new frame.
            glView->setDesignResolutionSize(design.width, design.height, policy);
        }
    }
    // The new size shows at once rather than at the next tick.
    Director::getInstance()->drawScene();
}

void EAGLView::swapBuffers()
{
    // Single-sampled: only the depth contents are dead after the frame. The desktop surface is the
    // default framebuffer, whose attachments are named as buffers.
    auto discard = GLExtensions::discardFramebufferEXT;
    // There is something to discard only when a depth buffer exists.
    if (_discardFramebufferSupported && discard != nullptr && _depthFormat != 0) {
        const GLenum attachments[] = {GL_DEPTH_EXT};
        discard(GL_FRAMEBUFFER, 1, attachments);
    }
    _renderer->context()->swapBuffers();
}

// ---- keyboard ----

bool EAGLView::canBecomeFirstResponder()
{
    // Clears the marked text as a side effect; the answer is yes only after becomeFirstResponder
    // has cleared the flag.
    _markedText.clear();
    return !_isUseUITextField;
}

bool EAGLView::becomeFirstResponder()
{
    // Cleared before the check, so the check passes here and the soft keyboard opens at the
    // frame's size.
    _isUseUITextField = false;
    if (!canBecomeFirstResponder()) {
        return false;
    }
    SoftKeyboard::open(_frame.size.width, _frame.size.height);
    return true;
}

bool EAGLView::resignFirstResponder()
{
    // Setting the flag makes later canBecomeFirstResponder calls answer no until the next
    // becomeFirstResponder.
    _isUseUITextField = true;
    SoftKeyboard::close(_frame.size.width, _frame.size.height);
    return true;
}

void EAGLView::insertText(const std::string& utf8)
{
    _markedText.clear();
    IMEDispatcher::getInstance()->dispatchInsertText(utf8.c_str(), utf8.size());
}

void EAGLView::setMarkedText(const std::string& utf8) { _markedText = utf8; }

void EAGLView::unmarkText()
{
    if (!_markedText.empty()) {
        // The marked text is committed as if it had been inserted, then cleared.
        const std::string committed = _markedText;
        IMEDispatcher::getInstance()->dispatchInsertText(committed.c_str(), committed.size());
    }
    _markedText.clear();
}

void EAGLView::deleteBackward()
{
    _markedText.clear();
    IMEDispatcher::getInstance()->dispatchDeleteBackward();
}

void EAGLView::backKey(bool pressed)
{
    EventKeyboard event(EventKeyboard::KeyCode::KEY_BACK, pressed);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void EAGLView::onUIKeyboardNotification(const KeyboardNotice& notice)
{
    Rect begin = notice.begin;
    Rect end = notice.end;
    const float viewHeight = _frame.size.height;

    // The platform reports a system of version 8.0 or later: frames are already in the interface's
    // orientation and only flip to GL orientation (origin at the bottom).
    begin.origin.y = viewHeight - begin.origin.y - begin.size.height;
    // E.g. with a view height of 480 and a keyboard at y 264 that is 216 tall: 480 - 264 - 216 =
    // 0, so the keyboard sits at the GL bottom edge.
    end.origin.y = viewHeight - end.origin.y - end.size.height;

    // View points to surface pixels.
    const float scale = _contentScaleFactor;
    begin = Rect(begin.origin.x * scale, begin.origin.y * scale, begin.size.width * scale, begin.size.height * scale);
    end = Rect(end.origin.x * scale, end.origin.y * scale, end.size.width * scale, end.size.height * scale);

    // Surface pixels to design points.
    if (GLView* glview = Director::getInstance()->getOpenGLView()) {
        const float offsetY = glview->getViewPortRect().origin.y;
        // A negative viewport y moves begin down by that offset and adds its size to the height of
        // both rectangles.
        if (offsetY < 0.0f) {
            begin.origin.y += offsetY;
            begin.size.height -= offsetY;
            end.size.height -= offsetY;
        }
        const float scaleX = glview->getScaleX();
        const float scaleY = glview->getScaleY();
        // Continuing the example at content scale 2 with a GL view scale of 2: the 216-point
        // height becomes 432 pixels, then 216 design points.
        begin = Rect(begin.origin.x / scaleX, begin.origin.y / scaleY, begin.size.width / scaleX,
                     begin.size.height / scaleY);
        end = Rect(end.origin.x / scaleX, end.origin.y / scaleY, end.size.width / scaleX, end.size.height / scaleY);
    }

    IMEKeyboardNotificationInfo info{begin, end, static_cast<float>(notice.duration)};
    IMEDispatcher* dispatcher = IMEDispatcher::getInstance();
    switch (notice.name) {
    case KeyboardNotice::Name::WILL_SHOW:
        // A copy of the will-show notice is kept.
        _keyboardShowNotification = std::make_unique<KeyboardNotice>(notice);
        dispatcher->dispatchKeyboardWillShow(info);
        break;
    case KeyboardNotice::Name::DID_SHOW:
        dispatcher->dispatchKeyboardDidShow(info);
        _caretRect = end;
        // The caret is placed one small-system-font height above the keyboard's top edge, measured
        // from the view's top, with zero height.
        _caretRect.origin.y = viewHeight - (end.origin.y + end.size.height + kSmallSystemFontSize);
        _caretRect.size.height = 0.0f;
        _isKeyboardShown = true;
        break;
    case KeyboardNotice::Name::WILL_HIDE:
        dispatcher->dispatchKeyboardWillHide(info);
        break;
    case KeyboardNotice::Name::DID_HIDE:
        _caretRect = Rect();
        dispatcher->dispatchKeyboardDidHide(info);
        _isKeyboardShown = false;
        break;
    }
}

// ---- touches ----

void EAGLView::handleTouchesAfterKeyboardShow()
{
    // The view has no platform text-field subviews here, so no field is asked to resign.
}

void EAGLView::forwardTouches(TouchPhase phase, const PlatformTouch* touches, int count)
{
    if (phase == TouchPhase::BEGAN && _isKeyboardShown) {
        handleTouchesAfterKeyboardShow();
    }
    intptr_t ids[kMaxTouchesPerCallback] = {};
    float xs[kMaxTouchesPerCallback] = {};
    float ys[kMaxTouchesPerCallback] = {};
    // Touches past the arrays' room are dropped.
    const int available = std::min(std::max(count, 0), kMaxTouchesPerCallback);
    int n = 0;
    for (int i = 0; i < available; ++i) {
        // Single-touch mode: the first touch to begin while none is down is claimed, and other
        // touches are skipped. The claimed touch frees the slot when it ends or is cancelled, and
        // a repeated begin of it is skipped. E.g. when touches A and B begin together, only A is
        // forwarded.
        if (!_multipleTouchEnabled) {
            if (phase == TouchPhase::BEGAN && !_soleTouchDown) {
                _soleTouchDown = true;
                _soleTouch = touches[i].identity;
            } else if (!_soleTouchDown || touches[i].identity != _soleTouch) {
                continue;
            } else if (phase == TouchPhase::ENDED || phase == TouchPhase::CANCELLED) {
                _soleTouchDown = false;
            } else if (phase == TouchPhase::BEGAN) {
                continue;
            }
        }
        ids[n] = touches[i].identity;
        // View points become surface pixels, e.g. (10, 20) at scale 2 gives (20, 40).
        xs[n] = touches[i].x * _contentScaleFactor;
        ys[n] = touches[i].y * _contentScaleFactor;
        ++n;
    }
    GLView* glview = Director::getInstance()->getOpenGLView();
    // Nothing is sent when every touch was filtered out or there is no GL view.
    if (glview == nullptr || n == 0) {
        return;
    }
    switch (phase) {
    case TouchPhase::BEGAN:
        glview->handleTouchesBegin(n, ids, xs, ys);
        break;
    case TouchPhase::MOVED:
        glview->handleTouchesMove(n, ids, xs, ys);
        break;
    case TouchPhase::ENDED:
        glview->handleTouchesEnd(n, ids, xs, ys);
        break;
    case TouchPhase::CANCELLED:
        glview->handleTouchesCancel(n, ids, xs, ys);
        break;
    }
}

void EAGLView::setMultipleTouchEnabled(bool enabled)
{
    _multipleTouchEnabled = enabled;
    // Forgets any claimed touch, so in single-touch mode that touch's later moves and its end are
    // dropped.
    _soleTouchDown = false;
}

// Each platform touch callback maps to one phase of forwardTouches.
void EAGLView::touchesBegan(const PlatformTouch* touches, int count) { forwardTouches(TouchPhase::BEGAN, touches, count); }

void EAGLView::touchesMoved(const PlatformTouch* touches, int count) { forwardTouches(TouchPhase::MOVED, touches, count); }

void EAGLView::touchesEnded(const PlatformTouch* touches, int count) { forwardTouches(TouchPhase::ENDED, touches, count); }

void EAGLView::touchesCancelled(const PlatformTouch* touches, int count)
{
    forwardTouches(TouchPhase::CANCELLED, touches, count);
}

}  // namespace reef
