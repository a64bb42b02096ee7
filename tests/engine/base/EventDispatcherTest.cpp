// The dispatcher: ordering by fixed and scene-graph priority, the touch claim and swallow rules,
// nested dispatch, and listeners added or removed while a dispatch runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/EventDispatcher.h"
#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/Acceleration.h"
#include "base/AutoreleasePool.h"
#include "base/EventAcceleration.h"
#include "base/EventCustom.h"
#include "base/EventKeyboard.h"
#include "base/EventListenerAcceleration.h"
#include "base/EventListenerCustom.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerTouchAllAtOnce.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/EventTouch.h"
#include "base/Touch.h"
#include "EventTestSupport.h"

namespace reef {
namespace {

// Every test gets a director with a running scene, so listeners attached to that scene's nodes are
// active.
class EventDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        director = test::directorWithView();
        dispatcher = director->getEventDispatcher();
        scene = Scene::create();
        test::runScene(director, scene);
    }
    void TearDown() override
    {
        // A fresh director for the next test run in this process.
        director->end();
        // end takes effect on the next main loop pass, which resets the director for the next
        // test.
        static_cast<DisplayLinkDirector*>(director)->mainLoop();
    }

    // A custom listener that appends its label to the trace.
    EventListenerCustom* recorder(const std::string& label, const std::string& eventName = "probe")
    {
        // label is captured by value, so the callback does not depend on the argument's lifetime.
        return EventListenerCustom::create(eventName, [this, label](EventCustom*) { trace.push_back(label); });
    }

    // Leaves only the references that the test and the dispatcher hold.
    static void drainPool() { PoolManager::getInstance()->getCurrentPool()->clear(); }

    Director* director = nullptr;
    EventDispatcher* dispatcher = nullptr;
    Scene* scene = nullptr;
    std::vector<std::string> trace;
};

TEST_F(EventDispatcherTest, FixedPrioritiesSurroundSceneGraphListeners)
{
    Node* node = Node::create();
    scene->addChild(node);
    // Negative fixed priorities run before scene-graph listeners, and positive ones run after them
    // in ascending order. addCustomEventListener registers at fixed priority 1, so it runs before
    // +10.
    dispatcher->addEventListenerWithFixedPriority(recorder("+10"), 10);
    dispatcher->addEventListenerWithSceneGraphPriority(recorder("scene graph"), node);
    dispatcher->addEventListenerWithFixedPriority(recorder("-5"), -5);
    dispatcher->addCustomEventListener("probe", [this](EventCustom*) { trace.push_back("custom +1"); });

    dispatcher->dispatchCustomEvent("probe");

    EXPECT_EQ(trace, (std::vector<std::string>{"-5", "scene graph", "custom +1", "+10"}));
}

TEST_F(EventDispatcherTest, SceneGraphOrderFollowsDrawingOrder)
{
    struct Case {
        const char* what;
        bool storedOutOfOrder;
        float globalZOfA;
        std::vector<std::string> expected;
    };
    // Each case's event name is its label, so listeners left over from earlier cases cannot add to
    // this trace. With equal global Z, dispatch is the reverse of drawing order: A (local -1)
    // draws before P and B (local 1) after P, so the first case expects B, P, A. A global Z of 1
    // puts A first.
    const Case cases[] = {
        {"drawn order", false, 0.0f, {"B", "P", "A"}},
        {"global Z lifts A", false, 1.0f, {"A", "B", "P"}},
        {"children still stored as B, A", true, 0.0f, {"A", "B", "P"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        trace.clear();
        Node* parent = Node::create();
        Node* a = Node::create();
        Node* b = Node::create();
        if (c.storedOutOfOrder) {
            parent->addChild(b, 1);
            parent->addChild(a, -1);
        } else {
            parent->addChild(a, -1);
            parent->addChild(b, 1);
        }
        scene->addChild(parent);
        a->setGlobalZOrder(c.globalZOfA);
        dispatcher->addEventListenerWithSceneGraphPriority(recorder("P", c.what), parent);
        dispatcher->addEventListenerWithSceneGraphPriority(recorder("A", c.what), a);
        dispatcher->addEventListenerWithSceneGraphPriority(recorder("B", c.what), b);

        dispatcher->dispatchCustomEvent(c.what);

        EXPECT_EQ(trace, c.expected);
        // Removing the parent ends the case before the next one builds new nodes.
        scene->removeChild(parent);
    }
}

TEST_F(EventDispatcherTest, ListenersOutsideTheSceneComeLastAndStayPausedUntilTheirNodeRuns)
{
    Node* inside = Node::create();
    scene->addChild(inside);
    Node* outside = Node::create();
    // No parent holds this node, so the test retains it and releases it at the end.
    outside->retain();
    dispatcher->addEventListenerWithSceneGraphPriority(recorder("outside"), outside);
    dispatcher->addEventListenerWithSceneGraphPriority(recorder("inside"), inside);

    dispatcher->dispatchCustomEvent("probe");
    // The outside listener is paused because its node never entered, so only the inside listener
    // runs.
    EXPECT_EQ(trace, (std::vector<std::string>{"inside"}));

    // Resumed but not part of the running scene: served after every node of the scene.
    outside->onEnter();
    trace.clear();
    dispatcher->dispatchCustomEvent("probe");
    EXPECT_EQ(trace, (std::vector<std::string>{"inside", "outside"}));
    // onExit pauses the listener again before the node is released.
    outside->onExit();
    outside->release();
}

TEST_F(EventDispatcherTest, ListenerAddedDuringDispatchWaitsForTheNextOne)
{
    EventListenerCustom* late = recorder("late");
    dispatcher->addEventListenerWithFixedPriority(
        EventListenerCustom::create("probe",
                                    [&](EventCustom*) {
                                        trace.push_back("first");
                                        // The guard stops the second dispatch from registering
                                        // late a second time.
                                        if (!late->isRegistered()) {
                                            dispatcher->addEventListenerWithFixedPriority(late, 5);
                                        }
                                    }),
        1);

    // The late listener, added during this dispatch, is not served by it.
    dispatcher->dispatchCustomEvent("probe");
    EXPECT_EQ(trace, (std::vector<std::string>{"first"}));
    dispatcher->dispatchCustomEvent("probe");
    // On the next dispatch, late runs after first because its priority is 5.
    EXPECT_EQ(trace, (std::vector<std::string>{"first", "first", "late"}));
}

TEST_F(EventDispatcherTest, ListenerAddedAndRemovedDuringDispatchIsNeverPlaced)
{
    EventListenerCustom* transient = recorder("transient");
    // Retaining and then draining leaves the test holding the only reference until the dispatcher
    // takes one.
    transient->retain();
    drainPool();
    dispatcher->addEventListenerWithFixedPriority(EventListenerCustom::create("probe",
                                                                              [&](EventCustom*) {
                                                                                  // The listener is added and removed inside the same
                                                                                  // callback, so it is never placed in the list.
                                                                                  dispatcher->addEventListenerWithFixedPriority(
                                                                                      transient, 2);
                                                                                  dispatcher->removeEventListener(transient);
                                                                              }),
                                                  1);
    dispatcher->dispatchCustomEvent("probe");
    dispatcher->dispatchCustomEvent("probe");
    EXPECT_TRUE(trace.empty());
    EXPECT_FALSE(transient->isRegistered());
    // The count is back to 1: the dispatcher keeps no reference to a listener it never placed.
    EXPECT_EQ(transient->getReferenceCount(), 1u);
    transient->release();
}

TEST_F(EventDispatcherTest, ListenerRemovedDuringDispatchReceivesNothingMoreAndIsReleasedAfterwards)
{
    EventListenerCustom* second = recorder("second");
    second->retain();
    EventListenerCustom* first = EventListenerCustom::create("probe", [&](EventCustom*) {
        trace.push_back("first");
        dispatcher->removeEventListener(second);
        // Still listed until the outermost dispatch ends.
        EXPECT_EQ(second->getReferenceCount(), 2u);
    });
    dispatcher->addEventListenerWithFixedPriority(first, 1);
    dispatcher->addEventListenerWithFixedPriority(second, 2);
    // Draining here makes the counts exact: 2 during dispatch (test plus dispatcher), 1 after.
    drainPool();

    dispatcher->dispatchCustomEvent("probe");

    EXPECT_EQ(trace, (std::vector<std::string>{"first"}));
    // The dispatcher released its reference once the dispatch ended.
    EXPECT_EQ(second->getReferenceCount(), 1u);
    second->release();
}

TEST_F(EventDispatcherTest, NestedDispatchRunsInsideTheOuterCallback)
{
    EventListenerCustom* innerRemoved = recorder("Y removed", "Y");
    dispatcher->addEventListenerWithFixedPriority(EventListenerCustom::create("Y",
                                                                              [&](EventCustom*) {
                                                                                  trace.push_back("Y");
                                                                                  // Runs inside the nested dispatch of Y, before the
                                                                                  // priority 2 listener is reached.
                                                                                  dispatcher->removeEventListener(innerRemoved);
                                                                              }),
                                                  1);
    dispatcher->addEventListenerWithFixedPriority(innerRemoved, 2);
    dispatcher->addEventListenerWithFixedPriority(EventListenerCustom::create("X",
                                                                              [&](EventCustom*) {
                                                                                  trace.push_back("X begins");
                                                                                  dispatcher->dispatchCustomEvent("Y");
                                                                                  trace.push_back("X ends");
                                                                              }),
                                                  1);

    // X's callback dispatches Y inside itself. The "Y removed" listener is skipped in that nested
    // dispatch and stays gone for the later outer dispatch of Y.
    dispatcher->dispatchCustomEvent("X");
    dispatcher->dispatchCustomEvent("Y");

    EXPECT_EQ(trace, (std::vector<std::string>{"X begins", "Y", "X ends", "Y"}));
}

TEST_F(EventDispatcherTest, StoppedEventEndsTheDispatch)
{
    dispatcher->addEventListenerWithFixedPriority(EventListenerCustom::create("probe",
                                                                              [&](EventCustom* event) {
                                                                                  trace.push_back("stopper");
                                                                                  event->stopPropagation();
                                                                              }),
                                                  -1);
    dispatcher->addEventListenerWithFixedPriority(recorder("after"), 1);
    dispatcher->dispatchCustomEvent("probe");
    EXPECT_EQ(trace, (std::vector<std::string>{"stopper"}));
}

TEST_F(EventDispatcherTest, RefusesCallerErrorsWithoutCrashing)
{
    Node* node = Node::create();
    scene->addChild(node);
    EventListenerCustom* listener = recorder("once");

    // Fixed priority 0 is refused: the listener stays unregistered.
    dispatcher->addEventListenerWithFixedPriority(listener, 0);
    EXPECT_FALSE(listener->isRegistered());
    // A null node is refused.
    dispatcher->addEventListenerWithSceneGraphPriority(listener, nullptr);
    EXPECT_FALSE(listener->isRegistered());
    // A null listener is ignored without crashing.
    dispatcher->addEventListenerWithFixedPriority(nullptr, 3);

    // Once the listener is registered at 3, the later add at 4 and the scene-graph add are both
    // ignored: it runs once and keeps priority 3.
    dispatcher->addEventListenerWithFixedPriority(listener, 3);
    dispatcher->addEventListenerWithFixedPriority(listener, 4);
    dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    dispatcher->dispatchCustomEvent("probe");
    EXPECT_EQ(trace, (std::vector<std::string>{"once"}));
    EXPECT_EQ(listener->getFixedPriority(), 3);
}

TEST_F(EventDispatcherTest, UnusableListenersAreNotRegistered)
{
    auto* oneByOne = EventListenerTouchOneByOne::create();
    // A one-by-one listener without onTouchBegan is not registered.
    oneByOne->onTouchMoved = [](Touch*, Event*) {};
    dispatcher->addEventListenerWithFixedPriority(oneByOne, 1);
    EXPECT_FALSE(oneByOne->isRegistered());

    // A custom listener with a null callback is not registered.
    auto* custom = EventListenerCustom::create("probe", nullptr);
    dispatcher->addEventListenerWithFixedPriority(custom, 1);
    EXPECT_FALSE(custom->isRegistered());

    auto* allAtOnce = EventListenerTouchAllAtOnce::create();
    // An all-at-once listener with only onTouchesEnded set is accepted.
    allAtOnce->onTouchesEnded = [](const std::vector<Touch*>&, Event*) {};
    dispatcher->addEventListenerWithFixedPriority(allAtOnce, 1);
    EXPECT_TRUE(allAtOnce->isRegistered());
}

TEST_F(EventDispatcherTest, AccelerationListenerWithoutCallbackIsNeverCalled)
{
    auto* empty = EventListenerAcceleration::create(nullptr);
    dispatcher->addEventListenerWithFixedPriority(empty, 1);
    double seenX = 0.0;
    dispatcher->addEventListenerWithFixedPriority(
        EventListenerAcceleration::create([&](Acceleration* acc, Event*) { seenX = acc->x; }), 2);

    Acceleration sample;
    sample.x = 0.5;
    EventAcceleration event(sample);
    sample.x = 9.0;  // the event keeps its own copy
    dispatcher->dispatchEvent(&event);

    // Dispatching with the callback-less listener in the list still lets the priority 2 listener
    // see x = 0.5.
    EXPECT_DOUBLE_EQ(seenX, 0.5);
}

TEST_F(EventDispatcherTest, KeyboardListenerWithOnlyPressIgnoresReleases)
{
    auto* keyboard = EventListenerKeyboard::create();
    keyboard->onKeyPressed = [&](EventKeyboard::KeyCode code, Event*) {
        // The key code is cast to int for the trace, and KEY_BACK appears there as 6.
        trace.push_back("pressed " + std::to_string(static_cast<int>(code)));
    };
    dispatcher->addEventListenerWithFixedPriority(keyboard, 1);
    EventKeyboard press(EventKeyboard::KeyCode::KEY_BACK, true);
    EventKeyboard release(EventKeyboard::KeyCode::KEY_BACK, false);
    dispatcher->dispatchEvent(&press);
    dispatcher->dispatchEvent(&release);
    // The release is not reported because no onKeyReleased callback is set.
    EXPECT_EQ(trace, (std::vector<std::string>{"pressed 6"}));
}

TEST_F(EventDispatcherTest, RemoveAllKeepsInternalListenersUntilTheDispatcherGoes)
{
    // After removeAllEventListeners, the listener on "event_come_to_foreground" still fires while
    // the one on "probe" does not.
    dispatcher->addEventListenerWithFixedPriority(recorder("foreground", "event_come_to_foreground"), 1);
    dispatcher->addEventListenerWithFixedPriority(recorder("probe"), 1);
    dispatcher->removeAllEventListeners();
    dispatcher->dispatchCustomEvent("probe");
    dispatcher->dispatchCustomEvent("event_come_to_foreground");
    EXPECT_EQ(trace, (std::vector<std::string>{"foreground"}));

    // A separate dispatcher is created with new and enabled, so its own release can be observed.
    auto* own = new EventDispatcher();
    own->setEnabled(true);
    EventListenerCustom* internal = recorder("internal", "event_come_to_background");
    internal->retain();
    drainPool();
    own->addEventListenerWithFixedPriority(internal, 1);
    // The count is 2: one reference held by the test and one by the dispatcher.
    EXPECT_EQ(internal->getReferenceCount(), 2u);
    // Releasing the dispatcher unregisters the internal listener and drops its reference.
    own->release();
    EXPECT_FALSE(internal->isRegistered());
    EXPECT_EQ(internal->getReferenceCount(), 1u);
    internal->release();
}

// ---- touches ----

class TouchDispatchTest : public EventDispatcherTest {
protected:
    void SetUp() override
    {
        EventDispatcherTest::SetUp();
        // Touch A has id 0 at (10,10), and touch B has id 1 at (20,20).
        touchA.setTouchInfo(0, 10.0f, 10.0f);
        touchB.setTouchInfo(1, 20.0f, 20.0f);
    }

    // A one-by-one listener that claims only the touches in accepted and records what it sees.
    EventListenerTouchOneByOne* oneByOne(const std::string& label, std::vector<Touch*> accepted, bool swallow)
    {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        // accepted is captured by value. The callback returns true, claiming the touch, only for
        // touches in that list.
        listener->onTouchBegan = [this, label, accepted](Touch* touch, Event*) {
            trace.push_back(label + " began " + name(touch));
            return std::find(accepted.begin(), accepted.end(), touch) != accepted.end();
        };
        listener->onTouchEnded = [this, label](Touch* touch, Event*) { trace.push_back(label + " ended " + name(touch)); };
        return listener;
    }

    EventListenerTouchAllAtOnce* allAtOnce(const std::string& label)
    {
        auto* listener = EventListenerTouchAllAtOnce::create();
        auto record = [this, label](const std::string& phase) {
            return [this, label, phase](const std::vector<Touch*>& touches, Event*) {
                std::string text = label + " " + phase;
                for (Touch* touch : touches) {
                    text += " " + name(touch);
                }
                trace.push_back(text);
            };
        };
        listener->onTouchesBegan = record("began");
        listener->onTouchesEnded = record("ended");
        return listener;
    }

    void send(EventTouch::EventCode code, std::vector<Touch*> touches)
    {
        EventTouch event;
        event.setEventCode(code);
        event.setTouches(touches);
        dispatcher->dispatchEvent(&event);
    }

    // Any touch other than touchA is reported as "B".
    std::string name(Touch* touch) const { return touch == &touchA ? "A" : "B"; }

    // Held by the test, as the GL view holds its touches.
    Touch touchA;
    Touch touchB;
};

TEST_F(TouchDispatchTest, ClaimAndSwallowTable)
{
    struct Case {
        const char* what;
        bool swallow;
        bool withAllAtOnce;
        std::vector<std::string> expected;
    };
    // One-by-one listeners see every touch before the all-at-once listener runs, even though it
    // has the lowest priority (-3). When L1 claims and swallows A, A is hidden from L2 and the
    // all-at-once call receives only B. Without swallowing, L1's claim hides nothing.
    const Case cases[] = {
        {"swallowing claim hides A", true, true, {"L1 began A", "L1 began B", "L2 began B", "all began B"}},
        {"claim without swallowing hides nothing",
         false,
         true,
         {"L1 began A", "L2 began A", "L1 began B", "L2 began B", "all began A B"}},
        {"only one-by-one listeners", true, false, {"L1 began A", "L1 began B", "L2 began B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        trace.clear();
        // Clears the previous case's listeners before adding this case's.
        dispatcher->removeAllEventListeners();
        dispatcher->addEventListenerWithFixedPriority(oneByOne("L1", {&touchA}, c.swallow), -2);
        dispatcher->addEventListenerWithFixedPriority(oneByOne("L2", {}, false), -1);
        if (c.withAllAtOnce) {
            dispatcher->addEventListenerWithFixedPriority(allAtOnce("all"), -3);
        }
        // For each touch in turn, the one-by-one listeners run in priority order, L1 (-2) before
        // L2 (-1).
        send(EventTouch::EventCode::BEGAN, {&touchA, &touchB});
        EXPECT_EQ(trace, c.expected);
    }
}

TEST_F(TouchDispatchTest, OnlyTheClaimerSeesTheEndAndForgetsTheTouch)
{
    EventListenerTouchOneByOne* claimer = oneByOne("L1", {&touchA}, false);
    dispatcher->addEventListenerWithFixedPriority(claimer, 1);
    dispatcher->addEventListenerWithFixedPriority(oneByOne("L2", {}, false), 2);

    send(EventTouch::EventCode::BEGAN, {&touchA});
    // L1 claimed A, and L2 claimed nothing.
    EXPECT_EQ(claimer->getClaimedTouches().size(), 1u);
    trace.clear();
    send(EventTouch::EventCode::ENDED, {&touchA});

    // Only the listener that claimed A sees the end, and it then removes A from its claimed set.
    EXPECT_EQ(trace, (std::vector<std::string>{"L1 ended A"}));
    EXPECT_TRUE(claimer->getClaimedTouches().empty());
}

TEST_F(TouchDispatchTest, EverySwallowedTouchMeansNoAllAtOnceCall)
{
    dispatcher->addEventListenerWithFixedPriority(oneByOne("L1", {&touchA, &touchB}, true), 1);
    dispatcher->addEventListenerWithFixedPriority(allAtOnce("all"), 2);
    // When every touch is swallowed, the all-at-once listener is not called at all.
    send(EventTouch::EventCode::BEGAN, {&touchA, &touchB});
    EXPECT_EQ(trace, (std::vector<std::string>{"L1 began A", "L1 began B"}));
}

TEST_F(TouchDispatchTest, StoppingATouchEventEndsEverything)
{
    auto* stopper = EventListenerTouchOneByOne::create();
    stopper->onTouchBegan = [this](Touch* touch, Event* event) {
        trace.push_back("stopper " + name(touch));
        event->stopPropagation();
        return false;
    };
    dispatcher->addEventListenerWithFixedPriority(stopper, 1);
    dispatcher->addEventListenerWithFixedPriority(oneByOne("L2", {}, false), 2);
    dispatcher->addEventListenerWithFixedPriority(allAtOnce("all"), 3);
    send(EventTouch::EventCode::BEGAN, {&touchA, &touchB});
    // Stopping during A's began event means B is never offered and the all-at-once listener is
    // skipped.
    EXPECT_EQ(trace, (std::vector<std::string>{"stopper A"}));
}

TEST_F(TouchDispatchTest, CloneKeepsClaimsAndSwallowFlag)
{
    EventListenerTouchOneByOne* source = oneByOne("L1", {&touchA, &touchB}, true);
    dispatcher->addEventListenerWithFixedPriority(source, 1);
    send(EventTouch::EventCode::BEGAN, {&touchA, &touchB});

    // The clone copies the claimed touches and the swallow flag, but starts unregistered and
    // paused.
    EventListenerTouchOneByOne* copy = source->clone();
    EXPECT_EQ(copy->getClaimedTouches(), source->getClaimedTouches());
    EXPECT_TRUE(copy->isSwallowTouches());
    EXPECT_FALSE(copy->isRegistered());
    EXPECT_TRUE(copy->isPaused());
}

TEST(EventTest, FreshEventsAndListenerIds)
{
    // An event with an empty name starts unstopped and has no current target.
    EventCustom custom("");
    EXPECT_FALSE(custom.isStopped());
    EXPECT_EQ(custom.getCurrentTarget(), nullptr);
    EventTouch touch;
    EXPECT_EQ(touch.getType(), Event::Type::TOUCH);
    EXPECT_TRUE(touch.getTouches().empty());
    auto* listener = EventListenerCustom::create("name", [](EventCustom*) {});
    // For a custom listener, the listener id is the event name, and a clone keeps it.
    EXPECT_EQ(listener->clone()->getListenerID(), "name");
}

}  // namespace
}  // namespace reef
