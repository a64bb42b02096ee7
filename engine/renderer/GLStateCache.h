// The GL state cache: free functions that change the program, blend function, bound textures,
// enabled vertex attribute arrays and vertex array object, skipping the GL call when the value asked
// for is the one last set. Every draw path of the engine changes these states only through here;
// code that changes one behind its back must call invalidateStateCache. Main (GL) thread only.
#pragma once

#include "renderer/GL.h"
#include <cstdint>

namespace reef {
namespace GL {

// Vertex attribute locations, which are also the bit numbers of the flag word of enableVertexAttribs.
enum VertexAttribFlag : uint32_t {
    VERTEX_ATTRIB_FLAG_NONE = 0,
    VERTEX_ATTRIB_FLAG_POSITION = 1 << 0,
    VERTEX_ATTRIB_FLAG_COLOR = 1 << 1,
    VERTEX_ATTRIB_FLAG_TEX_COORD = 1 << 2,
    VERTEX_ATTRIB_FLAG_NORMAL = 1 << 6,
    VERTEX_ATTRIB_FLAG_POS_COLOR_TEX = VERTEX_ATTRIB_FLAG_POSITION | VERTEX_ATTRIB_FLAG_COLOR |
                                       VERTEX_ATTRIB_FLAG_TEX_COORD,
};

// Number of texture units the cache tracks, and of vertex attribute arrays.
constexpr int kMaxTextureUnits = 16;
constexpr int kMaxVertexAttribs = 16;

void useProgram(GLuint program);
void deleteProgram(GLuint program);
void blendFunc(GLenum sfactor, GLenum dfactor);
// (GL_ONE, GL_ZERO) disables blending; any other pair enables it with that function.
void applyBlending(GLenum sfactor, GLenum dfactor);
void bindTexture2D(GLuint textureId);
void bindTextureOnUnit(GLuint unit, GLuint textureId);
void deleteTexture(GLuint textureId);
void bindVAO(GLuint vaoId);
void enableVertexAttribs(uint32_t flags);
// Resets the director's matrix stacks and forgets every cached value.
void invalidateStateCache();
// Nothing is cached for the projection; kept for the callers that announce a change.
void setProjectionMatrixDirty();

// True when vertex array objects may be used: the configuration reports support and the
// extension's entry points were found.
bool supportsVertexArrayObjects();

}  // namespace GL
}  // namespace reef
