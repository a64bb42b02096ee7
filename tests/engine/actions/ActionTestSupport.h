// Shared set-up of the action tests: a running node whose actions are stepped through the director's
// scheduler, and an interval action that writes what happens to it into a trace.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "2d/ActionInterval.h"
#include "2d/Node.h"
#include "base/AutoreleasePool.h"
#include "base/Scheduler.h"
#include "director/Director.h"

namespace reef {
namespace test {

// Records "label start", "label update 0.25", "label stop" (times to two decimals).
class TraceAction : public ActionInterval {
public:
    static TraceAction* create(const std::string& label, float duration, std::vector<std::string>* trace)
    {
        auto* action = new TraceAction(label, trace);
        action->initWithDuration(duration);
        action->autorelease();
        return action;
    }
    TraceAction* clone() const override { return create(_label, _duration, _trace); }
    TraceAction* reverse() const override { return create(_label + "'", _duration, _trace); }
    void startWithTarget(Node* target) override
    {
        ActionInterval::startWithTarget(target);
        _trace->push_back(_label + " start");
    }
    void stop() override
    {
        _trace->push_back(_label + " stop");
        ActionInterval::stop();
    }
    void update(float time) override
    {
        char text[32];
        std::snprintf(text, sizeof(text), " update %.2f", static_cast<double>(time));
        _trace->push_back(_label + text);
        times.push_back(time);
    }

    std::vector<float> times;

private:
    TraceAction(const std::string& label, std::vector<std::string>* trace) : _label(label), _trace(trace) {}
    std::string _label;
    std::vector<std::string>* _trace;
};

// The window of the tests that need GL (grids, textures), in points and pixels.
constexpr int kWindowWidth = 96;
constexpr int kWindowHeight = 60;

// Makes a headless GL context current, with the director attached to a view of the window's size;
// false when no context can be made.
bool attachHeadlessView();

// A node that runs (its actions are not paused), stepped through the director's scheduler.
class ActionFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        node = Node::create();
        node->retain();
        node->onEnter();
    }
    void TearDown() override
    {
        if (node == nullptr) {
            return;  // skipped before set-up
        }
        node->stopAllActions();
        node->onExit();
        node->release();
        drainPool();
    }
    // One frame of dt seconds.
    static void tick(float dt) { Director::getInstance()->getScheduler()->update(dt); }
    static void drainPool() { PoolManager::getInstance()->getCurrentPool()->clear(); }
    // Runs the action on the node and takes the trace its start wrote out of the way.
    template <typename T>
    T* run(T* action)
    {
        node->runAction(action);
        return action;
    }

    Node* node = nullptr;
    std::vector<std::string> trace;
};

}  // namespace test
}  // namespace reef
