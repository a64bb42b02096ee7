// Turns the render commands that nodes emit during a frame into GL draw calls: files them into render
// queues by global Z, sorts the queues, copies consecutive quads and triangles into large vertex arrays
// (transformed to eye space on the CPU) and draws neighbours of one material with one call.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <vector>

#include "base/Types.h"
#include "renderer/GL.h"
#include "renderer/RenderQueue.h"
#include "renderer/RendererUtils.h"

namespace reef {

class GLProgramState;
class GroupCommandManager;
class IndexedTrianglesCommand;
class Mat4;
class MeshCommand;
class QuadCommand;
class RenderCommand;
class Size;

class Renderer {
public:
    // Vertices of each batch array, and 16-bit indices of each index array.
    static constexpr int VBO_SIZE = 65536;
    static constexpr int INDEX_VBO_SIZE = VBO_SIZE * 6 / 4;
    // 16-bit indices address this many quads.
    static constexpr int MAX_QUADS = VBO_SIZE / 4;

    Renderer();
    ~Renderer();

    // Fills the quad index pattern and creates the GL buffers; needs a current GL context.
    void initGLView();

    // Files the command into the queue on top of the group stack (or the given queue).
    void addCommand(RenderCommand* command);
    void addCommand(RenderCommand* command, int renderQueue);
    void pushGroup(int renderQueueID);
    void popGroup();
    // Appends an empty queue and returns its index.
    int createRenderQueue();

    // Sorts and draws every queued command, then forgets them.
    void render();
    // Clears the colour and depth buffers. While the depth test is off, the depth buffer's clear waits
    // until something may use it: the first draw with the depth test on, the renderer turning it on,
    // or a command that runs its own GL code. A frame that never tests depth then never clears it
    // (on a software rasteriser a full-screen clear and write-back a frame). Code that turns the
    // depth test on outside a render command calls clearPendingDepth() first.
    void clear();
    // Carries out a depth clear that clear() left waiting, on the framebuffer and with the scissor
    // state it would have had then.
    void clearPendingDepth();
    void setDepthTest(bool enable);

    // Whether a node of this size under this transform can be on screen with the default camera.
    bool checkVisibility(const Mat4& transform, const Size& size) const;

    ssize_t getDrawnBatches() const { return _drawnBatches; }
    ssize_t getDrawnVertices() const { return _drawnVertices; }
    void addDrawnBatches(ssize_t number) { _drawnBatches += number; }
    void addDrawnVertices(ssize_t number) { _drawnVertices += number; }
    void clearDrawStats() { _drawnBatches = _drawnVertices = 0; }

    GroupCommandManager* getGroupCommandManager() const { return _groupCommandManager; }
    bool isRendering() const { return _isRendering; }
    size_t getRenderQueueCount() const { return _renderGroups.size(); }

private:
    // A stretch of the pending batch's quads that share one material: those of consecutive commands
    // of that material (a command larger than the batch arrays is spread over several batches), with
    // the material copied while its first command is in cache, so that batching need not fetch the
    // command again.
    struct QuadRun {
        // The first command of the run, whose model-view a program that reads one is given.
        const QuadCommand* command;
        ssize_t quadCount;
        RenderMaterial material;
    };
    struct TriangleRun {
        const IndexedTrianglesCommand* command;
        ssize_t indexCount;
    };

    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void createBuffers();
    void resetQueues();
    void visitRenderQueue(RenderQueue& queue);
    void processRenderCommand(RenderCommand* command);
    // Asks the cache for commands[index + k] (and the quads of a nearer one) ahead of their turn.
    static void prefetchCommand(const std::vector<RenderCommand*>& commands, size_t index);
    void processQuadCommand(QuadCommand* command);
    void processTrianglesCommand(IndexedTrianglesCommand* command);
    void processMeshCommand(MeshCommand* command);
    void appendQuads(const QuadCommand* command, ssize_t first, ssize_t count);
    void appendTriangles(const IndexedTrianglesCommand* command, ssize_t vertexCount, ssize_t firstIndex,
                         ssize_t indexCount);
    // Hands the staged quads of the pending batch to GL after those handed over before them.
    void streamStagedQuads();
    // Binds a batch's vertex array (or, without one, its attributes) and gives its vertex buffer the
    // vertices (none: it holds them already).
    void bindBatchVertices(GLuint vertexArray, GLuint vertexBuffer, const void* vertices, size_t bytes);
    void drawBatchedQuads();
    void drawBatchedTriangles();
    void drawPendingQuadsNow();
    void drawPendingTrianglesNow();
    void endMeshBatch();
    void flush();
    void drawElements(GLsizei count, ssize_t firstIndex);
    // Before a draw with the depth state as it is: a waiting depth clear happens if depth is tested.
    void clearDepthIfTested();

    std::vector<int> _commandGroupStack;
    std::vector<RenderQueue> _renderGroups;

    uint32_t _lastMaterialID = 0;
    // The command whose material is set up; merging also compares its fields, not only the hash.
    RenderMaterial _lastQuadMaterial{};
    bool _hasLastQuadMaterial = false;
    const IndexedTrianglesCommand* _lastTrianglesMaterial = nullptr;
    MeshCommand* _lastBatchedMeshCommand = nullptr;

    std::vector<TriangleRun> _queuedTriangleCommands;
    std::vector<QuadRun> _queuedQuadCommands;

    std::vector<V3F_C4B_T2F> _verts;
    std::vector<GLushort> _indices;
    GLuint _buffersVAO = 0;
    GLuint _buffersVBO[2] = {0, 0};
    int _filledVertex = 0;
    int _filledIndex = 0;

    // The pending batch's quads not yet handed to GL, from quad _streamedQuads on.
    std::vector<V3F_C4B_T2F> _quadVerts;
    std::vector<GLushort> _quadIndices;
    GLuint _quadVAO = 0;
    GLuint _quadbuffersVBO[2] = {0, 0};
    // The vertex buffer of a batch too large to be staged whole, handed to GL in parts (its indices
    // are the quad batches' own).
    GLuint _streamVAO = 0;
    GLuint _streamVBO = 0;
    int _numberQuads = 0;
    // Quads of the pending batch already in its vertex buffer; 0 while the batch fits the staging.
    int _streamedQuads = 0;

    bool _glViewAssigned = false;
    bool _useVAO = false;
    ssize_t _drawnBatches = 0;
    ssize_t _drawnVertices = 0;
    bool _isRendering = false;
    bool _isDepthTestFor2D = false;
    bool _depthClearPending = false;
    GLint _depthClearFramebuffer = 0;

    GroupCommandManager* _groupCommandManager = nullptr;
};

}  // namespace reef
