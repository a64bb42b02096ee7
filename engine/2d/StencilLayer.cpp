/*
 * Clips drawing with the stencil buffer, one bit per nesting level, using a counter shared by
 * every StencilLayer object. A clipper calls begin(), draws its stencil shape, calls test(), draws
 * its content, then calls end(). begin() saves the GL stencil and depth-write state that end()
 * puts back, and test() switches from writing the bit to testing it. Layers must end in the
 * reverse order they began, because end() gives the bit back by lowering the shared counter.
 */
#include "2d/StencilLayer.h"

#include <algorithm>

#include "base/Log.h"
#include "director/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace reef {

namespace {

// The layer of the clipper being drawn; nested clippers take the next bit up, and the counter falls
// again as their after-visit commands run.
GLint s_layer = -1;
// The first layer past the stencil's bits says so once; later ones draw unclipped silently.
bool s_warnedUnclipped = false;

constexpr int kFullScreenQuadVertices = 4;

}  // namespace

void StencilLayer::begin(bool inverted)
{
    // The first layer gets level 0; a layer begun inside it gets level 1, and so on.
    ++s_layer;
    GLint stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    // With an 8-bit stencil buffer, levels 0 to 7 clip and level 8 and deeper are unclipped; a
    // buffer with no stencil bits leaves every layer unclipped.
    _unclipped = s_layer >= std::min<GLint>(stencilBits, kMaxLayers);
    if (_unclipped) {
        // No bit is left for this layer: its content draws clipped only by the enclosing layers, and
        // its stencil shape must not show, so colour and depth writes stay off until test().
        if (!s_warnedUnclipped) {
            s_warnedUnclipped = true;
            log("StencilLayer: clipping nested %d deep exceeds the %d stencil bits; drawing unclipped",
                s_layer + 1, static_cast<int>(stencilBits));
        }
        // Saved so test() can put them back once the stencil shape has been drawn; test() must run
        // before end() here, since end() restores nothing for an unclipped layer.
        glGetBooleanv(GL_COLOR_WRITEMASK, _savedColorMask);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &_savedDepthWriteMask);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthMask(GL_FALSE);
        return;
    }
    // For level 2, maskLayer is 4 and _maskLayerAndBelow is 4 | 3 = 7.
    const GLint maskLayer = 1 << s_layer;
    _maskLayerAndBelow = maskLayer | (maskLayer - 1);

    // Every piece of stencil state changed below is read first, so end() can restore it exactly.
    _savedStencilEnabled = glIsEnabled(GL_STENCIL_TEST);
    GLint value = 0;
    glGetIntegerv(GL_STENCIL_WRITEMASK, &value);
    _savedWriteMask = static_cast<GLuint>(value);
    glGetIntegerv(GL_STENCIL_FUNC, &value);
    _savedFunc = static_cast<GLenum>(value);
    glGetIntegerv(GL_STENCIL_REF, &_savedRef);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &value);
    _savedValueMask = static_cast<GLuint>(value);
    glGetIntegerv(GL_STENCIL_FAIL, &value);
    _savedFail = static_cast<GLenum>(value);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &value);
    _savedPassDepthFail = static_cast<GLenum>(value);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &value);
    _savedPassDepthPass = static_cast<GLenum>(value);

    glEnable(GL_STENCIL_TEST);
    // Only this layer's bit may change from here on.
    glStencilMask(static_cast<GLuint>(maskLayer));

    // Depth writes stay off while the stencil shape draws; test() puts the saved setting back.
    glGetBooleanv(GL_DEPTH_WRITEMASK, &_savedDepthWriteMask);
    glDepthMask(GL_FALSE);

    // GL_NEVER fails every fragment, so the stencil-fail operation is what writes the bit and
    // nothing reaches the colour buffer; the full-screen quad clears the bit, or sets it when
    // inverted.
    glStencilFunc(GL_NEVER, maskLayer, static_cast<GLuint>(maskLayer));
    glStencilOp(inverted ? GL_REPLACE : GL_ZERO, GL_KEEP, GL_KEEP);
    clearLayer();

    // The same failing test with the opposite operation, so the stencil shape drawn next sets the
    // bit (clears it when inverted) wherever it covers.
    glStencilFunc(GL_NEVER, maskLayer, static_cast<GLuint>(maskLayer));
    glStencilOp(inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);
}

void StencilLayer::clearLayer()
{
    Director* director = Director::getInstance();
    // Identity model-view and projection make corners at -1 and 1 span the whole viewport; both
    // stacks are popped afterwards even when the shader is not found.
    director->pushMatrix(Director::MATRIX_STACK_MODELVIEW);
    director->loadIdentityMatrix(Director::MATRIX_STACK_MODELVIEW);
    director->pushMatrix(Director::MATRIX_STACK_PROJECTION);
    director->loadIdentityMatrix(Director::MATRIX_STACK_PROJECTION);

    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPosition_uColor");
    if (program != nullptr) {
        const GLint colorLocation = program->getUniformLocation("u_color");
        program->use();
        program->setUniformsForBuiltins();
        program->setUniformLocationWith4f(colorLocation, 1.0f, 1.0f, 1.0f, 1.0f);

        static const GLfloat kCorners[kFullScreenQuadVertices * 2] = {-1, -1, 1, -1, 1, 1, -1, 1};
        // With no array buffer bound, the attribute pointer below reads kCorners from client
        // memory.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, kCorners);
        glDrawArrays(GL_TRIANGLE_FAN, 0, kFullScreenQuadVertices);

        Renderer* renderer = director->getRenderer();
        // Counts the quad in the renderer's draw statistics.
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(kFullScreenQuadVertices);
    }

    director->popMatrix(Director::MATRIX_STACK_PROJECTION);
    director->popMatrix(Director::MATRIX_STACK_MODELVIEW);
}

void StencilLayer::test()
{
    if (_unclipped) {
        glColorMask(_savedColorMask[0], _savedColorMask[1], _savedColorMask[2], _savedColorMask[3]);
        glDepthMask(_savedDepthWriteMask);
        return;
    }
    glDepthMask(_savedDepthWriteMask);
    // Passes only where every bit of the mask is set: at level 1 the mask is 3, so a pixel with
    // stencil value 1 fails and one with 3 passes.
    glStencilFunc(GL_EQUAL, _maskLayerAndBelow, static_cast<GLuint>(_maskLayerAndBelow));
    // Drawing the content leaves the stencil bits untouched.
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void StencilLayer::end()
{
    // No stencil state was changed for an unclipped layer, so only the level is given back.
    if (_unclipped) {
        --s_layer;
        return;
    }
    glStencilFunc(_savedFunc, _savedRef, _savedValueMask);
    glStencilOp(_savedFail, _savedPassDepthFail, _savedPassDepthPass);
    glStencilMask(_savedWriteMask);
    // Stencil testing is turned off only if it was off before begin(), so an enclosing layer keeps
    // its test.
    if (!_savedStencilEnabled) {
        glDisable(GL_STENCIL_TEST);
    }
    // Lowering the level lets the next sibling clipper reuse the same bit.
    --s_layer;
}

}  // namespace reef
