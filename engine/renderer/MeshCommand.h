// A render command that draws one indexed mesh from GL buffers it does not own, with its own cull and
// depth settings, an optional skinning palette and the scene's lights. Consecutive mesh commands of
// one material share their set-up (batch start, batch draw, batch end).
#pragma once

#include <sys/types.h>

#include <cstdint>

#include "base/Types.h"
#include "math/Mat4.h"
#include "math/Vec4.h"
#include "renderer/GL.h"
#include "renderer/RenderCommand.h"

namespace reef {

class GLProgramState;
class Renderer;

class MeshCommand : public RenderCommand {
public:
    MeshCommand();
    ~MeshCommand() override;

    void init(float globalZOrder, GLuint textureId, GLProgramState* programState, const BlendFunc& blend,
              GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive, GLenum indexFormat, ssize_t indexCount,
              const Mat4& modelView, uint32_t flags);

    void setCullFaceEnabled(bool enabled) { _cullFaceEnabled = enabled; }
    void setCullFace(GLenum face) { _cullFace = face; }
    void setDepthTestEnabled(bool enabled) { _depthTestEnabled = enabled; }
    void setDepthWriteEnabled(bool enabled) { _depthWriteEnabled = enabled; }
    void setDisplayColor(const Vec4& color) { _displayColor = color; }
    void setMatrixPalette(const Vec4* palette) { _matrixPalette = palette; }
    void setMatrixPaletteSize(int rows) { _matrixPaletteSize = rows; }
    void setLightMask(uint32_t mask) { _lightMask = mask; }

    // Texture, blend and vertex state for a run of meshes of this material.
    void preBatchDraw();
    // Draws this mesh inside an open run.
    void batchDraw(Renderer* renderer);
    // Closes the run.
    void postBatchDraw();
    // Draws this mesh on its own, with every set-up and tear-down.
    void execute(Renderer* renderer);

    uint32_t getMaterialID() const { return _materialID; }

    // Sizes the process-wide light value arrays to the configured maxima, zero-filled.
    static void resetLightValues();

private:
    void generateMaterialID();
    void applyRenderState();
    void restoreRenderState();
    void setDrawUniforms();
    void drawAndCount(Renderer* renderer);
    void buildVAO();
    void releaseVAO();
    void setLightUniforms();

    GLuint _textureID = 0;
    GLProgramState* _glProgramState = nullptr;
    BlendFunc _blendType = BlendFunc::DISABLE;
    Vec4 _displayColor;
    const Vec4* _matrixPalette = nullptr;
    int _matrixPaletteSize = 0;
    uint32_t _materialID = 0;
    GLuint _vao = 0;
    GLuint _vertexBuffer = 0;
    GLuint _indexBuffer = 0;
    GLenum _primitive = GL_TRIANGLES;
    GLenum _indexFormat = GL_UNSIGNED_SHORT;
    ssize_t _indexCount = 0;
    bool _cullFaceEnabled = false;
    GLenum _cullFace = GL_BACK;
    bool _depthTestEnabled = false;
    bool _depthWriteEnabled = false;
    bool _savedCullFaceEnabled = false;
    bool _savedDepthTestEnabled = false;
    GLboolean _savedDepthWriteMask = GL_FALSE;
    Mat4 _mv;
    uint32_t _lightMask = 0;
};

}  // namespace reef
