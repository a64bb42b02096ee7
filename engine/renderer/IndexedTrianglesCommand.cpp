#include "renderer/IndexedTrianglesCommand.h"

#include <xxhash.h>

#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"

namespace reef {

namespace {
constexpr unsigned int kMaterialHashSeed = 0;
}  // namespace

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
    const uint32_t material[4] = {
        _glProgramState->getGLProgram()->getProgram(),
        _textureID,
        _blendType.src,
        _blendType.dst,
    };
    _materialID = XXH32(material, sizeof(material), kMaterialHashSeed);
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
