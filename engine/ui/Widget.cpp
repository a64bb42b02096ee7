/*
 * Implements the base UI widget: its brightness and highlight states, touch handling, flipped
 * scale, percent-based size and position, cloning, focus, and shader choice. A one-by-one touch
 * listener, created when touch is enabled, feeds onTouchBegan, Moved, Ended and Cancelled. Each
 * phase first passes the touch up the chain of widget parents through interceptTouchEvent and then
 * reports it to the user callbacks. Size and position are kept both as absolute values and as
 * fractions of the parent's size, and each setter recomputes the other form while the widget is
 * running. One static pointer, shared by every widget, records which widget has focus.
 */
#include "ui/Widget.h"

#include <new>

#include "2d/EventDispatcher.h"
#include "base/EventFocus.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Touch.h"
#include "director/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "ui/Layout.h"
#include "ui/LayoutComponent.h"

namespace reef {
namespace ui {

namespace {


// Greyed look: the sampled colour's luminance in all three channels.
const char* const kGrayVertexShader = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
#else
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
#endif
void main()
{
    gl_Position = RF_PMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

const char* const kGrayFragmentShader = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
void main(void)
{
    vec4 c = texture2D(RF_Texture0, v_texCoord);
    float gray = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
    gl_FragColor = vec4(gray, gray, gray, c.a);
}
)";

// Guards against a zero or negative parent size: ratio(50, 0) gives 0 rather than infinity.
float ratio(float part, float whole) { return whole > 0.0f ? part / whole : 0.0f; }

}  // namespace

Widget* Widget::s_focusedWidget = nullptr;

Widget::Widget() = default;

Widget::~Widget()
{
    // The listener is held both by the dispatcher and by this widget; it must be detached before
    // release, because its lambdas capture this.
    if (_touchListener != nullptr) {
        if (_eventDispatcher != nullptr) {
            _eventDispatcher->removeEventListener(_touchListener);
        }
        REEF_SAFE_RELEASE_NULL(_touchListener);
    }
    // The static focus pointer must not outlive the widget it points to.
    if (s_focusedWidget == this) {
        s_focusedWidget = nullptr;
    }
}

Widget* Widget::create()
{
    // Construction cannot throw; when init fails, the object is deleted and nullptr is returned.
    auto* widget = new (std::nothrow) Widget();
    if (widget != nullptr && widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

bool Widget::init()
{
    if (!ProtectedNode::init()) {
        return false;
    }
    // The renderers are built before setBright, because setBright calls the press-state hooks
    // immediately.
    initRenderer();
    setBright(true);
    // By default, a change of focus only updates the _focused flags and the static pointer,
    // through onFocusChange.
    onFocusChanged = [this](Widget* lost, Widget* got) { onFocusChange(lost, got); };
    onNextFocusedWidget = nullptr;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    ignoreContentAdaptWithSize(true);
    return true;
}

void Widget::onEnter()
{
    // Percent sizes and positions are resolved against the parent each time the widget joins a
    // running scene, unless a layout component handles layout.
    if (!_usingLayoutComponent) {
        updateSizeAndPosition(parentSizeForPercent());
    }
    ProtectedNode::onEnter();
}

void Widget::onExit()
{
    // An update scheduled by a subclass, such as the text field's frame polling, stops when the
    // widget leaves the scene.
    unscheduleUpdate();
    ProtectedNode::onExit();
}

void Widget::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible && isVisitableByVisitingCamera()) {
        return;
    }
    // Renderers are re-fitted just before drawing, so that many size changes in one frame cost a
    // single adaptation.
    adaptRenderers();
    ProtectedNode::visit(renderer, parentTransform, parentFlags);
}

// ---- state ----

void Widget::setBright(bool bright)
{
    _bright = bright;
    // Turning bright on always resets the style to NORMAL and calls the normal hook, even when it
    // was already bright.
    if (_bright) {
        _brightStyle = BrightStyle::NORMAL;
        onPressStateChangedToNormal();
    } else {
        onPressStateChangedToDisabled();
    }
}

void Widget::setHighlighted(bool highlight)
{
    // Repeated calls with the same value do nothing, so onTouchMoved can call this for every move
    // without re-running the hooks.
    if (highlight == _highlight) {
        return;
    }
    _highlight = highlight;
    if (_bright) {
        if (_highlight) {
            if (_brightStyle != BrightStyle::HIGHLIGHT) {
                _brightStyle = BrightStyle::HIGHLIGHT;
                onPressStateChangedToPressed();
            }
        } else if (_brightStyle != BrightStyle::NORMAL) {
            _brightStyle = BrightStyle::NORMAL;
            onPressStateChangedToNormal();
        }
    } else {
        // A widget that is not bright calls the disabled hook on every highlight change.
        onPressStateChangedToDisabled();
    }
}

// ---- touch ----

void Widget::setTouchEnabled(bool enabled)
{
    if (enabled == _touchEnabled) {
        return;
    }
    _touchEnabled = enabled;
    if (_touchEnabled) {
        // The listener swallows touches, so a touch that this widget claims is not also delivered
        // to listeners beneath it.
        _touchListener = EventListenerTouchOneByOne::create();
        REEF_SAFE_RETAIN(_touchListener);
        _touchListener->setSwallowTouches(true);
        _touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        _touchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        _touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        _touchListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        // The scene-graph priority ties the listener's order to this node's position in the tree.
        _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
    } else {
        _eventDispatcher->removeEventListener(_touchListener);
        REEF_SAFE_RELEASE_NULL(_touchListener);
    }
}

bool Widget::isSwallowTouches() const { return _touchListener != nullptr && _touchListener->isSwallowTouches(); }

void Widget::addTouchEventListener(Ref* target, SEL_TouchEvent selector)
{
    _touchEventListener = target;
    _touchEventSelector = selector;
}

bool Widget::hitTest(const Vec2& worldPoint) const
{
    const Vec2 local = convertToNodeSpace(worldPoint);
    // Hit-testing uses the untransformed content rectangle in local space: with a content size of
    // 100x40, a world point that maps to (50, 20) hits.
    return Rect(0.0f, 0.0f, _contentSize.width, _contentSize.height).containsPoint(local);
}

bool Widget::isClippingParentContainsPoint(const Vec2& worldPoint)
{
    // _affectByClipping records whether any clipping Layout lies above this widget.
    _affectByClipping = false;
    Layout* clippingParent = nullptr;
    for (Widget* parent = getWidgetParent(); parent != nullptr; parent = parent->getWidgetParent()) {
        auto* layout = dynamic_cast<Layout*>(parent);
        if (layout != nullptr && layout->isClippingEnabled()) {
            clippingParent = layout;
            break;
        }
    }
    if (clippingParent == nullptr) {
        return true;
    }
    _affectByClipping = true;
    // A point must lie inside every clipping ancestor; the recursion continues from each clipping
    // layout to the next one above it.
    if (!clippingParent->hitTest(worldPoint)) {
        return false;
    }
    return clippingParent->isClippingParentContainsPoint(worldPoint);
}

bool Widget::onTouchBegan(Touch* touch, Event* /*event*/)
{
    _hitted = false;
    // A widget is considered only if it is visible and enabled, every widget ancestor is enabled,
    // and every node ancestor is visible.
    bool considered = isVisible() && isEnabled();
    for (Widget* ancestor = getAncestorWidget(this); considered && ancestor != nullptr;
         ancestor = getAncestorWidget(ancestor)) {
        considered = ancestor->isEnabled();
    }
    for (Node* node = getParent(); considered && node != nullptr; node = node->getParent()) {
        considered = node->isVisible();
    }
    if (considered) {
        _touchBeganPosition = touch->getLocation();
        // The clip check runs only after the widget's own rectangle has been hit.
        _hitted = hitTest(_touchBeganPosition) && isClippingParentContainsPoint(_touchBeganPosition);
    }
    if (!_hitted) {
        return false;
    }
    // The order is highlight, then let the parents see the touch, then the user callbacks for
    // BEGAN.
    setHighlighted(true);
    propagateTouchEvent(TouchEventType::BEGAN, this, touch);
    pushDownEvent();
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event* /*event*/)
{
    _touchMovePosition = touch->getLocation();
    // The highlight follows the finger: it is lost while the finger is outside and comes back when
    // it returns.
    setHighlighted(hitTest(_touchMovePosition));
    propagateTouchEvent(TouchEventType::MOVED, this, touch);
    moveEvent();
}

void Widget::onTouchEnded(Touch* touch, Event* /*event*/)
{
    // A parent told of the touch, or a callback, may remove this widget: it stays alive until done.
    retain();
    _touchEndPosition = touch->getLocation();
    propagateTouchEvent(TouchEventType::ENDED, this, touch);
    // The highlight is read before it is cleared: a touch that ends inside gives ENDED plus the
    // click callback, and one that ends outside gives CANCELED.
    const bool highlighted = _highlight;
    setHighlighted(false);
    if (highlighted) {
        releaseUpEvent();
    } else {
        cancelUpEvent();
    }
    release();
}

void Widget::onTouchCancelled(Touch* touch, Event* /*event*/)
{
    setHighlighted(false);
    // A scrolling container above took part in this touch through the earlier phases; it must hear the
    // end of it too, or it stays pressed and keeps intercepting the next touches.
    propagateTouchEvent(TouchEventType::CANCELED, this, touch);
    cancelUpEvent();
}

void Widget::propagateTouchEvent(TouchEventType event, Widget* sender, Touch* touch)
{
    // With propagation off, parents never see this widget's touches.
    if (!_propagateTouchEvents) {
        return;
    }
    if (Widget* parent = getWidgetParent()) {
        // Only the direct widget parent is told; the base interceptTouchEvent passes it on up, and
        // containers can override it to act on the touch.
        parent->interceptTouchEvent(event, sender, touch);
    }
}

void Widget::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch)
{
    if (Widget* parent = getWidgetParent()) {
        parent->interceptTouchEvent(event, sender, touch);
    }
}

namespace {

// Reports one phase to both callback forms, keeping the widget alive in case a callback removes it.
void report(Widget* widget, const Widget::ccWidgetTouchCallback& callback, Ref* target,
            Widget::SEL_TouchEvent selector, Widget::TouchEventType phase)
{
    if (callback) {
        callback(widget, phase);
    }
    if (target != nullptr && selector != nullptr) {
        (target->*selector)(widget, phase);
    }
}

}  // namespace

void Widget::pushDownEvent()
{
    retain();
    // Each phase is reported to the std::function callback and then to the target/selector pair,
    // if both are set.
    report(this, _touchEventCallback, _touchEventListener, _touchEventSelector, TouchEventType::BEGAN);
    release();
}

void Widget::moveEvent()
{
    retain();
    report(this, _touchEventCallback, _touchEventListener, _touchEventSelector, TouchEventType::MOVED);
    release();
}

void Widget::releaseUpEvent()
{
    retain();
    report(this, _touchEventCallback, _touchEventListener, _touchEventSelector, TouchEventType::ENDED);
    if (_clickEventListener) {
        // The click callback runs only on a touch that ends inside the widget, after the ENDED
        // report.
        _clickEventListener(this);
    }
    release();
}

void Widget::cancelUpEvent()
{
    retain();
    report(this, _touchEventCallback, _touchEventListener, _touchEventSelector, TouchEventType::CANCELED);
    release();
}

// ---- flipping and scale ----

void Widget::setFlippedX(bool flippedX)
{
    // The flip is stored as the sign of the underlying scale. The visible scale is read before the
    // flag changes and written back after it, so a scale of 2 becomes -2 underneath, while
    // getScaleX still returns 2.
    const float scale = getScaleX();
    _flippedX = flippedX;
    setScaleX(scale);
}

void Widget::setFlippedY(bool flippedY)
{
    const float scale = getScaleY();
    _flippedY = flippedY;
    setScaleY(scale);
}

void Widget::setScaleX(float scaleX) { ProtectedNode::setScaleX(_flippedX ? -scaleX : scaleX); }

float Widget::getScaleX() const
{
    const float scale = ProtectedNode::getScaleX();
    // Undoes the stored sign, so callers always see the scale they set.
    return _flippedX ? -scale : scale;
}

void Widget::setScaleY(float scaleY) { ProtectedNode::setScaleY(_flippedY ? -scaleY : scaleY); }

float Widget::getScaleY() const
{
    const float scale = ProtectedNode::getScaleY();
    return _flippedY ? -scale : scale;
}

void Widget::setScale(float scale)
{
    setScaleX(scale);
    setScaleY(scale);
    setScaleZ(scale);
}

void Widget::setScale(float scaleX, float scaleY)
{
    setScaleX(scaleX);
    setScaleY(scaleY);
}

// Only the X scale is reported, even when X and Y differ.
float Widget::getScale() const { return getScaleX(); }

// ---- size and position ----

Size Widget::parentSizeForPercent()
{
    // A widget parent is used first, then any node parent; a widget with no parent gets a zero
    // size, and therefore zero percentages.
    if (Widget* parent = getWidgetParent()) {
        return parent->getContentSize();
    }
    return _parent != nullptr ? _parent->getContentSize() : Size::ZERO;
}

void Widget::setContentSize(const Size& contentSize)
{
    ProtectedNode::setContentSize(contentSize);
    // _customSize always records the requested size, even when the shown size is replaced by the
    // renderer's size below.
    _customSize = contentSize;
    if (!_unifySize && _ignoreSize) {
        _contentSize = getVirtualRendererSize();
    }
    if (!_usingLayoutComponent && _running) {
        const Size parentSize = parentSizeForPercent();
        // The percent is recomputed only while the widget is running: 50x20 in a 200x100 parent
        // gives (0.25, 0.2).
        _sizePercent = Vec2(ratio(_customSize.width, parentSize.width), ratio(_customSize.height, parentSize.height));
    }
    // Children are laid out again against the new size.
    onSizeChanged();
}

void Widget::setSizePercent(const Vec2& percent)
{
    if (_usingLayoutComponent) {
        LayoutComponent* component = getOrCreateLayoutComponent();
        component->setUsingPercentContentSize(true);
        component->setPercentContentSize(percent);
        component->refreshLayout();
        return;
    }
    _sizePercent = percent;
    // When the widget is not running, the previous custom size is kept, and the percent is applied
    // on the next onEnter.
    Size size = _customSize;
    if (_running) {
        const Size parentSize = parentSizeForPercent();
        // Percent (0.5, 0.5) in a 200x100 parent gives 100x50.
        size = Size(parentSize.width * percent.x, parentSize.height * percent.y);
    }
    setContentSize(_ignoreSize ? getVirtualRendererSize() : size);
    // Set after setContentSize, which overwrote _customSize with the renderer's size when size is
    // ignored.
    _customSize = size;
}

void Widget::updateSizeAndPosition(const Size& parentSize)
{
    switch (_sizeType) {
    case SizeType::ABSOLUTE:
        setContentSize(_ignoreSize ? getVirtualRendererSize() : _customSize);
        // In ABSOLUTE mode the custom size stays fixed and only the percent follows the parent.
        _sizePercent = Vec2(ratio(_customSize.width, parentSize.width), ratio(_customSize.height, parentSize.height));
        break;
    case SizeType::PERCENT: {
        const Size size(parentSize.width * _sizePercent.x, parentSize.height * _sizePercent.y);
        setContentSize(_ignoreSize ? getVirtualRendererSize() : size);
        _customSize = size;
        break;
    }
    }
    // ABSOLUTE keeps the point and recomputes its fraction; PERCENT derives the point, so (0.5,
    // 0.5) in 200x100 gives (100, 50).
    Vec2 position = getPosition();
    switch (_positionType) {
    case PositionType::ABSOLUTE:
        if (parentSize.width <= 0.0f || parentSize.height <= 0.0f) {
            _positionPercent = Vec2::ZERO;
        } else {
            _positionPercent = Vec2(position.x / parentSize.width, position.y / parentSize.height);
        }
        break;
    case PositionType::PERCENT:
        position = Vec2(parentSize.width * _positionPercent.x, parentSize.height * _positionPercent.y);
        break;
    }
    setPosition(position);
}

void Widget::setPosition(const Vec2& position)
{
    // The percent is kept in sync only against a widget parent and only while running; a parent
    // with zero size resets it to zero.
    if (!_usingLayoutComponent && _running) {
        if (Widget* parent = getWidgetParent()) {
            const Size parentSize = parent->getContentSize();
            if (parentSize.width <= 0.0f || parentSize.height <= 0.0f) {
                _positionPercent = Vec2::ZERO;
            } else {
                _positionPercent = Vec2(position.x / parentSize.width, position.y / parentSize.height);
            }
        }
    }
    ProtectedNode::setPosition(position);
}

void Widget::setPositionPercent(const Vec2& percent)
{
    _positionPercent = percent;
    if (_running) {
        if (Widget* parent = getWidgetParent()) {
            const Size parentSize = parent->getContentSize();
            // When the widget is not running, only the percent is stored, and
            // updateSizeAndPosition applies it on enter.
            setPosition(Vec2(parentSize.width * percent.x, parentSize.height * percent.y));
        }
    }
}

void Widget::onSizeChanged()
{
    // A layout component, when present, handles the children instead.
    if (_usingLayoutComponent) {
        return;
    }
    for (Node* child : getChildren()) {
        if (auto* widget = dynamic_cast<Widget*>(child)) {
            widget->updateSizeAndPosition(getContentSize());
        }
    }
}

void Widget::ignoreContentAdaptWithSize(bool ignore)
{
    // A unified size always shows the custom size, whatever ignore is.
    if (_unifySize) {
        setContentSize(_customSize);
        return;
    }
    if (_ignoreSize == ignore) {
        return;
    }
    _ignoreSize = ignore;
    setContentSize(_ignoreSize ? getVirtualRendererSize() : _customSize);
}

void Widget::updateContentSizeWithTextureSize(const Size& size)
{
    // The texture size is taken only when size is ignored or unified; otherwise the custom size
    // stays.
    if (_unifySize || _ignoreSize) {
        setContentSize(size);
    } else {
        setContentSize(_customSize);
    }
}

// With the position at x 100, an anchor of 0.5 and a width of 40, the left boundary is 80 and the
// right boundary is 120.
float Widget::getLeftBoundary() const { return getPosition().x - getAnchorPoint().x * _contentSize.width; }
float Widget::getBottomBoundary() const { return getPosition().y - getAnchorPoint().y * _contentSize.height; }
float Widget::getRightBoundary() const { return getLeftBoundary() + _contentSize.width; }
float Widget::getTopBoundary() const { return getBottomBoundary() + _contentSize.height; }

Vec2 Widget::getWorldPosition() const
{
    // Gives the anchor point's location in world space, not the node's origin.
    return convertToWorldSpace(Vec2(_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height));
}

Widget* Widget::getWidgetParent() { return dynamic_cast<Widget*>(getParent()); }

Widget* Widget::getAncestorWidget(Node* node)
{
    // Non-widget nodes are skipped; the nearest widget above is returned, and a null node gives
    // nullptr.
    for (Node* parent = node != nullptr ? node->getParent() : nullptr; parent != nullptr;
         parent = parent->getParent()) {
        if (auto* widget = dynamic_cast<Widget*>(parent)) {
            return widget;
        }
    }
    return nullptr;
}

void Widget::updateChildrenDisplayedRGBA()
{
    setColor(getColor());
    setOpacity(getOpacity());
}

// ---- layout parameters ----

void Widget::setLayoutParameter(LayoutParameter* parameter)
{
    if (parameter == nullptr) {
        return;
    }
    // Parameters are keyed by layout type, and the most recently set type becomes the active one
    // that getLayoutParameter returns.
    _layoutParameterDictionary.insert(static_cast<int>(parameter->getLayoutType()), parameter);
    _layoutParameterType = parameter->getLayoutType();
}

LayoutParameter* Widget::getLayoutParameter() const
{
    auto it = _layoutParameterDictionary.find(static_cast<int>(_layoutParameterType));
    return it != _layoutParameterDictionary.end() ? it->second : nullptr;
}

LayoutComponent* Widget::getOrCreateLayoutComponent()
{
    // The component is created and added on the first call, and found again by its name on later
    // calls.
    auto* component = dynamic_cast<LayoutComponent*>(getComponent(LayoutComponent::NAME));
    if (component == nullptr) {
        component = LayoutComponent::create();
        if (component != nullptr) {
            addComponent(component);
        }
    }
    return component;
}

// ---- cloning ----

Widget* Widget::clone()
{
    // createCloneInstance is virtual, so a subclass produces its own type, and its children are
    // cloned recursively below.
    Widget* made = createCloneInstance();
    made->copyProperties(this);
    made->copyClonedWidgetChildren(this);
    return made;
}

Widget* Widget::createCloneInstance() { return Widget::create(); }

void Widget::copyClonedWidgetChildren(Widget* model)
{
    for (Node* child : model->getChildren()) {
        if (auto* widget = dynamic_cast<Widget*>(child)) {
            Widget* made = widget->createCloneInstance();
            made->copyProperties(widget);
            made->copyClonedWidgetChildren(widget);
            addChild(made);
        }
    }
}

void Widget::copyProperties(Widget* model)
{
    setEnabled(model->isEnabled());
    setVisible(model->isVisible());
    setBright(model->isBright());
    setTouchEnabled(model->isTouchEnabled());
    setLocalZOrder(model->getLocalZOrder());
    setTag(model->getTag());
    setName(model->getName());
    setActionTag(model->getActionTag());
    // _ignoreSize is set before setContentSize so that the right size branch is taken; _customSize
    // is copied afterwards because setContentSize overwrites it.
    _ignoreSize = model->_ignoreSize;
    setContentSize(model->_contentSize);
    _customSize = model->_customSize;
    _sizeType = model->getSizeType();
    _sizePercent = model->_sizePercent;
    _positionType = model->_positionType;
    _positionPercent = model->_positionPercent;
    setPosition(model->getPosition());
    setAnchorPoint(model->getAnchorPoint());
    // The visible, unsigned scales are copied first; setFlipped then re-applies the sign through
    // the stored flags.
    setScaleX(model->getScaleX());
    setScaleY(model->getScaleY());
    setRotation(model->getRotation());
    setRotationSkewX(model->getRotationSkewX());
    setRotationSkewY(model->getRotationSkewY());
    setFlippedX(model->isFlippedX());
    setFlippedY(model->isFlippedY());
    setColor(model->getColor());
    setOpacity(model->getOpacity());
    _touchEventCallback = model->_touchEventCallback;
    _touchEventListener = model->_touchEventListener;
    _touchEventSelector = model->_touchEventSelector;
    _clickEventListener = model->_clickEventListener;
    _focused = model->_focused;
    _focusEnabled = model->_focusEnabled;
    _propagateTouchEvents = model->_propagateTouchEvents;
    copySpecialProperties(model);
    for (auto& entry : model->_layoutParameterDictionary) {
        // Each parameter is cloned, so the copy never shares a parameter object with the model.
        setLayoutParameter(entry.second->clone());
    }
}

// ---- focus ----

Widget* Widget::getCurrentFocusedWidget() { return s_focusedWidget; }

void Widget::setFocused(bool focus)
{
    // Only one widget is recorded as focused at a time; unfocusing some other widget leaves the
    // static pointer alone.
    _focused = focus;
    if (focus) {
        s_focusedWidget = this;
    } else if (s_focusedWidget == this) {
        s_focusedWidget = nullptr;
    }
}

void Widget::onFocusChange(Widget* widgetLostFocus, Widget* widgetGetFocus)
{
    if (widgetLostFocus != nullptr) {
        widgetLostFocus->_focused = false;
    }
    if (widgetGetFocus != nullptr) {
        widgetGetFocus->_focused = true;
        s_focusedWidget = widgetGetFocus;
    }
}

void Widget::dispatchFocusEvent(Widget* widgetLoseFocus, Widget* widgetGetFocus)
{
    Widget* losing = nullptr;
    if (widgetLoseFocus != nullptr) {
        // If the named widget is not actually focused, the widget recorded as focused is treated
        // as the one losing focus.
        losing = widgetLoseFocus->isFocused() ? widgetLoseFocus : s_focusedWidget;
    }
    // Moving focus to the widget that already has it sends no callbacks and no event.
    if (losing == widgetGetFocus) {
        return;
    }
    // The gaining widget is told first, then the losing one, and finally a focus event goes to the
    // global dispatcher.
    if (widgetGetFocus != nullptr && widgetGetFocus->onFocusChanged) {
        widgetGetFocus->onFocusChanged(losing, widgetGetFocus);
    }
    if (losing != nullptr && losing->onFocusChanged) {
        losing->onFocusChanged(losing, widgetGetFocus);
    }
    EventFocus event(losing, widgetGetFocus);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

Widget* Widget::findNextFocusedWidget(FocusDirection direction, Widget* current)
{
    // The callback is asked once: it may move focus or count calls, so a second question could
    // get another answer than the one that was checked.
    if (Widget* next = onNextFocusedWidget ? onNextFocusedWidget(direction) : nullptr) {
        dispatchFocusEvent(this, next);
        return next;
    }
    auto* currentLayout = dynamic_cast<Layout*>(current);
    // An unfocused widget that is not asked about a layout leaves focus where it was.
    if (!isFocused() && currentLayout == nullptr) {
        return current;
    }
    // The parent layout gets the first say; failing that, a current that is a layout searches
    // itself.
    if (auto* parentLayout = dynamic_cast<Layout*>(getParent())) {
        return parentLayout->findNextFocusedWidget(direction, current);
    }
    if (currentLayout != nullptr) {
        return currentLayout->findNextFocusedWidget(direction, current);
    }
    return current;
}

// ---- shader programs ----

GLProgramState* Widget::getNormalGLProgramState()
{
    // The normal state uses a shared program looked up by name.
    return GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
}

GLProgramState* Widget::getGrayGLProgramState()
{
    // Each call builds a program from the grey shader sources, and nullptr is returned when none
    // is made.
    GLProgram* program = GLProgram::createWithByteArrays(kGrayVertexShader, kGrayFragmentShader);
    return program != nullptr ? GLProgramState::getOrCreateWithGLProgram(program) : nullptr;
}

}  // namespace ui
}  // namespace reef
