/*
 * Sets the command type. init stores the sort keys, a copy of the triangle description whose
 * pointers stay borrowed, the model-view, and the texture, program state and blend through the
 * material's set.
 */
#include "renderer/IndexedTrianglesCommand.h"

namespace reef {

IndexedTrianglesCommand::IndexedTrianglesCommand()
{
    _type = Type::TRIANGLES_COMMAND;
}

void IndexedTrianglesCommand::init(float globalOrder, GLuint textureId, GLProgramState* programState,
                                   const BlendFunc& blend, const Triangles& triangles, const Mat4& modelView,
                                   uint32_t flags)
{
    RenderCommand::init(globalOrder, modelView, flags);
    _triangles = triangles;
    _mv = modelView;
    _material.set(textureId, programState, blend);
}

}  // namespace reef
