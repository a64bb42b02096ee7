#include "renderer/GLStateCache.h"

#include "base/Configuration.h"
#include "renderer/GL.h"
#include "renderer/RenderHost.h"

namespace reef {
namespace GL {

namespace {

// All ones never names a real GL object, so the first request after start-up or an invalidation
// always reaches GL.
constexpr GLuint kUnknown = 0xFFFFFFFFu;

struct CachedState {
    GLuint program = kUnknown;
    GLuint boundTextures[kMaxTextureUnits];
    GLenum blendSource = kUnknown;
    GLenum blendDestination = kUnknown;
    GLenum activeTexture = kUnknown;
    uint32_t enabledAttribs = 0;
    GLuint vao = 0;

    CachedState()
    {
        for (GLuint& id : boundTextures) {
            id = kUnknown;
        }
    }
};

CachedState s_state;

}  // namespace

void useProgram(GLuint program)
{
    if (program != s_state.program) {
        s_state.program = program;
        glUseProgram(program);
    }
}

void deleteProgram(GLuint program)
{
    if (program == s_state.program) {
        s_state.program = kUnknown;
    }
    glDeleteProgram(program);
}

void blendFunc(GLenum sfactor, GLenum dfactor)
{
    if (sfactor != s_state.blendSource || dfactor != s_state.blendDestination) {
        s_state.blendSource = sfactor;
        s_state.blendDestination = dfactor;
        applyBlending(sfactor, dfactor);
    }
}

void applyBlending(GLenum sfactor, GLenum dfactor)
{
    if (sfactor == GL_ONE && dfactor == GL_ZERO) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(sfactor, dfactor);
    }
}

void bindTexture2D(GLuint textureId)
{
    bindTextureOnUnit(0, textureId);
}

void bindTextureOnUnit(GLuint unit, GLuint textureId)
{
    if (s_state.boundTextures[unit] == textureId) {
        return;
    }
    s_state.boundTextures[unit] = textureId;
    const GLenum texture = GL_TEXTURE0 + unit;
    if (texture != s_state.activeTexture) {
        s_state.activeTexture = texture;
        glActiveTexture(texture);
    }
    glBindTexture(GL_TEXTURE_2D, textureId);
}

void deleteTexture(GLuint textureId)
{
    for (GLuint& bound : s_state.boundTextures) {
        if (bound == textureId) {
            bound = kUnknown;
        }
    }
    glDeleteTextures(1, &textureId);
}

void bindVAO(GLuint vaoId)
{
    if (vaoId == s_state.vao || !supportsVertexArrayObjects()) {
        return;
    }
    s_state.vao = vaoId;
    GLExtensions::bindVertexArrayOES(vaoId);
}

void enableVertexAttribs(uint32_t flags)
{
    // The enables must reach the default vertex array state, not a vertex array object left bound.
    bindVAO(0);
    for (int i = 0; i < kMaxVertexAttribs; ++i) {
        const uint32_t bit = 1u << i;
        const bool wanted = (flags & bit) != 0;
        if (wanted != ((s_state.enabledAttribs & bit) != 0)) {
            if (wanted) {
                glEnableVertexAttribArray(i);
            } else {
                glDisableVertexAttribArray(i);
            }
        }
    }
    s_state.enabledAttribs = flags;
}

void invalidateStateCache()
{
    if (RenderHost* host = RenderHost::get()) {
        host->resetMatrixStack();
    }
    // Everything is forgotten, the active texture unit too: code that invalidates the cache may have
    // switched units behind it, and a bind that trusted the old unit would land on the wrong one.
    s_state = CachedState();
}

void setProjectionMatrixDirty() {}

bool supportsVertexArrayObjects()
{
    return Configuration::getInstance()->supportsVertexArrayObject() && GLExtensions::hasVertexArrayObjects();
}

}  // namespace GL
}  // namespace reef
