/*
 * Init records a program, blend, atlas and model-view, reading the atlas's texture name at that
 * moment; execute later applies them in that stored form and draws the atlas.
 */
#include "renderer/BatchCommand.h"

#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/TextureAtlas.h"

namespace reef {

BatchCommand::BatchCommand()
{
    _type = Type::BATCH_COMMAND;
}

void BatchCommand::init(float globalZOrder, GLProgram* program, const BlendFunc& blend,
                        TextureAtlas* textureAtlas, const Mat4& modelView, uint32_t flags)
{
    RenderCommand::init(globalZOrder, modelView, flags);
    // A null atlas leaves texture 0, and execute then returns before making any GL call.
    _textureID = textureAtlas ? textureAtlas->getTextureName() : 0;
    _shader = program;
    _blendType = blend;
    _textureAtlas = textureAtlas;
    _mv = modelView;
}

void BatchCommand::execute()
{
    if (!_shader || !_textureAtlas) {
        return;
    }
    _shader->use();
    _shader->setUniformsForBuiltinsWithMatrix(_mv);
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    _textureAtlas->drawQuads();
}

}  // namespace reef
