// Nodes for the scene-graph tests that write what happens to them into a shared trace.
#pragma once

#include <string>
#include <vector>

#include "2d/Node.h"

namespace reef {
namespace test {

class TracingNode : public Node {
public:
    // Runs init only after the constructor has stored the label and trace, then autoreleases the
    // node like the engine's own factories, so a test keeps it alive by adding it to a parent or
    // retaining it.
    static TracingNode* create(const std::string& label, std::vector<std::string>* trace)
    {
        auto* node = new TracingNode(label, trace);
        node->init();
        node->autorelease();
        return node;
    }

    // Each lifecycle override records before it delegates to Node, so this node's line precedes
    // any lines the base call causes further down the tree.
    void onEnter() override
    {
        record("enter");
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override
    {
        record("enter finished");
        Node::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override
    {
        record("exit started");
        Node::onExitTransitionDidStart();
    }
    void onExit() override
    {
        record("exit");
        Node::onExit();
    }
    void cleanup() override
    {
        record("cleanup");
        Node::cleanup();
    }
    // Only records and never calls the base draw, so a visit shows the drawing order without
    // rendering anything.
    void draw(Renderer*, const Mat4&, uint32_t) override { record("draw"); }
    void update(float delta) override
    {
        record("update");
        Node::update(delta);
    }
    // Writes a line when the node is freed, so tests can see when destruction happens.
    ~TracingNode() override
    {
        if (_trace) {
            _trace->push_back(_label + " destroyed");
        }
    }

    // A null trace makes recording a no-op. Lines read as label, space, event; for example label
    // "inner" and event "enter" give "inner enter".
    void record(const std::string& what)
    {
        if (_trace) {
            _trace->push_back(_label + " " + what);
        }
    }

private:
    // Private, so nodes come only from create and are always initialised and autoreleased.
    TracingNode(const std::string& label, std::vector<std::string>* trace) : _label(label), _trace(trace) {}
    std::string _label;
    // Not owned: the vector must outlive the node, including its destructor, which still writes to
    // it.
    std::vector<std::string>* _trace;
};

}  // namespace test
}  // namespace reef
