// Protected children: where they are visited, how they follow the lifecycle and the cascade, and
// that the normal child operations never see them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/ProtectedNode.h"
#include "base/AutoreleasePool.h"
#include "NodeTestSupport.h"

namespace reef {
namespace {

using test::TracingNode;

// A protected node that records when it draws itself.
class TracingProtectedNode : public ProtectedNode {
public:
    // Autoreleases itself in the constructor, so tests can use new directly and the pool clear in
    // TearDown frees it.
    explicit TracingProtectedNode(std::vector<std::string>* trace) : _trace(trace) { autorelease(); }
    // Pushes without a null check, so this node needs a real trace.
    void draw(Renderer*, const Mat4&, uint32_t) override { _trace->push_back("self draw"); }

private:
    std::vector<std::string>* _trace;
};

class ProtectedNodeTest : public ::testing::Test {
protected:
    // Clearing the pool here frees every autoreleased node the test made while the trace member
    // still exists, so destructors that write to it stay valid.
    void TearDown() override { PoolManager::getInstance()->getCurrentPool()->clear(); }
    std::vector<std::string> trace;
};

TEST_F(ProtectedNodeTest, VisitInterleavesTheTwoLists)
{
    auto* node = new TracingProtectedNode(&trace);
    // Children are added in falling z order, so the expected order below comes from z values and
    // not from insertion order.
    node->addChild(TracingNode::create("normal 1", &trace), 1);
    node->addChild(TracingNode::create("normal 0", &trace), 0);
    node->addChild(TracingNode::create("normal -1", &trace), -1);
    node->addProtectedChild(TracingNode::create("protected 1", &trace), 1);
    node->addProtectedChild(TracingNode::create("protected 0", &trace), 0);
    node->addProtectedChild(TracingNode::create("protected -1", &trace), -1);

    // The renderer argument can be null because every draw here only records. The expected order
    // is normal children with negative z, then protected children with negative z, the node
    // itself, the remaining protected children, and finally the remaining normal children.
    node->visit(nullptr, Mat4::IDENTITY, 0);

    EXPECT_EQ(trace, (std::vector<std::string>{"normal -1 draw", "protected -1 draw", "self draw", "protected 0 draw",
                                               "protected 1 draw", "normal 0 draw", "normal 1 draw"}));
}

TEST_F(ProtectedNodeTest, NormalOperationsNeverSeeProtectedChildren)
{
    ProtectedNode* node = ProtectedNode::create();
    Node* normal = Node::create();
    Node* inner = Node::create();
    inner->setName("inner");
    // Z order 0 and tag 1 for the normal child; the protected child gets tag 2, so each lookup
    // below can only hit one list.
    node->addChild(normal, 0, 1);
    node->addProtectedChild(inner, 0, 2);
    EXPECT_EQ(node->getChildByTag(2), nullptr);
    EXPECT_EQ(node->getProtectedChildByTag(1), nullptr);
    EXPECT_EQ(node->getProtectedChildByTag(2), inner);
    int offered = 0;
    // The callback would return true on its first call, which ends the search; a count of zero
    // shows the protected child was never offered.
    node->enumerateChildren("//inner", [&](Node*) { return ++offered > 0; });
    EXPECT_EQ(offered, 0);
    // Removing by the protected child's tag through the normal list must leave its parent
    // unchanged.
    node->removeChildByTag(2);
    EXPECT_EQ(inner->getParent(), node);
    node->removeProtectedChildByTag(2);
    EXPECT_EQ(inner->getParent(), nullptr);
}

TEST_F(ProtectedNodeTest, OpacityAlwaysReachesProtectedChildren)
{
    ProtectedNode* node = ProtectedNode::create();
    Node* normal = Node::create();
    Node* inner = Node::create();
    node->addChild(normal);
    node->addProtectedChild(inner);
    node->setOpacity(128);
    // The protected child receives the parent's opacity, while the normal child is expected to
    // keep full opacity.
    EXPECT_EQ(inner->getDisplayedOpacity(), 128);
    EXPECT_EQ(normal->getDisplayedOpacity(), 255);
}

TEST_F(ProtectedNodeTest, ChildAddedToARunningNodeEntersAtOnce)
{
    ProtectedNode* node = ProtectedNode::create();
    // Calls the lifecycle by hand so the node counts as running without a scene; a child added
    // afterwards is expected to enter and finish entering at once.
    node->onEnter();
    node->onEnterTransitionDidFinish();
    node->addProtectedChild(TracingNode::create("inner", &trace));
    EXPECT_EQ(trace, (std::vector<std::string>{"inner enter", "inner enter finished"}));
    trace.clear();
    node->onExit();
    EXPECT_EQ(trace, (std::vector<std::string>{"inner exit"}));
    // Balances the manual lifecycle calls; its effect is not checked.
    node->cleanup();
}

TEST_F(ProtectedNodeTest, SurvivingProtectedChildForgetsItsDestroyedParent)
{
    ProtectedNode* node = ProtectedNode::create();
    Node* inner = Node::create();
    // The extra reference keeps inner alive through the pool clear, which frees node because only
    // the pool held it.
    inner->retain();
    node->addProtectedChild(inner);
    PoolManager::getInstance()->getCurrentPool()->clear();  // destroys node
    EXPECT_EQ(inner->getParent(), nullptr);
    // Gives back the reference taken above, so inner is freed too.
    inner->release();
}

}  // namespace
}  // namespace reef
