/*
 * A clipped, scrollable and zoomable layer: content lives in a container node whose position is
 * the scroll offset, and each child added to the view is moved into that container. One finger
 * drags the container, damped beyond its limits, and a release starts a per-frame deceleration
 * that ends with an animated return inside the limits. Two fingers scale the container. Offsets
 * change through setContentOffset, which clamps when bouncing is off and notifies the delegate.
 * Render commands queued around the children set and restore a scissor rectangle matching the
 * view's screen rectangle.
 */
#include "extension/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/ActionManager.h"
#include "2d/ActionMove.h"
#include "2d/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Touch.h"
#include "director/Director.h"
#include "platform/Device.h"
#include "platform/GLView.h"
#include "renderer/GL.h"
#include "renderer/Renderer.h"

namespace reef {
namespace extension {

namespace {

// The view that a plain init gives, in points.
constexpr float kDefaultViewSide = 200.0f;
// Touches the list has room for from the start.
constexpr size_t kReservedTouches = 15;
// More touches than this in progress and a new one is not claimed.
constexpr size_t kMaxTouches = 2;

}  // namespace

ScrollView::ScrollView() = default;

// Stops a running animated scroll and releases the sequence it retained, so that the action does
// not outlive the view.
ScrollView::~ScrollView() { forgetAnimatedScroll(true); }

ScrollView* ScrollView::create()
{
    auto* view = new ScrollView();
    if (view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

ScrollView* ScrollView::create(Size size, Node* container)
{
    auto* view = new ScrollView();
    if (view->initWithViewSize(size, container)) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

// A 200 by 200 point view with a container of its own.
bool ScrollView::init() { return initWithViewSize(Size(kDefaultViewSide, kDefaultViewSide), nullptr); }

// A caller's container is used as given. The default one is anchored at its lower-left corner, so
// its position is the offset of that corner from the view's origin.
bool ScrollView::initWithViewSize(Size size, Node* container)
{
    if (!Layer::init()) {
        return false;
    }
    _container = container;
    if (_container == nullptr) {
        _container = Layer::create();
        _container->setIgnoreAnchorPointForPosition(false);
        _container->setAnchorPoint(Vec2(0.0f, 0.0f));
    }
    _viewSize = size;
    // Node::setContentSize is called directly because ScrollView::setContentSize sizes the
    // container, not the view.
    Node::setContentSize(size);

    setTouchEnabled(true);
    _touches.reserve(kReservedTouches);

    _delegate = nullptr;
    _bounceable = true;
    _clippingToBounds = true;
    _direction = Direction::BOTH;
    _container->setPosition(Vec2(0.0f, 0.0f));
    _touchLength = 0.0f;
    // The container itself takes the Layer branch of addChild; any other child goes into the
    // container.
    addChild(_container);
    _minScale = _maxScale = 1.0f;
    return true;
}

// An existing listener is removed first, so enabling twice never registers two. Disabling drops
// the touch list and drag flags, so a half-finished gesture does not resume later.
void ScrollView::setTouchEnabled(bool enabled)
{
    if (_scrollTouchListener != nullptr) {
        _eventDispatcher->removeEventListener(_scrollTouchListener);
        _scrollTouchListener = nullptr;
    }
    if (enabled) {
        _scrollTouchListener = EventListenerTouchOneByOne::create();
        _scrollTouchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        _scrollTouchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        _scrollTouchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        _scrollTouchListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        _eventDispatcher->addEventListenerWithSceneGraphPriority(_scrollTouchListener, this);
    } else {
        _dragging = false;
        _touchMoved = false;
        _touches.clear();
    }
}

void ScrollView::setDirection(Direction direction) { _direction = direction; }

// The tween's value is used as the zoom scale.
void ScrollView::updateTweenAction(float value, const std::string& /*key*/) { setZoomScale(value); }

Vec2 ScrollView::getContentOffset() const { return _container->getPosition(); }

// Clamping example: with a view 200 wide and a container 500 wide, x ranges from -300 to 0 and
// -350 becomes -300. With a container 100 wide, the limits are 100 and 0, and any x becomes 100.
void ScrollView::setContentOffset(Vec2 offset, bool animated)
{
    if (animated) {
        setContentOffsetInDuration(offset, kAnimationDuration);
        return;
    }
    if (!_bounceable) {
        const Vec2 minOffset = minContainerOffset();
        const Vec2 maxOffset = maxContainerOffset();
        // Upper bound first, so that the lower one wins when the container is the smaller one.
        offset.x = std::max(minOffset.x, std::min(maxOffset.x, offset.x));
        offset.y = std::max(minOffset.y, std::min(maxOffset.y, offset.y));
    }
    _container->setPosition(offset);
    if (_delegate != nullptr) {
        _delegate->scrollViewDidScroll(this);
    }
}

void ScrollView::setContentOffsetInDuration(Vec2 offset, float duration)
{
    // A new animated scroll replaces one still running: two moves on the container would add up and
    // overshoot, and the first one's end would stop the notifications while the second still moves.
    forgetAnimatedScroll(true);
    // The MoveTo is followed by a callback that marks the scroll finished. The sequence is
    // retained so that forgetAnimatedScroll can still stop it later, and performedAnimatedScroll
    // is scheduled to notify the delegate each frame while it runs.
    auto* scroll = MoveTo::create(duration, offset);
    auto* expire = CallFuncN::create([this](Node* node) { stoppedAnimatedScroll(node); });
    _animatedScroll = Sequence::create(scroll, expire, nullptr);
    _animatedScroll->retain();
    _container->runAction(_animatedScroll);
    schedule(REEF_SCHEDULE_SELECTOR(ScrollView::performedAnimatedScroll));
}

// stop is false when the sequence ended by itself and is already done; then only the reference
// taken in setContentOffsetInDuration is dropped.
void ScrollView::forgetAnimatedScroll(bool stop)
{
    if (_animatedScroll == nullptr) {
        return;
    }
    // The container and the view share the director's action manager.
    if (stop && _actionManager != nullptr) {
        _actionManager->removeAction(_animatedScroll);
    }
    _animatedScroll->release();
    _animatedScroll = nullptr;
}

// The container's lower-left corner may not pass the view's origin towards the right or upwards.
Vec2 ScrollView::maxContainerOffset() { return Vec2(0.0f, 0.0f); }

// The view size minus the scaled container size: a view 200 high with a container 500 high scaled
// by 2 gives a lowest y of 200 - 1000 = -800.
Vec2 ScrollView::minContainerOffset()
{
    return Vec2(_viewSize.width - _container->getContentSize().width * _container->getScaleX(),
                _viewSize.height - _container->getContentSize().height * _container->getScaleY());
}

void ScrollView::updateInset()
{
    if (_container == nullptr) {
        return;
    }
    // The bounce limits lie a kInsetRatio share of the view's size beyond the hard limits;
    // deaccelerateScrolling stops at them when bouncing is on.
    const Vec2 margin(_viewSize.width * kInsetRatio, _viewSize.height * kInsetRatio);
    _maxInset = maxContainerOffset() + margin;
    _minInset = minContainerOffset() - margin;
}

// Sizes the scrolled content, not the view, and recomputes the bounce limits from the new size.
void ScrollView::setContentSize(const Size& size)
{
    if (_container != nullptr) {
        _container->setContentSize(size);
        updateInset();
    }
}

const Size& ScrollView::getContentSize() const
{
    return _container != nullptr ? _container->getContentSize() : Node::getContentSize();
}

void ScrollView::addChild(Node* child, int zOrder, int tag)
{
    if (_container != child) {
        _container->addChild(child, zOrder, tag);
    } else {
        Layer::addChild(child, zOrder, tag);
    }
}

void ScrollView::addChild(Node* child, int zOrder, const std::string& name)
{
    if (_container != child) {
        _container->addChild(child, zOrder, name);
    } else {
        Layer::addChild(child, zOrder, name);
    }
}

float ScrollView::getZoomScale() const { return _container->getScale(); }

void ScrollView::setZoomScale(float scale)
{
    if (_container->getScale() == scale) {
        return;
    }
    Vec2 center;
    // Without a pinch in progress the view's centre is kept still; during a pinch, _touchPoint set
    // by onTouchBegan is used instead.
    if (_touchLength == 0.0f) {
        center = convertToWorldSpace(Vec2(_viewSize.width * 0.5f, _viewSize.height * 0.5f));
    } else {
        center = _touchPoint;
    }
    // The centre is taken into container space before scaling and back out after. drift is how far
    // the scale moved that point on screen, and shifting the offset by it puts the point back.
    const Vec2 oldCenter = _container->convertToNodeSpace(center);
    // The scale is clamped to [_minScale, _maxScale], which init sets to 1 and 1.
    _container->setScale(std::max(_minScale, std::min(_maxScale, scale)));
    const Vec2 newCenter = _container->convertToWorldSpace(oldCenter);
    const Vec2 drift = center - newCenter;
    // The zoom is reported before the offset correction; setContentOffset then reports the scroll.
    if (_delegate != nullptr) {
        _delegate->scrollViewDidZoom(this);
    }
    setContentOffset(_container->getPosition() + drift);
}

// Only the axes the direction allows are brought within the hard limits. The container is moved,
// and the delegate told, only when a coordinate changed: a y of 30 with a maximum of 0 becomes 0.
void ScrollView::relocateContainer(bool animated)
{
    const Vec2 oldPoint = _container->getPosition();
    const Vec2 minOffset = minContainerOffset();
    const Vec2 maxOffset = maxContainerOffset();
    float newX = oldPoint.x;
    float newY = oldPoint.y;
    if (_direction == Direction::BOTH || _direction == Direction::HORIZONTAL) {
        newX = std::min(std::max(newX, minOffset.x), maxOffset.x);
    }
    if (_direction == Direction::BOTH || _direction == Direction::VERTICAL) {
        newY = std::max(std::min(newY, maxOffset.y), minOffset.y);
    }
    if (newX != oldPoint.x || newY != oldPoint.y) {
        setContentOffset(Vec2(newX, newY), animated);
    }
}

// Runs each frame after a drag ends. Touching again to drag unschedules it, and the first frame
// after that stops here.
void ScrollView::deaccelerateScrolling(float /*dt*/)
{
    if (_dragging) {
        unschedule(REEF_SCHEDULE_SELECTOR(ScrollView::deaccelerateScrolling));
        return;
    }
    // Each frame adds the last step and then shrinks it by kDeaccelerateFactor, so with a factor
    // f, step n is the release step times f to the power n.
    _container->setPosition(_container->getPosition() + _scrollDistance);
    const Vec2 maxLimit = _bounceable ? _maxInset : maxContainerOffset();
    const Vec2 minLimit = _bounceable ? _minInset : minContainerOffset();
    const float newX = _container->getPositionX();
    const float newY = _container->getPositionY();

    _scrollDistance = _scrollDistance * kDeaccelerateFactor;
    setContentOffset(Vec2(newX, newY));

    // Deceleration ends when both step components fall to kDeaccelerateMinDistance or below, or
    // when the position reaches a bounce limit (a hard limit when bouncing is off); the container
    // is then animated back inside the hard limits.
    if ((std::fabs(_scrollDistance.x) <= kDeaccelerateMinDistance &&
         std::fabs(_scrollDistance.y) <= kDeaccelerateMinDistance) ||
        newY >= maxLimit.y || newY <= minLimit.y || newX >= maxLimit.x || newX <= minLimit.x) {
        unschedule(REEF_SCHEDULE_SELECTOR(ScrollView::deaccelerateScrolling));
        relocateContainer(true);
    }
}

// Reports the offset each frame while the animated scroll runs; a drag unschedules these reports,
// though the move itself keeps running.
void ScrollView::performedAnimatedScroll(float /*dt*/)
{
    if (_dragging) {
        unschedule(REEF_SCHEDULE_SELECTOR(ScrollView::performedAnimatedScroll));
        return;
    }
    if (_delegate != nullptr) {
        _delegate->scrollViewDidScroll(this);
    }
}

// Called by the sequence's last action: the sequence has finished, so it is only released, and the
// delegate gets a final report.
void ScrollView::stoppedAnimatedScroll(Node* /*node*/)
{
    forgetAnimatedScroll(false);
    unschedule(REEF_SCHEDULE_SELECTOR(ScrollView::performedAnimatedScroll));
    if (_delegate != nullptr) {
        _delegate->scrollViewDidScroll(this);
    }
}

// Walks from this view up to the root; any hidden node on the way makes the view count as hidden
// for touches.
bool ScrollView::hasVisibleParents() const
{
    for (const Node* node = this; node != nullptr; node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
    }
    return true;
}

// The view's rectangle on screen, from its world origin and the product of the scales of the view
// and all its ancestors.
Rect ScrollView::getViewRect()
{
    Vec2 screenPos = convertToWorldSpace(Vec2(0.0f, 0.0f));
    float scaleX = getScaleX();
    float scaleY = getScaleY();
    for (Node* p = _parent; p != nullptr; p = p->getParent()) {
        scaleX *= p->getScaleX();
        scaleY *= p->getScaleY();
    }
    // A mirrored view starts at its other edge.
    if (scaleX < 0.0f) {
        screenPos.x += _viewSize.width * scaleX;
        scaleX = -scaleX;
    }
    if (scaleY < 0.0f) {
        screenPos.y += _viewSize.height * scaleY;
        scaleY = -scaleY;
    }
    return Rect(screenPos.x, screenPos.y, _viewSize.width * scaleX, _viewSize.height * scaleY);
}

// Runs as a render command before the children. When a scissor is already on, the view's rectangle
// is intersected with it, and the outer rectangle is kept for onAfterDraw. With no overlap, the
// outer scissor is left as it is.
void ScrollView::onBeforeDraw()
{
    if (!_clippingToBounds) {
        return;
    }
    // Cleared on every draw, so onAfterDraw restores an outer rectangle only when this draw saved
    // one.
    _scissorRestored = false;
    const Rect frame = getViewRect();
    GLView* glView = Director::getInstance()->getOpenGLView();
    if (glView == nullptr) {
        return;
    }
    if (glView->isScissorEnabled()) {
        _scissorRestored = true;
        _parentScissorRect = glView->getScissorRect();
        if (frame.intersectsRect(_parentScissorRect)) {
            const float x = std::max(frame.origin.x, _parentScissorRect.origin.x);
            const float y = std::max(frame.origin.y, _parentScissorRect.origin.y);
            const float xx = std::min(frame.origin.x + frame.size.width,
                                      _parentScissorRect.origin.x + _parentScissorRect.size.width);
            const float yy = std::min(frame.origin.y + frame.size.height,
                                      _parentScissorRect.origin.y + _parentScissorRect.size.height);
            glView->setScissorInPoints(x, y, xx - x, yy - y);
        }
    } else {
        glEnable(GL_SCISSOR_TEST);
        glView->setScissorInPoints(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
    }
}

// Runs after the children: it puts back the outer rectangle saved by onBeforeDraw, or turns
// scissoring off when onBeforeDraw turned it on.
void ScrollView::onAfterDraw()
{
    if (!_clippingToBounds) {
        return;
    }
    if (_scissorRestored) {
        GLView* glView = Director::getInstance()->getOpenGLView();
        if (glView != nullptr) {
            glView->setScissorInPoints(_parentScissorRect.origin.x, _parentScissorRect.origin.y,
                                       _parentScissorRect.size.width, _parentScissorRect.size.height);
        }
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

void ScrollView::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!isVisible() || !isVisitableByVisitingCamera()) {
        return;
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    // The view's model-view matrix is pushed so that children are drawn in its space and the
    // caller's matrix is restored at the end.
    _director->pushMatrix(Director::MATRIX_STACK_MODELVIEW);
    _director->loadMatrix(Director::MATRIX_STACK_MODELVIEW, _modelViewTransform);

    // The two commands bracket the children's commands at the same global z-order, so the scissor
    // covers exactly what this view draws.
    _beforeDrawCommand.init(_globalZOrder);
    _beforeDrawCommand.func = [this]() { onBeforeDraw(); };
    renderer->addCommand(&_beforeDrawCommand);

    // Children in their stored order: the negative z-orders, this node, then the rest.
    ssize_t i = 0;
    for (; i < _children.size(); ++i) {
        Node* child = _children.at(i);
        if (child->getLocalZOrder() >= 0) {
            break;
        }
        child->visit(renderer, _modelViewTransform, flags);
    }
    if (isVisitableByVisitingCamera()) {
        draw(renderer, _modelViewTransform, flags);
    }
    for (; i < _children.size(); ++i) {
        _children.at(i)->visit(renderer, _modelViewTransform, flags);
    }

    _afterDrawCommand.init(_globalZOrder);
    _afterDrawCommand.func = [this]() { onAfterDraw(); };
    renderer->addCommand(&_afterDrawCommand);

    _director->popMatrix(Director::MATRIX_STACK_MODELVIEW);
}

bool ScrollView::onTouchBegan(Touch* touch, Event* /*event*/)
{
    if (!hasVisibleParents()) {
        return false;
    }
    const Rect frame = getViewRect();
    // A touch is refused while the list holds more than kMaxTouches touches, once a drag has
    // moved, or when the touch falls outside the view's screen rectangle.
    if (_touches.size() > kMaxTouches || _touchMoved || !frame.containsPoint(touch->getLocation())) {
        return false;
    }
    if (std::find(_touches.begin(), _touches.end(), touch) == _touches.end()) {
        _touches.push_back(touch);
    }
    // The first touch starts a drag from its point; a second one turns the gesture into a pinch.
    // It records the midpoint and the finger distance in container space, and clears _dragging so
    // that one-finger scrolling stops.
    if (_touches.size() == 1) {
        _touchPoint = convertTouchToNodeSpace(touch);
        _touchMoved = false;
        _dragging = true;
        _scrollDistance = Vec2(0.0f, 0.0f);
        _touchLength = 0.0f;
    } else if (_touches.size() == 2) {
        _touchPoint = convertToNodeSpace((_touches[0]->getLocation() + _touches[1]->getLocation()) * 0.5f);
        _touchLength = _container->convertTouchToNodeSpace(_touches[0])
                           .distance(_container->convertTouchToNodeSpace(_touches[1]));
        _dragging = false;
    }
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event* /*event*/)
{
    if (!isVisible()) {
        return;
    }
    if (std::find(_touches.begin(), _touches.end(), touch) == _touches.end()) {
        return;
    }
    // One finger drags only while _dragging holds, so a finger left over from a pinch does not
    // scroll.
    if (_touches.size() == 1 && _dragging) {
        const Vec2 newPoint = convertTouchToNodeSpace(_touches[0]);
        Vec2 moveDistance = newPoint - _touchPoint;
        const Vec2 minOffset = minContainerOffset();
        const Vec2 maxOffset = maxContainerOffset();
        const float x = _container->getPositionX();
        const float y = _container->getPositionY();
        // Each axis whose position is already past a hard limit has its step scaled by
        // kBounceDamping, so the content lags behind the finger while outside.
        const bool outsideX = x < minOffset.x || x > maxOffset.x;
        const bool outsideY = y < minOffset.y || y > maxOffset.y;
        float distance = 0.0f;
        switch (_direction) {
        case Direction::VERTICAL:
            distance = moveDistance.y;
            if (outsideY) {
                moveDistance.y *= kBounceDamping;
            }
            break;
        case Direction::HORIZONTAL:
            distance = moveDistance.x;
            if (outsideX) {
                moveDistance.x *= kBounceDamping;
            }
            break;
        default:
            distance = moveDistance.length();
            if (outsideY) {
                moveDistance.y *= kBounceDamping;
            }
            if (outsideX) {
                moveDistance.x *= kBounceDamping;
            }
            break;
        }

        if (!_touchMoved) {
            GLView* glView = Director::getInstance()->getOpenGLView();
            // The move is turned into inches: a 10-point move with a GLView scale of 2 on a 320
            // DPI screen is 10 × 2 / 320 = 0.0625 inches, compared with kMoveThresholdInches.
            const float pointScale = glView != nullptr ? (glView->getScaleX() + glView->getScaleY()) / 2.0f : 1.0f;
            const float inches = distance * pointScale / static_cast<float>(Device::getDPI());
            if (std::fabs(inches) < kMoveThresholdInches) {
                return;
            }
            // The step that crosses the threshold only arms the drag.
            moveDistance = Vec2(0.0f, 0.0f);
        }

        _touchPoint = newPoint;
        _touchMoved = true;
        if (_direction == Direction::VERTICAL) {
            moveDistance = Vec2(0.0f, moveDistance.y);
        } else if (_direction == Direction::HORIZONTAL) {
            moveDistance = Vec2(moveDistance.x, 0.0f);
        }
        // The step is kept as the starting speed for deaccelerateScrolling after release.
        _scrollDistance = moveDistance;
        setContentOffset(_container->getPosition() + moveDistance);
    } else if (_touches.size() == 2 && !_dragging) {
        const float length = _container->convertTouchToNodeSpace(_touches[0])
                                 .distance(_container->convertTouchToNodeSpace(_touches[1]));
        // Two fingers that began on the same point give no ratio to zoom by.
        if (_touchLength != 0.0f) {
            // The zoom is scaled by the ratio of the finger distance now to the distance when the
            // second finger went down: 150 against 100 multiplies the current zoom by 1.5.
            setZoomScale(getZoomScale() * length / _touchLength);
        }
    }
}

void ScrollView::onTouchEnded(Touch* touch, Event* /*event*/)
{
    if (!isVisible()) {
        return;
    }
    auto it = std::find(_touches.begin(), _touches.end(), touch);
    if (it != _touches.end()) {
        // Deceleration starts only when the last finger of a moved drag lifts; a tap or the end of
        // a pinch does not start it.
        if (_touches.size() == 1 && _touchMoved) {
            schedule(REEF_SCHEDULE_SELECTOR(ScrollView::deaccelerateScrolling));
        }
        _touches.erase(it);
    }
    // With no finger left, the flags reset so that the next touch can start a new drag.
    if (_touches.empty()) {
        _dragging = false;
        _touchMoved = false;
    }
}

// A cancelled touch is dropped without starting deceleration.
void ScrollView::onTouchCancelled(Touch* touch, Event* /*event*/)
{
    if (!isVisible()) {
        return;
    }
    auto it = std::find(_touches.begin(), _touches.end(), touch);
    if (it != _touches.end()) {
        _touches.erase(it);
    }
    if (_touches.empty()) {
        _dragging = false;
        _touchMoved = false;
    }
}

}  // namespace extension
}  // namespace reef
