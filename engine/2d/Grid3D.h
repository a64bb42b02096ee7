// A grid effect whose mesh points move freely in three dimensions: the captured texture is drawn as
// triangles between the current vertices, which grid actions move away from the original ones.
#pragma once

#include <vector>

#include "2d/GridBase.h"
#include "math/Vec3.h"
#include "renderer/GL.h"

namespace reef {

class Grid3D : public GridBase {
public:
    // Null when the grid cannot be made (see initWithSize).
    static Grid3D* create(const Size& gridSize);

    ~Grid3D() override;

    // The current and the original vertex of grid point (x, y); a point outside the grid reads as
    // zero and is not written.
    Vec3 getVertex(const Vec2& position) const;
    Vec3 getOriginalVertex(const Vec2& position) const;
    void setVertex(const Vec2& position, const Vec3& vertex);

    void beforeBlit() override;
    void afterBlit() override;
    void blit() override;
    void reuse() override;
    void calculateVertexPoints() override;

    void setNeedDepthTestForBlit(bool need) { _needDepthTestForBlit = need; }
    bool getNeedDepthTestForBlit() const { return _needDepthTestForBlit; }

protected:
    Grid3D() = default;

    // Float offset of the point's vertex, or -1 when the point is outside the grid.
    int vertexIndex(const Vec2& position) const;

    std::vector<GLfloat> _texCoordinates;   // 2 per point
    std::vector<GLfloat> _vertices;         // 3 per point
    std::vector<GLfloat> _originalVertices; // 3 per point
    std::vector<GLushort> _indices;         // 6 per cell
    bool _needDepthTestForBlit = false;
    GLboolean _oldDepthTestValue = GL_FALSE;
    GLboolean _oldDepthWriteValue = GL_FALSE;
};

}  // namespace reef
