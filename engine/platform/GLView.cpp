/*
 * Converts between surface pixels and design points, and turns the platform's raw touches into
 * engine touch events. setDesignResolutionSize stores a design size and policy, then
 * updateDesignResolutionSize derives the two scales and a centred viewport rectangle and hands the
 * design size to the director. The viewport, scissor, visible-area and touch conversions all read
 * those scales and that rectangle. A file-scope slot table, bitmask and id map are shared by the
 * begin, move and end/cancel handlers. A finger's moves and its end reach listeners only after its
 * begin has entered it in the map; unknown ids are skipped.
 */
#include "platform/GLView.h"

#include <cmath>
#include <map>
#include <new>
#include <vector>

#include "2d/EventDispatcher.h"
#include "base/EventTouch.h"
#include "base/Touch.h"
#include "director/Director.h"
#include "renderer/GL.h"

namespace reef {

namespace {

// The surface asked of the platform: 8-bit RGBA, depth 24, stencil 8.
GLContextAttrs s_glContextAttrs = {8, 8, 8, 8, 24, 8};

// Touch routing state, one set for the process (a single GL view is assumed). Slot i holds the touch
// whose engine id is i; the table owns one reference of each touch in it.
Touch* s_touches[GLView::kMaxTouches] = {};
// Bit i is set while slot i holds a touch; the 15 slots fit in the low bits of the word.
uint32_t s_indexBitsUsed = 0;
// Platform touch identity -> slot, while that finger is down.
std::map<intptr_t, int> s_touchIdReorderMap;

// Returns the lowest free slot and marks it taken. With bits 0b101 in use it returns 1; with all
// slots taken it returns -1.
int takeUnusedIndex()
{
    for (int i = 0; i < GLView::kMaxTouches; ++i) {
        const uint32_t bit = 1u << i;
        if ((s_indexBitsUsed & bit) == 0) {
            s_indexBitsUsed |= bit;
            return i;
        }
    }
    return -1;
}

void releaseIndex(int index)
{
    // Out-of-range indexes, including the -1 of a failed take, are ignored.
    if (index >= 0 && index < GLView::kMaxTouches) {
        s_indexBitsUsed &= ~(1u << index);
    }
}

void dispatchTouches(EventTouch::EventCode code, const std::vector<Touch*>& touches)
{
    EventTouch event;
    event.setEventCode(code);
    event.setTouches(touches);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

}  // namespace

GLView::GLView() = default;

GLView::~GLView() = default;

// The attributes are file-scope, so a change is seen by every later read, whichever view asks.
void GLView::setGLContextAttrs(const GLContextAttrs& attrs) { s_glContextAttrs = attrs; }

GLContextAttrs GLView::getGLContextAttrs() { return s_glContextAttrs; }

// Drops the reference that keeps the view alive.
void GLView::end() { release(); }

bool GLView::isOpenGLReady() { return false; }

void GLView::swapBuffers() {}

void GLView::setIMEKeyboardState(bool /*open*/) {}

void GLView::pollEvents() {}

// Overwrites the design size with the frame size and leaves the scales and viewport as they were,
// so a design resolution set earlier is lost and must be set again after this call.
void GLView::setFrameSize(float width, float height)
{
    _screenSize = Size(width, height);
    _designResolutionSize = Size(width, height);
}

// ---- design resolution ----

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy)
{
    // A zero side would later be a divisor in the scale computation.
    if (width == 0.0f || height == 0.0f) {
        return;
    }
    _designResolutionSize = Size(width, height);
    _resolutionPolicy = policy;
    updateDesignResolutionSize();
}

void GLView::updateDesignResolutionSize()
{
    // Until both sizes are positive nothing is derived and the scales keep their old values.
    if (!(_screenSize.width > 0.0f && _screenSize.height > 0.0f && _designResolutionSize.width > 0.0f &&
          _designResolutionSize.height > 0.0f)) {
        return;
    }

    _scaleX = _screenSize.width / _designResolutionSize.width;
    _scaleY = _screenSize.height / _designResolutionSize.height;

    // With a 1024x768 frame and a 480x320 design, scaleX is 2.133 and scaleY is 2.4. CROP takes
    // 2.4 for both axes; LETTERBOX takes 2.133, giving a 1024x682.7 viewport with 42.7-pixel bands
    // above and below.
    switch (_resolutionPolicy) {
    case ResolutionPolicy::CROP:
        _scaleX = _scaleY = (_scaleX < _scaleY) ? _scaleY : _scaleX;
        break;
    case ResolutionPolicy::LETTERBOX:
        _scaleX = _scaleY = (_scaleX > _scaleY) ? _scaleY : _scaleX;
        break;
    case ResolutionPolicy::MATCH_HEIGHT:
        // With the same numbers, both scales become 2.4 and the design width becomes ceil(1024 /
        // 2.4) = 427.
        _scaleX = _scaleY;
        _designResolutionSize.width = std::ceil(_screenSize.width / _scaleX);
        break;
    case ResolutionPolicy::MATCH_WIDTH:
        _scaleY = _scaleX;
        _designResolutionSize.height = std::ceil(_screenSize.height / _scaleY);
        break;
    default:
        break;
    }

    // The viewport is centred. Under CROP it is wider than the frame, so its origin is negative:
    // 480 * 2.4 = 1152, and the x origin is (1024 - 1152) / 2 = -64.
    const float viewPortW = _designResolutionSize.width * _scaleX;
    const float viewPortH = _designResolutionSize.height * _scaleY;
    _viewPortRect.setRect((_screenSize.width - viewPortW) / 2.0f, (_screenSize.height - viewPortH) / 2.0f,
                          viewPortW, viewPortH);

    // The director's window size follows the design size, read back so that the side a MATCH policy
    // rewrote counts.
    Director* director = Director::getInstance();
    director->_winSizeInPoints = getDesignResolutionSize();
    director->createStatsLabel();
    director->setGLDefaultValues();
}

Size GLView::getVisibleSize() const
{
    // Only under CROP is part of the design area off screen. In the example the visible size is
    // 426.7x320, and the visible origin is ((480 - 426.7) / 2, 0) = (26.7, 0).
    if (_resolutionPolicy == ResolutionPolicy::CROP) {
        return Size(_screenSize.width / _scaleX, _screenSize.height / _scaleY);
    }
    return _designResolutionSize;
}

Vec2 GLView::getVisibleOrigin() const
{
    if (_resolutionPolicy == ResolutionPolicy::CROP) {
        return Vec2((_designResolutionSize.width - _screenSize.width / _scaleX) / 2.0f,
                    (_designResolutionSize.height - _screenSize.height / _scaleY) / 2.0f);
    }
    return Vec2::ZERO;
}

Rect GLView::getVisibleRect() const { return Rect(getVisibleOrigin(), getVisibleSize()); }

// ---- GL boxes ----

void GLView::setViewPortInPoints(float x, float y, float w, float h)
{
    // Design points are scaled, then shifted by the viewport origin. Under the CROP example, (0,
    // 0, 480, 320) becomes glViewport(-64, 0, 1152, 768).
    glViewport(static_cast<GLint>(x * _scaleX + _viewPortRect.origin.x),
               static_cast<GLint>(y * _scaleY + _viewPortRect.origin.y), static_cast<GLsizei>(w * _scaleX),
               static_cast<GLsizei>(h * _scaleY));
}

void GLView::setScissorInPoints(float x, float y, float w, float h)
{
    glScissor(static_cast<GLint>(x * _scaleX + _viewPortRect.origin.x),
              static_cast<GLint>(y * _scaleY + _viewPortRect.origin.y), static_cast<GLsizei>(w * _scaleX),
              static_cast<GLsizei>(h * _scaleY));
}

bool GLView::isScissorEnabled() { return glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE; }

Rect GLView::getScissorRect()
{
    GLfloat params[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glGetFloatv(GL_SCISSOR_BOX, params);
    // Undoes the mapping of setScissorInPoints, so a box set through it reads back as nearly the
    // same points, less the truncation to whole pixels.
    return Rect((params[0] - _viewPortRect.origin.x) / _scaleX, (params[1] - _viewPortRect.origin.y) / _scaleY,
                params[2] / _scaleX, params[3] / _scaleY);
}

// ---- touches ----

Vec2 GLView::toDesignPoint(float x, float y) const
{
    // Under the CROP example, pixel x 0 gives (0 + 64) / 2.4 = 26.7, the left edge of the visible
    // area.
    return Vec2((x - _viewPortRect.origin.x) / _scaleX, (y - _viewPortRect.origin.y) / _scaleY);
}

void GLView::handleTouchesBegin(int num, const intptr_t ids[], const float xs[], const float ys[])
{
    std::vector<Touch*> touches;
    for (int i = 0; i < num; ++i) {
        // A repeated begin for a finger that is down creates no second touch.
        if (s_touchIdReorderMap.count(ids[i]) != 0) {
            continue;  // this finger is already down
        }
        const int slot = takeUnusedIndex();
        if (slot < 0) {
            continue;  // all slots taken: the touch is dropped
        }
        // On allocation failure the slot is handed back, so it is not lost.
        auto* touch = new (std::nothrow) Touch();
        if (touch == nullptr) {
            releaseIndex(slot);
            continue;
        }
        s_touches[slot] = touch;
        const Vec2 point = toDesignPoint(xs[i], ys[i]);
        // The slot number doubles as the touch's engine id, so live touches always carry distinct
        // ids from 0 to 14.
        touch->setTouchInfo(slot, point.x, point.y);
        s_touchIdReorderMap[ids[i]] = slot;
        touches.push_back(touch);
    }
    if (!touches.empty()) {
        dispatchTouches(EventTouch::EventCode::BEGAN, touches);
    }
}

void GLView::handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[])
{
    std::vector<Touch*> touches;
    for (int i = 0; i < num; ++i) {
        auto found = s_touchIdReorderMap.find(ids[i]);
        if (found == s_touchIdReorderMap.end()) {
            continue;
        }
        // Moves update and resend the same Touch objects that began, keeping their ids.
        Touch* touch = s_touches[found->second];
        if (touch == nullptr) {
            return;
        }
        const Vec2 point = toDesignPoint(xs[i], ys[i]);
        touch->setTouchInfo(found->second, point.x, point.y);
        touches.push_back(touch);
    }
    if (!touches.empty()) {
        dispatchTouches(EventTouch::EventCode::MOVED, touches);
    }
}

void GLView::handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[])
{
    handleTouchesOfEndOrCancel(static_cast<int>(EventTouch::EventCode::ENDED), num, ids, xs, ys);
}

void GLView::handleTouchesCancel(int num, const intptr_t ids[], const float xs[], const float ys[])
{
    handleTouchesOfEndOrCancel(static_cast<int>(EventTouch::EventCode::CANCELLED), num, ids, xs, ys);
}

void GLView::handleTouchesOfEndOrCancel(int eventCode, int num, const intptr_t ids[], const float xs[],
                                        const float ys[])
{
    std::vector<Touch*> touches;
    for (int i = 0; i < num; ++i) {
        auto found = s_touchIdReorderMap.find(ids[i]);
        if (found == s_touchIdReorderMap.end()) {
            continue;
        }
        const int slot = found->second;
        Touch* touch = s_touches[slot];
        if (touch == nullptr) {
            return;
        }
        const Vec2 point = toDesignPoint(xs[i], ys[i]);
        touch->setTouchInfo(slot, point.x, point.y);
        touches.push_back(touch);
        // The slot, its bit and the id mapping are cleared before dispatch, so the platform id and
        // the slot are free for the next begin.
        s_touches[slot] = nullptr;
        releaseIndex(slot);
        s_touchIdReorderMap.erase(found);
    }
    if (touches.empty()) {
        return;
    }
    dispatchTouches(static_cast<EventTouch::EventCode>(eventCode), touches);
    // The slot table's reference: the touch goes now unless a listener kept it.
    for (Touch* touch : touches) {
        touch->release();
    }
}

}  // namespace reef
