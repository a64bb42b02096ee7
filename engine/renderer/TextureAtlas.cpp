/*
 * Keeps the quads of one texture in memory and mirrors them into two GL buffers: buffer 0 holds
 * the vertices, rewritten from memory whenever the atlas is dirty, and buffer 1 holds the index
 * array, filled at init and on resize. Each edit through updateQuad, insertQuad, removeQuad or
 * getQuads sets the dirty flag, and the next draw uploads only the first _totalQuads quads and
 * clears it. When vertex array objects are supported, one array records the attribute and index
 * bindings once; otherwise each draw enables and points the attributes itself.
 */
#include "renderer/TextureAtlas.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/Log.h"
#include "renderer/GL.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderHost.h"
#include "renderer/Renderer.h"
#include "renderer/RendererUtils.h"

namespace reef {

namespace {

// Six indices per quad, drawn as GL_TRIANGLES, make two triangles per quad.
constexpr int kIndicesPerQuad = 6;

}  // namespace

TextureAtlas::~TextureAtlas()
{
    // Buffers and the vertex array are deleted only if they were made, so an atlas whose init
    // failed or never ran destroys without GL calls.
    if (_buffersVBO[0] || _buffersVBO[1]) {
        glDeleteBuffers(2, _buffersVBO);
    }
    if (_VAOname && GLExtensions::deleteVertexArraysOES) {
        // Unbinds first so the array being deleted is not the bound one.
        GL::bindVAO(0);
        GLExtensions::deleteVertexArraysOES(1, &_VAOname);
    }
}

bool TextureAtlas::initWithTexture(GLuint textureName, ssize_t capacity)
{
    if (capacity < 0 || capacity > MAX_CAPACITY) {
        log("TextureAtlas: a capacity of %zd quads is beyond the %zd that 16-bit indices reach", capacity,
            MAX_CAPACITY);
        return false;
    }
    // Resetting the count makes a repeated init start empty.
    _totalQuads = 0;
    _capacity = capacity;
    _textureName = textureName;
    try {
        // Both arrays are sized to full capacity up front, so later edits within capacity never
        // reallocate.
        _quads.assign(static_cast<size_t>(capacity), V3F_C4B_T2F_Quad());
        _indices.assign(static_cast<size_t>(capacity) * kIndicesPerQuad, 0);
    } catch (const std::bad_alloc&) {
        _quads.clear();
        _indices.clear();
        // Clearing the texture name leaves a failed atlas drawing nothing recognisable as its
        // texture.
        _textureName = 0;
        return false;
    }
    fillIndices();
    _useVAO = GL::supportsVertexArrayObjects();
    if (_useVAO) {
        createBuffersWithVAO();
    } else {
        glGenBuffers(2, _buffersVBO);
        uploadBuffers();
    }
    _dirty = true;
    return true;
}

void TextureAtlas::fillIndices()
{
    fillQuadIndices(_indices.data(), _capacity);
}

void TextureAtlas::createBuffersWithVAO()
{
    GLExtensions::genVertexArraysOES(1, &_VAOname);
    GL::bindVAO(_VAOname);
    glGenBuffers(2, _buffersVBO);
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    // The whole capacity is allocated now; draws later write only the part in use.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(V3F_C4B_T2F_Quad) * _quads.size()), _quads.data(),
                 GL_DYNAMIC_DRAW);
    // Recorded in the vertex array object, not in the cache's default attribute state.
    for (GLuint attrib = 0; attrib < 3; ++attrib) {
        glEnableVertexAttribArray(attrib);
    }
    // The attribute pointers are recorded against the array buffer bound at this moment, so buffer
    // 0 must be bound before this call.
    pointQuadVertexAttributes();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(GLushort) * _indices.size()),
                 _indices.data(), GL_STATIC_DRAW);
    // The vertex array is unbound before the element buffer: unbinding GL_ELEMENT_ARRAY_BUFFER
    // while the array is still bound would erase the index binding it just recorded.
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void TextureAtlas::uploadBuffers()
{
    // Binding the element buffer below with the vertex array still bound would change the array's
    // recorded index binding, so it is unbound first.
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(V3F_C4B_T2F_Quad) * _quads.size()), _quads.data(),
                 GL_DYNAMIC_DRAW);
    // Respecifying both buffers at the current capacity lets later glBufferSubData calls, which
    // cannot grow a buffer, fit after a resize.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(GLushort) * _indices.size()),
                 _indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void TextureAtlas::updateQuad(const V3F_C4B_T2F_Quad& quad, ssize_t index)
{
    _quads[static_cast<size_t>(index)] = quad;
    // Writing past the end extends the count: with 2 quads in use, updating index 5 makes it 6,
    // and quads 2 to 4 keep whatever they held.
    if (index + 1 > _totalQuads) {
        _totalQuads = index + 1;
    }
    _dirty = true;
}

void TextureAtlas::insertQuad(const V3F_C4B_T2F_Quad& quad, ssize_t index)
{
    ++_totalQuads;
    // With 3 quads before, inserting at 1 makes the count 4 and moving 2, so old quads 1 and 2
    // shift to slots 2 and 3; memmove handles the overlap.
    const ssize_t moving = _totalQuads - 1 - index;
    if (moving > 0) {
        std::memmove(&_quads[static_cast<size_t>(index) + 1], &_quads[static_cast<size_t>(index)],
                     sizeof(V3F_C4B_T2F_Quad) * static_cast<size_t>(moving));
    }
    _quads[static_cast<size_t>(index)] = quad;
    _dirty = true;
}

void TextureAtlas::removeQuad(ssize_t index)
{
    // With 4 quads, removing index 1 gives moving 2: quads 2 and 3 slide down to 1 and 2 and the
    // count becomes 3.
    const ssize_t moving = _totalQuads - 1 - index;
    if (moving > 0) {
        std::memmove(&_quads[static_cast<size_t>(index)], &_quads[static_cast<size_t>(index) + 1],
                     sizeof(V3F_C4B_T2F_Quad) * static_cast<size_t>(moving));
    }
    --_totalQuads;
    _dirty = true;
}

bool TextureAtlas::resizeCapacity(ssize_t newCapacity)
{
    if (newCapacity == _capacity) {
        return true;
    }
    if (newCapacity < 0 || newCapacity > MAX_CAPACITY) {
        log("TextureAtlas: cannot grow to %zd quads, 16-bit indices reach %zd", newCapacity, MAX_CAPACITY);
        return false;
    }
    // A shrink drops the quads beyond the new end; a grow keeps every existing quad.
    if (_totalQuads > newCapacity) {
        _totalQuads = newCapacity;
    }
    _capacity = newCapacity;
    try {
        _quads.resize(static_cast<size_t>(newCapacity), V3F_C4B_T2F_Quad());
        _indices.resize(static_cast<size_t>(newCapacity) * kIndicesPerQuad, 0);
    } catch (const std::bad_alloc&) {
        std::vector<V3F_C4B_T2F_Quad>().swap(_quads);
        std::vector<GLushort>().swap(_indices);
        _totalQuads = 0;
        _capacity = 0;
        return false;
    }
    // The index array is refilled over the whole new capacity and both buffers reallocated to
    // match.
    fillIndices();
    uploadBuffers();
    _dirty = true;
    return true;
}

V3F_C4B_T2F_Quad* TextureAtlas::getQuads()
{
    _dirty = true;
    return _quads.data();
}

void TextureAtlas::drawQuads()
{
    drawQuadRange(_totalQuads, 0);
}

void TextureAtlas::drawQuadRange(ssize_t count, ssize_t start)
{
    if (count == 0) {
        return;
    }
    GL::bindTexture2D(_textureName);
    const size_t usedBytes = sizeof(V3F_C4B_T2F_Quad) * static_cast<size_t>(_totalQuads);
    // A byte offset into the bound index buffer: starting at quad 3 skips 3 × 6 indices × 2 bytes
    // = 36 bytes.
    const GLvoid* indexOffset =
        reinterpret_cast<const GLvoid*>(static_cast<uintptr_t>(start) * kIndicesPerQuad * sizeof(GLushort));
    if (_useVAO) {
        if (_dirty) {
            glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
            // The new storage keeps the full capacity size, so the size the vertex array refers to
            // never changes.
            const GLsizeiptr capacityBytes = static_cast<GLsizeiptr>(sizeof(V3F_C4B_T2F_Quad) * _quads.size());
            // Orphan the old storage, then write the quads in use into the fresh one.
            glBufferData(GL_ARRAY_BUFFER, capacityBytes, nullptr, GL_DYNAMIC_DRAW);
            void* mapped = GLExtensions::hasMapBuffer() ? GLExtensions::mapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES)
                                                        : nullptr;
            if (mapped) {
                std::memcpy(mapped, _quads.data(), usedBytes);
                GLExtensions::unmapBufferOES(GL_ARRAY_BUFFER);
            } else {
                // Without a mappable buffer the same bytes go up through glBufferSubData.
                glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(usedBytes), _quads.data());
            }
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            _dirty = false;
        }
        GL::bindVAO(_VAOname);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * kIndicesPerQuad), GL_UNSIGNED_SHORT, indexOffset);
        GL::bindVAO(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
        if (_dirty) {
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(usedBytes), _quads.data());
            _dirty = false;
        }
        // Without a vertex array the attributes and both buffer bindings are set on every draw and
        // unbound after it.
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        pointQuadVertexAttributes();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * kIndicesPerQuad), GL_UNSIGNED_SHORT, indexOffset);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    RenderHost* host = RenderHost::get();
    if (Renderer* renderer = host ? host->getRenderer() : nullptr) {
        renderer->addDrawnBatches(1);
        // The statistic counts indices drawn, six per quad.
        renderer->addDrawnVertices(count * kIndicesPerQuad);
    }
}

std::string TextureAtlas::getDescription() const
{
    char text[64];
    std::snprintf(text, sizeof(text), "<TextureAtlas | totalQuads = %d>", static_cast<int>(_totalQuads));
    return text;
}

}  // namespace reef
