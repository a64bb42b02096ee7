// A render command that draws a whole texture atlas with its own program and model-view.
#pragma once

#include "base/Types.h"
#include "math/Mat4.h"
#include "renderer/GL.h"
#include "renderer/RenderCommand.h"

namespace reef {

class GLProgram;
class TextureAtlas;

class BatchCommand : public RenderCommand {
public:
    BatchCommand();

    // The atlas and program are borrowed for the frame; the texture is the atlas's.
    void init(float globalZOrder, GLProgram* program, const BlendFunc& blend, TextureAtlas* textureAtlas,
              const Mat4& modelView, uint32_t flags);

    // Program, built-in uniforms, texture, blend, then every quad of the atlas.
    void execute();

private:
    GLuint _textureID = 0;
    GLProgram* _shader = nullptr;
    BlendFunc _blendType = BlendFunc::DISABLE;
    TextureAtlas* _textureAtlas = nullptr;
    Mat4 _mv;
};

}  // namespace reef
