/*
 * Builds geometry on the CPU in three malloc'd vertex arrays, for triangles, points and lines.
 * Each array is mirrored by a GL buffer and, where vertex array objects are supported, by a VAO
 * that records its attribute layout. drawPolygon appends triangles and marks the triangle array
 * dirty. draw queues one custom command per non-empty array, and when that command runs, a dirty
 * array is uploaded at its full capacity before glDrawArrays. clear resets only the counts, so
 * memory and GL objects are reused.
 */
#include "2d/DrawNode.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <vector>

#include "base/Log.h"
#include "director/Director.h"
#include "renderer/GL.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace reef {

namespace {

// The stride and offsets come from the struct itself, so the attribute pointers follow its layout.
constexpr GLsizei kVertexStride = sizeof(V2F_C4B_T2F);
const GLvoid* const kPositionOffset = reinterpret_cast<const GLvoid*>(offsetof(V2F_C4B_T2F, vertices));
const GLvoid* const kColorOffset = reinterpret_cast<const GLvoid*>(offsetof(V2F_C4B_T2F, colors));
const GLvoid* const kTexCoordOffset = reinterpret_cast<const GLvoid*>(offsetof(V2F_C4B_T2F, texCoords));

// Below this, 1 + dot(nIn, nOut) is taken as zero: the outline turns back on itself by 180 degrees.
constexpr float kOppositeNormalsTolerance = 1.1920929e-7f;
// The line width the line buffer is drawn with.
constexpr GLfloat kLineWidth = 2.0f;

// The attribute layout of the 20-byte vertex, for the currently bound vertex buffer.
void pointAttributes()
{
    // Colour bytes are normalised, so 0 to 255 reach the shader as 0 to 1.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, kVertexStride, kPositionOffset);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kVertexStride, kColorOffset);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, kVertexStride, kTexCoordOffset);
}

// Rotates a quarter turn counter-clockwise: (1, 0) becomes (0, 1).
Vec2 perpendicular(const Vec2& v) { return Vec2(-v.y, v.x); }

V2F_C4B_T2F vertex(const Vec2& position, const Color4B& color, const Vec2& texCoord)
{
    V2F_C4B_T2F v;
    v.vertices = position;
    v.colors = color;
    // The texture coordinate is zero for fill vertices and carries the extrusion normal for
    // outline vertices.
    v.texCoords = Tex2F(texCoord.x, texCoord.y);
    return v;
}

}  // namespace

DrawNode::DrawNode() = default;

DrawNode::~DrawNode()
{
    // free accepts null, so buffers that were never allocated need no check.
    std::free(_buffer);
    std::free(_bufferPoints);
    std::free(_bufferLines);
    _buffer = _bufferPoints = _bufferLines = nullptr;

    // A node whose init failed before its buffers were made has no GL objects to give back.
    for (GLuint* vbo : {&_vbo, &_vboPoints, &_vboLines}) {
        if (*vbo != 0) {
            glDeleteBuffers(1, vbo);
            *vbo = 0;
        }
    }
    // VAOs exist only when _useVAO was set. Zero is bound first, so none of them is deleted while
    // bound.
    if (_useVAO) {
        GL::bindVAO(0);
        for (GLuint* vao : {&_vao, &_vaoPoints, &_vaoLines}) {
            if (*vao != 0) {
                GLExtensions::deleteVertexArraysOES(1, vao);
                *vao = 0;
            }
        }
    }
}

DrawNode* DrawNode::create()
{
    auto* node = new (std::nothrow) DrawNode();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

bool DrawNode::init()
{
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionLengthTextureColor"));

    // If any allocation fails, create deletes the node, and the destructor frees what was
    // allocated while finding every GL name still zero.
    if (!ensureCapacity(kInitialTriangleCapacity) || !ensureCapacityPoints(kInitialPointCapacity) ||
        !ensureCapacityLines(kInitialLineCapacity)) {
        return false;
    }

    _useVAO = GL::supportsVertexArrayObjects();
    // Each setUpBuffer leaves its VAO bound, so the next call records into its own VAO. Both are
    // unbound after the last one.
    setUpBuffer(&_vao, &_vbo, _bufferCapacity, _buffer);
    setUpBuffer(&_vaoLines, &_vboLines, _bufferCapacityLines, _bufferLines);
    setUpBuffer(&_vaoPoints, &_vboPoints, _bufferCapacityPoints, _bufferPoints);
    if (_useVAO) {
        GL::bindVAO(0);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    _dirty = _dirtyPoints = _dirtyLines = true;
    return true;
}

void DrawNode::setUpBuffer(GLuint* vao, GLuint* vbo, int capacity, const V2F_C4B_T2F* buffer)
{
    if (_useVAO) {
        GLExtensions::genVertexArraysOES(1, vao);
        GL::bindVAO(*vao);
    }
    glGenBuffers(1, vbo);
    glBindBuffer(GL_ARRAY_BUFFER, *vbo);
    // The GL store is sized at the array's capacity; drawBuffer uploads at capacity too, so the
    // two stay the same size.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kVertexStride) * capacity, buffer, GL_STREAM_DRAW);
    if (_useVAO) {
        // Recorded in the vertex array object, which keeps its own enabled arrays.
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
        pointAttributes();
    }
}

bool DrawNode::growBuffer(V2F_C4B_T2F** buffer, int* capacity, int count, int more)
{
    // Grows the capacity by at least doubling it, clamped at INT_MAX. For example, capacity 512,
    // count 500 and 20 more need 520, so the array grows to 512 + 512 = 1024. A zero capacity
    // grows to exactly the amount asked for.
    if (more < 0 || count > INT_MAX - more) {
        return false;
    }
    if (*capacity >= count + more) {
        return true;
    }
    const int grown = *capacity > INT_MAX - std::max(*capacity, more) ? INT_MAX : *capacity + std::max(*capacity, more);
    auto* bigger = static_cast<V2F_C4B_T2F*>(std::realloc(*buffer, sizeof(V2F_C4B_T2F) * static_cast<size_t>(grown)));
    if (bigger == nullptr) {
        // The old array stays valid and owned; the caller adds nothing.
        return false;
    }
    *buffer = bigger;
    *capacity = grown;
    return true;
}

// Room is asked for on top of the vertices already in use, not as a total.
bool DrawNode::ensureCapacity(int count) { return growBuffer(&_buffer, &_bufferCapacity, _bufferCount, count); }

bool DrawNode::ensureCapacityPoints(int count)
{
    return growBuffer(&_bufferPoints, &_bufferCapacityPoints, _bufferCountPoints, count);
}

bool DrawNode::ensureCapacityLines(int count)
{
    return growBuffer(&_bufferLines, &_bufferCapacityLines, _bufferCountLines, count);
}

void DrawNode::drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, const Color4F& borderColor,
                           float borderWidth)
{
    // A polygon needs three corners; fewer would make a negative vertex count.
    constexpr int kMinimumCorners = 3;
    // Nine vertices per corner with an outline: the count must stay within an int.
    constexpr int kMaximumCorners = INT_MAX / 9;
    // The vertex count follows from the corners. Four corners with no outline give 3 * 2 = 6
    // vertices, two triangles. With an outline they give 3 * (3 * 4 - 2) = 30, that is 6 for the
    // fill plus six per edge.
    if (verts == nullptr || count < kMinimumCorners || count > kMaximumCorners) {
        return;
    }
    const bool outline = borderColor.a > 0.0f && borderWidth > 0.0f;
    const int vertexCount = outline ? 3 * (3 * count - 2) : 3 * (count - 2);
    if (!ensureCapacity(vertexCount)) {
        log("DrawNode: no memory for a polygon of %d vertices", vertexCount);
        return;
    }

    // Writes start at the end of the used part. The count moves only once all vertices are
    // written, so an early return leaves the array as it was.
    V2F_C4B_T2F* cursor = _buffer + _bufferCount;
    const Color4B fill(fillColor);
    // The fan gives count - 2 triangles: (0, 1, 2), (0, 2, 3), and so on.
    for (int i = 0; i < count - 2; ++i) {
        *cursor++ = vertex(verts[0], fill, Vec2::ZERO);
        *cursor++ = vertex(verts[i + 1], fill, Vec2::ZERO);
        *cursor++ = vertex(verts[i + 2], fill, Vec2::ZERO);
    }

    if (outline) {
        struct ExtrudeVertex {
            Vec2 offset;
            Vec2 normal;
        };
        std::vector<ExtrudeVertex> extrude(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            const Vec2& prev = verts[(i - 1 + count) % count];
            const Vec2& cur = verts[i];
            const Vec2& next = verts[(i + 1) % count];
            // nIn and nOut are the unit normals of the edges arriving at and leaving the corner.
            const Vec2 nIn = perpendicular(cur - prev).getNormalized();
            const Vec2 nOut = perpendicular(next - cur).getNormalized();
            const float denominator = nIn.dot(nOut) + 1.0f;
            Vec2 offset;
            if (denominator <= kOppositeNormalsTolerance) {
                // The outline turns back on itself: there is no mitre, so the edge's own normal serves.
                offset = nOut;
            } else {
                // The mitre offset has a projection of 1 on each normal, since dot(offset, nIn) =
                // (1 + d) / (1 + d). At a right angle d = 0, so the offset is nIn + nOut, of
                // length about 1.414, and the outline stays one width from both edges.
                offset = (nIn + nOut) * static_cast<float>(1.0 / static_cast<double>(denominator));
            }
            // Each corner keeps its outgoing edge's normal, which the edge loop below uses for the
            // edge from corner i to corner i + 1.
            extrude[static_cast<size_t>(i)] = {offset, nOut};
        }

        const Color4B border(borderColor);
        for (int i = 0; i < count; ++i) {
            const int j = (i + 1) % count;
            const Vec2& v0 = verts[i];
            const Vec2& v1 = verts[j];
            const Vec2& n0 = extrude[static_cast<size_t>(i)].normal;
            const Vec2& offset0 = extrude[static_cast<size_t>(i)].offset;
            const Vec2& offset1 = extrude[static_cast<size_t>(j)].offset;
            // Each edge becomes a quad of two triangles between its minus-side and plus-side
            // corners. The sign of the stored normal tells the two sides apart.
            const Vec2 minus0 = v0 - offset0 * borderWidth;
            const Vec2 minus1 = v1 - offset1 * borderWidth;
            const Vec2 plus0 = v0 + offset0 * borderWidth;
            const Vec2 plus1 = v1 + offset1 * borderWidth;

            *cursor++ = vertex(minus0, border, -n0);
            *cursor++ = vertex(minus1, border, -n0);
            *cursor++ = vertex(plus1, border, n0);

            *cursor++ = vertex(minus0, border, -n0);
            *cursor++ = vertex(plus0, border, n0);
            *cursor++ = vertex(plus1, border, n0);
        }
    }

    _bufferCount += vertexCount;
    _dirty = true;
}

void DrawNode::clear()
{
    // Only the counts are reset. The dirty flags make the next command upload again.
    _bufferCount = 0;
    _bufferCountPoints = 0;
    _bufferCountLines = 0;
    _dirty = _dirtyPoints = _dirtyLines = true;
}

void DrawNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    // An array with no vertices queues no command. The transform is captured by value because the
    // command runs after visit returns.
    if (_bufferCount > 0) {
        _customCommand.init(_globalZOrder, transform, flags);
        _customCommand.func = [this, transform, flags]() { onDraw(transform, flags); };
        renderer->addCommand(&_customCommand);
    }
    if (_bufferCountPoints > 0) {
        _customCommandPoints.init(_globalZOrder, transform, flags);
        _customCommandPoints.func = [this, transform, flags]() { onDrawPoints(transform, flags); };
        renderer->addCommand(&_customCommandPoints);
    }
    if (_bufferCountLines > 0) {
        _customCommandLines.init(_globalZOrder, transform, flags);
        _customCommandLines.func = [this, transform, flags]() { onDrawLines(transform, flags); };
        renderer->addCommand(&_customCommandLines);
    }
}

void DrawNode::drawBuffer(GLuint vao, GLuint vbo, bool* dirty, int capacity, int count, const V2F_C4B_T2F* buffer,
                          GLenum mode)
{
    // Uploads only when something changed since the last draw, and then the whole capacity, not
    // just the used count.
    if (*dirty) {
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kVertexStride) * capacity, buffer, GL_STREAM_DRAW);
        *dirty = false;
    }
    // Without a VAO, the attribute enables and pointers are global state, so they are set again on
    // every draw.
    if (_useVAO) {
        GL::bindVAO(vao);
    } else {
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        pointAttributes();
    }
    glDrawArrays(mode, 0, count);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (_useVAO) {
        GL::bindVAO(0);
    }

    Renderer* renderer = _director->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(count);
}

void DrawNode::onDraw(const Mat4& transform, uint32_t /*flags*/)
{
    GLProgram* program = getGLProgram();
    if (program == nullptr) {
        return;
    }
    program->use();
    program->setUniformsForBuiltinsWithMatrix(transform);
    // Only the triangle pass sets the blend function; the points and lines passes draw with
    // whatever blend state is current.
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    drawBuffer(_vao, _vbo, &_dirty, _bufferCapacity, _bufferCount, _buffer, GL_TRIANGLES);
}

void DrawNode::onDrawPoints(const Mat4& transform, uint32_t /*flags*/)
{
    // The points pass uses its own program from the cache, not the node's. A missing program makes
    // the pass draw nothing, with no log.
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPositionColorTexAsPointsize");
    if (program == nullptr) {
        return;
    }
    program->use();
    program->setUniformsForBuiltinsWithMatrix(transform);
    drawBuffer(_vaoPoints, _vboPoints, &_dirtyPoints, _bufferCapacityPoints, _bufferCountPoints, _bufferPoints,
               GL_POINTS);
}

void DrawNode::onDrawLines(const Mat4& transform, uint32_t /*flags*/)
{
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPositionLengthTextureColor");
    if (program == nullptr) {
        return;
    }
    program->use();
    program->setUniformsForBuiltinsWithMatrix(transform);
    glLineWidth(kLineWidth);
    drawBuffer(_vaoLines, _vboLines, &_dirtyLines, _bufferCapacityLines, _bufferCountLines, _bufferLines, GL_LINES);
}

}  // namespace reef
