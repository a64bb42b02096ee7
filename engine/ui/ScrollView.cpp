/*
 * Implements a scroll view that keeps every child in an inner container, added as a protected
 * child, and shows that container through its own clipped area. A drag, a flick or a programmed
 * scroll moves the container through scrollChildren, which clamps each step against the view's
 * edges, or against the bounce limits when bouncing is on, and reports scroll events.
 * onSizeChanged sets those edges and limits, so it must run before any scrolling. The per-frame
 * update drives auto-scroll (inertia or a programmed destination) and then the bounce back to the
 * view's edges. Releasing a touch starts a bounce if one is needed and otherwise may start
 * inertia.
 */
#include "ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "base/Touch.h"

namespace reef {
namespace ui {

namespace {

// Z-order and tag of the inner container among the view's protected children.
constexpr int kInnerContainerZOrder = 1;
constexpr int kInnerContainerTag = 1;
// The bounce limits lie this fraction of the view's size inside its borders.
constexpr float kBounceFraction = 1.0f / 3.0f;

// Unit directions for inertia in the single-axis modes; endRecordSlide picks one by the sign of
// the drag.
const Vec2 kInertiaUp(0.0f, 1.0f);
const Vec2 kInertiaDown(0.0f, -1.0f);
const Vec2 kInertiaLeft(-1.0f, 0.0f);
const Vec2 kInertiaRight(1.0f, 0.0f);

}  // namespace

ScrollView::ScrollView() = default;

ScrollView::~ScrollView() = default;

ScrollView* ScrollView::create()
{
    // nothrow new yields null instead of throwing; on a failed init the object is deleted and null
    // returned, and deleting null does nothing.
    auto* view = new (std::nothrow) ScrollView();
    if (view != nullptr && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

Widget* ScrollView::createCloneInstance() { return ScrollView::create(); }

bool ScrollView::init()
{
    // The container used below is created only in initRenderer, so that must have run inside
    // Layout::init.
    if (!Layout::init()) {
        return false;
    }
    setTouchEnabled(true);
    setClippingEnabled(true);
    // The container ignores touches, so presses on empty content reach the view's own handlers.
    _innerContainer->setTouchEnabled(false);
    return true;
}

void ScrollView::initRenderer()
{
    Layout::initRenderer();
    // White, fully opaque and cascading, so the view's own colour and opacity pass through the
    // container to every child.
    _innerContainer = Layout::create();
    _innerContainer->setColor(Color3B(255, 255, 255));
    _innerContainer->setOpacity(255);
    _innerContainer->setCascadeColorEnabled(true);
    _innerContainer->setCascadeOpacityEnabled(true);
    // As a protected child the container does not appear in the children list, which the
    // getChildren overrides redirect to the container.
    addProtectedChild(_innerContainer, kInnerContainerZOrder, kInnerContainerTag);
}

void ScrollView::onEnter()
{
    Layout::onEnter();
    // Without the scheduled update, auto-scroll, bounce and the press clock never advance.
    scheduleUpdate();
}

void ScrollView::onSizeChanged()
{
    // The left and bottom edges stay at zero; the top and right edges are the view's size. For a
    // height of 300 the top edge is 300 and the bounce limits are 200 (top) and 100 (bottom).
    Layout::onSizeChanged();
    const float width = _contentSize.width;
    const float height = _contentSize.height;
    _topBoundary = height;
    _rightBoundary = width;
    _bounceTopBoundary = height - height * kBounceFraction;
    _bounceBottomBoundary = height * kBounceFraction;
    _bounceLeftBoundary = width * kBounceFraction;
    _bounceRightBoundary = width - width * kBounceFraction;
    // Can run before the container exists; the edges and limits are set anyway.
    if (_innerContainer == nullptr) {
        return;
    }
    const Size inner = _innerContainer->getContentSize();
    const Size grown(std::max(inner.width, width), std::max(inner.height, height));
    _innerContainer->setContentSize(grown);
    // A 900-high container in a 300-high view gets y = 300 - 900 = -600.
    _innerContainer->setPosition(Vec2(0.0f, height - grown.height));
}

// ---- the inner container ----

void ScrollView::setInnerContainerSize(const Size& size)
{
    // Each axis is raised to the view's size. A vertical view whose container grows from 900 to
    // 1100 scrolls by 900 - 1100 = -200, which keeps the visible top edge in place. The step goes
    // through scrollChildren, so it emits SCROLLING and obeys the limits, and the snap-back below
    // removes any gap the step or the new size leaves.
    const float width = _contentSize.width;
    const float height = _contentSize.height;
    const Size old = _innerContainer->getContentSize();
    const Size made(size.width < width ? width : size.width, size.height < height ? height : size.height);
    _innerContainer->setContentSize(made);

    switch (_direction) {
    case Direction::VERTICAL:
        scrollChildren(0.0f, old.height - made.height);
        break;
    case Direction::HORIZONTAL:
        // The right edge is measured after the resize; the horizontal shift happens only when that
        // edge lies at or inside the view.
        if (_innerContainer->getRightBoundary() <= width) {
            scrollChildren(old.width - made.width, 0.0f);
        }
        break;
    case Direction::BOTH: {
        const float dx = _innerContainer->getRightBoundary() <= width ? old.width - made.width : 0.0f;
        scrollChildren(dx, old.height - made.height);
        break;
    }
    default:
        break;
    }

    // Snap back inside the view, one coordinate at a time.
    const Vec2 anchor = _innerContainer->getAnchorPoint();
    const Size inner = _innerContainer->getContentSize();
    // For anchor x 0, a container 800 wide in a 400-wide view and a left edge at 50, x becomes 0;
    // a right edge short of 400 gives x = 400 - 800 = -400.
    if (_innerContainer->getLeftBoundary() > 0.0f) {
        _innerContainer->setPosition(Vec2(anchor.x * inner.width, _innerContainer->getPosition().y));
    }
    if (_innerContainer->getRightBoundary() < width) {
        _innerContainer->setPosition(Vec2(width - (1.0f - anchor.x) * inner.width, _innerContainer->getPosition().y));
    }
    if (_innerContainer->getPosition().y > 0.0f) {
        _innerContainer->setPosition(Vec2(_innerContainer->getPosition().x, anchor.y * inner.height));
    }
    if (_innerContainer->getTopBoundary() < height) {
        _innerContainer->setPosition(Vec2(_innerContainer->getPosition().x, height - (1.0f - anchor.y) * inner.height));
    }
}

const Size& ScrollView::getInnerContainerSize() const { return _innerContainer->getContentSize(); }

void ScrollView::addChild(Node* child) { addChild(child, child->getLocalZOrder(), child->getTag()); }

void ScrollView::addChild(Node* child, int localZOrder) { addChild(child, localZOrder, child->getTag()); }

// Every addChild form ends here, so children always join the container, never the view itself.
void ScrollView::addChild(Node* child, int localZOrder, int tag) { _innerContainer->addChild(child, localZOrder, tag); }

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name)
{
    _innerContainer->addChild(child, localZOrder, name);
}

void ScrollView::removeChild(Node* child, bool cleanup) { _innerContainer->removeChild(child, cleanup); }

void ScrollView::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void ScrollView::removeAllChildrenWithCleanup(bool cleanup) { _innerContainer->removeAllChildrenWithCleanup(cleanup); }

// Until the inner container exists (during construction) the view's own, empty, list answers.
Vector<Node*>& ScrollView::getChildren()
{
    return _innerContainer != nullptr ? _innerContainer->getChildren() : Layout::getChildren();
}

const Vector<Node*>& ScrollView::getChildren() const
{
    return _innerContainer != nullptr ? static_cast<const Layout*>(_innerContainer)->getChildren()
                                      : Layout::getChildren();
}

ssize_t ScrollView::getChildrenCount() const
{
    return _innerContainer != nullptr ? _innerContainer->getChildrenCount() : Layout::getChildrenCount();
}

// Unlike getChildren, this form and the ones below dereference the container directly and need it
// to exist.
Node* ScrollView::getChildByTag(int tag) const { return _innerContainer->getChildByTag(tag); }

Node* ScrollView::getChildByName(const std::string& name) const { return _innerContainer->getChildByName(name); }

void ScrollView::setLayoutType(Type type) { _innerContainer->setLayoutType(type); }

Layout::Type ScrollView::getLayoutType() const { return _innerContainer->getLayoutType(); }

void ScrollView::doLayout()
{
    if (!_doLayoutDirty) {
        return;
    }
    // Only clears the flag, so later calls return at once.
    _doLayoutDirty = false;
}

// ---- scroll steps ----

void ScrollView::moveChildren(float offsetX, float offsetY)
{
    // Remembers the position of the last step.
    _moveChildPoint = _innerContainer->getPosition() + Vec2(offsetX, offsetY);
    _innerContainer->setPosition(_moveChildPoint);
}

// The top edge must stay above the limit. With bouncing on and a height of 300 the limit is 200: a
// top edge at 250 and an offset of -80 would reach 170, so the offset becomes 200 - 250 = -50.
// Landing exactly on the limit also counts as clamped.
bool ScrollView::clampTop(float offset, float* clamped)
{
    const float top = _innerContainer->getTopBoundary();
    if (top + offset > topLimit()) {
        return false;
    }
    *clamped = topLimit() - top;
    processScrollEvent(EventType::SCROLL_TO_TOP);
    return true;
}

// The bottom edge must stay below the limit: 0 with bouncing off, a third of the height with it
// on.
bool ScrollView::clampBottom(float offset, float* clamped)
{
    const float bottom = _innerContainer->getBottomBoundary();
    if (bottom + offset < bottomLimit()) {
        return false;
    }
    *clamped = bottomLimit() - bottom;
    processScrollEvent(EventType::SCROLL_TO_BOTTOM);
    return true;
}

// The left edge must stay left of the limit while the container moves right.
bool ScrollView::clampLeft(float offset, float* clamped)
{
    const float left = _innerContainer->getLeftBoundary();
    if (left + offset < leftLimit()) {
        return false;
    }
    *clamped = leftLimit() - left;
    processScrollEvent(EventType::SCROLL_TO_LEFT);
    return true;
}

// The right edge must stay right of the limit while the container moves left.
bool ScrollView::clampRight(float offset, float* clamped)
{
    const float right = _innerContainer->getRightBoundary();
    if (right + offset > rightLimit()) {
        return false;
    }
    *clamped = rightLimit() - right;
    processScrollEvent(EventType::SCROLL_TO_RIGHT);
    return true;
}

bool ScrollView::scrollChildren(float offsetX, float offsetY)
{
    // SCROLLING is emitted before every step, even a zero step, and for NONE, which moves nothing
    // and reports no clamp.
    processScrollEvent(EventType::SCROLLING);
    switch (_direction) {
    case Direction::VERTICAL:
        return scrollChildrenVertical(offsetY);
    case Direction::HORIZONTAL:
        return scrollChildrenHorizontal(offsetX);
    case Direction::BOTH:
        return scrollChildrenBoth(offsetX, offsetY);
    default:
        return true;
    }
}

bool ScrollView::scrollChildrenVertical(float dy)
{
    // With a 300-high container in a 300-high view and bouncing off, a step of +10 is clamped by
    // the bottom test to 0, while the top test (310 above 300) passes, so nothing moves and false
    // is returned.
    float moved = dy;
    // Both tests see the unclamped offset; the top clamp, tested last, wins.
    const bool atBottom = clampBottom(dy, &moved);
    const bool atTop = clampTop(dy, &moved);
    moveChildren(0.0f, moved);
    return !atBottom && !atTop;
}

bool ScrollView::scrollChildrenHorizontal(float dx)
{
    float moved = dx;
    const bool atRight = clampRight(dx, &moved);
    const bool atLeft = clampLeft(dx, &moved);
    moveChildren(moved, 0.0f);
    return !atRight && !atLeft;
}

bool ScrollView::scrollChildrenBoth(float dx, float dy)
{
    float movedX = dx;
    float movedY = dy;
    bool clamped = false;
    // Only the edge in the direction of travel is tested, so a zero offset on an axis tests
    // nothing there.
    if (dx > 0.0f) {
        clamped = clampLeft(dx, &movedX) || clamped;
    } else if (dx < 0.0f) {
        clamped = clampRight(dx, &movedX) || clamped;
    }
    if (dy > 0.0f) {
        clamped = clampBottom(dy, &movedY) || clamped;
    } else if (dy < 0.0f) {
        clamped = clampTop(dy, &movedY) || clamped;
    }
    moveChildren(movedX, movedY);
    return !clamped;
}

// ---- programmed and inertia scrolling ----

void ScrollView::scrollToPercentVertical(float percent, float time, bool attenuated)
{
    // h is how far the container reaches past the view. With 900 inside 300, h = 600: 0% gives y =
    // -600, 50% gives -300 and 100% gives 0. Percentages outside 0 to 100 are not clamped here,
    // only by the scroll steps.
    const float h = _innerContainer->getContentSize().height - _contentSize.height;
    startAutoScrollChildrenWithDestination(Vec2(_innerContainer->getPosition().x, -h + h * percent / 100.0f), time,
                                           attenuated);
}

void ScrollView::startAutoScrollChildrenWithDestination(const Vec2& destination, float time, bool attenuated)
{
    const Vec2 distance = destination - _innerContainer->getPosition();
    const float length = distance.length();
    // Already there: there is no direction to travel in, and a scroll under way keeps its own
    // destination.
    if (length <= 0.0f) {
        return;
    }
    _needCheckAutoScrollDestination = false;
    _autoScrollDestination = destination;
    // No time to travel in: go there at once, through the limits like any step.
    if (time <= 0.0f) {
        stopAutoScrollChildren();
        scrollChildren(distance.x, distance.y);
        return;
    }
    // Attenuated: the speed starts at 2L/t and falls at 2L/t², reaching zero after t while
    // covering exactly L. For L = 600 and t = 2 that is 600 points per second falling at 300, and
    // 600·2 - 150·4 = 600. Otherwise the speed is constant at L/t and each frame is checked
    // against the destination.
    float speed = 0.0f;
    float acceleration = kInertiaAcceleration;
    if (attenuated) {
        speed = 2.0f * length / time;
        acceleration = -(2.0f * length) / (time * time);
    } else {
        _needCheckAutoScrollDestination = true;
        speed = length / time;
    }
    _autoScrollAddUpTime = 0.0f;
    _autoScrollDir = distance.getNormalized();
    _isAutoScrollSpeedAttenuated = attenuated;
    _autoScrollOriginalSpeed = speed;
    _autoScrollAcceleration = acceleration;
    _autoScroll = true;
}

// Inertia decelerates at the fixed rate, so a start of 1000 points per second stops after 1 second
// and 500 points. The attenuated path never looks at the destination flag.
void ScrollView::startAttenuatingAutoScroll(const Vec2& direction, float speed)
{
    _autoScrollAddUpTime = 0.0f;
    _autoScrollDir = direction;
    _isAutoScrollSpeedAttenuated = true;
    _autoScrollOriginalSpeed = speed;
    _autoScroll = true;
    _autoScrollAcceleration = kInertiaAcceleration;
}

void ScrollView::stopAutoScrollChildren()
{
    // Direction and acceleration are left as they were; the next start sets them again.
    _autoScroll = false;
    _autoScrollAddUpTime = 0.0f;
    _autoScrollOriginalSpeed = 0.0f;
}

void ScrollView::autoScrollChildren(float dt)
{
    const float lastTime = _autoScrollAddUpTime;
    _autoScrollAddUpTime += dt;
    bool goOn = true;
    if (_isAutoScrollSpeedAttenuated) {
        const float nowSpeed = _autoScrollOriginalSpeed + _autoScrollAcceleration * _autoScrollAddUpTime;
        // The frame whose end speed is zero or less moves nothing.
        if (nowSpeed <= 0.0f) {
            goOn = false;
        } else {
            // The distance travelled in this frame at a constant deceleration.
            const float offset = (_autoScrollOriginalSpeed + _autoScrollAcceleration * (lastTime * 2.0f + dt) / 2.0f) * dt;
            goOn = scrollChildren(offset * _autoScrollDir.x, offset * _autoScrollDir.y);
        }
    } else {
        float dx = _autoScrollDir.x * dt * _autoScrollOriginalSpeed;
        float dy = _autoScrollDir.y * dt * _autoScrollOriginalSpeed;
        if (_needCheckAutoScrollDestination) {
            // The destination trims the step first; the trimmed step still runs, so the final
            // frame lands on the destination before the scroll stops.
            const bool notReached = checkCustomScrollDestination(&dx, &dy);
            const bool scrolled = scrollChildren(dx, dy);
            goOn = notReached && scrolled;
        } else {
            goOn = scrollChildren(dx, dy);
        }
    }
    if (!goOn) {
        stopAutoScrollChildren();
        // A run that ended inside the bounce zone springs back, and because update handles bounce
        // after auto-scroll, the bounce starts moving in the same frame.
        checkNeedBounce();
    }
}

// The destination is a container position, so every test compares the container's position (its
// left and bottom edges) with it, whichever way the container moves.
bool ScrollView::checkCustomScrollDestination(float* dx, float* dy)
{
    const float left = _innerContainer->getLeftBoundary();
    const float bottom = _innerContainer->getBottomBoundary();
    // Single-axis modes take the sense from the scroll direction, BOTH from the step itself.
    // Moving left from a left edge at -100 toward -300 with dx = -250 reaches -350, so dx becomes
    // -200 and true is returned.
    auto reachedX = [&](bool forward) {
        if (forward ? left + *dx >= _autoScrollDestination.x : left + *dx <= _autoScrollDestination.x) {
            *dx = _autoScrollDestination.x - left;
            return true;
        }
        return false;
    };
    auto reachedY = [&](bool upward) {
        if (upward ? bottom + *dy >= _autoScrollDestination.y : bottom + *dy <= _autoScrollDestination.y) {
            *dy = _autoScrollDestination.y - bottom;
            return true;
        }
        return false;
    };
    switch (_direction) {
    case Direction::VERTICAL:
        return !reachedY(_autoScrollDir.y > 0.0f);
    case Direction::HORIZONTAL:
        return !reachedX(_autoScrollDir.x > 0.0f);
    case Direction::BOTH: {
        bool reached = false;
        if (*dx != 0.0f) {
            reached = reachedX(*dx > 0.0f) || reached;
        }
        if (*dy != 0.0f) {
            reached = reachedY(*dy > 0.0f) || reached;
        }
        return !reached;
    }
    default:
        return true;
    }
}

// ---- bounce ----

void ScrollView::checkBounceBoundary()
{
    // Each flag marks a gap between the container and a view edge, and each set flag emits its
    // SCROLL_TO event; the gaps are strict, so any bounce vector has nonzero length.
    const float bottom = _innerContainer->getBottomBoundary();
    _bottomBounceNeeded = bottom > _bottomBoundary;
    if (_bottomBounceNeeded) {
        processScrollEvent(EventType::SCROLL_TO_BOTTOM);
    }
    const float top = _innerContainer->getTopBoundary();
    _topBounceNeeded = top < _topBoundary;
    if (_topBounceNeeded) {
        processScrollEvent(EventType::SCROLL_TO_TOP);
    }
    const float right = _innerContainer->getRightBoundary();
    _rightBounceNeeded = right < _rightBoundary;
    if (_rightBounceNeeded) {
        processScrollEvent(EventType::SCROLL_TO_RIGHT);
    }
    const float left = _innerContainer->getLeftBoundary();
    _leftBounceNeeded = left > _leftBoundary;
    if (_leftBounceNeeded) {
        processScrollEvent(EventType::SCROLL_TO_LEFT);
    }
}

bool ScrollView::checkNeedBounce()
{
    // With bouncing off nothing springs back and false is returned, which leaves endRecordSlide
    // free to start inertia.
    if (!_bounceEnabled) {
        return false;
    }
    checkBounceBoundary();
    const float width = _contentSize.width;
    const float height = _contentSize.height;
    const float left = _innerContainer->getLeftBoundary();
    const float right = _innerContainer->getRightBoundary();
    const float top = _innerContainer->getTopBoundary();
    const float bottom = _innerContainer->getBottomBoundary();
    Vec2 target;
    Vec2 from;
    // Corners first, then single edges. A top edge at 250 in a 300-high view with a left edge at
    // 40 gives target (0, 300) and from (40, 250), a bounce of (-40, 50); the top edge alone gives
    // (0, 50).
    if (_topBounceNeeded && _leftBounceNeeded) {
        target = Vec2(0.0f, height);
        from = Vec2(left, top);
    } else if (_topBounceNeeded && _rightBounceNeeded) {
        target = Vec2(width, height);
        from = Vec2(right, top);
    } else if (_bottomBounceNeeded && _leftBounceNeeded) {
        target = Vec2(0.0f, 0.0f);
        from = Vec2(left, bottom);
    } else if (_bottomBounceNeeded && _rightBounceNeeded) {
        target = Vec2(width, 0.0f);
        from = Vec2(right, bottom);
    } else if (_topBounceNeeded) {
        target = Vec2(0.0f, height);
        from = Vec2(0.0f, top);
    } else if (_bottomBounceNeeded) {
        target = Vec2(0.0f, 0.0f);
        from = Vec2(0.0f, bottom);
    } else if (_leftBounceNeeded) {
        target = Vec2(0.0f, 0.0f);
        from = Vec2(left, 0.0f);
    } else if (_rightBounceNeeded) {
        target = Vec2(width, 0.0f);
        from = Vec2(right, 0.0f);
    } else {
        return false;
    }
    startBounceChildren(target - from);
    return true;
}

void ScrollView::startBounceChildren(const Vec2& scrollVector)
{
    _bounceDir = scrollVector.getNormalized();
    // Constant speed over the bounce time: a bounce of 50 points moves at 50 / 0.2 = 250 points
    // per second.
    _bounceOriginalSpeed = scrollVector.length() / kBounceSeconds;
    _bouncing = true;
}

void ScrollView::stopBounceChildren()
{
    _bouncing = false;
    _bounceOriginalSpeed = 0.0f;
    _leftBounceNeeded = false;
    _rightBounceNeeded = false;
    _topBounceNeeded = false;
    _bottomBounceNeeded = false;
}

void ScrollView::bounceChildren(float dt)
{
    // A zero speed ends the bounce and clears every edge flag.
    if (_bounceOriginalSpeed <= 0.0f) {
        stopBounceChildren();
        return;
    }
    const float dx = _bounceDir.x * dt * _bounceOriginalSpeed;
    const float dy = _bounceOriginalSpeed * (_bounceDir.y * dt);
    // The bounce ends in the frame in which a view edge is reached.
    if (!bounceScrollChildren(dx, dy)) {
        stopBounceChildren();
    }
}

// A bounce stops at the view's own edges, never at the bounce limits, and emits no scrolling event.
bool ScrollView::bounceScrollChildren(float dx, float dy)
{
    // A zero step counts as unclamped, so the bounce stays active.
    if (dx == 0.0f && dy == 0.0f) {
        return true;
    }
    float movedX = dx;
    float movedY = dy;
    bool clamped = false;
    if (dx > 0.0f) {
        const float right = _innerContainer->getRightBoundary();
        if (right + dx >= _rightBoundary) {
            // The step is cut to land exactly on the view edge, and that edge's BOUNCE event is
            // emitted.
            movedX = _rightBoundary - right;
            processScrollEvent(EventType::BOUNCE_RIGHT);
            clamped = true;
        }
    } else if (dx < 0.0f) {
        const float left = _innerContainer->getLeftBoundary();
        if (left + dx <= _leftBoundary) {
            movedX = _leftBoundary - left;
            processScrollEvent(EventType::BOUNCE_LEFT);
            clamped = true;
        }
    }
    if (dy > 0.0f) {
        const float top = _innerContainer->getTopBoundary();
        if (top + dy >= _topBoundary) {
            movedY = _topBoundary - top;
            processScrollEvent(EventType::BOUNCE_TOP);
            clamped = true;
        }
    } else if (dy < 0.0f) {
        const float bottom = _innerContainer->getBottomBoundary();
        if (bottom + dy <= _bottomBoundary) {
            movedY = _bottomBoundary - bottom;
            processScrollEvent(EventType::BOUNCE_BOTTOM);
            clamped = true;
        }
    }
    moveChildren(movedX, movedY);
    return !clamped;
}

void ScrollView::update(float dt)
{
    // An event callback may remove the view (and so release it): it stays alive until done.
    retain();
    if (_autoScroll) {
        autoScrollChildren(dt);
    }
    if (_bouncing) {
        bounceChildren(dt);
    }
    if (_pressed) {
        // The press duration feeds the flick speed in endRecordSlide.
        _slidTime += dt;
    }
    release();
}

// ---- touch ----

// The touch callback or an event callback may remove the view (and so release it) while a touch
// handler runs: each handler keeps it alive until done.

bool ScrollView::onTouchBegan(Touch* touch, Event* event)
{
    retain();
    const bool pass = Layout::onTouchBegan(touch, event);
    // The press logic runs only when the base handler set _hitted and no inner widget is relaying
    // this touch.
    if (!_isInterceptTouch && _hitted) {
        handlePressLogic(touch);
    }
    release();
    return pass;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event)
{
    retain();
    Layout::onTouchMoved(touch, event);
    if (!_isInterceptTouch) {
        handleMoveLogic(touch);
    }
    release();
}

void ScrollView::onTouchEnded(Touch* touch, Event* event)
{
    retain();
    Layout::onTouchEnded(touch, event);
    if (!_isInterceptTouch) {
        handleReleaseLogic(touch);
    }
    // Clearing the flag lets the next touch reach the view's own logic.
    _isInterceptTouch = false;
    release();
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event)
{
    retain();
    Layout::onTouchCancelled(touch, event);
    if (!_isInterceptTouch) {
        // The widget records no position for a cancelled touch; a flick measured from the end of an
        // earlier touch would send the container off at full speed.
        _touchEndPosition = touch->getLocation();
        handleReleaseLogic(touch);
    }
    _isInterceptTouch = false;
    release();
}

void ScrollView::handlePressLogic(Touch* /*touch*/)
{
    // A new press halts any running auto-scroll or bounce, and the press clock restarts.
    stopAutoScrollChildren();
    stopBounceChildren();
    _slidTime = 0.0f;
    _pressed = true;
}

void ScrollView::handleMoveLogic(Touch* touch)
{
    // Both points are converted to the view's space, so each move scrolls by the finger's travel
    // since the previous event; the step's result is ignored.
    const Vec2 delta = convertToNodeSpace(touch->getLocation()) - convertToNodeSpace(touch->getPreviousLocation());
    switch (_direction) {
    case Direction::VERTICAL:
        scrollChildren(0.0f, delta.y);
        break;
    case Direction::HORIZONTAL:
        scrollChildren(delta.x, 0.0f);
        break;
    case Direction::BOTH:
        scrollChildren(delta.x, delta.y);
        break;
    default:
        break;
    }
}

void ScrollView::handleReleaseLogic(Touch* /*touch*/)
{
    endRecordSlide();
    _pressed = false;
}

void ScrollView::endRecordSlide()
{
    // A needed bounce takes priority over inertia.
    if (checkNeedBounce()) {
        return;
    }
    // Inertia needs the press to have lasted longer than 0.016 s.
    if (!_inertiaScrollEnabled || _slidTime <= kMinInertiaSlideSeconds) {
        return;
    }
    const Vec2 began = convertToNodeSpace(_touchBeganPosition);
    const Vec2 ended = convertToNodeSpace(_touchEndPosition);
    float distance = 0.0f;
    Vec2 direction;
    switch (_direction) {
    case Direction::VERTICAL:
        distance = ended.y - began.y;
        direction = distance < 0.0f ? kInertiaDown : kInertiaUp;
        break;
    case Direction::HORIZONTAL:
        distance = ended.x - began.x;
        direction = distance < 0.0f ? kInertiaLeft : kInertiaRight;
        break;
    case Direction::BOTH: {
        const Vec2 travel = ended - began;
        distance = travel.length();
        direction = travel.getNormalized();
        break;
    }
    default:
        break;
    }
    // Whole-touch distance over press time, capped at the maximum speed: 300 points in 0.5 s gives
    // 600 points per second, which then runs 0.6 s and about 180 points. For NONE the distance is
    // 0, so the speed is 0 and the run stops in its first frame.
    const double speed = std::min(std::fabs(static_cast<double>(distance)) / static_cast<double>(_slidTime),
                                  static_cast<double>(kMaxInertiaSpeed));
    startAttenuatingAutoScroll(direction, static_cast<float>(speed));
    _slidTime = 0.0f;
}

void ScrollView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch)
{
    // A callback may remove the view, or the touched widget inside it; the handler of that widget still
    // runs after we return, so both live on until the current frame's pool is drained.
    retain();
    autorelease();
    sender->retain();
    sender->autorelease();

    const Vec2 location = touch->getLocation();
    switch (event) {
    case TouchEventType::BEGAN:
        // While set, the view's own touch handlers skip their logic for this touch, which the
        // inner widget relays here.
        _isInterceptTouch = true;
        _touchBeganPosition = location;
        handlePressLogic(touch);
        break;
    case TouchEventType::MOVED:
        _touchMovePosition = location;
        // A short wobble leaves the press with the widget; a real drag scrolls and takes it away.
        if (sender->getTouchBeganPosition().distance(location) > _childFocusCancelOffset) {
            sender->setHighlighted(false);
            handleMoveLogic(touch);
        }
        break;
    case TouchEventType::ENDED:
    case TouchEventType::CANCELED:
        _touchEndPosition = location;
        handleReleaseLogic(touch);
        // If the widget does not swallow touches, the flag stays set until the view's own
        // onTouchEnded or onTouchCancelled clears it.
        if (sender->isSwallowTouches()) {
            _isInterceptTouch = false;
        }
        break;
    }
}

// ---- events ----

void ScrollView::processScrollEvent(EventType event)
{
    // A callback may remove the view, and every path that reports an event (a step, a clamp, a
    // programmed scroll that runs at once, a size change, a touch) goes on using it after the report:
    // the view lives on until the current frame's pool is drained.
    retain();
    autorelease();
    if (_scrollViewEventCallback) {
        // Both callbacks get each event; the second receives its integer value.
        _scrollViewEventCallback(this, event);
    }
    if (_eventCallback) {
        _eventCallback(this, static_cast<int>(event));
    }
}

// ---- copies and focus ----

void ScrollView::copySpecialProperties(Widget* widget)
{
    // A model that is not a ScrollView is ignored completely, including the base properties.
    auto* model = dynamic_cast<ScrollView*>(widget);
    if (model == nullptr) {
        return;
    }
    Layout::copySpecialProperties(widget);
    // Comes after the base properties because the size is raised to the view's current size.
    setInnerContainerSize(model->getInnerContainerSize());
    setDirection(model->_direction);
    setBounceEnabled(model->_bounceEnabled);
    setInertiaScrollEnabled(model->_inertiaScrollEnabled);
    _scrollViewEventCallback = model->_scrollViewEventCallback;
    _eventCallback = model->_eventCallback;
}

void ScrollView::copyClonedWidgetChildren(Widget* model)
{
    // A ScrollView model answers with its container's children; only widgets are cloned, and each
    // clone goes into this view's container.
    for (Node* child : model->getChildren()) {
        if (auto* widget = dynamic_cast<Widget*>(child)) {
            addChild(widget->clone());
        }
    }
}

Widget* ScrollView::findNextFocusedWidget(FocusDirection direction, Widget* current)
{
    const Type type = getLayoutType();
    // For vertical and horizontal layouts the container searches its own children; any other type
    // falls back to the plain widget search.
    if (type == Type::VERTICAL || type == Type::HORIZONTAL) {
        return _innerContainer->findNextFocusedWidget(direction, current);
    }
    return Widget::findNextFocusedWidget(direction, current);
}

}  // namespace ui
}  // namespace reef
