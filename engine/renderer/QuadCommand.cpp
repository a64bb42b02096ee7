#include "renderer/QuadCommand.h"

#include <xxhash.h>

#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"

namespace reef {

namespace {
constexpr unsigned int kMaterialHashSeed = 0;
}  // namespace

QuadCommand::QuadCommand()
{
    _type = Type::QUAD_COMMAND;
}

void QuadCommand::init(float globalOrder, GLuint textureId, GLProgramState* programState, const BlendFunc& blend,
                       const V3F_C4B_T2F_Quad* quads, ssize_t quadCount, const Mat4& modelView, uint32_t flags)
{
    RenderCommand::init(globalOrder, modelView, flags);
    _quads = quads;
    _quadsCount = quadCount;
    _mv = modelView;
    if (_textureID != textureId || _blendType != blend || _glProgramState != programState) {
        _textureID = textureId;
        _blendType = blend;
        _glProgramState = programState;
        generateMaterialID();
    }
}

void QuadCommand::generateMaterialID()
{
    // A state with uniform values of its own cannot share a draw call: id 0 never merges.
    if (!_glProgramState || _glProgramState->getUniformCount() > 0) {
        _materialID = 0;
        return;
    }
    const uint32_t material[4] = {
        _glProgramState->getGLProgram()->getProgram(),
        _textureID,
        _blendType.src,
        _blendType.dst,
    };
    _materialID = XXH32(material, sizeof(material), kMaterialHashSeed);
}

void QuadCommand::useMaterial() const
{
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    if (_glProgramState) {
        _glProgramState->apply(_mv);
    }
}

bool QuadCommand::hasSameMaterial(const QuadCommand& other) const
{
    return _materialID == other._materialID && _textureID == other._textureID &&
           _blendType == other._blendType && _glProgramState == other._glProgramState;
}

}  // namespace reef
