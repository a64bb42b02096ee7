#include "renderer/IndexedTrianglesCommand.h"

#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/RendererUtils.h"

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
    if (_textureID != textureId || _blendType != blend || _glProgramState != programState) {
        _textureID = textureId;
        _blendType = blend;
        _glProgramState = programState;
        generateMaterialID();
    }
}

void IndexedTrianglesCommand::generateMaterialID()
{
    if (!_glProgramState || _glProgramState->getUniformCount() > 0) {
        _materialID = 0;
        return;
    }
    _materialID = materialHash(_glProgramState->getGLProgram()->getProgram(), _textureID, _blendType);
}

void IndexedTrianglesCommand::useMaterial() const
{
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    if (_glProgramState) {
        _glProgramState->apply(_mv);
    }
}

bool IndexedTrianglesCommand::hasSameMaterial(const IndexedTrianglesCommand& other) const
{
    return _materialID == other._materialID && _textureID == other._textureID &&
           _blendType == other._blendType && _glProgramState == other._glProgramState;
}

}  // namespace reef
