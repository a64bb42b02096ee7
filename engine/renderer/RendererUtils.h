// Helpers shared by the renderer, its commands and the texture atlas: the vertex layout of
// V3F_C4B_T2F as GL attribute arrays, the quad index pattern and the material hash.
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

}  // namespace reef
