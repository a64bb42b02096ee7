/*
 * Stores what one primitive draw needs and replays it. execute sets texture and blend, applies the
 * program state with the stored model-view if there is one, then draws the primitive. It then adds
 * one batch and the primitive's count to the renderer's statistics. A null primitive still sets
 * texture and blend but draws and counts nothing.
 */
#include "renderer/PrimitiveCommand.h"

#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Primitive.h"
#include "renderer/Renderer.h"

namespace reef {

PrimitiveCommand::PrimitiveCommand()
{
    _type = Type::PRIMITIVE_COMMAND;
}

void PrimitiveCommand::init(float globalOrder, GLuint textureId, GLProgramState* programState,
                            const BlendFunc& blend, const Primitive* primitive, const Mat4& modelView,
                            uint32_t flags)
{
    RenderCommand::init(globalOrder, modelView, flags);
    _textureID = textureId;
    _glProgramState = programState;
    _blendType = blend;
    _primitive = primitive;
    _mv = modelView;
}

void PrimitiveCommand::execute(Renderer* renderer) const
{
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    if (_glProgramState) {
        _glProgramState->apply(_mv);
    }
    if (_primitive) {
        _primitive->draw();
        renderer->addDrawnBatches(1);
        // For indexed primitives this is the index count, not the number of distinct vertices.
        renderer->addDrawnVertices(_primitive->getCount());
    }
}

}  // namespace reef
