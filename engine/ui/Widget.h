// The base of every widget: single-touch handling with hit and clipping tests, the pressed look, touch
// phases reported to callbacks and propagated to the widget above, sizes and positions in points or as
// fractions of the parent, layout parameters, flipping, cloning and focus state.
#pragma once

#include <functional>
#include <string>

#include "2d/ProtectedNode.h"
#include "base/Map.h"
#include "ui/LayoutParameter.h"
#include "ui/LayoutParameterProtocol.h"

namespace reef {

// Only declared here: the class uses these types through pointers, so their full definitions are
// needed only where they are used.
class EventListenerTouchOneByOne;
class Event;
class GLProgramState;
class Touch;

namespace ui {

class LayoutComponent;

// Widget is a ProtectedNode and also answers LayoutParameterProtocol through getLayoutParameter,
// so code holding that protocol can reach any widget's parameter.
class Widget : public ProtectedNode, public LayoutParameterProtocol {
public:
    // The enumerators carry explicit values; FocusDirection is what findNextFocusedWidget and
    // onNextFocusedWidget receive.
    enum class FocusDirection { LEFT = 0, RIGHT = 1, UP = 2, DOWN = 3 };
    enum class PositionType { ABSOLUTE = 0, PERCENT = 1 };
    enum class SizeType { ABSOLUTE = 0, PERCENT = 1 };
    // TouchEventType is the phase handed to the touch callback and to interceptTouchEvent.
    enum class TouchEventType { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELED = 3 };
    enum class TextureResType { LOCAL = 0, PLIST = 1 };
    // NONE, the only negative value, is the starting value of _brightStyle.
    enum class BrightStyle { NONE = -1, NORMAL = 0, HIGHLIGHT = 1 };

    using ccWidgetTouchCallback = std::function<void(Ref*, TouchEventType)>;
    using ccWidgetClickCallback = std::function<void(Ref*)>;
    using ccWidgetEventCallback = std::function<void(Ref*, int)>;
    // The older form of touch callback: a member function of a target that is not retained.
    using SEL_TouchEvent = void (Ref::*)(Ref*, TouchEventType);

    // The constructor is protected, so outside code gets a plain widget only through create().
    static Widget* create();
    ~Widget() override;

    bool init() override;
    std::string getDescription() const override { return "Widget"; }

    // ---- state ----
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    void setBright(bool bright);
    bool isBright() const { return _bright; }
    void setHighlighted(bool highlight);
    bool isHighlighted() const { return _highlight; }
    BrightStyle getBrightStyle() const { return _brightStyle; }

    // ---- touch ----
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    bool isSwallowTouches() const;
    void setPropagateTouchEvents(bool propagate) { _propagateTouchEvents = propagate; }
    bool isPropagateTouchEvents() const { return _propagateTouchEvents; }
    // Assignment replaces any earlier callback: the widget holds one touch callback of this form,
    // one click listener and one event callback at a time.
    void addTouchEventListener(const ccWidgetTouchCallback& callback) { _touchEventCallback = callback; }
    void addTouchEventListener(Ref* target, SEL_TouchEvent selector);
    void addClickEventListener(const ccWidgetClickCallback& callback) { _clickEventListener = callback; }
    // Virtual, unlike the two listener setters above, so a subclass may do more than store the
    // callback.
    virtual void addEventCallback(const ccWidgetEventCallback& callback) { _eventCallback = callback; }

    // Takes a point in world coordinates; virtual so a subclass can change the hit area.
    virtual bool hitTest(const Vec2& worldPoint) const;
    // Whether every clipping layout above this widget contains the point.
    bool isClippingParentContainsPoint(const Vec2& worldPoint);
    bool isAffectByClipping() const { return _affectByClipping; }
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    // A phase of a descendant's touch, climbing the widget chain until a widget acts on it.
    virtual void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch);

    // These return references into the widget: copy the value to keep it apart from the widget's
    // later state or lifetime.
    const Vec2& getTouchBeganPosition() const { return _touchBeganPosition; }
    const Vec2& getTouchMovePosition() const { return _touchMovePosition; }
    const Vec2& getTouchEndPosition() const { return _touchEndPosition; }

    // ---- flipping and scale (a flip is the sign of the stored scale) ----
    virtual void setFlippedX(bool flippedX);
    virtual bool isFlippedX() const { return _flippedX; }
    virtual void setFlippedY(bool flippedY);
    virtual bool isFlippedY() const { return _flippedY; }
    void setScaleX(float scaleX) override;
    float getScaleX() const override;
    void setScaleY(float scaleY) override;
    float getScaleY() const override;
    // Both setScale overloads are overridden; overriding only one would hide the other from calls
    // made through a Widget.
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    float getScale() const override;

    // ---- size and position ----
    void setContentSize(const Size& contentSize) override;
    // Forwards to setContentSize, so an override of setContentSize also governs setSize unless
    // setSize itself is overridden.
    virtual void setSize(const Size& size) { setContentSize(size); }
    virtual void setSizePercent(const Vec2& percent);
    const Vec2& getSizePercent() const { return _sizePercent; }
    void setSizeType(SizeType type) { _sizeType = type; }
    SizeType getSizeType() const { return _sizeType; }
    const Size& getCustomSize() const { return _customSize; }
    // By default a reference to _contentSize itself, so it follows every content size change.
    virtual const Size& getLayoutSize() { return _contentSize; }
    // The using line after this keeps Node's other setPosition overloads callable; without it this
    // override would hide them.
    void setPosition(const Vec2& position) override;
    using Node::setPosition;
    void setPositionPercent(const Vec2& percent);
    const Vec2& getPositionPercent() const { return _positionPercent; }
    void setPositionType(PositionType type) { _positionType = type; }
    PositionType getPositionType() const { return _positionType; }
    void setUnifySizeEnabled(bool enable) { _unifySize = enable; }
    bool isUnifySizeEnabled() const { return _unifySize; }
    virtual void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return _ignoreSize; }
    void updateSizeAndPosition(const Size& parentSize);
    void updateContentSizeWithTextureSize(const Size& size);

    float getLeftBoundary() const;
    float getBottomBoundary() const;
    float getRightBoundary() const;
    float getTopBoundary() const;
    Vec2 getWorldPosition() const;

    // By default the widget is its own renderer and reports its content size as the renderer size;
    // a subclass may override both.
    virtual Node* getVirtualRenderer() { return this; }
    virtual Size getVirtualRendererSize() const { return _contentSize; }

    Widget* getWidgetParent();
    static Widget* getAncestorWidget(Node* node);

    void setActionTag(int tag) { _actionTag = tag; }
    int getActionTag() const { return _actionTag; }

    // ---- layout parameters ----
    void setLayoutParameter(LayoutParameter* parameter);
    LayoutParameter* getLayoutParameter() const override;
    LayoutComponent* getOrCreateLayoutComponent();

    // ---- cloning ----
    Widget* clone();
    void copyProperties(Widget* model);

    // ---- focus ----
    using ccWidgetFocusChanged = std::function<void(Widget*, Widget*)>;
    using ccWidgetNextFocus = std::function<Widget*(FocusDirection)>;
    // Public std::function members, empty until assigned; calling an empty one throws
    // std::bad_function_call, so they must be tested before a call.
    ccWidgetFocusChanged onFocusChanged;
    ccWidgetNextFocus onNextFocusedWidget;
    bool isFocused() const { return _focused; }
    void setFocused(bool focus);
    bool isFocusEnabled() const { return _focusEnabled; }
    void setFocusEnabled(bool enable) { _focusEnabled = enable; }
    virtual Widget* findNextFocusedWidget(FocusDirection direction, Widget* current);
    void dispatchFocusEvent(Widget* widgetLoseFocus, Widget* widgetGetFocus);
    void onFocusChange(Widget* widgetLostFocus, Widget* widgetGetFocus);
    static Widget* getCurrentFocusedWidget();

    // ---- life ----
    void onEnter() override;
    void onExit() override;
    // As with setPosition, the using line after this keeps Node's other visit overloads callable
    // on a Widget.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;

    // ---- shader programs of the normal and greyed looks ----
    static GLProgramState* getNormalGLProgramState();
    static GLProgramState* getGrayGLProgramState();

    // Pushes the displayed colour and opacity again to renderer children after one is replaced.
    void updateChildrenDisplayedRGBA();

protected:
    Widget();

    virtual void onSizeChanged();
    // The hooks with empty bodies here do nothing in Widget itself; a subclass overrides the ones
    // it needs.
    virtual void initRenderer() {}
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}
    void pushDownEvent();
    void moveEvent();
    virtual void releaseUpEvent();
    virtual void cancelUpEvent();
    virtual void adaptRenderers() {}
    virtual Widget* createCloneInstance();
    virtual void copySpecialProperties(Widget* /*model*/) {}
    virtual void copyClonedWidgetChildren(Widget* model);
    // The size the percent fields refer to: the widget parent's, else the parent node's.
    Size parentSizeForPercent();
    void propagateTouchEvent(TouchEventType event, Widget* sender, Touch* touch);

    // Field defaults: a new widget starts enabled, bright, not highlighted, with touch off, touch
    // propagation on, and focus allowed but not held.
    bool _usingLayoutComponent = false;
    bool _unifySize = false;
    bool _enabled = true;
    bool _bright = true;
    bool _touchEnabled = false;
    bool _highlight = false;
    bool _affectByClipping = false;
    bool _ignoreSize = false;
    bool _propagateTouchEvents = true;
    BrightStyle _brightStyle = BrightStyle::NONE;
    // Sizes and positions start as absolute, so the percent fields have no effect until a type is
    // switched to PERCENT.
    SizeType _sizeType = SizeType::ABSOLUTE;
    PositionType _positionType = PositionType::ABSOLUTE;
    int _actionTag = 0;
    Size _customSize;
    Vec2 _sizePercent;
    Vec2 _positionPercent;
    bool _hitted = false;
    EventListenerTouchOneByOne* _touchListener = nullptr;  // retained while touch is enabled
    Vec2 _touchBeganPosition;
    Vec2 _touchMovePosition;
    Vec2 _touchEndPosition;
    bool _flippedX = false;
    bool _flippedY = false;
    Map<int, LayoutParameter*> _layoutParameterDictionary;
    LayoutParameter::Type _layoutParameterType = LayoutParameter::Type::NONE;
    bool _focused = false;
    bool _focusEnabled = true;
    Ref* _touchEventListener = nullptr;  // not retained
    SEL_TouchEvent _touchEventSelector = nullptr;
    // These three callbacks start empty.
    ccWidgetTouchCallback _touchEventCallback;
    ccWidgetClickCallback _clickEventListener;
    ccWidgetEventCallback _eventCallback;

    // A single static pointer shared by all widgets, so at most one widget is recorded as focused
    // at a time.
    static Widget* s_focusedWidget;

private:
    REEF_DISALLOW_COPY_AND_ASSIGN(Widget)
};

}  // namespace ui
}  // namespace reef
