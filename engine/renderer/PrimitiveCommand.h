// A render command that draws one primitive from GL buffers with a program state.
#pragma once

#include <cstdint>

#include "base/Types.h"
#include "math/Mat4.h"
#include "renderer/GL.h"
#include "renderer/RenderCommand.h"

namespace reef {

class GLProgramState;
class Primitive;
class Renderer;

class PrimitiveCommand : public RenderCommand {
public:
    PrimitiveCommand();

    void init(float globalOrder, GLuint textureId, GLProgramState* programState, const BlendFunc& blend,
              const Primitive* primitive, const Mat4& modelView, uint32_t flags);

    // Texture, blend, program state; draws the primitive and counts it in the renderer's statistics.
    void execute(Renderer* renderer) const;

private:
    GLuint _textureID = 0;
    GLProgramState* _glProgramState = nullptr;
    BlendFunc _blendType = BlendFunc::DISABLE;
    const Primitive* _primitive = nullptr;
    Mat4 _mv;
};

}  // namespace reef
