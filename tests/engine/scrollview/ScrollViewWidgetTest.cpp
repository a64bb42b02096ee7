// The scroll view widget under fixed time steps: drags against the plain and the bounce limits with
// their clamp events, the bounce back, inertia and its cap, a press that stops a glide or a bounce,
// programmed scrolling to a percentage (including a time of zero and a zero distance), drags that start
// on a widget inside against the 5-point threshold, cancelled touches, the inner container's size, and
// a view removed from inside its own callbacks (and freed with the frame).
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ScrollWidgetTestSupport.h"

namespace reef {
namespace {

using Code = EventTouch::EventCode;
using ui::ScrollView;
using Event = ScrollView::EventType;
using Phase = ui::Widget::TouchEventType;

// The view is 60 x 40 points at the window's origin.
const Size kViewSize(60.0f, 40.0f);

// A node that notes when it is freed: added to a view, it tells that the view went too, without
// anything holding the view to look. The leak check at exit does not see a leaked view: pointers of
// earlier frames stay in the spare room of the renderer's queues and the autorelease pool, in the
// event dispatcher's node lists and in the GL driver's vertex array state, so it still looks reachable.
class FreedFlagNode : public Node {
public:
    static FreedFlagNode* create(std::shared_ptr<bool> freed)
    {
        auto* node = new FreedFlagNode(std::move(freed));
        node->init();
        node->autorelease();
        return node;
    }
    ~FreedFlagNode() override { *_freed = true; }

private:
    explicit FreedFlagNode(std::shared_ptr<bool> freed) : _freed(std::move(freed)) {}
    std::shared_ptr<bool> _freed;
};

class ScrollViewWidgetTest : public test::ScrollWidgetTest {
protected:
    ScrollView* makeView(const Size& inner, ScrollView::Direction direction = ScrollView::Direction::VERTICAL,
                         bool bounce = false)
    {
        ScrollView* view = ScrollView::create();
        view->setContentSize(kViewSize);
        view->setDirection(direction);
        view->setBounceEnabled(bounce);
        view->setInnerContainerSize(inner);
        scene->addChild(view);
        record(view);
        return view;
    }

    static Vec2 innerPosition(ScrollView* view) { return view->getInnerContainer()->getPosition(); }
    // Positions reached by a clamped step are sums of floats: equal up to rounding.
    static void expectInnerAt(ScrollView* view, const Vec2& expected)
    {
        EXPECT_NEAR(innerPosition(view).x, expected.x, 1e-4f);
        EXPECT_NEAR(innerPosition(view).y, expected.y, 1e-4f);
    }

    // A finger that goes down at (x, y), waits the given frames, moves by (dx, dy) and lifts.
    static void flick(float x, float y, int framesHeld, float dx, float dy)
    {
        test::sendTouch(Code::BEGAN, x, y);
        test::step(framesHeld);
        test::sendTouch(Code::MOVED, x + dx, y + dy);
        test::sendTouch(Code::ENDED, x + dx, y + dy);
    }

    // Frames until the view stops auto-scrolling and bouncing (bounded).
    static int framesUntilSettled(ScrollView* view, int limit = 600)
    {
        int frames = 0;
        while ((view->isAutoScrolling() || view->isBouncing()) && frames < limit) {
            test::step();
            ++frames;
        }
        return frames;
    }
};

TEST_F(ScrollViewWidgetTest, DragsStopAtThePlainOrTheBounceLimitsWithTheirEvents)
{
    // Inner 60 x 120 starts with its top at the view's top (y = -80); the bounce limits lie a third of
    // the view (13.33 points) inside its borders.
    struct Case {
        float innerHeight;
        bool bounce;
        float dy;
        float expectedY;
        std::vector<Event> edges;
    };
    const float third = kViewSize.height / 3.0f;
    const std::vector<Case> cases = {
        {120, false, 30, -50, {}},
        {120, false, 100, 0, {Event::SCROLL_TO_BOTTOM}},
        {120, false, -10, -80, {Event::SCROLL_TO_TOP}},
        {120, true, 100, third, {Event::SCROLL_TO_BOTTOM}},
        {120, true, -10, -90, {}},
        {120, true, -30, (kViewSize.height - third) - 120, {Event::SCROLL_TO_TOP}},
        // A container exactly the view's height does not move either way.
        {40, false, 5, 0, {Event::SCROLL_TO_BOTTOM}},
        {40, false, -5, 0, {Event::SCROLL_TO_TOP}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "inner " << c.innerHeight << " bounce " << c.bounce << " dy " << c.dy);
        ScrollView* view = makeView(Size(kViewSize.width, c.innerHeight), ScrollView::Direction::VERTICAL, c.bounce);
        events.clear();
        test::sendTouch(Code::BEGAN, 30, 20);
        test::sendTouch(Code::MOVED, 30, 20 + c.dy);
        EXPECT_NEAR(innerPosition(view).y, c.expectedY, 1e-3f);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.front(), Event::SCROLLING) << "every step reports scrolling first";
        EXPECT_EQ(edgeEvents(), c.edges);
        test::sendTouch(Code::ENDED, 30, 20 + c.dy);
        view->removeFromParent();
    }
}

TEST_F(ScrollViewWidgetTest, ReleasePastAnEdgeSpringsBackInAFifthOfASecond)
{
    struct Case {
        ScrollView::Direction direction;
        Size inner;
        Vec2 drag;
        Vec2 restingPosition;
        std::vector<Event> edges;
    };
    const std::vector<Case> cases = {
        {ScrollView::Direction::VERTICAL, Size(60, 120), Vec2(0, -10), Vec2(0, -80),
         {Event::SCROLL_TO_TOP, Event::BOUNCE_TOP}},
        {ScrollView::Direction::VERTICAL, Size(60, 120), Vec2(0, 90), Vec2(0, 0),
         {Event::SCROLL_TO_BOTTOM, Event::BOUNCE_BOTTOM}},
        {ScrollView::Direction::HORIZONTAL, Size(120, 40), Vec2(10, 0), Vec2(0, 0),
         {Event::SCROLL_TO_LEFT, Event::BOUNCE_LEFT}},
        {ScrollView::Direction::HORIZONTAL, Size(120, 40), Vec2(-70, 0), Vec2(-60, 0),
         {Event::SCROLL_TO_RIGHT, Event::BOUNCE_RIGHT}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "drag " << c.drag.x << ", " << c.drag.y);
        ScrollView* view = makeView(c.inner, c.direction, true);
        flick(30, 20, 0, c.drag.x, c.drag.y);
        events.erase(events.begin(), events.end() - 1);  // keep what the release reported
        EXPECT_EQ(edgeEvents(), std::vector<Event>{c.edges.front()});
        ASSERT_TRUE(view->isBouncing());
        events.clear();

        const int frames = framesUntilSettled(view);
        EXPECT_GE(frames, 12) << "about 0.2 s at 60 frames per second";
        EXPECT_LE(frames, 13);
        expectInnerAt(view, c.restingPosition);
        EXPECT_EQ(edgeEvents(), std::vector<Event>{c.edges.back()});
        view->removeFromParent();
    }
}

TEST_F(ScrollViewWidgetTest, AFlickRunsOnDeceleratingAndItsSpeedIsCapped)
{
    // Speed = drag distance / time held, at most 1000 points per second; the glide lasts speed / 1000
    // seconds and covers at most speed^2 / 2000 points.
    struct Case {
        int framesHeld;
        float drag;
        bool glides;
        float minTravel;
        float maxTravel;
        int maxFrames;
    };
    const std::vector<Case> cases = {
        {0, 20, false, 0, 0, 0},          // a press of 0.016 s or less starts nothing
        {6, 20, true, 19, 20, 12},        // 200 points per second
        {2, 100, true, 495, 500, 60},     // 3000 points per second, capped at 1000
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "held " << c.framesHeld << " frames, drag " << c.drag);
        ScrollView* view = makeView(Size(60, 3000));
        flick(30, 10, c.framesHeld, 0, c.drag);
        const float released = innerPosition(view).y;
        EXPECT_EQ(view->isAutoScrolling(), c.glides);
        const int frames = framesUntilSettled(view);
        const float travel = innerPosition(view).y - released;
        EXPECT_GE(travel, c.minTravel);
        EXPECT_LE(travel, c.maxTravel);
        EXPECT_LE(frames, c.maxFrames + 1);
        view->removeFromParent();
    }
}

TEST_F(ScrollViewWidgetTest, APressStopsARunningGlideOrBounceWhereItIs)
{
    struct Case {
        const char* name;
        bool bounce;
        int framesHeld;
        float drag;
        bool gliding;
    };
    const std::vector<Case> cases = {
        {"glide", false, 6, 20, true},      // 200 points per second, about 12 frames of glide
        {"bounce", true, 0, -10, false},    // the top edge pulled 10 points down springs back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollView* view = makeView(Size(60, 120), ScrollView::Direction::VERTICAL, c.bounce);
        flick(30, 20, c.framesHeld, 0, c.drag);
        test::step(3);
        ASSERT_EQ(view->isAutoScrolling(), c.gliding);
        ASSERT_EQ(view->isBouncing(), !c.gliding);
        const Vec2 pressedAt = innerPosition(view);

        test::sendTouch(Code::BEGAN, 30, 20);
        EXPECT_FALSE(view->isAutoScrolling());
        EXPECT_FALSE(view->isBouncing());
        test::step(10);
        EXPECT_EQ(innerPosition(view), pressedAt) << "held where the press caught it";
        test::sendTouch(Code::ENDED, 30, 20);
        view->removeFromParent();
    }
}

TEST_F(ScrollViewWidgetTest, ScrollToPercentVerticalEndsAtTheTopOrTheBottom)
{
    // Inner 60 x 120 in a 40-point-high view: percent 0 puts the container at y = -80, 100 at y = 0.
    struct Case {
        ScrollView::Direction direction;
        bool bounce;
        bool attenuated;
        float fromPercent;
        float percent;
        float expectedY;
        float tolerance;
    };
    // An attenuated scroll stops within one frame's travel of its destination (at most its start
    // speed, 2 x 80 / 0.2 points per second, times one frame).
    const float frameTravel = 2.0f * 80.0f / 0.2f * test::kFrame;
    const std::vector<Case> cases = {
        {ScrollView::Direction::VERTICAL, false, false, 0, 100, 0, 0},
        {ScrollView::Direction::VERTICAL, false, false, 100, 0, -80, 0},
        {ScrollView::Direction::VERTICAL, true, false, 100, 0, -80, 0},
        {ScrollView::Direction::VERTICAL, false, true, 0, 100, 0, frameTravel},
        {ScrollView::Direction::VERTICAL, false, true, 100, 0, -80, frameTravel},
        // Both ways, the destination is compared with the container's position whichever way it moves.
        {ScrollView::Direction::BOTH, true, false, 100, 50, -40, 0},
        {ScrollView::Direction::BOTH, true, false, 0, 100, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << static_cast<int>(c.direction) << " from " << c.fromPercent
                                        << " to " << c.percent << " attenuated " << c.attenuated);
        ScrollView* view = makeView(Size(60, 120), c.direction, c.bounce);
        view->scrollToPercentVertical(c.fromPercent, 0.0f, false);
        events.clear();
        view->scrollToPercentVertical(c.percent, 0.2f, c.attenuated);
        ASSERT_TRUE(view->isAutoScrolling());
        const int frames = framesUntilSettled(view);
        EXPECT_LE(frames, 13) << "about the given 0.2 s";
        EXPECT_NEAR(innerPosition(view).y, c.expectedY, c.tolerance);
        EXPECT_EQ(innerPosition(view).x, 0.0f);
        // The step that lands on the top or bottom edge reports it; nothing else is passed on the way.
        const std::vector<Event> arrival = c.percent == 100 ? std::vector<Event>{Event::SCROLL_TO_BOTTOM}
                                           : c.percent == 0 ? std::vector<Event>{Event::SCROLL_TO_TOP}
                                                            : std::vector<Event>{};
        for (Event edge : edgeEvents()) {
            EXPECT_EQ(std::vector<Event>{edge}, arrival);
        }
        view->removeFromParent();
    }
}

// Exposes the scroll to any destination, which the view offers its own kinds through.
class DestinationScrollView : public ScrollView {
public:
    static DestinationScrollView* create()
    {
        auto* view = new DestinationScrollView();
        view->init();
        view->autorelease();
        return view;
    }
    using ScrollView::startAutoScrollChildrenWithDestination;
};

TEST_F(ScrollViewWidgetTest, BothWaysAScrollStopsAtItsDestinationWhicheverWayItMoves)
{
    // Inner 120 x 120 in the 60 x 40 view, starting at (0, -80).
    struct Case {
        Vec2 destination;
    };
    const std::vector<Case> cases = {{Vec2(-30, -80)}, {Vec2(-30, -40)}, {Vec2(-60, 0)}, {Vec2(0, -50)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "to " << c.destination.x << ", " << c.destination.y);
        DestinationScrollView* view = DestinationScrollView::create();
        view->setContentSize(kViewSize);
        view->setDirection(ScrollView::Direction::BOTH);
        view->setInnerContainerSize(Size(120, 120));
        scene->addChild(view);
        view->startAutoScrollChildrenWithDestination(c.destination, 0.2f, false);
        framesUntilSettled(view);
        expectInnerAt(view, c.destination);
        view->removeFromParent();
    }
}

TEST_F(ScrollViewWidgetTest, ARequestWithNoDistanceLeavesTheRunningScrollToItsDestination)
{
    // Inner 60 x 120 from y = -80 towards -40 (half way) at constant speed; a request to go where the
    // container already is changes nothing, so the running scroll still stops at -40, not at the edge.
    DestinationScrollView* view = DestinationScrollView::create();
    view->setContentSize(kViewSize);
    view->setInnerContainerSize(Size(60, 120));
    scene->addChild(view);
    view->startAutoScrollChildrenWithDestination(Vec2(0, -40), 0.2f, false);
    test::step(3);
    ASSERT_TRUE(view->isAutoScrolling());
    view->startAutoScrollChildrenWithDestination(innerPosition(view), 0.2f, false);
    EXPECT_TRUE(view->isAutoScrolling());
    framesUntilSettled(view);
    expectInnerAt(view, Vec2(0, -40));
    view->removeFromParent();
}

TEST_F(ScrollViewWidgetTest, NoTimeJumpsAtOnceAndNoDistanceStartsNothing)
{
    struct Case {
        float fromPercent;
        float percent;
        float time;
        float expectedY;
    };
    const std::vector<Case> cases = {
        {0, 100, 0.0f, 0},      // no time: there at once
        {0, 50, -1.0f, -40},    // a negative time likewise
        {0, 0, 0.2f, -80},      // already there: no auto-scroll, no direction to divide by
        {100, 100, 0.2f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fromPercent << " -> " << c.percent << " in " << c.time);
        ScrollView* view = makeView(Size(60, 120));
        view->scrollToPercentVertical(c.fromPercent, 0.0f, false);
        view->scrollToPercentVertical(c.percent, c.time, true);
        EXPECT_FALSE(view->isAutoScrolling());
        test::step(3);
        expectInnerAt(view, Vec2(0.0f, c.expectedY));
        view->removeFromParent();
    }
}

TEST_F(ScrollViewWidgetTest, ADragFromAWidgetInsideScrollsOnlyPastFivePoints)
{
    // Five design points whatever the display's density: this one reports twice the reference.
    ScrollView* view = makeView(Size(60, 120));

    struct Case {
        float dy;
        float expectedY;
        Phase lastPhase;
    };
    const std::vector<Case> cases = {
        {4, -80, Phase::ENDED},       // a wobble: the widget keeps its press and is clicked
        {6, -74, Phase::CANCELED},    // a drag: the view scrolls and the widget's release is no click
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dy " << c.dy);
        view->scrollToPercentVertical(0, 0.0f, false);
        test::TouchLog log;
        ui::Widget* button = test::touchableWidget(Size(60, 40), &log);
        button->setPosition(Vec2(30, 100));  // covers the whole view: inner y 80..120
        view->addChild(button);
        test::sendTouch(Code::BEGAN, 30, 10);
        test::sendTouch(Code::MOVED, 30, 10 + c.dy);
        EXPECT_EQ(button->isHighlighted(), c.lastPhase == Phase::ENDED);
        test::sendTouch(Code::ENDED, 30, 10 + c.dy);
        EXPECT_FLOAT_EQ(innerPosition(view).y, c.expectedY);
        ASSERT_FALSE(log.phases.empty());
        EXPECT_EQ(log.phases.back(), c.lastPhase);
        view->removeChild(button);
    }
}

TEST_F(ScrollViewWidgetTest, ACancelledTouchOnAWidgetInsideReleasesTheView)
{
    ScrollView* view = makeView(Size(60, 120), ScrollView::Direction::VERTICAL, true);
    test::TouchLog log;
    ui::Widget* button = test::touchableWidget(Size(60, 40), &log);
    button->setPosition(Vec2(30, 100));
    view->addChild(button);

    test::sendTouch(Code::BEGAN, 30, 20);
    test::sendTouch(Code::MOVED, 30, 8);  // past the threshold, pulling the top edge down
    EXPECT_TRUE(view->isPressed());
    EXPECT_TRUE(view->isInterceptingTouch());
    test::sendTouch(Code::CANCELLED, 30, 8);
    EXPECT_EQ(log.phases.back(), Phase::CANCELED);
    EXPECT_FALSE(view->isPressed());
    EXPECT_FALSE(view->isInterceptingTouch());
    EXPECT_TRUE(view->isBouncing()) << "the release springs the overshoot back";
    framesUntilSettled(view);
    expectInnerAt(view, Vec2(0.0f, -80.0f));

    // The next touch on the view itself drags it again.
    view->removeChild(button);
    test::sendTouch(Code::BEGAN, 30, 20);
    EXPECT_TRUE(view->isPressed());
    test::sendTouch(Code::MOVED, 30, 30);
    expectInnerAt(view, Vec2(0.0f, -70.0f));
    test::sendTouch(Code::ENDED, 30, 30);
}

TEST_F(ScrollViewWidgetTest, ACancelledTouchOnTheViewGlidesFromWhereItWasCancelled)
{
    // A fresh view has no end position of an earlier touch; a glide measured from one would run off.
    ScrollView* view = makeView(Size(60, 120));
    view->scrollToPercentVertical(50, 0.0f, false);
    test::sendTouch(Code::BEGAN, 30, 20);
    test::step(3);
    test::sendTouch(Code::CANCELLED, 30, 20);
    EXPECT_FALSE(view->isPressed());
    framesUntilSettled(view);
    expectInnerAt(view, Vec2(0.0f, -40.0f));
}

TEST_F(ScrollViewWidgetTest, WithoutADirectionNothingMovesAndNothingIsReported)
{
    ScrollView* view = makeView(Size(60, 120), ScrollView::Direction::NONE);
    const Vec2 start = innerPosition(view);
    test::sendTouch(Code::BEGAN, 30, 20);
    test::sendTouch(Code::MOVED, 30, 35);
    test::sendTouch(Code::ENDED, 30, 35);
    EXPECT_EQ(innerPosition(view), start);
    EXPECT_TRUE(events.empty());
    // A scroll step still reports scrolling and success.
    EXPECT_TRUE(view->scrollChildren(5, 5));
    EXPECT_EQ(events, std::vector<Event>{Event::SCROLLING});
    EXPECT_EQ(innerPosition(view), start);
}

TEST_F(ScrollViewWidgetTest, TheInnerContainerIsAtLeastTheViewAndASizeChangeShowsItsTop)
{
    ScrollView* view = makeView(Size(20, 10));
    EXPECT_EQ(view->getInnerContainerSize().width, kViewSize.width);
    EXPECT_EQ(view->getInnerContainerSize().height, kViewSize.height);

    view->setInnerContainerSize(Size(60, 120));
    view->scrollToPercentVertical(100, 0.0f, false);
    ASSERT_EQ(innerPosition(view).y, 0.0f);
    view->setContentSize(Size(60, 50));
    EXPECT_EQ(view->getInnerContainerSize().height, 120.0f);
    EXPECT_EQ(view->getInnerContainer()->getTopBoundary(), 50.0f) << "the earlier scroll position is lost";

    // Children live in the inner container and are answered for by the view.
    Node* child = Node::create();
    view->addChild(child, 3, 7);
    EXPECT_EQ(child->getParent(), view->getInnerContainer());
    EXPECT_EQ(view->getChildByTag(7), child);
    EXPECT_EQ(view->getChildrenCount(), 1);
    view->removeAllChildren();
    EXPECT_EQ(view->getChildrenCount(), 0);
}

TEST_F(ScrollViewWidgetTest, AViewRemovedInItsOwnCallbackLivesUntilItsHandlerReturnsAndGoesWithTheFrame)
{
    // The scene holds the only reference to the view: a callback that removes it would free it under
    // the handler still running (caught by the address sanitizer). Once the frame's pool is drained
    // nothing holds it any more, and it goes.
    const Event kNoEvent = static_cast<Event>(-1);
    struct Case {
        const char* name;
        bool bounce;
        Event removeOn;                            // a scroll event, or
        Phase removeOnTouch;                       // a phase of the view's own touch callback
        std::function<void(ScrollView*)> act;
    };
    const Phase kNoPhase = static_cast<Phase>(-1);
    // The widget dragged inside one view is held for its handler as the view is.
    auto buttonFreed = std::make_shared<bool>(false);
    auto drag = [](float dy) {
        return [dy](ScrollView*) {
            test::sendTouch(Code::BEGAN, 30, 20);
            test::sendTouch(Code::MOVED, 30, 20 + dy);
            test::sendTouch(Code::ENDED, 30, 20 + dy);
        };
    };
    const std::vector<Case> cases = {
        {"scrolling while dragged", false, Event::SCROLLING, kNoPhase, drag(5)},
        {"bottom reached while dragged", false, Event::SCROLL_TO_BOTTOM, kNoPhase, drag(100)},
        {"top reached while dragged", false, Event::SCROLL_TO_TOP, kNoPhase, drag(-10)},
        {"top overshot on release", true, Event::SCROLL_TO_TOP, kNoPhase,
         [](ScrollView*) {
             test::sendTouch(Code::BEGAN, 30, 20);
             test::sendTouch(Code::MOVED, 30, 10);
             test::sendTouch(Code::ENDED, 30, 10);  // the drag itself stays inside the bounce limit
         }},
        {"bounce back", true, Event::BOUNCE_TOP, kNoPhase,
         [](ScrollView*) {
             test::sendTouch(Code::BEGAN, 30, 20);
             test::sendTouch(Code::MOVED, 30, 10);
             test::sendTouch(Code::ENDED, 30, 10);
             test::step(20);
         }},
        {"bottom reached by a programmed scroll", false, Event::SCROLL_TO_BOTTOM, kNoPhase,
         [](ScrollView* view) {
             view->scrollToPercentVertical(100, 0.2f, false);
             test::step(20);
         }},
        {"scrolling while a widget inside is dragged", false, Event::SCROLLING, kNoPhase,
         [buttonFreed](ScrollView* view) {
             test::TouchLog log;
             ui::Widget* button = test::touchableWidget(Size(60, 40), &log);
             button->setPosition(Vec2(30, 100));
             button->addChild(FreedFlagNode::create(buttonFreed));
             view->addChild(button);
             test::drawFrame();  // the widget is held by the view alone
             test::sendTouch(Code::BEGAN, 30, 20);
             test::sendTouch(Code::MOVED, 30, 30);
             test::sendTouch(Code::ENDED, 30, 30);
         }},
        // Programmed scrolls that run at once, and size changes, report from inside the call.
        {"scrolling by a programmed scroll of no time", false, Event::SCROLLING, kNoPhase,
         [](ScrollView* view) { view->scrollToPercentVertical(100, 0, false); }},
        {"bottom reached by a programmed scroll of no time", false, Event::SCROLL_TO_BOTTOM, kNoPhase,
         [](ScrollView* view) { view->scrollToPercentVertical(100, 0, true); }},
        {"scrolling by a size change", false, Event::SCROLLING, kNoPhase,
         [](ScrollView* view) { view->setInnerContainerSize(Size(60, 400)); }},
        {"touch callback on press", false, kNoEvent, Phase::BEGAN, drag(5)},
        {"touch callback on release", false, kNoEvent, Phase::ENDED, drag(0)},
        {"touch callback on cancel", false, kNoEvent, Phase::CANCELED,
         [](ScrollView*) {
             test::sendTouch(Code::BEGAN, 30, 20);
             test::sendTouch(Code::CANCELLED, 30, 20);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollView* view = makeView(Size(60, 120), ScrollView::Direction::VERTICAL, c.bounce);
        const ssize_t others = scene->getChildrenCount() - 1;  // the scene's camera
        bool removed = false;
        auto removeView = [&removed, view] {
            if (!removed) {
                removed = true;
                view->removeFromParent();
            }
        };
        view->addEventListener([&c, removeView](Ref*, Event event) {
            if (event == c.removeOn) {
                removeView();
            }
        });
        view->addTouchEventListener([&c, removeView](Ref*, Phase phase) {
            if (phase == c.removeOnTouch) {
                removeView();
            }
        });
        auto freed = std::make_shared<bool>(false);
        view->addChild(FreedFlagNode::create(freed));
        test::drawFrame();  // the view is held by the scene alone
        c.act(view);
        EXPECT_TRUE(removed);
        if (!removed) {
            view->removeFromParent();
        }
        EXPECT_EQ(scene->getChildrenCount(), others);
        test::drawFrame();  // anything kept for the rest of the frame goes now
        EXPECT_TRUE(*freed) << "the view outlived the frame it was removed in";
    }
    EXPECT_TRUE(*buttonFreed) << "the dragged widget outlived its view";
}

}  // namespace
}  // namespace reef
