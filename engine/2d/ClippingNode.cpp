/*
 * Draws the node's children clipped by a separate stencil node. visit queues a group holding, in
 * order, a before-visit command, the stencil's draws, an after-stencil command, the children and
 * the node's own draw, and an after-visit command, so the StencilLayer's begin, test and end run
 * in that order when the renderer plays the group. The stencil is retained but is not a child, so
 * the enter and exit calls are passed to it by hand.
 */
#include "2d/ClippingNode.h"

#include <new>

#include "base/Log.h"
#include "director/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"

namespace reef {

namespace {


}  // namespace

ClippingNode::ClippingNode() = default;

ClippingNode::~ClippingNode()
{
    // Actions are stopped before the release because another owner may keep the stencil alive
    // after this node is gone.
    if (_stencil != nullptr) {
        _stencil->stopAllActions();
        _stencil->release();
    }
}

ClippingNode* ClippingNode::create()
{
    auto* node = new (std::nothrow) ClippingNode();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

bool ClippingNode::init() { return initWithStencil(nullptr); }

// Always succeeds. A null stencil is accepted, and visit then draws the children unclipped; the
// threshold and inversion go back to their defaults.
bool ClippingNode::initWithStencil(Node* stencil)
{
    setStencil(stencil);
    _alphaThreshold = 1.0f;
    _inverted = false;
    return true;
}

void ClippingNode::setStencil(Node* stencil)
{
    // Retain comes before release, so setting the current stencil again cannot free it between the
    // two calls.
    REEF_SAFE_RETAIN(stencil);
    REEF_SAFE_RELEASE(_stencil);
    _stencil = stencil;
}

bool ClippingNode::hasContent() const { return !_children.empty(); }

void ClippingNode::onEnter()
{
    // Enter calls reach the node first and then the stencil; the exit calls below run in the
    // reverse order.
    Node::onEnter();
    if (_stencil != nullptr) {
        _stencil->onEnter();
    }
}

void ClippingNode::onEnterTransitionDidFinish()
{
    Node::onEnterTransitionDidFinish();
    if (_stencil != nullptr) {
        _stencil->onEnterTransitionDidFinish();
    }
}

void ClippingNode::onExitTransitionDidStart()
{
    if (_stencil != nullptr) {
        _stencil->onExitTransitionDidStart();
    }
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit()
{
    if (_stencil != nullptr) {
        _stencil->onExit();
    }
    Node::onExit();
}

void ClippingNode::setProgramRecursively(Node* node, GLProgram* program)
{
    node->setGLProgram(program);
    for (Node* child : node->getChildren()) {
        setProgramRecursively(child, program);
    }
}

void ClippingNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // Without children there is nothing to clip, and the stencil alone is never drawn.
    if (!_visible || !hasContent()) {
        return;
    }
    if (_stencil == nullptr) {
        // Nothing to clip against: the children are drawn as a plain node would draw them.
        if (!_warnedNoStencil) {
            log("ClippingNode: no stencil is set; its children are drawn unclipped");
            _warnedNoStencil = true;
        }
        Node::visit(renderer, parentTransform, parentFlags);
        return;
    }

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    _director->pushMatrix(Director::MATRIX_STACK_MODELVIEW);
    _director->loadMatrix(Director::MATRIX_STACK_MODELVIEW, _modelViewTransform);

    // Everything added between pushGroup and popGroup goes into the group's own queue, so the
    // stencil and child commands keep the order in which they are added here.
    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    _beforeVisitCmd.init(_globalZOrder);
    // The commands are members that capture this, so they must outlive the frame's render; their
    // funcs are reassigned on every visit.
    _beforeVisitCmd.func = [this]() { beginStencilLayer(); };
    renderer->addCommand(&_beforeVisitCmd);

    // The alpha-test program is given to the stencil now, so that its commands are made with it; the
    // threshold itself is sent when the before-visit command runs, because another clipping node may
    // set its own threshold on the same shared program before this frame is drawn.
    if (_alphaThreshold < 1.0f) {
        GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColorAlphaTest_NoMV");
        if (program != nullptr) {
            setProgramRecursively(_stencil, program);
        }
    }
    _stencil->visit(renderer, _modelViewTransform, flags);

    _afterDrawStencilCmd.init(_globalZOrder);
    _afterDrawStencilCmd.func = [this]() { _stencilLayer.test(); };
    renderer->addCommand(&_afterDrawStencilCmd);

    const bool visibleByCamera = isVisitableByVisitingCamera();
    sortAllChildren();
    // Sorted children are split at local Z zero. With Z values -1, 0 and 2, only the -1 child is
    // visited before the node's own draw.
    ssize_t i = 0;
    for (; i < _children.size(); ++i) {
        Node* child = _children.at(i);
        if (child->getLocalZOrder() >= 0) {
            break;
        }
        child->visit(renderer, _modelViewTransform, flags);
    }
    if (visibleByCamera) {
        draw(renderer, _modelViewTransform, flags);
    }
    for (; i < _children.size(); ++i) {
        _children.at(i)->visit(renderer, _modelViewTransform, flags);
    }

    _afterVisitCmd.init(_globalZOrder);
    _afterVisitCmd.func = [this]() { _stencilLayer.end(); };
    renderer->addCommand(&_afterVisitCmd);

    // The group and matrix pushes are undone in the reverse order of being made.
    renderer->popGroup();
    _director->popMatrix(Director::MATRIX_STACK_MODELVIEW);
}

void ClippingNode::beginStencilLayer()
{
    // use() comes before the uniform is set, because a GL uniform write goes to the program in
    // use.
    _stencilLayer.begin(_inverted);
    if (_alphaThreshold < 1.0f) {
        GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColorAlphaTest_NoMV");
        if (program != nullptr) {
            program->use();
            program->setUniformLocationWith1f(program->getUniformLocation("RF_alpha_value"), _alphaThreshold);
        }
    }
}

}  // namespace reef
