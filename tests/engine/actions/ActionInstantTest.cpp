// Callback actions: when and how often they call, what they pass, and how they survive removing
// their own node's actions from inside the call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "ActionTestSupport.h"

namespace reef {
namespace {

using Trace = std::vector<std::string>;

// A selector target that records its calls.
class Listener : public Ref {
public:
    // Each handler appends what it received to its public vector, which the assertions read
    // directly.
    void onCall() { calls.push_back("call"); }
    void onNode(Node* node) { nodes.push_back(node); }
    void onObject(Ref* object) { objects.push_back(object); }

    std::vector<std::string> calls;
    std::vector<Node*> nodes;
    std::vector<Ref*> objects;
};

class InstantTest : public test::ActionFixture {
protected:
    void SetUp() override
    {
        ActionFixture::SetUp();
        // Created with new and not autoreleased, so pool drains during a test leave it alive;
        // TearDown releases it.
        listener = new Listener();
    }
    void TearDown() override
    {
        // The fixture's teardown runs first, and only afterwards does the listener drop its own
        // reference, so it outlives any actions the fixture still holds that retain it.
        ActionFixture::TearDown();
        listener->release();
    }
    CallFunc* call(const std::string& label)
    {
        // Captures the label by value, so the lambda stays valid after the argument's string is
        // gone.
        return CallFunc::create([this, label] { trace.push_back(label); });
    }

    Listener* listener = nullptr;
};

TEST_F(InstantTest, RunAloneItCallsInTheNextUpdateAndIsDropped)
{
    CallFunc* action = run(call("called"));
    // Retained so the action can still be inspected after the manager drops it.
    action->retain();
    EXPECT_TRUE(trace.empty()) << "not at once";
    tick(0.016f);
    EXPECT_EQ(trace, Trace{"called"});
    EXPECT_EQ(action->getTarget(), nullptr) << "stopped and removed in that update";
    tick(0.016f);
    EXPECT_EQ(trace, Trace{"called"});
    action->release();
}

TEST_F(InstantTest, CallbackAtTheEndOfASequenceRunsOnceWhenItEnds)
{
    run(Sequence::create(DelayTime::create(1.0f), call("end"), nullptr));
    // With a one-second delay and quarter-second frames, the first frame counts as time zero and
    // elapsed time reaches 1.0 on the fifth tick, which fires the callback; the sixth tick must
    // not fire it again.
    const size_t callsAfterTick[] = {0, 0, 0, 0, 1, 1};
    for (size_t expected : callsAfterTick) {
        tick(0.25f);
        EXPECT_EQ(trace.size(), expected);
    }
}

TEST_F(InstantTest, CombinatorsThatUpdateTwiceStillCallOnce)
{
    // A spawn updates both parts on each of its two steps, a time reversal updates at both ends.
    run(Spawn::create(call("one"), call("two"), nullptr));
    // A time reversal of an instant action is run alongside the spawn; across four ticks each
    // callback must fire only once.
    run(ReverseTime::create(call("reversed")));
    for (int i = 0; i < 4; ++i) {
        tick(0.016f);
    }
    EXPECT_EQ(trace, (Trace{"one", "two", "reversed"}));
}

TEST_F(InstantTest, MemberFunctionsAndWhatTheyAreGiven)
{
    Node* inner = Node::create();
    run(Sequence::create(CallFunc::create(listener, REEF_CALLFUNC_SELECTOR(Listener::onCall)),
                         CallFuncN::create(listener, REEF_CALLFUNCN_SELECTOR(Listener::onNode)),
                         __CallFuncO::create(listener, REEF_CALLFUNCO_SELECTOR(Listener::onObject), inner),
                         __CallFuncO::create(listener, REEF_CALLFUNCO_SELECTOR(Listener::onObject), nullptr),
                         nullptr));
    // A separate lambda form of CallFuncN, run next to the sequence, must receive the same node.
    std::vector<Node*> functionNodes;
    run(CallFuncN::create([&functionNodes](Node* target) { functionNodes.push_back(target); }));
    // Two ticks are given so the sequence of four instant actions can finish.
    tick(0.016f);
    tick(0.016f);
    EXPECT_EQ(listener->calls, Trace{"call"});
    // CallFuncN passes the node the action runs on, not the listener.
    EXPECT_EQ(listener->nodes, std::vector<Node*>{node}) << "the sequence's target";
    // __CallFuncO passes the object it was created with unchanged, a null one included.
    EXPECT_EQ(listener->objects, (std::vector<Ref*>{inner, nullptr}));
    EXPECT_EQ(functionNodes, std::vector<Node*>{node});
}

TEST_F(InstantTest, TargetsAndObjectsAreRetained)
{
    Node* object = Node::create();
    object->retain();
    // Draining first means the counts measured next contain no pending autorelease.
    drainPool();
    const unsigned int before = listener->getReferenceCount();
    const unsigned int objectBefore = object->getReferenceCount();
    __CallFuncO* action = __CallFuncO::create(listener, REEF_CALLFUNCO_SELECTOR(Listener::onObject), object);
    // Creating the action adds one reference to the selector target and one to the object.
    EXPECT_EQ(listener->getReferenceCount(), before + 1);
    EXPECT_EQ(object->getReferenceCount(), objectBefore + 1);
    FiniteTimeAction* copy = action->clone();
    EXPECT_EQ(object->getReferenceCount(), objectBefore + 2) << "a copy holds the same object";
    EXPECT_NE(copy, action);
    // The action and its copy were autoreleased and never run, so draining frees both and every
    // reference they took is given back.
    drainPool();
    EXPECT_EQ(listener->getReferenceCount(), before);
    EXPECT_EQ(object->getReferenceCount(), objectBefore);
    object->release();
}

TEST_F(InstantTest, ACallbackMayRemoveEveryActionOfItsNode)
{
    Sequence* sequence = run(Sequence::create(call("first"), CallFunc::create([this] {
                                                  trace.push_back("remover");
                                                  // Stops every action of the node, including the
                                                  // sequence that is making this call, while that
                                                  // sequence is still in its step.
                                                  node->stopAllActions();
                                              }),
                                              call("after"), nullptr));
    sequence->retain();
    // After the drain the count holds only this test's reference and the manager's, so the drop
    // below can be attributed to the manager.
    drainPool();
    const unsigned int references = sequence->getReferenceCount();
    tick(0.016f);
    // The sequence finishes its own step; the last call would have come on its next step.
    EXPECT_EQ(trace, (Trace{"first", "remover"}));
    // The manager lets go only after the step returns, so the sequence is not freed mid-call; the
    // retain above keeps it alive in any case.
    EXPECT_EQ(sequence->getReferenceCount(), references - 1) << "released by the manager after the step";
    EXPECT_NE(sequence->getTarget(), nullptr) << "removed, not stopped";
    tick(0.016f);
    // The third callback never fires, because the sequence is no longer scheduled.
    EXPECT_EQ(trace.size(), 2u);
    sequence->release();
}

TEST_F(InstantTest, ReverseAndCloneAreIndependentCopiesCallingTheSameFunction)
{
    CallFuncN* original = CallFuncN::create([this](Node*) { trace.push_back("called"); });
    // Holds the reverse and clone of the lambda callback, plus a clone of a selector callback; the
    // original itself is never run.
    FiniteTimeAction* copies[] = {original->reverse(), original->clone(),
                                  CallFunc::create(listener, REEF_CALLFUNC_SELECTOR(Listener::onCall))->clone()};
    EXPECT_NE(dynamic_cast<CallFuncN*>(copies[0]), nullptr) << "the reverse keeps the class";
    for (FiniteTimeAction* copy : copies) {
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, original);
        run(copy);
    }
    tick(0.016f);
    // Two lines, from the reverse and the clone, show that both call the original's function; the
    // selector clone calls the listener once.
    EXPECT_EQ(trace, (Trace{"called", "called"}));
    EXPECT_EQ(listener->calls, Trace{"call"});
}

}  // namespace
}  // namespace reef
