// A render command of indexed triangles that the renderer copies into its triangle batch.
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

class IndexedTrianglesCommand : public RenderCommand {
public:
    // Vertices and 16-bit indices, borrowed from the node.
    struct Triangles {
        const V3F_C4B_T2F* verts = nullptr;
        const unsigned short* indices = nullptr;
        ssize_t vertCount = 0;
        ssize_t indexCount = 0;
    };

    IndexedTrianglesCommand();

    void init(float globalOrder, GLuint textureId, GLProgramState* programState, const BlendFunc& blend,
              const Triangles& triangles, const Mat4& modelView, uint32_t flags);

    // Binds the texture, sets the blend function and applies the program state.
    void useMaterial() const { _material.use(_mv); }
    // Same texture, blend function and program state: what equal material ids promise.
    bool hasSameMaterial(const IndexedTrianglesCommand& other) const { return _material == other._material; }

    const RenderMaterial& getMaterial() const { return _material; }
    uint32_t getMaterialID() const { return _material.id; }
    GLuint getTextureID() const { return _material.texture; }
    GLProgramState* getGLProgramState() const { return _material.programState; }
    const BlendFunc& getBlendType() const { return _material.blend; }
    const Triangles& getTriangles() const { return _triangles; }
    const Mat4& getModelView() const { return _mv; }

private:
    RenderMaterial _material;
    Triangles _triangles;
    Mat4 _mv;
};

}  // namespace reef
