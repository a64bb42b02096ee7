/*
 * Draws polylines immediately through GL with one shader program taken from the program cache and
 * retained in file-scope state. drawPoly sets that state up on first use, binds the colour
 * uniform, points the position attribute at the caller's array and draws a line loop or strip. It
 * then reports one batch and the vertex count to the renderer. free releases the program, so the
 * next drawPoly looks it up again.
 */
#include "2d/DrawingPrimitives.h"

#include "director/Director.h"
#include "renderer/GL.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace reef {
namespace DrawPrimitives {

namespace {

GLProgram* s_shader = nullptr;  // retained
GLint s_colorLocation = -1;
GLint s_pointSizeLocation = -1;
Color4F s_color(1.0f, 1.0f, 1.0f, 1.0f);
bool s_initialized = false;

void lazyInit()
{
    if (s_initialized) {
        return;
    }
    s_shader = GLProgramCache::getInstance()->getGLProgram("ShaderPosition_uColor");
    // A missing program leaves s_initialized false, so the lookup is retried on the next draw.
    if (s_shader == nullptr) {
        return;
    }
    s_shader->retain();
    s_colorLocation = s_shader->getUniformLocation("u_color");
    s_pointSizeLocation = s_shader->getUniformLocation("u_pointSize");
    s_initialized = true;
}

}  // namespace

void drawPoly(const Vec2* points, unsigned int numberOfPoints, bool closePolygon)
{
    lazyInit();
    if (s_shader == nullptr || points == nullptr || numberOfPoints == 0) {
        return;
    }
    s_shader->use();
    s_shader->setUniformsForBuiltins();
    s_shader->setUniformLocationWith4fv(s_colorLocation, &s_color.r, 1);

    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
    // With no buffer bound, the pointer given to glVertexAttribPointer is read as a client-memory
    // address rather than a buffer offset.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, points);
    glDrawArrays(closePolygon ? GL_LINE_LOOP : GL_LINE_STRIP, 0, static_cast<GLsizei>(numberOfPoints));

    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(numberOfPoints);
}

void free()
{
    if (s_shader != nullptr) {
        s_shader->release();
        s_shader = nullptr;
    }
    s_initialized = false;
}

}  // namespace DrawPrimitives
}  // namespace reef
