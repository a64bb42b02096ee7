// A render command of textured quads that the renderer copies into its batch and draws with as few
// draw calls as possible, merging neighbours of the same material.
#pragma once

#include <sys/types.h>

#include <cstdint>

#include "base/Types.h"
#include "math/Mat4.h"
#include "renderer/GL.h"
#include "renderer/RenderCommand.h"
#include "renderer/RendererUtils.h"

namespace reef {

class GLProgramState;

class QuadCommand : public RenderCommand {
public:
    QuadCommand();

    // Stores the quads (borrowed) and a copy of the model-view; the material id is regenerated only
    // when the texture, blend function or program state changed. Inline: every sprite calls it every
    // frame.
    void init(float globalOrder, GLuint textureId, GLProgramState* programState, const BlendFunc& blend,
              const V3F_C4B_T2F_Quad* quads, ssize_t quadCount, const Mat4& modelView, uint32_t flags)
    {
        RenderCommand::init(globalOrder, modelView, flags);
        _quads = quads;
        _quadsCount = quadCount;
        _mv = modelView;
        _material.set(textureId, programState, blend);
    }

    // Binds the texture, sets the blend function and applies the program state.
    void useMaterial() const { _material.use(_mv); }
    // Same texture, blend function and program state: what equal material ids promise.
    bool hasSameMaterial(const QuadCommand& other) const { return _material == other._material; }

    const RenderMaterial& getMaterial() const { return _material; }
    uint32_t getMaterialID() const { return _material.id; }
    GLuint getTextureID() const { return _material.texture; }
    GLProgramState* getGLProgramState() const { return _material.programState; }
    const BlendFunc& getBlendType() const { return _material.blend; }
    const V3F_C4B_T2F_Quad* getQuads() const { return _quads; }
    ssize_t getQuadCount() const { return _quadsCount; }
    const Mat4& getModelView() const { return _mv; }

private:
    RenderMaterial _material;
    const V3F_C4B_T2F_Quad* _quads = nullptr;
    ssize_t _quadsCount = 0;
    Mat4 _mv;
};

}  // namespace reef
