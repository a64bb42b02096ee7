// A layout that shows a larger inner container through a clipped window of its own size: dragged
// vertically, horizontally or both ways, running on after a flick, springing back after an overshoot
// when bouncing is on, and scrolled by a program to a vertical percentage; every move and edge contact
// is reported as an event.
#pragma once

#include <functional>
#include <string>

#include "ui/Layout.h"

namespace reef {
namespace ui {

class ScrollView : public Layout {
public:
    enum class Direction { NONE = 0, VERTICAL = 1, HORIZONTAL = 2, BOTH = 3 };
    enum class EventType {
        SCROLL_TO_TOP = 0,
        SCROLL_TO_BOTTOM = 1,
        SCROLL_TO_LEFT = 2,
        SCROLL_TO_RIGHT = 3,
        SCROLLING = 4,
        BOUNCE_TOP = 5,
        BOUNCE_BOTTOM = 6,
        BOUNCE_LEFT = 7,
        BOUNCE_RIGHT = 8,
    };
    using ccScrollViewCallback = std::function<void(Ref*, EventType)>;

    // A drag that starts on a widget inside must travel this far (design points, whatever the display's
    // density) before it scrolls and takes the press away from that widget.
    static constexpr float kChildFocusCancelOffsetPoints = 5.0f;
    // A press no longer than this starts no inertia on release (seconds).
    static constexpr float kMinInertiaSlideSeconds = 0.016f;
    // The fastest inertia start (points per second) and its deceleration (points per second squared).
    static constexpr float kMaxInertiaSpeed = 1000.0f;
    static constexpr float kInertiaAcceleration = -1000.0f;
    // A bounce-back takes about this long at constant speed (seconds).
    static constexpr float kBounceSeconds = 0.2f;

    static ScrollView* create();
    ~ScrollView() override;

    bool init() override;
    std::string getDescription() const override { return "ScrollView"; }
    void onEnter() override;

    // ---- the inner container ----
    // Raised to at least the view's size per axis; keeps the visible edge of the scroll direction.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    Layout* getInnerContainer() const { return _innerContainer; }

    // Children go into the inner container; the forms without z-order or tag keep the child's own.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    Vector<Node*>& getChildren() override;
    const Vector<Node*>& getChildren() const override;
    ssize_t getChildrenCount() const override;
    Node* getChildByTag(int tag) const override;
    Node* getChildByName(const std::string& name) const override;

    // The layout type is the inner container's.
    void setLayoutType(Type type) override;
    Type getLayoutType() const override;
    // The scroll view places nothing itself.
    void doLayout() override;

    // ---- scrolling ----
    virtual void setDirection(Direction direction) { _direction = direction; }
    Direction getDirection() const { return _direction; }
    void setBounceEnabled(bool enabled) { _bounceEnabled = enabled; }
    bool isBounceEnabled() const { return _bounceEnabled; }
    void setInertiaScrollEnabled(bool enabled) { _inertiaScrollEnabled = enabled; }
    bool isInertiaScrollEnabled() const { return _inertiaScrollEnabled; }
    virtual void addEventListener(const ccScrollViewCallback& callback) { _scrollViewEventCallback = callback; }

    // Moves the container by the offsets within the limits; false when a limit stopped the step.
    virtual bool scrollChildren(float offsetX, float offsetY);
    // Scrolls so that percent 0 shows the container's top and 100 its bottom, over time seconds; a
    // time of 0 or less jumps there at once.
    void scrollToPercentVertical(float percent, float time, bool attenuated);

    // Per frame: auto-scroll, then bounce, then the press clock.
    void update(float dt) override;

    // Whether a drag is in progress (the view or a widget inside it is pressed).
    bool isPressed() const { return _pressed; }
    bool isAutoScrolling() const { return _autoScroll; }
    bool isBouncing() const { return _bouncing; }

    // ---- touch ----
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;

    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;

protected:
    ScrollView();

    void initRenderer() override;
    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    virtual void endRecordSlide();
    virtual void handlePressLogic(Touch* touch);
    virtual void handleMoveLogic(Touch* touch);
    virtual void handleReleaseLogic(Touch* touch);

    void startAutoScrollChildrenWithDestination(const Vec2& destination, float time, bool attenuated);
    void startAttenuatingAutoScroll(const Vec2& direction, float speed);
    void autoScrollChildren(float dt);
    void stopAutoScrollChildren();
    bool checkCustomScrollDestination(float* dx, float* dy);
    bool checkNeedBounce();
    void checkBounceBoundary();
    void startBounceChildren(const Vec2& scrollVector);
    void bounceChildren(float dt);
    bool bounceScrollChildren(float dx, float dy);
    void stopBounceChildren();
    void moveChildren(float offsetX, float offsetY);

    bool scrollChildrenVertical(float dy);
    bool scrollChildrenHorizontal(float dx);
    bool scrollChildrenBoth(float dx, float dy);

    // The edge tests of a scroll step: each looks at the unclamped offset, and when the edge would pass
    // its limit replaces *clamped by the offset that puts the edge on the limit and emits the event.
    bool clampTop(float offset, float* clamped);
    bool clampBottom(float offset, float* clamped);
    bool clampLeft(float offset, float* clamped);
    bool clampRight(float offset, float* clamped);

    void processScrollEvent(EventType event);

    float topLimit() const { return _bounceEnabled ? _bounceTopBoundary : _topBoundary; }
    float bottomLimit() const { return _bounceEnabled ? _bounceBottomBoundary : _bottomBoundary; }
    float leftLimit() const { return _bounceEnabled ? _bounceLeftBoundary : _leftBoundary; }
    float rightLimit() const { return _bounceEnabled ? _bounceRightBoundary : _rightBoundary; }

    Layout* _innerContainer = nullptr;  // protected child
    Direction _direction = Direction::VERTICAL;
    Vec2 _autoScrollDir;

    float _topBoundary = 0.0f;
    float _bottomBoundary = 0.0f;
    float _leftBoundary = 0.0f;
    float _rightBoundary = 0.0f;
    float _bounceTopBoundary = 0.0f;
    float _bounceBottomBoundary = 0.0f;
    float _bounceLeftBoundary = 0.0f;
    float _bounceRightBoundary = 0.0f;

    bool _autoScroll = false;
    float _autoScrollAddUpTime = 0.0f;
    float _autoScrollOriginalSpeed = 0.0f;
    float _autoScrollAcceleration = kInertiaAcceleration;
    bool _isAutoScrollSpeedAttenuated = false;
    bool _needCheckAutoScrollDestination = false;
    Vec2 _autoScrollDestination;

    bool _pressed = false;
    float _slidTime = 0.0f;
    Vec2 _moveChildPoint;
    float _childFocusCancelOffset = kChildFocusCancelOffsetPoints;

    bool _leftBounceNeeded = false;
    bool _topBounceNeeded = false;
    bool _rightBounceNeeded = false;
    bool _bottomBounceNeeded = false;
    bool _bounceEnabled = false;
    bool _bouncing = false;
    Vec2 _bounceDir;
    float _bounceOriginalSpeed = 0.0f;
    bool _inertiaScrollEnabled = true;

    ccScrollViewCallback _scrollViewEventCallback;

private:
    REEF_DISALLOW_COPY_AND_ASSIGN(ScrollView)
};

}  // namespace ui
}  // namespace reef
