/*
 * Gives a node a second child list for inner parts, kept apart from the ordinary children its
 * users add. Protected children are added, found, reordered and removed through their own methods,
 * and sorting of that list waits on a dirty flag until the next visit. visit interleaves both
 * lists around the node's own draw: negative-z ordinary children, negative-z protected ones, the
 * node, then the rest of the protected and then the rest of the ordinary children. Lifecycle
 * calls, cleanup and displayed colour and opacity reach the protected children after Node has
 * handled its own part.
 */
#include "2d/ProtectedNode.h"

#include <algorithm>
#include <new>

#include "director/Director.h"

namespace reef {

namespace {

// Reserved when the first protected child arrives, so the first few adds need no regrowth.
constexpr ssize_t kInitialProtectedCapacity = 4;
// The matrix stack visit pushes before its children and pops after them.
constexpr int kModelViewStack = 0;

}  // namespace

ProtectedNode::ProtectedNode() = default;

ProtectedNode* ProtectedNode::create()
{
    auto* node = new (std::nothrow) ProtectedNode();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

ProtectedNode::~ProtectedNode()
{
    // A protected child kept alive elsewhere must not reach this node once it is gone.
    for (Node* child : _protectedChildren) {
        child->setParent(nullptr);
    }
    _protectedChildren.clear();
}

void ProtectedNode::addProtectedChild(Node* child)
{
    // A null child still goes to the three-argument form so that one place decides what happens to
    // it; its z order and tag cannot be read.
    if (child == nullptr) {
        addProtectedChild(child, 0, INVALID_TAG);
        return;
    }
    addProtectedChild(child, child->getLocalZOrder(), child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder)
{
    addProtectedChild(child, localZOrder, child ? child->getTag() : INVALID_TAG);
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder, int tag)
{
    // Nothing changes when canAdopt refuses the child.
    if (!canAdopt(child)) {
        return;
    }
    if (_protectedChildren.empty()) {
        _protectedChildren.reserve(kInitialProtectedCapacity);
    }
    // Appended at the end and marked dirty; the list is only sorted at the next visit.
    _reorderProtectedChildDirty = true;
    _protectedChildren.pushBack(child);
    child->setLocalZOrder(localZOrder);
    child->setTag(tag);
    child->setParent(this);
    child->setOrderOfArrival(nextOrderOfArrival());

    // A child joining a running node is entered at once; its transition callback follows only when
    // the node's transition has finished and onEnter left the child with this parent.
    if (_running) {
        child->onEnter();
        if (_isTransitionFinished && child->getParent() == this) {
            child->onEnterTransitionDidFinish();
        }
    }

    // Brings cascaded colour and opacity up to date now that the child is in the list.
    if (_cascadeColorEnabled) {
        updateCascadeColor();
    }
    if (_cascadeOpacityEnabled) {
        updateCascadeOpacity();
    }
}

Node* ProtectedNode::getProtectedChildByTag(int tag)
{
    for (Node* child : _protectedChildren) {
        if (child && child->getTag() == tag) {
            return child;
        }
    }
    return nullptr;
}

void ProtectedNode::removeProtectedChild(Node* child, bool cleanup)
{
    if (_protectedChildren.empty()) {
        return;
    }
    // A child that is not in this list is ignored.
    if (_protectedChildren.getIndex(child) == -1) {
        return;
    }
    // Kept alive across the callbacks, which may drop other references to it.
    child->retain();
    // Exit callbacks run only while the node is running, transition start before exit.
    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) {
        child->cleanup();
    }
    child->setParent(nullptr);
    // Parent is cleared before erasing, while the retain above still keeps the child alive.
    _protectedChildren.eraseObject(child);
    child->release();
}

void ProtectedNode::removeProtectedChildByTag(int tag, bool cleanup)
{
    Node* child = getProtectedChildByTag(tag);
    if (child != nullptr) {
        removeProtectedChild(child, cleanup);
    }
}

void ProtectedNode::removeAllProtectedChildren() { removeAllProtectedChildrenWithCleanup(true); }

void ProtectedNode::removeAllProtectedChildrenWithCleanup(bool cleanup) { detachAll(_protectedChildren, cleanup); }

void ProtectedNode::reorderProtectedChild(Node* child, int localZOrder)
{
    if (child == nullptr) {
        return;
    }
    // Only flags the list; sortAllProtectedChildren reorders it at the next visit.
    _reorderProtectedChildDirty = true;
    child->setOrderOfArrival(nextOrderOfArrival());
    child->setLocalZOrder(localZOrder);
}

void ProtectedNode::sortAllProtectedChildren()
{
    if (_reorderProtectedChildDirty) {
        // Sorting runs once after a change rather than every frame.
        std::sort(_protectedChildren.begin(), _protectedChildren.end(), compareChildOrder);
        _reorderProtectedChildDirty = false;
    }
}

void ProtectedNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // Such a node draws nothing and visits none of its children.
    if (!_visible || !isVisitableByVisitingCamera()) {
        return;
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    // The node's model-view matrix stays on top of the stack while children are visited.
    _director->pushMatrix(kModelViewStack);
    _director->loadMatrix(kModelViewStack, _modelViewTransform);

    // Both lists are sorted first, since the loops below stop at the first child whose z order is
    // not negative.
    sortAllChildren();
    sortAllProtectedChildren();

    // i and j carry over, so the later loops resume each list where the negative pass stopped.
    // Example: ordinary z orders (-1, 0, 2) and protected (-2, 1) visit as ordinary -1, protected
    // -2, draw, protected 1, ordinary 0, ordinary 2.
    ssize_t i = 0;
    for (; i < _children.size(); ++i) {
        Node* child = _children.at(i);
        if (child != nullptr && child->getLocalZOrder() < 0) {
            child->visit(renderer, _modelViewTransform, flags);
        } else {
            break;
        }
    }
    ssize_t j = 0;
    for (; j < _protectedChildren.size(); ++j) {
        Node* child = _protectedChildren.at(j);
        if (child != nullptr && child->getLocalZOrder() < 0) {
            child->visit(renderer, _modelViewTransform, flags);
        } else {
            break;
        }
    }

    draw(renderer, _modelViewTransform, flags);

    // Protected children above the node come before the remaining ordinary ones, whatever their z
    // orders.
    for (; j < _protectedChildren.size(); ++j) {
        Node* child = _protectedChildren.at(j);
        if (child != nullptr) {
            child->visit(renderer, _modelViewTransform, flags);
        }
    }
    for (; i < _children.size(); ++i) {
        Node* child = _children.at(i);
        if (child != nullptr) {
            child->visit(renderer, _modelViewTransform, flags);
        }
    }

    _director->popMatrix(kModelViewStack);
}

void ProtectedNode::cleanup()
{
    // Node's handling comes first, then each protected child; the lifecycle overrides below keep
    // the same order.
    Node::cleanup();
    forEachChildSafely(_protectedChildren, [](Node* child) { child->cleanup(); });
}

void ProtectedNode::onEnter()
{
    Node::onEnter();
    forEachChildSafely(_protectedChildren, [](Node* child) { child->onEnter(); });
}

void ProtectedNode::onEnterTransitionDidFinish()
{
    Node::onEnterTransitionDidFinish();
    forEachChildSafely(_protectedChildren, [](Node* child) { child->onEnterTransitionDidFinish(); });
}

void ProtectedNode::onExit()
{
    Node::onExit();
    forEachChildSafely(_protectedChildren, [](Node* child) { child->onExit(); });
}

void ProtectedNode::onExitTransitionDidStart()
{
    Node::onExitTransitionDidStart();
    forEachChildSafely(_protectedChildren, [](Node* child) { child->onExitTransitionDidStart(); });
}

void ProtectedNode::updateDisplayedOpacity(uint8_t parentOpacity)
{
    Node::updateDisplayedOpacity(parentOpacity);
    // Inner parts always follow, whether or not the node cascades to its users' children.
    for (Node* child : _protectedChildren) {
        // Each gets the displayed opacity the base call has just computed.
        child->updateDisplayedOpacity(_displayedOpacity);
    }
}

void ProtectedNode::updateDisplayedColor(const Color3B& parentColor)
{
    Node::updateDisplayedColor(parentColor);
    for (Node* child : _protectedChildren) {
        child->updateDisplayedColor(_displayedColor);
    }
}

void ProtectedNode::disableCascadeOpacity()
{
    Node::disableCascadeOpacity();
    for (Node* child : _protectedChildren) {
        // With cascading off, protected children are shown as if their parent were fully opaque.
        child->updateDisplayedOpacity(255);
    }
}

void ProtectedNode::disableCascadeColor()
{
    Node::disableCascadeColor();
    for (Node* child : _protectedChildren) {
        // White as the parent colour leaves each child's own colour as it is.
        child->updateDisplayedColor(Color3B(255, 255, 255));
    }
}

}  // namespace reef
