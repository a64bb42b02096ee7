// CPU cost per frame of queueing, sorting and batching quads in the renderer, on a headless Mesa
// context. Quads alternate between two textures in runs, so batching has material changes to find.
// BM_RenderQuadsNoDraw turns the GL draw calls into no-ops, leaving queue, sort, batch, vertex copy
// and upload; BM_RenderQuads draws as well.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "DrawSwitch.h"
#include "base/Configuration.h"
#include "math/Mat4.h"
#include "platform/linux/GLContext.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/QuadCommand.h"
#include "renderer/Renderer.h"

namespace {

constexpr int kSurfaceSize = 256;
// Consecutive sprites that share a texture, as in a sprite sheet or a school of fish.
constexpr int kQuadsPerRun = 50;
constexpr int kLayers = 4;

GLuint solidTexture(uint8_t r, uint8_t g, uint8_t b)
{
    GLuint texture = 0;
    const uint8_t pixel[4] = {r, g, b, 255};
    glGenTextures(1, &texture);
    reef::GL::bindTexture2D(texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return texture;
}

void renderQuads(benchmark::State& state, bool draw)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    static reef::GLContext* context = reef::GLContext::create("renderer bench", kSurfaceSize, kSurfaceSize);
    if (!context) {
        state.SkipWithError("no GL context");
        return;
    }
    reef::Configuration::getInstance()->gatherGPUInfo();
    reef::GL::invalidateStateCache();

    const int quadCount = static_cast<int>(state.range(0));
    reef::Renderer renderer;
    renderer.initGLView();
    reef::GLProgramState* programState =
        reef::GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
    const GLuint textures[2] = {solidTexture(255, 0, 0), solidTexture(0, 0, 255)};

    std::vector<reef::V3F_C4B_T2F_Quad> quads(static_cast<size_t>(quadCount));
    std::vector<reef::QuadCommand> commands(static_cast<size_t>(quadCount));
    std::vector<reef::Mat4> transforms(static_cast<size_t>(quadCount));
    for (int i = 0; i < quadCount; ++i) {
        const float x = static_cast<float>(i % kSurfaceSize);
        const float y = static_cast<float>((i / kSurfaceSize) % kSurfaceSize);
        reef::V3F_C4B_T2F_Quad& q = quads[static_cast<size_t>(i)];
        q.tl = {reef::Vec3(0, 4, 0), reef::Color4B::WHITE, reef::Tex2F(0, 1)};
        q.bl = {reef::Vec3(0, 0, 0), reef::Color4B::WHITE, reef::Tex2F(0, 0)};
        q.tr = {reef::Vec3(4, 4, 0), reef::Color4B::WHITE, reef::Tex2F(1, 1)};
        q.br = {reef::Vec3(4, 0, 0), reef::Color4B::WHITE, reef::Tex2F(1, 0)};
        reef::Mat4::createTranslation(x, y, 0, &transforms[static_cast<size_t>(i)]);
    }

    int64_t drawCalls = 0;
    benchdraw::setDrawsEnabled(draw);
    for (auto _ : state) {
        renderer.clearDrawStats();
        for (int i = 0; i < quadCount; ++i) {
            const size_t n = static_cast<size_t>(i);
            const float layer = static_cast<float>(i % kLayers) - 1.0f;
            commands[n].init(layer, textures[(i / kQuadsPerRun) % 2], programState,
                             reef::BlendFunc::ALPHA_PREMULTIPLIED, &quads[n], 1, transforms[n], 0);
            renderer.addCommand(&commands[n]);
        }
        renderer.render();
        drawCalls = renderer.getDrawnBatches();
    }
    benchdraw::setDrawsEnabled(true);
    // Draw calls wait on the GPU only at the next buffer swap; finish so frames do not pile up.
    glFinish();
    state.counters["draw_calls_per_frame"] = static_cast<double>(drawCalls);
    state.SetItemsProcessed(state.iterations() * quadCount);
    reef::GL::deleteTexture(textures[0]);
    reef::GL::deleteTexture(textures[1]);
}

void BM_RenderQuads(benchmark::State& state) { renderQuads(state, true); }
void BM_RenderQuadsNoDraw(benchmark::State& state) { renderQuads(state, false); }

BENCHMARK(BM_RenderQuads)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderQuadsNoDraw)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
