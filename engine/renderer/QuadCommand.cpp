#include "renderer/QuadCommand.h"

#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/RendererUtils.h"

namespace reef {

QuadCommand::QuadCommand()
{
    _type = Type::QUAD_COMMAND;
}

void QuadCommand::generateMaterialID()
{
    // A state with uniform values of its own cannot share a draw call: id 0 never merges.
    if (!_glProgramState || _glProgramState->getUniformCount() > 0) {
        _materialID = 0;
        return;
    }
    _materialID = materialHash(_glProgramState->getGLProgram()->getProgram(), _textureID, _blendType);
}

void QuadCommand::useMaterial() const { useMaterial(_textureID, _blendType, _glProgramState, _mv); }

void QuadCommand::useMaterial(GLuint textureId, const BlendFunc& blend, GLProgramState* programState,
                              const Mat4& modelView)
{
    GL::bindTexture2D(textureId);
    GL::blendFunc(blend.src, blend.dst);
    if (programState) {
        programState->apply(modelView);
    }
}

bool QuadCommand::hasSameMaterial(const QuadCommand& other) const
{
    return _materialID == other._materialID && _textureID == other._textureID &&
           _blendType == other._blendType && _glProgramState == other._glProgramState;
}

}  // namespace reef
