// Helpers shared by the renderer, its commands and the texture atlas: the vertex layout of
// V3F_C4B_T2F as GL attribute arrays, the quad index pattern and the material of batched commands.
#pragma once

#include <cstdint>

#include "base/Types.h"
#include "renderer/GL.h"

namespace reef {

// Points attributes 0 (position), 1 (colour) and 2 (texture coordinate) at V3F_C4B_T2F vertices in
// the bound array buffer.
void pointQuadVertexAttributes();

// Quad n uses the indices 4n, 4n+1, 4n+2, 4n+3, 4n+2, 4n+1 (6 per quad).
void fillQuadIndices(GLushort* indices, int64_t quadCount);

// 32-bit hash (seed 0) of program, texture and blend factors in native byte order: equal ids let
// neighbouring commands share one draw call.
uint32_t materialHash(GLuint program, GLuint texture, const BlendFunc& blend);

class GLProgramState;
class Mat4;

// What a batched command draws with, and its id: neighbours with equal ids (and equal materials)
// share one draw call. A program state with uniform values of its own gets id 0, which never merges.
struct RenderMaterial {
    uint32_t id = 0;
    GLuint texture = 0;
    GLProgramState* programState = nullptr;
    BlendFunc blend = BlendFunc::DISABLE;

    // Takes the texture, program state and blend function; the id is made again only when one of
    // them changed (inline: every drawn node sets its material every frame).
    void set(GLuint textureId, GLProgramState* state, const BlendFunc& blendFunc)
    {
        if (texture != textureId || blend != blendFunc || programState != state) {
            texture = textureId;
            blend = blendFunc;
            programState = state;
            makeId();
        }
    }
    // Binds the texture, sets the blend function and applies the program state.
    void use(const Mat4& modelView) const;
    bool operator==(const RenderMaterial& other) const
    {
        return id == other.id && texture == other.texture && programState == other.programState &&
               blend == other.blend;
    }
    // Whether a command of this material may share a draw call with one of the other: equal hashes
    // merge only when the material really is the same, and id 0 never merges.
    bool mergesWith(const RenderMaterial& other) const { return id != 0 && *this == other; }

private:
    void makeId();
};

}  // namespace reef
