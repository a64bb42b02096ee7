#include "2d/ClippingNode.h"

#include <new>

#include "base/Director.h"
#include "base/Log.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace reef {

namespace {

// The stencil layer of the clipper being drawn; nested clippers take the next bit up, and the
// counter falls again as their after-visit commands run.
GLint s_layer = -1;

constexpr int kFullScreenQuadVertices = 4;

}  // namespace

ClippingNode::ClippingNode() = default;

ClippingNode::~ClippingNode()
{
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

bool ClippingNode::initWithStencil(Node* stencil)
{
    setStencil(stencil);
    _alphaThreshold = 1.0f;
    _inverted = false;
    return true;
}

void ClippingNode::setStencil(Node* stencil)
{
    REEF_SAFE_RETAIN(stencil);
    REEF_SAFE_RELEASE(_stencil);
    _stencil = stencil;
}

bool ClippingNode::hasContent() const { return !_children.empty(); }

void ClippingNode::onEnter()
{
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

    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    _beforeVisitCmd.init(_globalZOrder);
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
    _afterDrawStencilCmd.func = [this]() { testStencilLayer(); };
    renderer->addCommand(&_afterDrawStencilCmd);

    const bool visibleByCamera = isVisitableByVisitingCamera();
    sortAllChildren();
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
    _afterVisitCmd.func = [this]() { endStencilLayer(); };
    renderer->addCommand(&_afterVisitCmd);

    renderer->popGroup();
    _director->popMatrix(Director::MATRIX_STACK_MODELVIEW);
}

int ClippingNode::acquireStencilLayer()
{
    return ++s_layer;
}

void ClippingNode::releaseStencilLayer()
{
    --s_layer;
}

void ClippingNode::beginStencilLayer()
{
    const GLint maskLayer = 1 << acquireStencilLayer();
    _mask_layer_le = maskLayer | (maskLayer - 1);

    _currentStencilEnabled = glIsEnabled(GL_STENCIL_TEST);
    GLint value = 0;
    glGetIntegerv(GL_STENCIL_WRITEMASK, &value);
    _currentStencilWriteMask = static_cast<GLuint>(value);
    glGetIntegerv(GL_STENCIL_FUNC, &value);
    _currentStencilFunc = static_cast<GLenum>(value);
    glGetIntegerv(GL_STENCIL_REF, &_currentStencilRef);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &value);
    _currentStencilValueMask = static_cast<GLuint>(value);
    glGetIntegerv(GL_STENCIL_FAIL, &value);
    _currentStencilFail = static_cast<GLenum>(value);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &value);
    _currentStencilPassDepthFail = static_cast<GLenum>(value);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &value);
    _currentStencilPassDepthPass = static_cast<GLenum>(value);

    glEnable(GL_STENCIL_TEST);
    // Only this layer's bit may change from here on.
    glStencilMask(static_cast<GLuint>(maskLayer));

    glGetBooleanv(GL_DEPTH_WRITEMASK, &_currentDepthWriteMask);
    glDepthMask(GL_FALSE);

    // Reset the layer: every pixel of its bit to 0 (1 when inverted), nothing reaching the colour buffer.
    glStencilFunc(GL_NEVER, maskLayer, static_cast<GLuint>(maskLayer));
    glStencilOp(_inverted ? GL_REPLACE : GL_ZERO, GL_KEEP, GL_KEEP);
    clearStencilLayer();

    // The stencil's commands that follow write the layer bit wherever they draw, without colour.
    glStencilFunc(GL_NEVER, maskLayer, static_cast<GLuint>(maskLayer));
    glStencilOp(_inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);

    if (_alphaThreshold < 1.0f) {
        GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColorAlphaTest_NoMV");
        if (program != nullptr) {
            program->use();
            program->setUniformLocationWith1f(program->getUniformLocation("RF_alpha_value"), _alphaThreshold);
        }
    }
}

void ClippingNode::clearStencilLayer()
{
    _director->pushMatrix(Director::MATRIX_STACK_MODELVIEW);
    _director->loadIdentityMatrix(Director::MATRIX_STACK_MODELVIEW);
    _director->pushMatrix(Director::MATRIX_STACK_PROJECTION);
    _director->loadIdentityMatrix(Director::MATRIX_STACK_PROJECTION);

    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPosition_uColor");
    if (program != nullptr) {
        const GLint colorLocation = program->getUniformLocation("u_color");
        program->use();
        program->setUniformsForBuiltins();
        program->setUniformLocationWith4f(colorLocation, 1.0f, 1.0f, 1.0f, 1.0f);

        static const GLfloat kCorners[kFullScreenQuadVertices * 2] = {-1, -1, 1, -1, 1, 1, -1, 1};
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, kCorners);
        glDrawArrays(GL_TRIANGLE_FAN, 0, kFullScreenQuadVertices);

        Renderer* renderer = _director->getRenderer();
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(kFullScreenQuadVertices);
    }

    _director->popMatrix(Director::MATRIX_STACK_PROJECTION);
    _director->popMatrix(Director::MATRIX_STACK_MODELVIEW);
}

void ClippingNode::testStencilLayer()
{
    glDepthMask(_currentDepthWriteMask);
    // Pass only where this layer's bit and the bits of every enclosing layer are set.
    glStencilFunc(GL_EQUAL, _mask_layer_le, static_cast<GLuint>(_mask_layer_le));
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void ClippingNode::endStencilLayer()
{
    glStencilFunc(_currentStencilFunc, _currentStencilRef, _currentStencilValueMask);
    glStencilOp(_currentStencilFail, _currentStencilPassDepthFail, _currentStencilPassDepthPass);
    glStencilMask(_currentStencilWriteMask);
    if (!_currentStencilEnabled) {
        glDisable(GL_STENCIL_TEST);
    }
    releaseStencilLayer();
}

}  // namespace reef
