// The action manager's per-frame step while actions add and remove actions, and the action base.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "2d/Action.h"
#include "2d/ActionManager.h"
#include "2d/Node.h"
#include "base/AutoreleasePool.h"

namespace reef {
namespace {

// An action that records its steps and stop, runs a hook during its step, and can be done after n steps.
class ScriptedAction : public Action {
public:
    // The action starts autoreleased; once a test drains the pool, the manager holds its only
    // reference, so the trace's released entries mark when the manager lets go.
    static ScriptedAction* create(const std::string& label, std::vector<std::string>* trace, int doneAfter = 1000)
    {
        auto* action = new ScriptedAction(label, trace, doneAfter);
        action->autorelease();
        return action;
    }
    // Writing here needs the trace to outlive the action; TearDown releases the manager while the
    // fixture's trace member still exists.
    ~ScriptedAction() override { _trace->push_back(_label + " released"); }
    void step(float) override
    {
        ++_steps;
        _trace->push_back(_label + " step");
        // The hook runs inside the step, which lets a test change the manager in the middle of its
        // update.
        if (onStep) {
            onStep();
        }
    }
    bool isDone() const override { return _steps >= _doneAfter; }
    void stop() override
    {
        _trace->push_back(_label + " stop");
        if (onStop) {
            onStop();
        }
        // The base stop runs after the record and the hook; in these tests it leaves getTarget
        // null and getOriginalTarget unchanged.
        Action::stop();
    }
    std::function<void()> onStep;
    std::function<void()> onStop;

private:
    ScriptedAction(const std::string& label, std::vector<std::string>* trace, int doneAfter)
        : _label(label), _trace(trace), _doneAfter(doneAfter)
    {
    }
    std::string _label;
    std::vector<std::string>* _trace;
    int _doneAfter;
    int _steps = 0;
};

class ActionManagerTest : public ::testing::Test {
protected:
    // Node::create autoreleases and the tests clear the pool mid-test, so both nodes are retained
    // here and released in TearDown.
    void SetUp() override
    {
        manager = new ActionManager();
        node = Node::create();
        node->retain();
        other = Node::create();
        other->retain();
    }
    void TearDown() override
    {
        manager->release();
        node->release();
        other->release();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    ScriptedAction* add(const std::string& label, Node* target, int doneAfter = 1000)
    {
        ScriptedAction* action = ScriptedAction::create(label, &trace, doneAfter);
        manager->addAction(action, target, false);
        return action;
    }
    void drainPool()
    {
        PoolManager::getInstance()->getCurrentPool()->clear();
        // Clearing the trace after the drain lets each test compare only what happens afterwards.
        trace.clear();
    }

    std::vector<std::string> trace;
    ActionManager* manager = nullptr;
    Node* node = nullptr;
    Node* other = nullptr;
};

TEST_F(ActionManagerTest, OneActionIsNotAddedTwiceToOneTarget)
{
    ScriptedAction* action = add("once", node);
    // The second add of the same action to the same target is ignored, so the update steps it
    // once.
    manager->addAction(action, node, false);
    drainPool();
    manager->update(0.1f);
    EXPECT_EQ(trace, (std::vector<std::string>{"once step"}));
}

TEST_F(ActionManagerTest, ActionThatRemovesEverythingOfItsNodeDuringItsStep)
{
    ScriptedAction* remover = add("remover", node);
    add("next", node);
    drainPool();
    // Counted after the drain, so the expected drop of one is the reference the manager's entry
    // held.
    const unsigned int nodeReferences = node->getReferenceCount();
    remover->onStep = [this] { manager->removeAllActionsFromTarget(node); };

    manager->update(0.1f);

    // "next" goes at once; the remover only after its own step returned; neither is stopped.
    EXPECT_EQ(trace, (std::vector<std::string>{"remover step", "next released", "remover released"}));
    EXPECT_EQ(node->getReferenceCount(), nodeReferences - 1) << "the entry let go of its node";
}

TEST_F(ActionManagerTest, RemovingAnEarlierActionDoesNotSkipTheFollowingOne)
{
    ScriptedAction* first = add("first", node);
    ScriptedAction* second = add("second", node);
    add("third", node);
    drainPool();
    // first has already stepped when second removes it; the manager held its last reference, so it
    // is released at once, and third still gets its step.
    second->onStep = [this, first] { manager->removeAction(first); };

    manager->update(0.1f);

    EXPECT_EQ(trace, (std::vector<std::string>{"first step", "second step", "first released", "third step"}));
}

TEST_F(ActionManagerTest, ActionAddedDuringTheUpdateIsSteppedInTheSameFrame)
{
    ScriptedAction* spawner = add("spawner", node);
    drainPool();
    spawner->onStep = [this, spawner] {
        // Cleared first so the hook spawns only once; one new action goes to the running target,
        // the other to a target with no entry yet.
        spawner->onStep = nullptr;
        add("child", node);
        add("elsewhere", other);
    };
    manager->update(0.1f);
    EXPECT_EQ(trace, (std::vector<std::string>{"spawner step", "child step", "elsewhere step"}));
}

TEST_F(ActionManagerTest, FinishedActionIsStoppedAndDroppedInItsLastStep)
{
    ScriptedAction* once = add("once", node, 1);
    // Retained so the targets can be read after the manager drops the finished action; the second
    // update adds no further step.
    once->retain();
    drainPool();
    manager->update(0.1f);
    manager->update(0.1f);
    EXPECT_EQ(trace, (std::vector<std::string>{"once step", "once stop"}));
    EXPECT_EQ(once->getTarget(), nullptr);
    EXPECT_EQ(once->getOriginalTarget(), node);
    once->release();
}

TEST_F(ActionManagerTest, StopThatRemovesItsOwnActionLeaksNothing)
{
    ScriptedAction* once = add("once", node, 1);
    drainPool();
    // The action removes itself from inside its own stop; the trace shows exactly one release,
    // after the stop.
    once->onStop = [this, once] { manager->removeAction(once); };
    manager->update(0.1f);
    EXPECT_EQ(trace, (std::vector<std::string>{"once step", "once stop", "once released"}));
}

TEST_F(ActionManagerTest, StepThatEmptiesTheNextTargetSkipsIt)
{
    ScriptedAction* killer = add("killer", node);
    add("victim", other);
    drainPool();
    // other's entry is emptied before its turn in the same update, so victim is released without a
    // step.
    killer->onStep = [this] { manager->removeAllActionsFromTarget(other); };
    manager->update(0.1f);
    EXPECT_EQ(trace, (std::vector<std::string>{"killer step", "victim released"}));
}

TEST_F(ActionManagerTest, RemovedActionsAreNotStopped)
{
    ScriptedAction* kept = add("kept", node);
    // Retained so it survives removal; removal does not call stop, so its target stays set.
    kept->retain();
    manager->removeAllActionsFromTarget(node);
    EXPECT_EQ(kept->getTarget(), node);
    kept->release();
}

TEST_F(ActionManagerTest, PausedEntries)
{
    manager->pauseTarget(node);  // no entry: nothing to pause
    add("a", node);
    drainPool();
    manager->update(0.1f);
    EXPECT_EQ(trace, (std::vector<std::string>{"a step"}));

    manager->pauseTarget(node);
    manager->addAction(ScriptedAction::create("b", &trace), node, false);  // the entry keeps its pause
    trace.clear();
    manager->update(0.1f);
    EXPECT_TRUE(trace.empty());
    manager->resumeTarget(node);
    manager->update(0.1f);
    // After resumeTarget both step, in the order they were added.
    EXPECT_EQ(trace, (std::vector<std::string>{"a step", "b step"}));
}

TEST(ActionTest, BaseBehaviour)
{
    // Plain overrides nothing, so the checks below read the Action base defaults.
    struct Plain : public Action {};
    auto* action = new Plain();
    EXPECT_EQ(action->description(), "<Action | Tag = -1");
    EXPECT_EQ(action->clone(), nullptr);
    EXPECT_EQ(action->reverse(), nullptr);
    EXPECT_TRUE(action->isDone());
    Node* node = Node::create();
    action->startWithTarget(node);
    action->stop();
    EXPECT_EQ(action->getOriginalTarget(), node);
    EXPECT_EQ(action->getTarget(), nullptr);
    // Made with new and never autoreleased, so this release frees it; the node goes with the pool
    // clear.
    action->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
}

}  // namespace
}  // namespace reef
