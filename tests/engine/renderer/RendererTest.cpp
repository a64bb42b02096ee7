/*
 * Renderer tests that draw into the shared 64x64 offscreen surface and check either the pixels
 * read back or the GL calls counted along the way. The fixture builds a fresh renderer per test,
 * clears to opaque black and resets the counts, and its quad helper builds one-quad commands whose
 * quads and commands it owns until the test ends. The tests cover batching of quads by material,
 * what splits a batch, ordering by global Z and by group queues, the eye-space vertex upload,
 * splitting of large batches, depth handling and the paths with and without vertex array objects,
 * which must draw the same pixels.
 */
#include <gtest/gtest.h>
#include <xxhash.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "GLTestSupport.h"
#include "renderer/BatchCommand.h"
#include "renderer/CustomCommand.h"
#include "renderer/GL.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/GroupCommand.h"
#include "renderer/QuadCommand.h"
#include "renderer/Renderer.h"
#include "renderer/TextureAtlas.h"

namespace reef {
namespace {

using Pixel = std::array<uint8_t, 4>;
constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kGreen{0, 255, 0, 255};
constexpr Pixel kBlue{0, 0, 255, 255};
constexpr Pixel kWhite{255, 255, 255, 255};
constexpr Pixel kBlack{0, 0, 0, 255};

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::ensureGLContext());
        startRenderer();
        // Every quad command built by the fixture uses this program state unless a test
        // re-initialises it.
        _state = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
        ASSERT_NE(_state, nullptr);
        _white = test::makeSolidTexture(Color4B::WHITE);
    }

    void TearDown() override
    {
        // The renderer goes first, before the white texture its commands may still refer to is
        // deleted.
        _renderer.reset();
        GL::deleteTexture(_white);
    }

    void startRenderer()
    {
        // The old renderer is destroyed before the cache is cleared and a new one built.
        _renderer.reset();
        // Tests also change GL state directly, so the cache is forgotten before the new renderer
        // relies on it.
        GL::invalidateStateCache();
        _renderer = std::make_unique<Renderer>();
        _renderer->initGLView();
        _host.renderer = _renderer.get();
        glViewport(0, 0, test::kSurfaceWidth, test::kSurfaceHeight);
        glClearColor(0, 0, 0, 1);
        _renderer->clear();
        // Counts start after the clear, so only the calls a test makes are counted.
        test::resetGLCalls();
    }

    // A command of one quad, owned by the fixture until it ends.
    QuadCommand* quad(float globalZ, float x0, float y0, float x1, float y1, Color4B color,
                      BlendFunc blend = BlendFunc::DISABLE, GLuint texture = 0)
    {
        // Each quad lives on the heap, so its address stays valid as the vector grows; the command
        // keeps only that pointer.
        _quads.push_back(std::make_unique<V3F_C4B_T2F_Quad>(test::makeQuad(x0, y0, x1, y1, color)));
        _commands.push_back(std::make_unique<QuadCommand>());
        auto* command = static_cast<QuadCommand*>(_commands.back().get());
        // A texture of 0 means the fixture's white texture.
        command->init(globalZ, texture ? texture : _white, _state, blend, _quads.back().get(), 1, Mat4::IDENTITY, 0);
        return command;
    }

    test::TestRenderHost _host;
    std::unique_ptr<Renderer> _renderer;
    GLProgramState* _state = nullptr;
    GLuint _white = 0;
    std::vector<std::unique_ptr<V3F_C4B_T2F_Quad>> _quads;
    std::vector<std::unique_ptr<RenderCommand>> _commands;
};

TEST_F(RendererTest, QuadCommandDrawsItsTexture)
{
    // 2x2 texels, bottom row first: red, green / blue, white.
    const GLuint texture = test::makeTexture(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    _renderer->addCommand(quad(0, 0, 0, 32, 32, Color4B::WHITE, BlendFunc::DISABLE, texture));
    _renderer->render();

    const struct {
        int x, y;
        Pixel expected;
    } cases[] = {{8, 8, kRed}, {24, 8, kGreen}, {8, 24, kBlue}, {24, 24, kWhite}, {48, 48, kBlack}};
    for (const auto& c : cases) {
        EXPECT_EQ(test::readPixel(c.x, c.y), c.expected) << c.x << "," << c.y;
    }
    GL::deleteTexture(texture);
}

TEST_F(RendererTest, QuadsOfOneMaterialShareOneDrawCall)
{
    for (int i = 0; i < 3; ++i) {
        // Three quads at x = 0, 10 and 20, each 8 wide: one draw of 3 * 6 = 18 indices, and (24,
        // 4) falls inside the third.
        _renderer->addCommand(quad(0, i * 10.0f, 0, i * 10.0f + 8, 8, Color4B::GREEN));
    }
    _renderer->render();
    EXPECT_EQ(test::glCalls().drawElements, 1);
    EXPECT_EQ(test::glCalls().draws.at(0).first, 18);
    EXPECT_EQ(_renderer->getDrawnBatches(), 1);
    EXPECT_EQ(_renderer->getDrawnVertices(), 18);
    EXPECT_EQ(test::readPixel(24, 4), kGreen);
}

TEST_F(RendererTest, WhatBreaksABatch)
{
    // A custom command between two quads of one material splits them.
    _renderer->addCommand(quad(0, 0, 0, 8, 8, Color4B::RED));
    auto custom = std::make_unique<CustomCommand>();
    custom->init(0);
    _renderer->addCommand(custom.get());
    _renderer->addCommand(quad(0, 10, 0, 18, 8, Color4B::RED));
    _renderer->render();
    EXPECT_EQ(test::glCalls().drawElements, 2);

    // A program state with a user uniform gets material 0, which never merges.
    GLProgramState* tinted = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTexture_uColor");
    ASSERT_NE(tinted, nullptr);
    QuadCommand* a = quad(0, 0, 0, 8, 8, Color4B::RED);
    QuadCommand* b = quad(0, 10, 0, 18, 8, Color4B::RED);
    // Re-initialised with the tinted state and reusing the quads already built, so only the
    // program state differs from the first pair.
    a->init(0, _white, tinted, BlendFunc::DISABLE, a->getQuads(), 1, Mat4::IDENTITY, 0);
    b->init(0, _white, tinted, BlendFunc::DISABLE, b->getQuads(), 1, Mat4::IDENTITY, 0);
    EXPECT_EQ(a->getMaterialID(), 0u);
    // Counts from the first render are dropped so only this pair's draws are compared.
    test::resetGLCalls();
    _renderer->addCommand(a);
    _renderer->addCommand(b);
    _renderer->render();
    EXPECT_EQ(test::glCalls().drawElements, 2);
}

TEST_F(RendererTest, MaterialIdFollowsTextureBlendAndProgram)
{
    QuadCommand* a = quad(0, 0, 0, 8, 8, Color4B::RED, BlendFunc::ALPHA_PREMULTIPLIED);
    QuadCommand* b = quad(0, 0, 0, 8, 8, Color4B::RED, BlendFunc{GL_ONE, GL_ONE});
    EXPECT_NE(a->getMaterialID(), b->getMaterialID());

    // The id is XXH32 of four 32-bit words: program, texture, source factor, destination factor;
    // the expected words take ALPHA_PREMULTIPLIED to be (GL_ONE, GL_ONE_MINUS_SRC_ALPHA).
    const uint32_t words[4] = {_state->getGLProgram()->getProgram(), _white, GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    EXPECT_EQ(a->getMaterialID(), XXH32(words, sizeof(words), 0));

    // Re-initialising with the same material keeps the id.
    const uint32_t before = a->getMaterialID();
    // The global Z changes from 0 to 3 while the id stays, so Z is not part of the material.
    a->init(3, _white, _state, BlendFunc::ALPHA_PREMULTIPLIED, a->getQuads(), 1, Mat4::IDENTITY, 0);
    EXPECT_EQ(a->getMaterialID(), before);
}

TEST_F(RendererTest, CollidingMaterialHashesDoNotMerge)
{
    // Small neighbouring inputs hash apart, so search pseudo-random texture names and destination
    // factors (most of them no real factor: GL ignores those, and only the draw count matters here).
    struct Material {
        GLuint texture;
        BlendFunc blend;
    };
    // The same program goes into every candidate, so only texture and blend can make two hashes
    // collide.
    const uint32_t program = _state->getGLProgram()->getProgram();
    std::unordered_map<uint32_t, Material> seen;
    Material first{};
    Material second{};
    // A xorshift64 generator: fixed seed and shifts, so the search visits the same candidates on
    // every run.
    uint64_t x = 88172645463325252ull;
    for (int i = 0; i < 4000000 && !second.texture; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        // Texture names run from 1000 to 66535, never 0, which keeps second.texture usable as the
        // found flag of the loop.
        const Material candidate{1000 + static_cast<GLuint>(x & 0xFFFF),
                                 BlendFunc{GL_ONE, static_cast<uint32_t>(x >> 32)}};
        const uint32_t words[4] = {program, candidate.texture, candidate.blend.src, candidate.blend.dst};
        auto inserted = seen.emplace(XXH32(words, sizeof(words), 0), candidate);
        // A failed insert means an earlier candidate had the same hash: that one becomes first and
        // the current one second, which ends the loop.
        if (!inserted.second) {
            first = inserted.first->second;
            second = candidate;
        }
    }
    ASSERT_NE(second.texture, 0u);
    QuadCommand* a = quad(0, 0, 0, 8, 8, Color4B::WHITE, first.blend, first.texture);
    QuadCommand* b = quad(0, 10, 0, 18, 8, Color4B::WHITE, second.blend, second.texture);
    // The ids being equal makes the two draws below show the renderer does not merge on the id
    // alone.
    ASSERT_EQ(a->getMaterialID(), b->getMaterialID());
    test::resetGLCalls();
    _renderer->addCommand(a);
    _renderer->addCommand(b);
    _renderer->render();
    EXPECT_EQ(test::glCalls().drawElements, 2);
    // The texture names were never created, so the GL errors they raised are drained here.
    while (glGetError() != GL_NO_ERROR) {
    }
    // The cache may still hold the bogus texture and blend factors, so it is forgotten.
    GL::invalidateStateCache();
}

TEST_F(RendererTest, GlobalZOrdersTheQueueAndEqualKeysKeepTheirOrder)
{
    // Added blue (+1), red (-1), green (0) over one spot: drawn red, green, blue.
    _renderer->addCommand(quad(1, 0, 0, 16, 16, Color4B::BLUE));
    _renderer->addCommand(quad(-1, 0, 0, 16, 16, Color4B::RED));
    // At (40, 8) red (Z -1) is drawn first and green (Z 0) over it.
    _renderer->addCommand(quad(0, 0, 0, 8, 16, Color4B::GREEN));
    _renderer->addCommand(quad(-1, 32, 0, 48, 16, Color4B::RED));
    _renderer->addCommand(quad(0, 32, 0, 48, 16, Color4B::GREEN));
    // Many commands of equal Z: the one added last must end on top.
    for (int i = 0; i < 60; ++i) {
        // The last of the 60 Z 2 quads has level 59 * 4 = 236, which is why (8, 40) reads 236,
        // 236, 0.
        const uint8_t level = static_cast<uint8_t>(i * 4);
        _renderer->addCommand(quad(2, 0, 32, 16, 48, Color4B(level, level, 0, 255)));
        _renderer->addCommand(quad(-2, 32, 32, 48, 48, Color4B(0, level, level, 255)));
    }
    // Added last at Z -2, this red quad must cover the 60 cyan quads of equal Z beneath it.
    _renderer->addCommand(quad(-2, 32, 32, 48, 48, Color4B::RED));
    _renderer->render();

    EXPECT_EQ(test::readPixel(4, 4), kBlue);
    EXPECT_EQ(test::readPixel(40, 8), kGreen);
    EXPECT_EQ(test::readPixel(8, 40), (Pixel{236, 236, 0, 255}));
    EXPECT_EQ(test::readPixel(40, 40), kRed);
}

TEST_F(RendererTest, GroupCommandsDrawTheirQueueInPlace)
{
    std::vector<std::string> order;
    auto custom = [&order](const char* name, float z) {
        auto command = std::make_unique<CustomCommand>();
        command->init(z);
        // Each command records its name when drawn; order is captured by reference, so it must
        // outlive render.
        command->func = [&order, name]() { order.push_back(name); };
        return command;
    };
    auto before = custom("before", 0);
    auto after = custom("after", 0);
    auto innerLate = custom("inner z0", 0);
    auto innerEarly = custom("inner z-1", -1);
    auto nestedOnly = custom("nested", 0);

    GroupCommand outer;
    GroupCommand inner;
    outer.init(0);
    inner.init(0);
    ASSERT_GT(outer.getRenderQueueID(), 0);
    ASSERT_NE(outer.getRenderQueueID(), inner.getRenderQueueID());

    _renderer->addCommand(before.get());
    _renderer->addCommand(&outer);
    // Commands added between pushGroup and popGroup go into the outer group's queue, which is
    // drawn where the outer command stands in the main queue.
    _renderer->pushGroup(outer.getRenderQueueID());
    _renderer->addCommand(innerLate.get());
    _renderer->addCommand(innerEarly.get());
    // The inner group has Z 0 and is added after innerLate, so equal-key order draws it, and with
    // it the nested command, after "inner z0" and after the Z -1 command.
    _renderer->addCommand(&inner);
    _renderer->pushGroup(inner.getRenderQueueID());
    _renderer->addCommand(nestedOnly.get());
    _renderer->popGroup();
    _renderer->popGroup();
    _renderer->addCommand(after.get());
    _renderer->render();

    EXPECT_EQ(order, (std::vector<std::string>{"before", "inner z-1", "inner z0", "nested", "after"}));

    // A freed queue id is reused rather than a new queue created.
    const size_t queues = _renderer->getRenderQueueCount();
    const int reusable = inner.getRenderQueueID();
    { GroupCommand temporary; }
    GroupCommand again;
    EXPECT_EQ(_renderer->getRenderQueueCount(), queues + 1);  // the temporary's queue
    EXPECT_NE(again.getRenderQueueID(), reusable);            // inner still holds its own
}

TEST_F(RendererTest, QuadVerticesAreUploadedInEyeSpace)
{
    // A model-view with every term in use (turn, scale, skew, depth, the last row too) and quads with
    // depth, colours and texture coordinates of their own: each uploaded position is the model-view
    // times (x, y, z, 1), summed as ((m0 x + m4 y) + m8 z) + m12, bit for bit; colour and texture
    // coordinates arrive as they were.
    Mat4 modelView;
    for (int i = 0; i < 16; ++i) {
        // The formula puts a different value in each of the 16 entries, so a term used in the
        // wrong place shows up in the positions.
        modelView.m[i] = 0.37f * static_cast<float>(i % 7) - 1.1f + 0.013f * static_cast<float>(i * i);
    }
    V3F_C4B_T2F_Quad quads[2];
    // The two quads are walked as eight consecutive vertices.
    V3F_C4B_T2F* vertices = &quads[0].tl;
    for (int i = 0; i < 8; ++i) {
        const float f = static_cast<float>(i);
        vertices[i].vertices = Vec3(3.5f * f - 7.25f, 11.0f - 2.75f * f, 0.5f * f - 1.0f);
        vertices[i].colors = Color4B(static_cast<uint8_t>(10 + i), static_cast<uint8_t>(200 - i),
                                     static_cast<uint8_t>(31 * i), static_cast<uint8_t>(255 - 3 * i));
        vertices[i].texCoords = Tex2F(0.125f * f, 1.0f - 0.0625f * f);
    }
    QuadCommand command;
    command.init(0, _white, _state, BlendFunc::DISABLE, quads, 2, modelView, 0);
    _renderer->addCommand(&command);
    _renderer->render();

    const std::vector<uint8_t>& bytes = test::glCalls().lastArrayBufferData;
    // The whole batch must arrive in one glBufferData carrying data, exactly two quads in size.
    ASSERT_EQ(bytes.size(), sizeof(quads));
    V3F_C4B_T2F uploaded[8];
    std::memcpy(uploaded, bytes.data(), sizeof(uploaded));
    const float* m = modelView.m;
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const Vec3& p = vertices[i].vertices;
        // Compared for exact float equality, so the upload must add its terms in the order written
        // here.
        EXPECT_EQ(uploaded[i].vertices.x, ((m[0] * p.x + m[4] * p.y) + m[8] * p.z) + m[12]);
        EXPECT_EQ(uploaded[i].vertices.y, ((m[1] * p.x + m[5] * p.y) + m[9] * p.z) + m[13]);
        EXPECT_EQ(uploaded[i].vertices.z, ((m[2] * p.x + m[6] * p.y) + m[10] * p.z) + m[14]);
        EXPECT_EQ(std::memcmp(&uploaded[i].colors, &vertices[i].colors, sizeof(Color4B)), 0);
        EXPECT_EQ(uploaded[i].texCoords.u, vertices[i].texCoords.u);
        EXPECT_EQ(uploaded[i].texCoords.v, vertices[i].texCoords.v);
    }
}

TEST_F(RendererTest, LargeBatchReachesGLWholeWhenHandedOverInParts)
{
    // More quads than the renderer stages before handing them to GL, from a command whose quads cross
    // the hand-over points and then from many one-quad commands under a second model-view: the vertex
    // buffer ends up holding every quad in order, in eye space, and the batch is still one draw.
    constexpr int kBigQuads = 700;
    constexpr int kSmallQuads = 650;
    std::vector<V3F_C4B_T2F_Quad> quads;
    for (int i = 0; i < kBigQuads + kSmallQuads; ++i) {
        // Quads laid 60 per row; the red channel holds the low byte of i and the blue one i / 256,
        // so every quad's bytes differ from its neighbours.
        const float x = static_cast<float>(i % 60);
        const float y = static_cast<float>(i / 60);
        const Color4B colour(static_cast<uint8_t>(i), 0, static_cast<uint8_t>(i / 256), 255);
        quads.push_back(test::makeQuad(x, y, x + 1, y + 1, colour));
    }
    Mat4 shifted = Mat4::IDENTITY;
    // A shift of (0.5, -0.25) marks which quads were transformed by the small commands'
    // model-view.
    shifted.m[12] = 0.5f;
    shifted.m[13] = -0.25f;
    QuadCommand big;
    big.init(0, _white, _state, BlendFunc::DISABLE, quads.data(), kBigQuads, Mat4::IDENTITY, 0);
    _renderer->addCommand(&big);
    std::vector<QuadCommand> small(kSmallQuads);
    for (int i = 0; i < kSmallQuads; ++i) {
        small[i].init(0, _white, _state, BlendFunc::DISABLE, &quads[kBigQuads + i], 1, shifted, 0);
        _renderer->addCommand(&small[i]);
    }
    _renderer->render();

    ASSERT_EQ(test::glCalls().drawElements, 1);
    EXPECT_EQ(test::glCalls().draws[0].first, (kBigQuads + kSmallQuads) * 6);
    // At least two partial uploads show the vertices were handed over in parts rather than in one
    // go.
    EXPECT_GE(test::glCalls().bufferSubData, 2);
    // The copy of the buffer that attribute 0 read from at the draw.
    const std::vector<uint8_t>& bytes = test::vertexBufferContents(test::glCalls().drawVertexBuffers.at(0));
    ASSERT_GE(bytes.size(), quads.size() * sizeof(V3F_C4B_T2F_Quad));
    for (size_t i = 0; i < quads.size(); ++i) {
        V3F_C4B_T2F_Quad expected = quads[i];
        if (i >= kBigQuads) {
            // Only the small commands' quads carry the shift; the big command's are uploaded under
            // the identity.
            for (V3F_C4B_T2F* vertex : {&expected.bl, &expected.br, &expected.tl, &expected.tr}) {
                vertex->vertices.x += 0.5f;
                vertex->vertices.y -= 0.25f;
            }
        }
        SCOPED_TRACE(i);
        ASSERT_EQ(std::memcmp(bytes.data() + i * sizeof(expected), &expected, sizeof(expected)), 0);
    }
}

TEST_F(RendererTest, OversizedCommandIsSplitIntoBatches)
{
    // Ten quads past the limit: one draw of MAX_QUADS * 6 indices, then a second of 10 * 6 = 60.
    constexpr int kQuads = Renderer::MAX_QUADS + 10;
    std::vector<V3F_C4B_T2F_Quad> quads(kQuads, test::makeQuad(0, 0, 4, 4, Color4B::BLUE));
    // Only the last quad is red, in the top-right corner, so red at (62, 62) shows the second draw
    // happened.
    quads.back() = test::makeQuad(60, 60, 64, 64, Color4B::RED);
    QuadCommand command;
    command.init(0, _white, _state, BlendFunc::DISABLE, quads.data(), kQuads, Mat4::IDENTITY, 0);
    _renderer->addCommand(&command);
    _renderer->render();

    ASSERT_EQ(test::glCalls().drawElements, 2);
    EXPECT_EQ(test::glCalls().draws[0].first, Renderer::MAX_QUADS * 6);
    EXPECT_EQ(test::glCalls().draws[1].first, 60);
    EXPECT_EQ(_renderer->getDrawnVertices(), kQuads * 6);
    EXPECT_EQ(test::readPixel(62, 62), kRed);
    EXPECT_EQ(test::readPixel(2, 2), kBlue);
}

TEST_F(RendererTest, BatchCommandDrawsItsAtlasAfterPendingQuads)
{
    // Created with new and given up with release at the end of the test.
    auto* atlas = new TextureAtlas();
    ASSERT_TRUE(atlas->initWithTexture(_white, 4));
    // The green atlas quad covers the red quad exactly, so green at (8, 8) means the pending red
    // quad was drawn first and the atlas over it.
    atlas->updateQuad(test::makeQuad(0, 0, 16, 16, Color4B::GREEN), 0);
    BatchCommand batch;
    batch.init(0, GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColor"), BlendFunc::DISABLE,
               atlas, Mat4::IDENTITY, 0);

    _renderer->addCommand(quad(0, 0, 0, 16, 16, Color4B::RED));
    _renderer->addCommand(&batch);
    _renderer->render();
    EXPECT_EQ(test::glCalls().drawElements, 2);
    EXPECT_EQ(_renderer->getDrawnBatches(), 2);
    EXPECT_EQ(test::readPixel(8, 8), kGreen);
    atlas->release();
}

TEST_F(RendererTest, VisibilityCullsOnlyForTheDefaultCamera)
{
    const Size size(20, 20);
    Mat4 halfOff;
    // A 20x20 node at x -10 spans -10..10, reaching into the surface; at x -30 it spans -30..-10,
    // wholly off its left side.
    Mat4::createTranslation(-10, 10, 0, &halfOff);
    Mat4 wholeLeft;
    Mat4::createTranslation(-30, 10, 0, &wholeLeft);
    EXPECT_TRUE(_renderer->checkVisibility(halfOff, size));
    EXPECT_FALSE(_renderer->checkVisibility(wholeLeft, size));
    _host.defaultCameraVisiting = false;
    // Without the default camera even the off-surface node counts as visible.
    EXPECT_TRUE(_renderer->checkVisibility(wholeLeft, size));
}

TEST_F(RendererTest, TwoDimensionalListsDrawWithoutDepthTest)
{
    glEnable(GL_DEPTH_TEST);
    _renderer->addCommand(quad(0, 0, 0, 8, 8, Color4B::RED));
    _renderer->addCommand(quad(1, 0, 0, 8, 8, Color4B::GREEN));
    auto probe = std::make_unique<CustomCommand>();
    GLboolean depthTestInPositive = GL_TRUE;
    probe->init(1);
    // The probe has Z 1, so it runs inside the positive list and sees the depth test as that list
    // leaves it.
    probe->func = [&depthTestInPositive]() { depthTestInPositive = glIsEnabled(GL_DEPTH_TEST); };
    _renderer->addCommand(probe.get());
    _renderer->render();
    EXPECT_EQ(depthTestInPositive, GL_FALSE);
    // The queue restores what it found.
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_TRUE);
    // Turned off again so the state does not leak into later tests.
    glDisable(GL_DEPTH_TEST);
}

// A frame that does not test depth leaves the depth clear waiting; whatever turns the test on later in
// the frame still finds the buffer cleared. The buffer is first filled with 0 (nearest), so a quad at
// depth 0.5 passes only if it was cleared to 1 in between.
TEST_F(RendererTest, DepthIsClearedBeforeTheFirstDepthTestedDraw)
{
    struct Case {
        const char* name;
        std::function<void(Renderer*, std::vector<std::unique_ptr<CustomCommand>>*)> turnDepthTestOn;
    };
    const Case cases[] = {
        {"by a custom command before the positive list",
         [](Renderer* renderer, std::vector<std::unique_ptr<CustomCommand>>* owned) {
             owned->push_back(std::make_unique<CustomCommand>());
             owned->back()->init(0);
             owned->back()->func = []() {
                 glEnable(GL_DEPTH_TEST);
                 glDepthFunc(GL_LESS);
             };
             renderer->addCommand(owned->back().get());
         }},
        {"outside the renderer before it draws",
         [](Renderer*, std::vector<std::unique_ptr<CustomCommand>>*) {
             glEnable(GL_DEPTH_TEST);
             glDepthFunc(GL_LESS);
         }},
        {"by the renderer's 2D depth test", [](Renderer* renderer, std::vector<std::unique_ptr<CustomCommand>>*) {
             renderer->setDepthTest(true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Depth writes must be on for the clear below to touch the depth buffer.
        glDepthMask(GL_TRUE);
        glClearDepthf(0.0f);
        glClear(GL_DEPTH_BUFFER_BIT);
        // The depth clear value goes back to 1, so whatever clear the renderer does between now
        // and the quad makes the quad's depth pass.
        glClearDepthf(1.0f);
        // Nothing tests depth yet at this point, so this is the clear whose depth part is left
        // waiting.
        _renderer->clear();
        std::vector<std::unique_ptr<CustomCommand>> owned;
        c.turnDepthTestOn(_renderer.get(), &owned);
        // The quad's z of 0 lies midway in the -1024..1024 projection, which is the 0.5 depth the
        // comment above names.
        _renderer->addCommand(quad(1, 0, 0, 8, 8, Color4B::GREEN));
        _renderer->render();
        EXPECT_EQ(test::readPixel(4, 4), kGreen);
        // Each case starts with the 2D depth test off and the default depth function.
        _renderer->setDepthTest(false);
        glDepthFunc(GL_LESS);
    }
}

// The same frame drawn with and without vertex array objects.
std::vector<uint8_t> drawMixedFrame(Renderer* renderer,
                                    const std::function<QuadCommand*(float, float, float, float, float, Color4B,
                                                                     BlendFunc)>& quad,
                                    GLuint texture)
{
    auto* atlas = new TextureAtlas();
    // An atlas of two quads: one white over the upper right, one blue lower right.
    atlas->initWithTexture(texture, 2);
    atlas->updateQuad(test::makeQuad(40, 40, 60, 60, Color4B(255, 255, 255, 255)), 0);
    atlas->updateQuad(test::makeQuad(44, 4, 60, 20, Color4B(0, 0, 255, 255)), 1);
    BatchCommand batch;
    batch.init(0, GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColor"),
               BlendFunc::ALPHA_NON_PREMULTIPLIED, atlas, Mat4::IDENTITY, 0);

    renderer->addCommand(quad(0, 0, 0, 32, 32, Color4B(255, 255, 255, 255), BlendFunc::DISABLE));
    // Green at half alpha, blended over the black clear where it does not overlap the opaque white
    // quad.
    renderer->addCommand(quad(1, 16, 16, 48, 48, Color4B(0, 255, 0, 128), BlendFunc::ALPHA_NON_PREMULTIPLIED));
    renderer->addCommand(quad(1, 8, 40, 24, 60, Color4B(255, 0, 0, 200), BlendFunc::ALPHA_NON_PREMULTIPLIED));
    renderer->addCommand(&batch);
    // And a batch larger than the renderer hands to GL at once: 640 one-pixel quads over the top rows.
    std::vector<V3F_C4B_T2F_Quad> strip;
    for (int i = 0; i < 640; ++i) {
        const float x = static_cast<float>(i % 64);
        // Rows 54 to 63: 640 / 64 = 10 rows of 64 one-pixel quads, with red growing by 4 per
        // column.
        const float y = static_cast<float>(54 + i / 64);
        strip.push_back(test::makeQuad(x, y, x + 1, y + 1, Color4B(static_cast<uint8_t>(4 * (i % 64)), 0, 255, 255)));
    }
    QuadCommand stripCommand;
    // Z 2 places the strip after every other command of the frame.
    stripCommand.init(2, texture, GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP"),
                      BlendFunc::DISABLE, strip.data(), static_cast<ssize_t>(strip.size()), Mat4::IDENTITY, 0);
    renderer->addCommand(&stripCommand);
    renderer->render();

    std::vector<uint8_t> pixels(test::kSurfaceWidth * test::kSurfaceHeight * 4);
    glReadPixels(0, 0, test::kSurfaceWidth, test::kSurfaceHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Released only after the read-back, because the batch command draws from the atlas.
    atlas->release();
    return pixels;
}

TEST_F(RendererTest, VertexArrayObjectPathsDrawTheSamePixels)
{
    ASSERT_TRUE(GL::supportsVertexArrayObjects()) << "Mesa lists GL_OES_vertex_array_object";
    const GLuint texture = test::makeTexture(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    auto quadMaker = [this, texture](float z, float x0, float y0, float x1, float y1, Color4B color, BlendFunc blend) {
        return quad(z, x0, y0, x1, y1, color, blend, texture);
    };

    const std::vector<uint8_t> withObjects = drawMixedFrame(_renderer.get(), quadMaker, texture);
    // The first frame must have gone through the counting vertex array hook.
    EXPECT_GT(test::glCalls().bindVertexArray, 0);

    // Hide the extension and draw the frame again through plain buffers.
    GL::bindVAO(0);
    _renderer.reset();
    auto* const gen = GLExtensions::genVertexArraysOES;
    // With the generation function hidden, supportsVertexArrayObjects reports false, and the
    // second renderer is built on plain buffers.
    GLExtensions::genVertexArraysOES = nullptr;
    startRenderer();
    ASSERT_FALSE(GL::supportsVertexArrayObjects());
    const std::vector<uint8_t> withoutObjects = drawMixedFrame(_renderer.get(), quadMaker, texture);
    EXPECT_EQ(test::glCalls().bindVertexArray, 0);
    _renderer.reset();
    // Restored only after the second renderer is destroyed, so that renderer never sees the
    // extension.
    GLExtensions::genVertexArraysOES = gen;

    // The two frames must match byte for byte.
    EXPECT_EQ(withObjects, withoutObjects);
    // And the frame is what was asked for: red texel under the opaque quad, blended green, the atlas.
    const size_t at = (4 * test::kSurfaceWidth + 4) * 4;
    EXPECT_EQ(withObjects[at], 255);
    EXPECT_EQ(withObjects[at + 1], 0);
    // (36, 40) lies in the half-alpha green quad's white texel, clear of the other quads: 255 *
    // 128 / 255 over black gives about 128.
    const size_t blended = (40 * test::kSurfaceWidth + 36) * 4;
    EXPECT_NEAR(withObjects[blended + 1], 128, 2);
    // The large batch's last quads, in the top row: the texture's top-right texel (white) times the
    // quad's colour.
    const size_t strip = (63 * test::kSurfaceWidth + 10) * 4;
    EXPECT_EQ(withObjects[strip], 40);
    EXPECT_EQ(withObjects[strip + 2], 255);
    GL::deleteTexture(texture);
}

}  // namespace
}  // namespace reef
