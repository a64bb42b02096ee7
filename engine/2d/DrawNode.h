// A node that accumulates coloured geometry (filled polygons with optional outlines) in its own vertex
// buffers and draws it through custom render commands: triangles, points and lines, one buffer each.
#pragma once

#include "2d/Node.h"
#include "renderer/CustomCommand.h"
#include "renderer/GL.h"

namespace reef {

class DrawNode : public Node {
public:
    // Vertices reserved by init in each buffer.
    static constexpr int kInitialTriangleCapacity = 512;
    static constexpr int kInitialPointCapacity = 64;
    static constexpr int kInitialLineCapacity = 256;

    static DrawNode* create();

    ~DrawNode() override;

    bool init() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // Appends a filled polygon (a fan from verts[0]) and, when the border colour is visible and the width
    // positive, an outline straddling its edges, width points on each side. Fewer than three points draw
    // nothing.
    void drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, const Color4F& borderColor,
                     float borderWidth);
    // The same, with the width before the colour, as the widget and game code write it.
    void drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor)
    {
        drawPolygon(verts, count, fillColor, borderColor, borderWidth);
    }
    // Forgets all geometry; capacities and GL objects stay.
    void clear();

    // Make room for n more vertices in the triangle, point or line buffer; false when memory ran out.
    bool ensureCapacity(int count);
    bool ensureCapacityPoints(int count);
    bool ensureCapacityLines(int count);

    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }

    // The triangle buffer, for inspection: vertices in use and capacity.
    int getTriangleVertexCount() const { return _bufferCount; }
    int getTriangleCapacity() const { return _bufferCapacity; }
    const V2F_C4B_T2F* getTriangleVertices() const { return _buffer; }

    // What the three commands run at render time.
    void onDraw(const Mat4& transform, uint32_t flags);
    void onDrawPoints(const Mat4& transform, uint32_t flags);
    void onDrawLines(const Mat4& transform, uint32_t flags);

protected:
    DrawNode();

    bool growBuffer(V2F_C4B_T2F** buffer, int* capacity, int count, int more);
    void setUpBuffer(GLuint* vao, GLuint* vbo, int capacity, const V2F_C4B_T2F* buffer);
    void drawBuffer(GLuint vao, GLuint vbo, bool* dirty, int capacity, int count, const V2F_C4B_T2F* buffer,
                    GLenum mode);

    GLuint _vao = 0;
    GLuint _vbo = 0;
    GLuint _vaoPoints = 0;
    GLuint _vboPoints = 0;
    GLuint _vaoLines = 0;
    GLuint _vboLines = 0;

    int _bufferCapacity = 0;
    int _bufferCount = 0;
    V2F_C4B_T2F* _buffer = nullptr;  // malloc-owned

    int _bufferCapacityPoints = 0;
    int _bufferCountPoints = 0;
    V2F_C4B_T2F* _bufferPoints = nullptr;  // malloc-owned

    int _bufferCapacityLines = 0;
    int _bufferCountLines = 0;
    V2F_C4B_T2F* _bufferLines = nullptr;  // malloc-owned

    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    CustomCommand _customCommand;
    CustomCommand _customCommandPoints;
    CustomCommand _customCommandLines;

    bool _dirty = false;
    bool _dirtyPoints = false;
    bool _dirtyLines = false;
    bool _useVAO = false;

private:
    REEF_DISALLOW_COPY_AND_ASSIGN(DrawNode)
};

}  // namespace reef
