// A render command of textured quads that the renderer copies into its batch and draws with as few
// draw calls as possible, merging neighbours of the same material.
#pragma once

#include <sys/types.h>

#include <cstdint>

#include "base/Types.h"
#include "math/Mat4.h"
#include "renderer/GL.h"
#include "renderer/RenderCommand.h"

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
        if (_textureID != textureId || _blendType != blend || _glProgramState != programState) {
            _textureID = textureId;
            _blendType = blend;
            _glProgramState = programState;
            generateMaterialID();
        }
    }

    // Binds the texture, sets the blend function and applies the program state.
    void useMaterial() const;
    // What useMaterial does, for a material copied out of a command.
    static void useMaterial(GLuint textureId, const BlendFunc& blend, GLProgramState* programState,
                            const Mat4& modelView);
    // Same texture, blend function and program state: what equal material ids promise.
    bool hasSameMaterial(const QuadCommand& other) const;

    uint32_t getMaterialID() const { return _materialID; }
    GLuint getTextureID() const { return _textureID; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    const BlendFunc& getBlendType() const { return _blendType; }
    const V3F_C4B_T2F_Quad* getQuads() const { return _quads; }
    ssize_t getQuadCount() const { return _quadsCount; }
    const Mat4& getModelView() const { return _mv; }

private:
    void generateMaterialID();

    uint32_t _materialID = 0;
    GLuint _textureID = 0;
    GLProgramState* _glProgramState = nullptr;
    BlendFunc _blendType = BlendFunc::DISABLE;
    const V3F_C4B_T2F_Quad* _quads = nullptr;
    ssize_t _quadsCount = 0;
    Mat4 _mv;
};

}  // namespace reef
