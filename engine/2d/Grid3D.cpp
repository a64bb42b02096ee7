/*
 * Lays a mesh of (columns + 1) x (rows + 1) points over the captured texture, two triangles a
 * cell, and keeps the laid-out positions as originals beside the current ones that grid actions
 * move. Points are addressed by grid coordinates through vertexIndex. blit draws the current mesh
 * from client memory, inside the depth state that beforeBlit and afterBlit save and restore.
 */
#include "2d/Grid3D.h"

#include <new>

#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"

namespace reef {

Grid3D::~Grid3D() = default;

Grid3D* Grid3D::create(const Size& gridSize)
{
    auto* grid = new (std::nothrow) Grid3D();
    if (grid && grid->initWithSize(gridSize)) {
        grid->autorelease();
        return grid;
    }
    delete grid;
    return nullptr;
}

void Grid3D::calculateVertexPoints()
{
    const float width = _texturePixelSize.width;
    const float height = _texturePixelSize.height;
    const float imageHeight = _textureContentSizeInPixels.height;
    const int columns = static_cast<int>(_gridSize.width);
    const int rows = static_cast<int>(_gridSize.height);
    // A 2 x 1 grid has 3 x 2 = 6 points, so 18 vertex floats, 12 texture floats and 2 * 1 * 6 = 12
    // indices.
    const size_t points = static_cast<size_t>(columns + 1) * static_cast<size_t>(rows + 1);

    _vertices.assign(points * 3, 0.0f);
    _originalVertices.assign(points * 3, 0.0f);
    _texCoordinates.assign(points * 2, 0.0f);
    _indices.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows) * 6, 0);

    size_t index = 0;
    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            const float x1 = x * _step.x;
            const float x2 = x1 + _step.x;
            const float y1 = y * _step.y;
            const float y2 = y1 + _step.y;

            // Points are numbered column by column: point (x, y) is x * (rows + 1) + y, so with
            // one row point (1, 0) is 2.
            const GLushort a = static_cast<GLushort>(x * (rows + 1) + y);
            const GLushort b = static_cast<GLushort>((x + 1) * (rows + 1) + y);
            const GLushort c = static_cast<GLushort>((x + 1) * (rows + 1) + (y + 1));
            const GLushort d = static_cast<GLushort>(x * (rows + 1) + (y + 1));

            // Cells are stored row by row, each in its own six slots: with two columns, cell (1,
            // 0) starts at 6.
            index = (static_cast<size_t>(y) * static_cast<size_t>(columns) + static_cast<size_t>(x)) * 6;
            const GLushort cell[6] = {a, b, d, b, c, d};
            for (int i = 0; i < 6; ++i) {
                _indices[index + static_cast<size_t>(i)] = cell[i];
            }

            const GLushort corners[4] = {a, b, c, d};
            // A point shared by neighbouring cells is written once per cell, each time with the
            // same values, since they depend only on its grid coordinates.
            const float cornerPositions[4][3] = {{x1, y1, 0.0f}, {x2, y1, 0.0f}, {x2, y2, 0.0f}, {x1, y2, 0.0f}};
            for (int i = 0; i < 4; ++i) {
                const size_t v = static_cast<size_t>(corners[i]) * 3;
                _vertices[v] = cornerPositions[i][0];
                _vertices[v + 1] = cornerPositions[i][1];
                _vertices[v + 2] = cornerPositions[i][2];

                const size_t t = static_cast<size_t>(corners[i]) * 2;
                // u divides by the full texture width, so content narrower than the texture ends
                // before 1: at scale 1, x = 960 over a 1024-wide texture gives 0.9375. For a
                // flipped texture v counts down from the content height instead.
                _texCoordinates[t] = cornerPositions[i][0] / width;
                _texCoordinates[t + 1] =
                    _isTextureFlipped ? (imageHeight - cornerPositions[i][1]) / height : cornerPositions[i][1] / height;
            }
        }
    }
    // The originals are the layout itself, before any action moves a point.
    _originalVertices = _vertices;
}

int Grid3D::vertexIndex(const Vec2& position) const
{
    const int x = static_cast<int>(position.x);
    const int y = static_cast<int>(position.y);
    const int columns = static_cast<int>(_gridSize.width);
    const int rows = static_cast<int>(_gridSize.height);
    // Coordinates run to columns and rows inclusive, since each way there is one more point than
    // cells.
    if (x < 0 || y < 0 || x > columns || y > rows) {
        return -1;
    }
    // With one row, point (2, 1) is at float (2 * 2 + 1) * 3 = 15.
    return (x * (rows + 1) + y) * 3;
}

Vec3 Grid3D::getVertex(const Vec2& position) const
{
    const int index = vertexIndex(position);
    if (index < 0) {
        return Vec3::ZERO;
    }
    const size_t i = static_cast<size_t>(index);
    return Vec3(_vertices[i], _vertices[i + 1], _vertices[i + 2]);
}

Vec3 Grid3D::getOriginalVertex(const Vec2& position) const
{
    const int index = vertexIndex(position);
    if (index < 0) {
        return Vec3::ZERO;
    }
    const size_t i = static_cast<size_t>(index);
    return Vec3(_originalVertices[i], _originalVertices[i + 1], _originalVertices[i + 2]);
}

void Grid3D::setVertex(const Vec2& position, const Vec3& vertex)
{
    const int index = vertexIndex(position);
    if (index < 0) {
        return;
    }
    const size_t i = static_cast<size_t>(index);
    _vertices[i] = vertex.x;
    _vertices[i + 1] = vertex.y;
    _vertices[i + 2] = vertex.z;
}

void Grid3D::beforeBlit()
{
    if (_needDepthTestForBlit) {
        // The previous depth state is saved only when this grid changes it, and afterBlit restores
        // it only then.
        _oldDepthTestValue = glIsEnabled(GL_DEPTH_TEST);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &_oldDepthWriteValue);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
    }
}

void Grid3D::afterBlit()
{
    if (_needDepthTestForBlit) {
        if (_oldDepthTestValue) {
            glEnable(GL_DEPTH_TEST);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        glDepthMask(_oldDepthWriteValue);
    }
}

void Grid3D::blit()
{
    if (_shaderProgram == nullptr) {
        return;
    }
    // columns * rows * 6 indices; GridBase::initWithSize keeps the point count at 65536 or less,
    // so each index fits the 16-bit type drawn here.
    const GLsizei indexCount = static_cast<GLsizei>(_indices.size());

    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_TEX_COORD);
    _shaderProgram->use();
    _shaderProgram->setUniformsForBuiltins();

    // The mesh is read from client memory: no buffer object may be bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, _vertices.data());
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, _texCoordinates.data());
    // GL reads the vectors during this call, so they must not be resized between setting the
    // pointers and drawing.
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, _indices.data());
}

void Grid3D::reuse()
{
    // While the reuse count is positive, each call makes the deformed mesh the new originals, so
    // the next action starts from it, and uses up one.
    if (_reuseGrid > 0) {
        _originalVertices = _vertices;
        --_reuseGrid;
    }
}

}  // namespace reef
