// A layer that shows a container node through a fixed-size window: clips drawing to it, lets one finger
// drag the container (with a damped overshoot), glides on after release, springs back inside the limits
// and zooms with two fingers; a delegate hears of every offset and zoom change.
#pragma once

#include <string>
#include <vector>

#include "2d/Layer.h"
#include "extension/ActionTweenDelegate.h"
#include "extension/ScrollViewDelegate.h"
#include "math/Vec2.h"
#include "renderer/CustomCommand.h"

namespace reef {

class EventListenerTouchOneByOne;

namespace extension {

class ScrollView : public Layer, public ActionTweenDelegate {
public:
    enum class Direction : int32_t {
        HORIZONTAL = 0,
        VERTICAL = 1,
        BOTH = 2,
    };

    // Seconds an animated offset change (and the spring back) lasts.
    static constexpr float kAnimationDuration = 0.15f;
    // The glide multiplies its per-frame step by this every frame.
    static constexpr float kDeaccelerateFactor = 0.95f;
    // The glide stops once its step is at most this many points per frame on both axes.
    static constexpr float kDeaccelerateMinDistance = 1.0f;
    // How far past its limits (as a share of the view size) a glide may carry the container.
    static constexpr float kInsetRatio = 0.2f;
    // Inches a finger must travel before a drag moves anything (7/160 inch).
    static constexpr float kMoveThresholdInches = 7.0f / 160.0f;
    // Share of the finger's movement applied while the container is past its limits.
    static constexpr float kBounceDamping = 0.35f;

    static ScrollView* create();
    static ScrollView* create(Size size, Node* container = nullptr);

    ~ScrollView() override;

    bool init() override;
    // Uses the given container, or a plain layer when it is null.
    bool initWithViewSize(Size size, Node* container = nullptr);

    // Replaces the view's own one-by-one touch listener (not swallowing), or removes it.
    void setTouchEnabled(bool enabled);

    virtual void setDirection(Direction direction);
    Direction getDirection() const { return _direction; }

    // The tween entry point: the value becomes the zoom scale, whatever the key.
    void updateTweenAction(float value, const std::string& key) override;

    Node* getContainer() const { return _container; }
    Vec2 getContentOffset() const;
    void setContentOffset(Vec2 offset, bool animated = false);
    void setContentOffsetInDuration(Vec2 offset, float duration);
    Vec2 minContainerOffset();
    Vec2 maxContainerOffset();

    // The container's size; setting it also moves the limits of the glide.
    void setContentSize(const Size& size) override;
    const Size& getContentSize() const override;

    Size getViewSize() const { return _viewSize; }

    // Children other than the container itself go into the container.
    using Node::addChild;
    void addChild(Node* child, int zOrder, int tag) override;
    void addChild(Node* child, int zOrder, const std::string& name) override;

    void setZoomScale(float scale);
    float getZoomScale() const;

    bool isDragging() const { return _dragging; }
    bool isTouchMoved() const { return _touchMoved; }
    bool isBounceable() const { return _bounceable; }
    void setBounceable(bool bounceable) { _bounceable = bounceable; }
    bool isClippingToBounds() const { return _clippingToBounds; }
    void setClippingToBounds(bool clipping) { _clippingToBounds = clipping; }
    float getMinScale() const { return _minScale; }
    void setMinScale(float scale) { _minScale = scale; }
    float getMaxScale() const { return _maxScale; }
    void setMaxScale(float scale) { _maxScale = scale; }

    ScrollViewDelegate* getDelegate() const { return _delegate; }
    void setDelegate(ScrollViewDelegate* delegate) { _delegate = delegate; }

    // The view's window in world space, scaled by the view and all its ancestors.
    Rect getViewRect();

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

protected:
    ScrollView();

    // Moves the container back inside its limits (left- and top-aligned when it is the smaller one).
    void relocateContainer(bool animated);
    void deaccelerateScrolling(float dt);
    void performedAnimatedScroll(float dt);
    void stoppedAnimatedScroll(Node* node);
    // Lets go of the running animated scroll, first taking it off its node when asked to.
    void forgetAnimatedScroll(bool stop);
    void updateInset();
    // Whether this node and every ancestor are visible.
    bool hasVisibleParents() const;

    void onBeforeDraw();
    void onAfterDraw();

    ScrollViewDelegate* _delegate = nullptr;  // not owned
    Direction _direction = Direction::BOTH;
    bool _dragging = false;
    Node* _container = nullptr;  // held as a child
    Action* _animatedScroll = nullptr;  // retained while it runs
    bool _touchMoved = false;
    Vec2 _maxInset;
    Vec2 _minInset;
    bool _bounceable = false;
    bool _clippingToBounds = false;
    Vec2 _scrollDistance;
    Vec2 _touchPoint;
    float _touchLength = 0.0f;
    std::vector<Touch*> _touches;  // held by the event dispatcher while they last
    Size _viewSize;
    float _minScale = 1.0f;
    float _maxScale = 1.0f;
    Rect _parentScissorRect;
    bool _scissorRestored = false;
    EventListenerTouchOneByOne* _scrollTouchListener = nullptr;  // held by the dispatcher
    CustomCommand _beforeDrawCommand;
    CustomCommand _afterDrawCommand;
};

}  // namespace extension
}  // namespace reef
