/*
 * Helpers for drawing V3F_C4B_T2F quads and for material batching. pointQuadVertexAttributes and
 * fillQuadIndices describe the vertex and index layout, materialHash turns program, texture and
 * blend into the batching id, and RenderMaterial::makeId and use compute and apply that material.
 */
#include "renderer/RendererUtils.h"

#include <xxhash.h>

#include <cstddef>

#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"

namespace reef {

namespace {
constexpr unsigned int kMaterialHashSeed = 0;
}  // namespace

void pointQuadVertexAttributes()
{
    const GLsizei stride = sizeof(V3F_C4B_T2F);
    // The stride is a whole vertex and the offsets come from offsetof, so attribute pointers
    // follow any change to the struct's layout; colour bytes are normalised from 0..255 to 0..1.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const GLvoid*>(offsetof(V3F_C4B_T2F, vertices)));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const GLvoid*>(offsetof(V3F_C4B_T2F, colors)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const GLvoid*>(offsetof(V3F_C4B_T2F, texCoords)));
}

void fillQuadIndices(GLushort* indices, int64_t quadCount)
{
    for (int64_t i = 0; i < quadCount; ++i) {
        // Quad 2 gets 8, 9, 10, 11, 10, 9: triangles (8,9,10) and (11,10,9). The cast wraps once i
        // reaches 16384, so quadCount stays within Renderer::MAX_QUADS.
        const GLushort first = static_cast<GLushort>(i * 4);
        GLushort* quad = indices + i * 6;
        quad[0] = first;
        quad[1] = first + 1;
        quad[2] = first + 2;
        quad[3] = first + 3;
        quad[4] = first + 2;
        quad[5] = first + 1;
    }
}

uint32_t materialHash(GLuint program, GLuint texture, const BlendFunc& blend)
{
    // Four 32-bit words, so 16 bytes are hashed.
    const uint32_t material[4] = {program, texture, blend.src, blend.dst};
    return XXH32(material, sizeof(material), kMaterialHashSeed);
}

void RenderMaterial::makeId()
{
    // No program state, or one carrying its own uniforms, gives id 0 so the command never merges.
    if (!programState || programState->getUniformCount() > 0) {
        id = 0;
        return;
    }
    id = materialHash(programState->getGLProgram()->getProgram(), texture, blend);
}

void RenderMaterial::use(const Mat4& modelView) const
{
    GL::bindTexture2D(texture);
    GL::blendFunc(blend.src, blend.dst);
    // Without a program state only the texture and blend function are set.
    if (programState) {
        programState->apply(modelView);
    }
}

}  // namespace reef
