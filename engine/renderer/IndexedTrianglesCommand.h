// A render command of indexed triangles that the renderer copies into its triangle batch.
#pragma once

#include <sys/types.h>

#include <cstdint>

#include "base/Types.h"
#include "math/Mat4.h"
#include "renderer/GL.h"
#include "renderer/RenderCommand.h"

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

    void useMaterial() const;
    bool hasSameMaterial(const IndexedTrianglesCommand& other) const;

    uint32_t getMaterialID() const { return _materialID; }
    GLuint getTextureID() const { return _textureID; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    const BlendFunc& getBlendType() const { return _blendType; }
    const Triangles& getTriangles() const { return _triangles; }
    const Mat4& getModelView() const { return _mv; }

private:
    void generateMaterialID();

    uint32_t _materialID = 0;
    GLuint _textureID = 0;
    GLProgramState* _glProgramState = nullptr;
    BlendFunc _blendType = BlendFunc::DISABLE;
    Triangles _triangles;
    Mat4 _mv;
};

}  // namespace reef
