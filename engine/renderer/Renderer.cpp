#include "renderer/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "math/Mat4.h"
#include "math/Size.h"
#include "renderer/BatchCommand.h"
#include "renderer/CustomCommand.h"
#include "renderer/GL.h"
#include "renderer/GLStateCache.h"
#include "renderer/GroupCommand.h"
#include "renderer/GroupCommandManager.h"
#include "renderer/IndexedTrianglesCommand.h"
#include "renderer/MeshCommand.h"
#include "renderer/PrimitiveCommand.h"
#include "renderer/QuadCommand.h"
#include "renderer/RenderHost.h"
#include "renderer/RendererUtils.h"

namespace reef {

namespace {

constexpr size_t kReservedTriangleCommands = 64;
constexpr int kIndicesPerQuad = 6;
constexpr int kVerticesPerQuad = 4;
constexpr size_t kCacheLineBytes = 64;
// How many commands ahead of the one being batched its memory (and its quads) are fetched.
constexpr size_t kPrefetchCommandsAhead = 8;
constexpr size_t kPrefetchQuadsAhead = 4;
// Quads a batch gathers before they are handed to GL: few enough that the staged vertices are still
// in cache when GL copies them, so a large batch is not written out to memory and read back.
constexpr int kStagedQuads = 512;

// Copies vertices with their positions taken to eye space: model-view x (x, y, z, 1).
void copyTransformed(const V3F_C4B_T2F* source, size_t count, const Mat4& mv, V3F_C4B_T2F* destination)
{
    const float* m = mv.m;
#if defined(__SSE2__)
    // The matrix's columns times x, y and z, summed in the order of the scalar form below (so the
    // same bits): ((m0 x + m4 y) + m8 z) + m12 for each row at once. The 16-byte store of the
    // position spills into the colour, which is written next.
    const __m128 c0 = _mm_loadu_ps(m);
    const __m128 c1 = _mm_loadu_ps(m + 4);
    const __m128 c2 = _mm_loadu_ps(m + 8);
    const __m128 c3 = _mm_loadu_ps(m + 12);
    for (size_t i = 0; i < count; ++i) {
        const Vec3& p = source[i].vertices;
        const __m128 xy = _mm_add_ps(_mm_mul_ps(c0, _mm_set1_ps(p.x)), _mm_mul_ps(c1, _mm_set1_ps(p.y)));
        const __m128 eye = _mm_add_ps(_mm_add_ps(xy, _mm_mul_ps(c2, _mm_set1_ps(p.z))), c3);
        _mm_storeu_ps(&destination[i].vertices.x, eye);
        destination[i].colors = source[i].colors;
        destination[i].texCoords = source[i].texCoords;
    }
#else
    for (size_t i = 0; i < count; ++i) {
        const Vec3& p = source[i].vertices;
        destination[i].vertices.set(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                                    m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                                    m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
        destination[i].colors = source[i].colors;
        destination[i].texCoords = source[i].texCoords;
    }
#endif
}

}  // namespace

Renderer::Renderer()
    : _verts(VBO_SIZE),
      _indices(INDEX_VBO_SIZE),
      _quadVerts(static_cast<size_t>(kStagedQuads) * kVerticesPerQuad),
      _quadIndices(INDEX_VBO_SIZE)
{
    _groupCommandManager = new GroupCommandManager(this);
    _commandGroupStack.push_back(0);
    _renderGroups.emplace_back();
    _queuedTriangleCommands.reserve(kReservedTriangleCommands);
}

Renderer::~Renderer()
{
    _renderGroups.clear();
    _groupCommandManager->release();
    if (!_glViewAssigned) {
        return;
    }
    glDeleteBuffers(2, _buffersVBO);
    glDeleteBuffers(2, _quadbuffersVBO);
    glDeleteBuffers(1, &_streamVBO);
    if (_useVAO && GLExtensions::deleteVertexArraysOES) {
        GL::bindVAO(0);
        GLExtensions::deleteVertexArraysOES(1, &_buffersVAO);
        GLExtensions::deleteVertexArraysOES(1, &_quadVAO);
        GLExtensions::deleteVertexArraysOES(1, &_streamVAO);
    }
}

void Renderer::initGLView()
{
    fillQuadIndices(_quadIndices.data(), MAX_QUADS);
    createBuffers();
    _glViewAssigned = true;
}

void Renderer::createBuffers()
{
    _useVAO = GL::supportsVertexArrayObjects();
    const GLsizeiptr vertexBytes = static_cast<GLsizeiptr>(sizeof(V3F_C4B_T2F) * VBO_SIZE);
    const GLsizeiptr indexBytes = static_cast<GLsizeiptr>(sizeof(GLushort) * INDEX_VBO_SIZE);
    struct Batch {
        GLuint* vao;
        GLuint* vertexBuffer;
        GLuint* indexBuffer;
        const V3F_C4B_T2F* verts;
        // Null: the index buffer was made by an earlier batch.
        const GLushort* indices;
    };
    const Batch batches[] = {
        {&_buffersVAO, &_buffersVBO[0], &_buffersVBO[1], _verts.data(), _indices.data()},
        {&_quadVAO, &_quadbuffersVBO[0], &_quadbuffersVBO[1], nullptr, _quadIndices.data()},
        // Large quad batches draw with the same quad index pattern.
        {&_streamVAO, &_streamVBO, &_quadbuffersVBO[1], nullptr, nullptr},
    };
    for (const Batch& batch : batches) {
        if (_useVAO) {
            GLExtensions::genVertexArraysOES(1, batch.vao);
            GL::bindVAO(*batch.vao);
        }
        glGenBuffers(1, batch.vertexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, *batch.vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, vertexBytes, batch.verts, GL_DYNAMIC_DRAW);
        if (_useVAO) {
            // Recorded in the vertex array object, not in the cache's default attribute state.
            for (GLuint attrib = 0; attrib < 3; ++attrib) {
                glEnableVertexAttribArray(attrib);
            }
            pointQuadVertexAttributes();
        }
        if (batch.indices != nullptr) {
            glGenBuffers(1, batch.indexBuffer);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, *batch.indexBuffer);
        if (batch.indices != nullptr) {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, batch.indices, GL_STATIC_DRAW);
        }
        if (_useVAO) {
            GL::bindVAO(0);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

void Renderer::addCommand(RenderCommand* command)
{
    addCommand(command, _commandGroupStack.back());
}

void Renderer::addCommand(RenderCommand* command, int renderQueue)
{
    if (!command || renderQueue < 0 || static_cast<size_t>(renderQueue) >= _renderGroups.size()) {
        return;
    }
    _renderGroups[static_cast<size_t>(renderQueue)].push_back(command);
}

void Renderer::pushGroup(int renderQueueID)
{
    _commandGroupStack.push_back(renderQueueID);
}

void Renderer::popGroup()
{
    // The main queue stays at the bottom.
    if (_commandGroupStack.size() > 1) {
        _commandGroupStack.pop_back();
    }
}

int Renderer::createRenderQueue()
{
    _renderGroups.emplace_back();
    return static_cast<int>(_renderGroups.size()) - 1;
}

void Renderer::render()
{
    _isRendering = true;
    if (_glViewAssigned) {
        for (RenderQueue& queue : _renderGroups) {
            queue.sort();
        }
        visitRenderQueue(_renderGroups[0]);
    }
    resetQueues();
    _isRendering = false;
}

void Renderer::resetQueues()
{
    for (RenderQueue& queue : _renderGroups) {
        queue.clear();
    }
    _queuedTriangleCommands.clear();
    _queuedQuadCommands.clear();
    _filledVertex = 0;
    _filledIndex = 0;
    _numberQuads = 0;
    _streamedQuads = 0;
    _lastMaterialID = 0;
    _hasLastQuadMaterial = false;
    _lastTrianglesMaterial = nullptr;
    _lastBatchedMeshCommand = nullptr;
}

void Renderer::clear()
{
    glDepthMask(GL_TRUE);
    // With the depth test or the scissor on, the clear cannot wait: it happens as it always did.
    if (_isDepthTestFor2D || glIsEnabled(GL_DEPTH_TEST) || glIsEnabled(GL_SCISSOR_TEST)) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        _depthClearPending = false;
    } else {
        glClear(GL_COLOR_BUFFER_BIT);
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_depthClearFramebuffer);
        _depthClearPending = true;
    }
    glDepthMask(GL_FALSE);
}

void Renderer::clearDepthIfTested()
{
    if (_depthClearPending && glIsEnabled(GL_DEPTH_TEST)) {
        clearPendingDepth();
    }
}

void Renderer::clearPendingDepth()
{
    if (!_depthClearPending) {
        return;
    }
    _depthClearPending = false;
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    GLboolean depthWrite = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    const bool scissor = glIsEnabled(GL_SCISSOR_TEST);
    if (framebuffer != _depthClearFramebuffer) {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_depthClearFramebuffer));
    }
    if (scissor) {
        glDisable(GL_SCISSOR_TEST);
    }
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDepthMask(depthWrite);
    if (scissor) {
        glEnable(GL_SCISSOR_TEST);
    }
    if (framebuffer != _depthClearFramebuffer) {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    }
}

void Renderer::setDepthTest(bool enable)
{
    if (enable) {
        clearPendingDepth();
        glClearDepthf(1.0f);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    _isDepthTestFor2D = enable;
}

void Renderer::visitRenderQueue(RenderQueue& queue)
{
    queue.saveRenderState();
    const auto set2DDepth = [this]() {
        if (_isDepthTestFor2D) {
            clearPendingDepth();
            glEnable(GL_DEPTH_TEST);
            glDepthMask(GL_TRUE);
        } else {
            glDisable(GL_DEPTH_TEST);
            glDepthMask(GL_FALSE);
        }
    };
    const auto process = [this, &queue](RenderQueue::QueueGroup group) {
        const std::vector<RenderCommand*>& commands = queue.getSubQueue(group);
        const size_t count = commands.size();
        for (size_t i = 0; i < count; ++i) {
            prefetchCommand(commands, i);
            RenderCommand* command = commands[i];
            // Quads are most of a frame's commands: straight to them.
            if (command->getType() == RenderCommand::Type::QUAD_COMMAND) {
                processQuadCommand(static_cast<QuadCommand*>(command));
            } else {
                processRenderCommand(command);
            }
        }
        flush();
    };

    if (!queue.getSubQueue(RenderQueue::GLOBALZ_NEG).empty()) {
        set2DDepth();
        process(RenderQueue::GLOBALZ_NEG);
    }
    if (!queue.getSubQueue(RenderQueue::OPAQUE_3D).empty()) {
        clearPendingDepth();
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        process(RenderQueue::OPAQUE_3D);
    }
    if (!queue.getSubQueue(RenderQueue::TRANSPARENT_3D).empty()) {
        clearPendingDepth();
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        process(RenderQueue::TRANSPARENT_3D);
    }
    if (!queue.getSubQueue(RenderQueue::GLOBALZ_ZERO).empty()) {
        set2DDepth();
        process(RenderQueue::GLOBALZ_ZERO);
    }
    if (!queue.getSubQueue(RenderQueue::GLOBALZ_POS).empty()) {
        process(RenderQueue::GLOBALZ_POS);
    }
    queue.restoreRenderState();
}

void Renderer::prefetchCommand(const std::vector<RenderCommand*>& commands, size_t index)
{
    // The commands of a frame lie scattered over the nodes that own them, far more than the caches
    // hold: fetch a command a few turns ahead, and the quads of a nearer one (by then its fields
    // have arrived). Only a hint; nothing is read that the turn itself would not read.
    const size_t ahead = index + kPrefetchCommandsAhead;
    if (ahead < commands.size()) {
        const char* bytes = reinterpret_cast<const char*>(commands[ahead]);
        for (size_t offset = 0; offset < sizeof(QuadCommand); offset += kCacheLineBytes) {
            __builtin_prefetch(bytes + offset);
        }
        // The command starts anywhere in a line: its last line too.
        __builtin_prefetch(bytes + sizeof(QuadCommand) - 1);
    }
    const size_t near = index + kPrefetchQuadsAhead;
    if (near < commands.size() && commands[near]->getType() == RenderCommand::Type::QUAD_COMMAND) {
        const auto* quadCommand = static_cast<const QuadCommand*>(commands[near]);
        const char* quads = reinterpret_cast<const char*>(quadCommand->getQuads());
        if (quads != nullptr && quadCommand->getQuadCount() == 1) {
            for (size_t offset = 0; offset < sizeof(V3F_C4B_T2F_Quad); offset += kCacheLineBytes) {
                __builtin_prefetch(quads + offset);
            }
            __builtin_prefetch(quads + sizeof(V3F_C4B_T2F_Quad) - 1);
        }
    }
}

void Renderer::processRenderCommand(RenderCommand* command)
{
    const RenderCommand::Type type = command->getType();
    // Custom and mesh commands run GL code of their own, which may use the depth buffer; batch and
    // primitive commands draw with the depth state as it is.
    if (type == RenderCommand::Type::CUSTOM_COMMAND || type == RenderCommand::Type::MESH_COMMAND) {
        clearPendingDepth();
    } else if (type == RenderCommand::Type::BATCH_COMMAND || type == RenderCommand::Type::PRIMITIVE_COMMAND) {
        clearDepthIfTested();
    }
    switch (type) {
    case RenderCommand::Type::QUAD_COMMAND:
        processQuadCommand(static_cast<QuadCommand*>(command));
        break;
    case RenderCommand::Type::TRIANGLES_COMMAND:
        processTrianglesCommand(static_cast<IndexedTrianglesCommand*>(command));
        break;
    case RenderCommand::Type::CUSTOM_COMMAND:
        flush();
        static_cast<CustomCommand*>(command)->execute();
        break;
    case RenderCommand::Type::BATCH_COMMAND:
        flush();
        static_cast<BatchCommand*>(command)->execute();
        break;
    case RenderCommand::Type::PRIMITIVE_COMMAND:
        flush();
        static_cast<PrimitiveCommand*>(command)->execute(this);
        break;
    case RenderCommand::Type::GROUP_COMMAND: {
        flush();
        const int queueID = static_cast<GroupCommand*>(command)->getRenderQueueID();
        // Queue 0 is the frame itself; only nested queues can stand for a group.
        if (queueID > 0 && static_cast<size_t>(queueID) < _renderGroups.size()) {
            visitRenderQueue(_renderGroups[static_cast<size_t>(queueID)]);
        }
        break;
    }
    case RenderCommand::Type::MESH_COMMAND:
        processMeshCommand(static_cast<MeshCommand*>(command));
        break;
    default:
        break;
    }
}

void Renderer::processQuadCommand(QuadCommand* command)
{
    // Checked here as well as inside: this runs for every quad command of a frame, and the two are
    // not inlined.
    if (_lastBatchedMeshCommand) {
        endMeshBatch();
    }
    if (!_queuedTriangleCommands.empty()) {
        drawBatchedTriangles();
    }

    const ssize_t total = std::max<ssize_t>(command->getQuadCount(), 0);
    // Most commands join the batch whole; the others start a batch of their own.
    const bool skipBatching = command->isSkipBatching();
    if (!skipBatching && _numberQuads + total <= MAX_QUADS) {
        appendQuads(command, 0, total);
        return;
    }
    drawPendingQuadsNow();
    // A command with more quads than the arrays hold is spread over as many batches as it needs.
    ssize_t done = 0;
    for (;;) {
        const ssize_t chunk = std::min<ssize_t>(MAX_QUADS - _numberQuads, total - done);
        appendQuads(command, done, chunk);
        done += chunk;
        if (done >= total) {
            break;
        }
        drawPendingQuadsNow();
    }
    if (skipBatching) {
        drawPendingQuadsNow();
    }
}

void Renderer::processTrianglesCommand(IndexedTrianglesCommand* command)
{
    endMeshBatch();
    drawBatchedQuads();

    const IndexedTrianglesCommand::Triangles& triangles = command->getTriangles();
    // 16-bit indices reach only the first VBO_SIZE vertices, so no more are ever copied; the indices
    // go in whole triangles, at most one full index array at a time.
    const ssize_t vertexCount = std::min<ssize_t>(std::max<ssize_t>(triangles.vertCount, 0), VBO_SIZE);
    const ssize_t indexTotal = std::max<ssize_t>(triangles.indexCount, 0);
    ssize_t done = 0;
    do {
        const ssize_t chunk = std::min<ssize_t>(indexTotal - done, INDEX_VBO_SIZE);
        if (command->isSkipBatching() || _filledVertex + vertexCount > VBO_SIZE ||
            _filledIndex + chunk > INDEX_VBO_SIZE) {
            drawPendingTrianglesNow();
        }
        appendTriangles(command, vertexCount, done, chunk);
        done += chunk;
    } while (done < indexTotal);
    if (command->isSkipBatching()) {
        drawPendingTrianglesNow();
    }
}

void Renderer::processMeshCommand(MeshCommand* command)
{
    drawBatchedQuads();
    drawBatchedTriangles();
    if (command->isSkipBatching()) {
        endMeshBatch();
        command->execute(this);
        return;
    }
    if (_lastBatchedMeshCommand && _lastBatchedMeshCommand->getMaterialID() == command->getMaterialID()) {
        command->batchDraw(this);
        return;
    }
    endMeshBatch();
    command->preBatchDraw();
    command->batchDraw(this);
    _lastBatchedMeshCommand = command;
}

void Renderer::appendQuads(const QuadCommand* command, ssize_t first, ssize_t count)
{
    // A command of the material of the run before it joins that run: drawing would merge the two
    // anyway, and the batch then keeps one record a run instead of one a command.
    const RenderMaterial& material = command->getMaterial();
    if (!_queuedQuadCommands.empty() && material.mergesWith(_queuedQuadCommands.back().material)) {
        _queuedQuadCommands.back().quadCount += count;
    } else {
        // Filled field by field where it lies: a record built aside and copied over is read back in
        // wider pieces than it was written in, which stalls.
        QuadRun& run = _queuedQuadCommands.emplace_back();
        run.command = command;
        run.quadCount = count;
        run.material.id = material.id;
        run.material.texture = material.texture;
        run.material.programState = material.programState;
        run.material.blend = material.blend;
    }
    if (count <= 0) {
        return;
    }
    const V3F_C4B_T2F* source = &command->getQuads()[first].tl;
    const Mat4& modelView = command->getModelView();
    while (count > 0) {
        int staged = _numberQuads - _streamedQuads;
        if (staged == kStagedQuads) {
            streamStagedQuads();
            staged = 0;
        }
        const ssize_t part = std::min<ssize_t>(count, kStagedQuads - staged);
        copyTransformed(source, static_cast<size_t>(part) * kVerticesPerQuad, modelView,
                        &_quadVerts[static_cast<size_t>(staged) * kVerticesPerQuad]);
        source += part * kVerticesPerQuad;
        count -= part;
        _numberQuads += static_cast<int>(part);
    }
}

void Renderer::streamStagedQuads()
{
    constexpr size_t kQuadBytes = sizeof(V3F_C4B_T2F_Quad);
    // Into the buffer of large batches, which keeps the room of a full batch: asking for new storage
    // at each batch costs as much as the copy saves where GL clears the storage it hands out.
    glBindBuffer(GL_ARRAY_BUFFER, _streamVBO);
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(kQuadBytes * static_cast<size_t>(_streamedQuads)),
                    static_cast<GLsizeiptr>(kQuadBytes * static_cast<size_t>(_numberQuads - _streamedQuads)),
                    _quadVerts.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    _streamedQuads = _numberQuads;
}

void Renderer::appendTriangles(const IndexedTrianglesCommand* command, ssize_t vertexCount, ssize_t firstIndex,
                               ssize_t indexCount)
{
    _queuedTriangleCommands.push_back({command, indexCount});
    const IndexedTrianglesCommand::Triangles& triangles = command->getTriangles();
    if (vertexCount > 0) {
        copyTransformed(triangles.verts, static_cast<size_t>(vertexCount), command->getModelView(),
                        &_verts[static_cast<size_t>(_filledVertex)]);
    }
    const GLushort offset = static_cast<GLushort>(_filledVertex);
    for (ssize_t i = 0; i < indexCount; ++i) {
        _indices[static_cast<size_t>(_filledIndex + i)] =
            static_cast<GLushort>(triangles.indices[firstIndex + i] + offset);
    }
    _filledVertex += static_cast<int>(vertexCount);
    _filledIndex += static_cast<int>(indexCount);
}

void Renderer::drawElements(GLsizei count, ssize_t firstIndex)
{
    clearDepthIfTested();
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT,
                   reinterpret_cast<const GLvoid*>(static_cast<uintptr_t>(firstIndex) * sizeof(GLushort)));
    _drawnBatches += 1;
    _drawnVertices += count;
}

void Renderer::bindBatchVertices(GLuint vertexArray, GLuint vertexBuffer, const void* vertices, size_t bytes)
{
    if (_useVAO) {
        GL::bindVAO(vertexArray);
    }
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    if (vertices != nullptr) {
        // New storage each time, so that GL never waits for a draw that still reads the old.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), vertices, GL_DYNAMIC_DRAW);
    }
    if (_useVAO) {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    } else {
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        pointQuadVertexAttributes();
    }
}

void Renderer::drawPendingQuadsNow()
{
    if (_numberQuads <= 0 || _queuedQuadCommands.empty()) {
        return;
    }
    if (_streamedQuads == 0) {
        // A batch that fits the staged quads goes to GL whole, in one call.
        const size_t bytes = sizeof(V3F_C4B_T2F_Quad) * static_cast<size_t>(_numberQuads);
        bindBatchVertices(_quadVAO, _quadbuffersVBO[0], _quadVerts.data(), bytes);
    } else {
        if (_numberQuads > _streamedQuads) {
            streamStagedQuads();
        }
        bindBatchVertices(_streamVAO, _streamVBO, nullptr, 0);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _quadbuffersVBO[1]);

    ssize_t count = 0;
    ssize_t start = 0;
    for (const QuadRun& run : _queuedQuadCommands) {
        const uint32_t material = run.material.id;
        const bool merges =
            material == _lastMaterialID && _hasLastQuadMaterial && run.material.mergesWith(_lastQuadMaterial);
        if (!merges) {
            if (count > 0) {
                drawElements(static_cast<GLsizei>(count), start);
                start += count;
                count = 0;
            }
            // From the material copied while batching: by now the command itself has left the cache
            // (only a program that reads the model-view fetches it).
            run.material.use(run.command->getModelView());
            _lastMaterialID = material;
            _lastQuadMaterial = run.material;
            _hasLastQuadMaterial = true;
        }
        count += kIndicesPerQuad * run.quadCount;
    }
    if (count > 0) {
        drawElements(static_cast<GLsizei>(count), start);
    }

    if (_useVAO) {
        GL::bindVAO(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    _queuedQuadCommands.clear();
    _numberQuads = 0;
    _streamedQuads = 0;
}

void Renderer::drawPendingTrianglesNow()
{
    if (_filledVertex <= 0 || _filledIndex <= 0 || _queuedTriangleCommands.empty()) {
        return;
    }
    const size_t vertexBytes = sizeof(V3F_C4B_T2F) * static_cast<size_t>(_filledVertex);
    const GLsizeiptr indexBytes = static_cast<GLsizeiptr>(sizeof(GLushort) * static_cast<size_t>(_filledIndex));
    bindBatchVertices(_buffersVAO, _buffersVBO[0], _verts.data(), vertexBytes);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, _indices.data(), GL_STATIC_DRAW);

    ssize_t count = 0;
    ssize_t start = 0;
    for (const TriangleRun& run : _queuedTriangleCommands) {
        const IndexedTrianglesCommand* command = run.command;
        const uint32_t material = command->getMaterialID();
        const bool merges = material != 0 && material == _lastMaterialID && _lastTrianglesMaterial &&
                            command->hasSameMaterial(*_lastTrianglesMaterial);
        if (!merges) {
            if (count > 0) {
                drawElements(static_cast<GLsizei>(count), start);
                start += count;
                count = 0;
            }
            command->useMaterial();
            _lastMaterialID = material;
            _lastTrianglesMaterial = command;
        }
        count += run.indexCount;
    }
    if (count > 0) {
        drawElements(static_cast<GLsizei>(count), start);
    }

    if (_useVAO) {
        GL::bindVAO(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    _queuedTriangleCommands.clear();
    _filledVertex = 0;
    _filledIndex = 0;
}

void Renderer::drawBatchedQuads()
{
    if (!_queuedQuadCommands.empty()) {
        drawPendingQuadsNow();
        _lastMaterialID = 0;
        _hasLastQuadMaterial = false;
    }
}

void Renderer::drawBatchedTriangles()
{
    if (!_queuedTriangleCommands.empty()) {
        drawPendingTrianglesNow();
        _lastMaterialID = 0;
        _lastTrianglesMaterial = nullptr;
    }
}

void Renderer::endMeshBatch()
{
    if (_lastBatchedMeshCommand) {
        _lastBatchedMeshCommand->postBatchDraw();
        _lastBatchedMeshCommand = nullptr;
    }
}

void Renderer::flush()
{
    drawBatchedQuads();
    drawBatchedTriangles();
    endMeshBatch();
}

bool Renderer::checkVisibility(const Mat4& transform, const Size& size) const
{
    RenderHost* host = RenderHost::get();
    if (!host || !host->isDefaultCameraVisiting()) {
        return true;
    }
    const Size winSize = host->getWinSize();
    const float halfWidth = winSize.width / 2.0f;
    const float halfHeight = winSize.height / 2.0f;
    const float a = size.width / 2.0f;
    const float b = size.height / 2.0f;
    const float* m = transform.m;
    const float x = m[0] * a + m[4] * b + m[12] - halfWidth;
    const float y = m[1] * a + m[5] * b + m[13] - halfHeight;
    const float extentX = std::max(std::fabs(a * m[0] + b * m[4]), std::fabs(a * m[0] - b * m[4]));
    const float extentY = std::max(std::fabs(a * m[1] + b * m[5]), std::fabs(a * m[1] - b * m[5]));
    return std::fabs(x) - extentX < halfWidth && std::fabs(y) - extentY < halfHeight;
}

}  // namespace reef
