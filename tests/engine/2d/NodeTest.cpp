// Nodes: child order, insert refusals, lookups and path search, transforms, lifecycle, scheduling and
// actions while paused, the colour cascade and components.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "2d/Action.h"
#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/AutoreleasePool.h"
#include "base/Component.h"
#include "base/Scheduler.h"
#include "NodeTestSupport.h"
#include "director/Director.h"

namespace reef {
namespace {

using test::TracingNode;

// Clearing the pool after each test frees every node and component made with create() and not
// retained.
class NodeTest : public ::testing::Test {
protected:
    void TearDown() override { PoolManager::getInstance()->getCurrentPool()->clear(); }

    // Visits with no renderer, an identity parent transform and no flags; the drawn order is read
    // back through trace.
    void visit(Node* node) { node->visit(nullptr, Mat4::IDENTITY, 0); }

    std::vector<std::string> trace;
};

TEST_F(NodeTest, ChildrenAreDrawnByLocalZThenArrival)
{
    Node* parent = Node::create();
    TracingNode* first = TracingNode::create("first", &trace);
    parent->addChild(first, 0);
    parent->addChild(TracingNode::create("minus", &trace), -1);
    parent->addChild(TracingNode::create("second", &trace), 0);

    visit(parent);
    // z -1 draws before both z 0 children, which keep the order in which they were added.
    EXPECT_EQ(trace, (std::vector<std::string>{"minus draw", "first draw", "second draw"}));

    first->setLocalZOrder(0);  // the current value: nothing moves
    // Going to 1 and back to 0 leaves the value unchanged but puts first after second: a changed z
    // orders the child as if newly arrived among equals.
    first->setLocalZOrder(1);
    first->setLocalZOrder(0);
    trace.clear();
    visit(parent);
    EXPECT_EQ(trace, (std::vector<std::string>{"minus draw", "second draw", "first draw"}));
}

TEST_F(NodeTest, InvisibleNodeHidesItsSubtree)
{
    Node* parent = Node::create();
    TracingNode* hidden = TracingNode::create("hidden", &trace);
    hidden->addChild(TracingNode::create("inner", &trace));
    parent->addChild(hidden);
    // Hiding the parent of inner suppresses both its own draw and inner's.
    hidden->setVisible(false);
    visit(parent);
    EXPECT_TRUE(trace.empty());
}

TEST_F(NodeTest, AddChildRefusesWhatWouldBreakTheTree)
{
    Node* root = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    Node* elsewhere = Node::create();
    root->addChild(child);
    child->addChild(grandchild);

    struct Case {
        const char* what;
        Node* parent;
        Node* candidate;
    };
    // Apart from the null child, each case would give a node two parents or make a cycle.
    const Case cases[] = {
        {"null child", root, nullptr},
        {"child that has a parent", elsewhere, grandchild},
        {"node added to itself", child, child},
        {"node added to its descendant", grandchild, root},
        {"node added to its grandchild", grandchild, child},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ssize_t before = c.parent->getChildrenCount();
        c.parent->addChild(c.candidate);
        // All three addChild forms must refuse, leaving the count as it was.
        c.parent->addChild(c.candidate, 3, 7);
        c.parent->addChild(c.candidate, 3, "name");
        EXPECT_EQ(c.parent->getChildrenCount(), before);
    }
    // The refusals also left every existing parent link unchanged.
    EXPECT_EQ(grandchild->getParent(), child);
    EXPECT_EQ(child->getParent(), root);
    EXPECT_EQ(root->getParent(), nullptr);
}

TEST_F(NodeTest, LookupsByTagAndName)
{
    Node* parent = Node::create();
    Node* tagged = Node::create();
    Node* untagged = Node::create();
    parent->addChild(tagged, 0, 5);
    parent->addChild(untagged, 0, "named");
    EXPECT_EQ(parent->getChildByTag(5), tagged);
    // A child added by name keeps the default tag -1, so looking up -1 finds it.
    EXPECT_EQ(parent->getChildByTag(-1), untagged);
    EXPECT_EQ(parent->getChildByName("named"), untagged);
    // Names match whole, not by prefix.
    EXPECT_EQ(parent->getChildByName("name"), nullptr);
    EXPECT_EQ(parent->getDescription(), "<Node | Tag = -1");
    parent->removeChildByName("named");
    // Removing an absent tag does nothing.
    parent->removeChildByTag(42);  // nobody has it
    EXPECT_EQ(parent->getChildrenCount(), 1);
}

TEST_F(NodeTest, PathSearch)
{
    // root: item#1 (item#3), other#5 (item#4, b#6), item#2, a#7 (b#8, c#9)
    Node* root = Node::create();
    auto named = [](const std::string& name, int tag) {
        Node* node = Node::create();
        node->setName(name);
        node->setTag(tag);
        return node;
    };
    Node* item1 = named("item", 1);
    Node* other = named("other", 5);
    Node* a = named("a", 7);
    root->addChild(item1, 0, "item");
    root->addChild(other, 0, "other");
    root->addChild(named("item", 2), 0, "item");
    root->addChild(a, 0, "a");
    item1->addChild(named("item", 3), 0, "item");
    other->addChild(named("item", 4), 0, "item");
    other->addChild(named("b", 6), 0, "b");
    a->addChild(named("b", 8), 0, "b");
    a->addChild(named("c", 9), 0, "c");
    // The name form of addChild leaves the tag alone.

    struct Case {
        const char* path;
        int stopAtTag;  // the callback returns true for this tag
        std::vector<int> expected;
    };
    // //item searches every depth level by level: the root's item children 1 and 2 come before the
    // grandchildren 3 and 4.
    const Case cases[] = {
        {"//item", 0, {1, 2, 3, 4}},
        {"//item", 2, {1, 2}},
        {"it.*", 0, {1, 2}},
        {"a/b", 0, {8}},
        {"item/..", 0, {3, 4}},
        {"//", 0, {}},
        {"/..", 0, {}},
        {"[", 0, {}},
        {"a/(", 0, {}},
    };
    // Without a leading // only the root's direct children are matched, so it.* offers 1 and 2;
    // the empty and malformed paths offer nothing, and none may throw.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<int> offered;
        // Returning true ends the search: with stopAtTag 2 the grandchildren are never offered,
        // and tag 0, which no node here has, never stops it.
        root->enumerateChildren(c.path, [&](Node* node) {
            offered.push_back(node->getTag());
            return node->getTag() == c.stopAtTag;
        });
        EXPECT_EQ(offered, c.expected);
    }
}

// Maps a local point through the node's own transform; with no parent this is its parent space.
Vec2 mapped(Node* node, float x, float y) { return node->convertToWorldSpace(Vec2(x, y)); }

TEST_F(NodeTest, TransformTable)
{
    struct Case {
        const char* what;
        void (*setUp)(Node*);
        Vec2 local;
        Vec2 expected;
    };
    // Positive rotation turns clockwise: (1,0) at 90 degrees goes to (0,-1). A rotation skew X of
    // 30 tilts the Y axis to (sin 30, cos 30) = (0.5, 0.866) and leaves X alone; rotation skew Y
    // of 30 tilts X to (0.866, -0.5); skew X 45 shifts (0,1) by tan 45 to (1,1).
    const Case cases[] = {
        {"rotation 90", [](Node* n) { n->setRotation(90.0f); }, {1.0f, 0.0f}, {0.0f, -1.0f}},
        {"rotation skew X 30 turns the Y axis", [](Node* n) { n->setRotationSkewX(30.0f); }, {0.0f, 1.0f}, {0.5f, 0.8660254f}},
        {"rotation skew X 30 keeps the X axis", [](Node* n) { n->setRotationSkewX(30.0f); }, {1.0f, 0.0f}, {1.0f, 0.0f}},
        {"rotation skew Y 30 turns the X axis", [](Node* n) { n->setRotationSkewY(30.0f); }, {1.0f, 0.0f}, {0.8660254f, -0.5f}},
        {"skew X 45", [](Node* n) { n->setSkewX(45.0f); }, {0.0f, 1.0f}, {1.0f, 1.0f}},
        {"scale and position", [](Node* n) { n->setScale(2.0f, 3.0f); n->setPosition(10.0f, 20.0f); }, {1.0f, 1.0f}, {12.0f, 23.0f}},
        {"anchor pivots the scale",
         [](Node* n) {
             // The anchor in points is (5,5); scaled by 2 about it, local (5,5) lands on the
             // position (0,0).
             n->setContentSize(Size(10.0f, 10.0f));
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             n->setScale(2.0f);
         },
         {5.0f, 5.0f},
         {0.0f, 0.0f}},
    };
    // For scale and position, (1,1) scales to (2,3), then moves by (10,20) to (12,23).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* node = Node::create();
        c.setUp(node);
        const Vec2 result = mapped(node, c.local.x, c.local.y);
        // Near comparisons here, since sines and cosines are not exact in floats.
        EXPECT_NEAR(result.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(result.y, c.expected.y, 1e-5f);
    }

    Node* node = Node::create();
    node->setRotationSkewX(30.0f);
    EXPECT_EQ(node->getRotationQuat().z, 0.0f) << "unequal skews leave the quaternion without a Z turn";
}

// The node-to-parent and model-view transforms are built without full 4 x 4 products where a node
// is flat; they must equal, element for element, the products they stand for (the same sums in the
// same order), so that vertices and pixels do not move.
TEST_F(NodeTest, TransformsEqualTheProductsTheyStandFor)
{
    struct Case {
        const char* what;
        void (*setUp)(Node*);
    };
    const Case cases[] = {
        {"untouched", [](Node*) {}},
        {"position only", [](Node* n) { n->setPosition(123.4f, -56.7f); }},
        {"anchor, scale and turn",
         [](Node* n) {
             n->setContentSize(Size(10.3f, 7.1f));
             n->setAnchorPoint(Vec2(0.37f, 0.61f));
             n->setScale(2.3f, -3.1f);
             n->setRotation(33.3f);
             n->setPosition(123.4f, -56.7f);
         }},
        {"anchor ignored for position",
         [](Node* n) {
             n->setContentSize(Size(9.0f, 5.0f));
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             n->setIgnoreAnchorPointForPosition(true);
             n->setRotation(-71.0f);
             n->setPosition(0.1f, 0.2f);
         }},
        {"equal rotation skews",
         [](Node* n) {
             n->setRotationSkewX(12.5f);
             n->setRotationSkewY(12.5f);
             n->setScale(0.7f);
         }},
        {"depth", [](Node* n) { n->setPositionZ(5.5f); n->setPosition(3.0f, 4.0f); n->setRotation(10.0f); }},
        {"anchor and scale, not turned",
         [](Node* n) {
             n->setContentSize(Size(10.3f, 7.1f));
             n->setAnchorPoint(Vec2(0.37f, 0.61f));
             n->setScale(2.3f, -3.1f);
             n->setPosition(123.4f, -56.7f);
         }},
        {"anchor ignored, not turned",
         [](Node* n) {
             n->setContentSize(Size(9.0f, 5.0f));
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             n->setIgnoreAnchorPointForPosition(true);
             n->setPosition(0.1f, 0.2f);
         }},
        {"depth and depth scale, not turned",
         [](Node* n) {
             n->setContentSize(Size(4.0f, 6.0f));
             n->setAnchorPoint(Vec2(0.25f, 0.75f));
             n->setPositionZ(-2.5f);
             n->setScaleZ(1.5f);
             n->setPosition(3.0f, 4.0f);
         }},
        {"turned in 3D", [](Node* n) { n->setRotation3D(Vec3(10.0f, 20.0f, 30.0f)); n->setPosition(7.0f, 8.0f); }},
        {"turned by a quaternion",
         [](Node* n) {
             // A near-unit quaternion: 0.1² + 0.2² + 0.3² + 0.927362² is about 1.
             n->setRotationQuat(Quaternion(0.1f, -0.2f, 0.3f, 0.927362f));
             n->setPosition(7.0f, 8.0f);
         }},
        {"Z scale only", [](Node* n) { n->setScaleZ(1.5f); n->setPosition(3.0f, 4.0f); }},
        {"uniform scale, Z scaled too", [](Node* n) { n->setScale(2.5f); n->setPosition(1.0f, 2.0f); }},
        {"depth, Z scale and turn taken back",
         [](Node* n) {
             // Turned, deepened and Z-scaled, then each set back to neutral: the node must again
             // give the product for a flat node.
             n->setRotationQuat(Quaternion(0.1f, -0.2f, 0.3f, 0.927362f));
             n->setPositionZ(4.0f);
             n->setScaleZ(2.0f);
             n->setRotationQuat(Quaternion(0.0f, 0.0f, 0.0f, 1.0f));
             n->setPositionZ(0.0f);
             n->setScaleZ(1.0f);
             n->setContentSize(Size(4.0f, 6.0f));
             n->setAnchorPoint(Vec2(0.25f, 0.75f));
             n->setPosition(5.0f, 6.0f);
         }},
    };
    // A turned, scaled and moved parent, as a camera's or a layer's transform would be.
    Mat4 parentTransform;
    // A parent turned by 0.3 radians with X scaled by 1.7 and Y by 0.9, then moved; the other
    // elements keep their default Mat4 values.
    parentTransform.m[0] = 1.7f * std::cos(0.3f);
    parentTransform.m[1] = 1.7f * std::sin(0.3f);
    parentTransform.m[4] = -0.9f * std::sin(0.3f);
    parentTransform.m[5] = 0.9f * std::cos(0.3f);
    parentTransform.m[12] = 640.25f;
    parentTransform.m[13] = 359.75f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* node = Node::create();
        c.setUp(node);

        // The expected matrix is rebuilt in the same steps: start at the position, adding the
        // anchor in points when the anchor is ignored for position; anchor (0.5,0.5) on 9 by 5
        // adds (4.5, 2.5).
        float x = node->getPosition().x;
        float y = node->getPosition().y;
        const Vec2& inPoints = node->getAnchorPointInPoints();
        if (node->isIgnoreAnchorPointForPosition()) {
            x += inPoints.x;
            y += inPoints.y;
        }
        // The anchor offset is in scaled points and is subtracted only for a non-zero anchor, so
        // that the sums match.
        const Vec2 anchor(inPoints.x * node->getScaleX(), inPoints.y * node->getScaleY());
        if (!inPoints.equals(Vec2::ZERO)) {
            x -= anchor.x;
            y -= anchor.y;
        }
        Mat4 translation;
        Mat4::createTranslation(x + anchor.x, y + anchor.y, node->getPositionZ(), &translation);
        Mat4 rotation;
        Mat4::createRotation(node->getRotationQuat(), &rotation);
        // Translation to position plus anchor, then the rotation, then a translation back by the
        // anchor: T · R · T(-anchor).
        Mat4 expected = translation * rotation;
        expected.translate(-anchor.x, -anchor.y, 0.0f);
        // Scaling the top three elements of the first three columns equals right-multiplying by
        // the scale matrix; the translation column m[12..14] is untouched.
        for (int row = 0; row < 3; ++row) {
            expected.m[row] *= node->getScaleX();
            expected.m[4 + row] *= node->getScaleY();
            expected.m[8 + row] *= node->getScaleZ();
        }
        const Mat4& local = node->getNodeToParentTransform();
        for (int i = 0; i < 16; ++i) {
            // Exact equality is required: the node's result must come from the same float
            // operations.
            EXPECT_EQ(local.m[i], expected.m[i]) << "node to parent, element " << i;
        }

        // The dirty flag makes the visit derive the model-view matrix from the parent transform
        // given here.
        node->visit(nullptr, parentTransform, Node::FLAGS_TRANSFORM_DIRTY);
        const Mat4 modelView = parentTransform * expected;
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(node->getModelViewTransform().m[i], modelView.m[i]) << "model view, element " << i;
        }

        // Visited before anything asks for its transform (a visit then makes it without caching
        // it), then again unmoved under a moved parent (the cache is used), then asked.
        Node* visitedFirst = Node::create();
        c.setUp(visitedFirst);
        for (int visit = 0; visit < 2; ++visit) {
            visitedFirst->visit(nullptr, parentTransform, Node::FLAGS_TRANSFORM_DIRTY);
            for (int i = 0; i < 16; ++i) {
                EXPECT_EQ(visitedFirst->getModelViewTransform().m[i], modelView.m[i])
                    << "visit " << visit << ", model view, element " << i;
            }
        }
        // Asking only after the visits must still give the expected local transform.
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(visitedFirst->getNodeToParentTransform().m[i], expected.m[i])
                << "asked after visits, element " << i;
        }
    }
}

// The cached transform must be dropped by every setter that moves the node, even after it has been
// computed once.
TEST_F(NodeTest, EverySetterReplacesAComputedTransform)
{
    struct Case {
        const char* what;
        void (*change)(Node*);
    };
    const Case cases[] = {
        {"position", [](Node* n) { n->setPosition(3.0f, 4.0f); }},
        {"position as a point", [](Node* n) { n->setPosition(Vec2(5.0f, 6.0f)); }},
        {"rotation", [](Node* n) { n->setRotation(30.0f); }},
        {"rotation skew X", [](Node* n) { n->setRotationSkewX(30.0f); }},
        {"rotation skew Y", [](Node* n) { n->setRotationSkewY(30.0f); }},
        {"scale", [](Node* n) { n->setScale(2.0f); }},
        {"scale X", [](Node* n) { n->setScaleX(2.0f); }},
        {"scale Y", [](Node* n) { n->setScaleY(2.0f); }},
        {"skew X", [](Node* n) { n->setSkewX(20.0f); }},
        {"skew Y", [](Node* n) { n->setSkewY(20.0f); }},
        {"anchor", [](Node* n) { n->setAnchorPoint(Vec2(0.5f, 0.5f)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* node = Node::create();
        // A non-zero size is needed for the anchor case: anchor (0.5,0.5) on 10 by 10 is (5,5) in
        // points, while on a zero size it stays (0,0).
        node->setContentSize(Size(10.0f, 10.0f));
        const Mat4 before = node->getNodeToParentTransform();
        c.change(node);
        const Mat4 after = node->getNodeToParentTransform();
        EXPECT_FALSE(std::equal(before.m, before.m + 16, after.m)) << "the old transform was kept";
    }
}

TEST_F(NodeTest, BoundingBoxAndScaleRules)
{
    Node* node = Node::create();
    node->setContentSize(Size(100.0f, 50.0f));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setPosition(200.0f, 100.0f);
    // Anchor (0.5,0.5) of 100 by 50 is (50,25), so the box's origin is (200 - 50, 100 - 25) =
    // (150,75).
    EXPECT_TRUE(node->getBoundingBox().equals(Rect(150.0f, 75.0f, 100.0f, 50.0f)));
    node->setIgnoreAnchorPointForPosition(true);
    // With the anchor ignored for position, the origin is the position itself.
    EXPECT_TRUE(node->getBoundingBox().equals(Rect(200.0f, 100.0f, 100.0f, 50.0f)));

    node->setContentSize(Size(40.0f, 20.0f));
    // The anchor in points follows the new size: 0.5 × 40 and 0.5 × 20.
    EXPECT_TRUE(node->getAnchorPointInPoints().equals(Vec2(20.0f, 10.0f)));

    node->setScale(2.0f, 2.0f);
    node->setScale(2.0f, 2.0f);
    // The two-argument form leaves Z scale at 1; only the one-argument form sets Z as well.
    EXPECT_EQ(node->getScaleZ(), 1.0f);
    node->setScale(2.0f);
    EXPECT_EQ(node->getScaleZ(), 2.0f);
    node->setScale(2.0f, 3.0f);
    // With X and Y unequal, getScale reads back 2, the X value, in this case.
    EXPECT_EQ(node->getScale(), 2.0f);

    Mat4 assigned;
    Mat4::createTranslation(7.0f, 0.0f, 0.0f, &assigned);
    node->setNodeToParentTransform(assigned);
    EXPECT_EQ(node->getNodeToParentTransform(), assigned);
    node->setPosition(1.0f, 1.0f);
    EXPECT_NE(node->getNodeToParentTransform(), assigned) << "a setter rebuilds from the fields";
}

TEST_F(NodeTest, WorldAndNodeSpaceRoundTrip)
{
    Node* root = Node::create();
    Node* middle = Node::create();
    Node* leaf = Node::create();
    root->addChild(middle);
    middle->addChild(leaf);
    root->setPosition(30.0f, -12.0f);
    root->setRotation(33.0f);
    middle->setScale(1.5f, 0.75f);
    middle->setSkewY(10.0f);
    leaf->setContentSize(Size(8.0f, 6.0f));
    leaf->setAnchorPoint(Vec2(0.25f, 0.75f));
    leaf->setPosition(-4.0f, 9.0f);

    const Vec2 start(3.5f, -2.25f);
    // A round trip through root's turn, middle's scale and skew, and leaf's anchor and position
    // returns the start point within 1e-4.
    const Vec2 back = leaf->convertToNodeSpace(leaf->convertToWorldSpace(start));
    EXPECT_NEAR(back.x, start.x, 1e-4f);
    EXPECT_NEAR(back.y, start.y, 1e-4f);

    const AffineTransform affine = leaf->getNodeToWorldAffineTransform();
    // The affine path and the 4 by 4 path must agree on the same point.
    const Vec2 viaAffine = pointApplyAffineTransform(start, affine);
    const Vec2 viaMatrix = leaf->convertToWorldSpace(start);
    EXPECT_NEAR(viaAffine.x, viaMatrix.x, 1e-4f);
    EXPECT_NEAR(viaAffine.y, viaMatrix.y, 1e-4f);
}

TEST_F(NodeTest, NormalizedPositionFollowsTheParentAtTheNextVisit)
{
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->setContentSize(Size(300.0f, 200.0f));
    parent->addChild(child);
    child->setNormalizedPosition(Vec2(0.5f, 0.5f));
    // The position is taken from the parent's size at the visit: 0.5 of 300 by 200 is (150,100),
    // and after the resize 0.5 of 100 by 40 is (50,20).
    visit(parent);
    EXPECT_TRUE(child->getPosition().equals(Vec2(150.0f, 100.0f)));
    parent->setContentSize(Size(100.0f, 40.0f));
    visit(parent);
    EXPECT_TRUE(child->getPosition().equals(Vec2(50.0f, 20.0f)));
}

TEST_F(NodeTest, LifecycleOrder)
{
    TracingNode* parent = TracingNode::create("P", &trace);
    TracingNode* a = TracingNode::create("A", &trace);
    parent->addChild(a);
    parent->addChild(TracingNode::create("B", &trace));
    bool parentRunningWhileChildEnters = true;
    // Records whether the parent already counts as running when its first child enters; the test
    // expects it not to yet.
    a->setOnEnterCallback([&] { parentRunningWhileChildEnters = parent->isRunning(); });

    parent->onEnter();
    parent->onEnterTransitionDidFinish();
    EXPECT_FALSE(parentRunningWhileChildEnters);
    EXPECT_TRUE(parent->isRunning() && a->isRunning());

    // Added while the parent's transition has finished: entered and finished at once.
    parent->addChild(TracingNode::create("C", &trace));
    // Each later phase also runs parent first, then the children in the order they were added,
    // including C.
    parent->onExitTransitionDidStart();
    parent->onExit();
    parent->cleanup();

    EXPECT_EQ(trace, (std::vector<std::string>{"P enter", "A enter", "B enter", "P enter finished", "A enter finished",
                                               "B enter finished", "C enter", "C enter finished", "P exit started",
                                               "A exit started", "B exit started", "C exit started", "P exit", "A exit",
                                               "B exit", "C exit", "P cleanup", "A cleanup", "B cleanup", "C cleanup"}));
}

TEST_F(NodeTest, ChildAddedBeforeTheTransitionFinishesOnlyEnters)
{
    TracingNode* parent = TracingNode::create("P", &trace);
    parent->onEnter();
    trace.clear();
    // The parent has entered but not finished its transition, so the new child only enters now and
    // finishes with its parent.
    parent->addChild(TracingNode::create("late", &trace));
    EXPECT_EQ(trace, (std::vector<std::string>{"late enter"}));
    parent->onEnterTransitionDidFinish();
    EXPECT_EQ(trace.back(), "late enter finished");
    parent->onExit();
}

TEST_F(NodeTest, LifecycleWalksSurviveCallbacksThatChangeTheTree)
{
    Node* parent = Node::create();
    TracingNode* a = TracingNode::create("A", &trace);
    TracingNode* b = TracingNode::create("B", &trace);
    TracingNode* c = TracingNode::create("C", &trace);
    parent->addChild(a);
    parent->addChild(b);
    // Retained so C survives removal by A's exit callback and can still be checked and released at
    // the end.
    c->retain();
    // During the enter walk, A removes B before B's turn and adds C, which is then entered in the
    // same walk.
    a->setOnEnterCallback([&] {
        parent->removeChild(b);
        parent->addChild(c);
    });
    a->setOnExitCallback([&] { parent->removeChild(c); });

    parent->onEnter();
    EXPECT_TRUE(c->isRunning()) << "a child added during the walk enters with its parent";
    // B was never entered, so its removal records only cleanup.
    EXPECT_EQ(trace, (std::vector<std::string>{"A enter", "B cleanup", "C enter"}));
    EXPECT_EQ(b->getParent(), nullptr);
    EXPECT_FALSE(b->isRunning()) << "a child removed before its turn is not entered";

    trace.clear();
    parent->onExit();
    // C was removed by A's exit callback while the parent was no longer running.
    EXPECT_EQ(trace, (std::vector<std::string>{"A exit", "C cleanup"}));
    EXPECT_EQ(c->getParent(), nullptr);
    c->release();
}

TEST_F(NodeTest, RemovingAChildThatOnlyItsParentHoldsDestroysItLast)
{
    Node* parent = Node::create();
    parent->retain();
    // Clearing the pool after the retain leaves the parent alive; after the second clear the
    // parent holds X's only reference.
    PoolManager::getInstance()->getCurrentPool()->clear();
    parent->onEnter();
    parent->addChild(TracingNode::create("X", &trace));
    PoolManager::getInstance()->getCurrentPool()->clear();
    trace.clear();
    parent->removeChildByName("");
    // X gets its exit-started, exit and cleanup calls before it is destroyed.
    EXPECT_EQ(trace, (std::vector<std::string>{"X exit started", "X exit", "X cleanup", "X destroyed"}));
    parent->onExit();
    parent->release();
}

// An action that counts its steps; done after a set number of steps.
class CountingAction : public Action {
public:
    // Autoreleased like the other test objects; isDone turns true after stepsUntilDone steps, so
    // the default 1000 keeps it running in these tests.
    static CountingAction* create(int stepsUntilDone = 1000)
    {
        auto* action = new CountingAction(stepsUntilDone);
        action->autorelease();
        return action;
    }
    void step(float) override { ++steps; }
    bool isDone() const override { return steps >= _stepsUntilDone; }
    int steps = 0;

private:
    explicit CountingAction(int stepsUntilDone) : _stepsUntilDone(stepsUntilDone) {}
    int _stepsUntilDone;
};

TEST_F(NodeTest, ScheduledUpdatesAndActionsWaitForTheNodeToRun)
{
    // The scheduler comes from the Director singleton; its update drives both the node's update
    // and its action here.
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    TracingNode* node = TracingNode::create("N", &trace);
    node->retain();
    node->scheduleUpdate();
    auto* action = static_cast<CountingAction*>(node->runAction(CountingAction::create()));

    // Before onEnter neither the update nor the action runs.
    scheduler->update(0.1f);
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(action->steps, 0);

    node->onEnter();
    scheduler->update(0.1f);
    EXPECT_EQ(trace, (std::vector<std::string>{"N enter", "N update"}));
    EXPECT_EQ(action->steps, 1);

    node->onExit();
    trace.clear();
    // After onExit both stop again; the action keeps the one step it made.
    scheduler->update(0.1f);
    EXPECT_EQ(trace, (std::vector<std::string>{}));
    EXPECT_EQ(action->steps, 1);

    node->cleanup();
    node->release();
}

TEST_F(NodeTest, OpacityAndColourCascade)
{
    Node* parent = Node::create();
    Node* full = Node::create();
    Node* partial = Node::create();
    partial->setOpacity(200);
    parent->addChild(full);
    parent->addChild(partial);
    parent->setCascadeOpacityEnabled(true);
    // With cascade on, children show their own opacity scaled by the parent's: 255 × 128/255 = 128
    // and 200 × 128/255 ≈ 100.
    parent->setOpacity(128);
    EXPECT_EQ(full->getDisplayedOpacity(), 128);
    EXPECT_EQ(partial->getDisplayedOpacity(), 100);

    parent->setCascadeOpacityEnabled(false);
    // Turning cascade off restores each child's own value, and the parent keeps its 128.
    EXPECT_EQ(full->getDisplayedOpacity(), 255);
    EXPECT_EQ(partial->getDisplayedOpacity(), 200);
    EXPECT_EQ(parent->getDisplayedOpacity(), 128);

    parent->setCascadeColorEnabled(true);
    parent->setColor(Color3B(255, 128, 0));
    partial->setColor(Color3B(100, 255, 255));
    // Colours cascade per channel the same way: (100×255/255, 255×128/255, 255×0/255) = (100, 128,
    // 0).
    EXPECT_EQ(partial->getDisplayedColor(), Color3B(100, 128, 0));
    parent->setCascadeColorEnabled(false);
    EXPECT_EQ(partial->getDisplayedColor(), Color3B(100, 255, 255));
    EXPECT_EQ(parent->getDisplayedColor(), Color3B(255, 128, 0));

    // A child inserted into a cascading parent takes the parent's colour at once.
    parent->setCascadeColorEnabled(true);
    Node* late = Node::create();
    parent->addChild(late);
    EXPECT_EQ(late->getDisplayedColor(), Color3B(255, 128, 0));
}

TEST_F(NodeTest, SceneIsFoundFromItsDescendants)
{
    Scene* scene = Scene::create();
    Node* child = Node::create();
    Node* loose = Node::create();
    scene->addChild(child);
    loose->addChild(Node::create());
    EXPECT_EQ(child->getScene(), scene);
    // A scene's own getScene gives null; only descendants find the scene above them, and a tree
    // with no scene finds none.
    EXPECT_EQ(scene->getScene(), nullptr);
    EXPECT_EQ(loose->getChildren().at(0)->getScene(), nullptr);
    EXPECT_EQ(scene->getDescription(), "<Scene | tag = -1>");
}

// A component that counts what the container tells it.
class CountingComponent : public Component {
public:
    static CountingComponent* create(const std::string& name)
    {
        auto* component = new CountingComponent();
        component->setName(name);
        component->autorelease();
        return component;
    }
    void onEnter() override { ++enters; }
    void onExit() override { ++exits; }
    void update(float) override { ++updates; }
    int enters = 0;
    int exits = 0;
    int updates = 0;
};

TEST_F(NodeTest, Components)
{
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    Node* node = Node::create();
    node->onEnter();
    EXPECT_EQ(node->getComponent("any"), nullptr);
    // Lookups and removals on a node with no components report nothing found.
    EXPECT_FALSE(node->removeComponent(CountingComponent::create("never")));
    node->scheduleUpdate();
    node->removeAllComponents();  // never had one: the update stays

    CountingComponent* first = CountingComponent::create("logic");
    EXPECT_TRUE(node->addComponent(first));
    // A second component with the same name is refused, and the first stays attached.
    EXPECT_FALSE(node->addComponent(CountingComponent::create("logic")));
    EXPECT_EQ(node->getComponent("logic"), first);
    EXPECT_EQ(first->getOwner(), node);
    first->setEnabled(false);
    scheduler->update(0.1f);
    EXPECT_EQ(first->updates, 1) << "disabled components are still updated";

    EXPECT_FALSE(node->removeComponent(CountingComponent::create("stranger")))
        << "a component that is not attached is not reported removed";
    // Removal by name calls the component's onExit once and clears its owner.
    EXPECT_TRUE(node->removeComponent("logic"));
    EXPECT_EQ(first->exits, 1);
    EXPECT_EQ(first->getOwner(), nullptr);

    CountingComponent* second = CountingComponent::create("other");
    node->addComponent(second);
    EXPECT_TRUE(node->removeComponent(second));
    node->addComponent(CountingComponent::create("third"));
    // After removeAll the scheduler update runs with no component left, and lookup finds none.
    node->removeAllComponents();
    scheduler->update(0.1f);
    EXPECT_EQ(node->getComponent("third"), nullptr);
    node->onExit();
    node->cleanup();
}

}  // namespace
}  // namespace reef
