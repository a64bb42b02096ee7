// Frames per second of N moving sprites cut from one sheet, drawn headless: by the engine (sprites
// that the renderer batches, and sprites in batch nodes) and, in the same run, the same scene by
// SDL2's batching 2D renderer on its GLES2 back end. Each frame ends with a one-pixel read so that
// the GPU work is counted, not only its submission.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "base/Director.h"
#include "base/DisplayLinkDirector.h"
#include "platform/GLView.h"
#include "platform/Image.h"
#include "platform/linux/GLContext.h"
#include "renderer/GL.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
// The sheet: 4 x 4 frames of 16 x 16 pixels, each a different colour with a transparent corner.
constexpr int kFrameSide = 16;
constexpr int kFramesPerSide = 4;
constexpr int kSheetSide = kFrameSide * kFramesPerSide;
// Pixels per frame a sprite travels, and how far apart the phases of neighbours are.
constexpr float kSpeed = 2.0f;
constexpr float kPhaseStep = 0.37f;
constexpr int kQuadsPerBatchNode = 16000;

std::vector<uint8_t> sheetPixels()
{
    std::vector<uint8_t> pixels(static_cast<size_t>(kSheetSide * kSheetSide * 4));
    for (int y = 0; y < kSheetSide; ++y) {
        for (int x = 0; x < kSheetSide; ++x) {
            const int frame = (y / kFrameSide) * kFramesPerSide + x / kFrameSide;
            const bool corner = x % kFrameSide < 4 && y % kFrameSide < 4;
            uint8_t* p = &pixels[static_cast<size_t>((y * kSheetSide + x) * 4)];
            p[0] = corner ? 0 : static_cast<uint8_t>(40 + frame * 13);
            p[1] = corner ? 0 : static_cast<uint8_t>(200 - frame * 9);
            p[2] = corner ? 0 : static_cast<uint8_t>(90 + frame * 5);
            p[3] = corner ? 0 : 255;
        }
    }
    return pixels;
}

// Where sprite i is in frame t: a wandering path inside the window.
void spritePosition(int i, int t, float* x, float* y)
{
    const float phase = static_cast<float>(i) * kPhaseStep + static_cast<float>(t) * kSpeed * 0.01f;
    *x = (0.5f + 0.45f * std::sin(phase * 1.3f + static_cast<float>(i % 7))) * kWidth;
    *y = (0.5f + 0.45f * std::cos(phase * 0.9f + static_cast<float>(i % 5))) * kHeight;
}

class BenchView : public reef::GLView {
public:
    BenchView()
    {
        setFrameSize(kWidth, kHeight);
        setDesignResolutionSize(kWidth, kHeight, reef::ResolutionPolicy::STRETCH);
    }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setViewPortInPoints(float x, float y, float w, float h) override
    {
        GLView::setViewPortInPoints(x, y, w, h);
        glViewport(static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(w), static_cast<GLsizei>(h));
    }
};

reef::GLContext* engineContext()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    static reef::GLContext* context = [] {
        reef::GLContext* made = reef::GLContext::create("sprites bench", kWidth, kHeight);
        if (made != nullptr) {
            auto* view = new BenchView();
            reef::Director::getInstance()->setOpenGLView(view);
            view->release();
            reef::Director::getInstance()->setProjection(reef::Director::Projection::_2D);
        }
        return made;
    }();
    if (context != nullptr) {
        context->makeCurrent();
    }
    return context;
}

reef::Texture2D* engineSheet()
{
    static reef::Texture2D* texture = [] {
        const std::vector<uint8_t> pixels = sheetPixels();
        auto* image = new reef::Image();
        image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), kSheetSide, kSheetSide, 8, false);
        auto* made = new reef::Texture2D();
        made->initWithImage(image);
        image->release();
        return made;
    }();
    return texture;
}

void drawEngineFrame()
{
    static_cast<reef::DisplayLinkDirector*>(reef::Director::getInstance())->mainLoop();
    uint8_t pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    benchmark::DoNotOptimize(pixel[0]);
}

void runEngine(benchmark::State& state, bool useBatchNodes)
{
    if (engineContext() == nullptr) {
        state.SkipWithError("no GL context");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    reef::Scene* scene = reef::Scene::create();
    scene->retain();
    reef::Texture2D* sheet = engineSheet();
    std::vector<reef::Sprite*> sprites;
    sprites.reserve(static_cast<size_t>(count));
    reef::SpriteBatchNode* batch = nullptr;
    for (int i = 0; i < count; ++i) {
        const int frame = i % (kFramesPerSide * kFramesPerSide);
        const reef::Rect rect(static_cast<float>((frame % kFramesPerSide) * kFrameSide),
                              static_cast<float>((frame / kFramesPerSide) * kFrameSide), kFrameSide, kFrameSide);
        reef::Sprite* sprite = reef::Sprite::createWithTexture(sheet, rect);
        if (useBatchNodes) {
            if (i % kQuadsPerBatchNode == 0) {
                batch = reef::SpriteBatchNode::createWithTexture(sheet, kQuadsPerBatchNode);
                scene->addChild(batch);
            }
            batch->addChild(sprite);
        } else {
            scene->addChild(sprite);
        }
        sprites.push_back(sprite);
    }
    reef::Director* director = reef::Director::getInstance();
    if (director->getRunningScene() == nullptr) {
        director->runWithScene(scene);
    } else {
        director->replaceScene(scene);
    }
    int t = 0;
    drawEngineFrame();
    for (auto _ : state) {
        ++t;
        for (int i = 0; i < count; ++i) {
            float x = 0;
            float y = 0;
            spritePosition(i, t, &x, &y);
            sprites[static_cast<size_t>(i)]->setPosition(x, y);
        }
        drawEngineFrame();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    scene->release();
}

void BM_EngineSprites(benchmark::State& state) { runEngine(state, false); }
void BM_EngineBatchNodes(benchmark::State& state) { runEngine(state, true); }

struct SdlScene {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* sheet = nullptr;
};

SdlScene* sdlScene()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    static SdlScene* scene = []() -> SdlScene* {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            return nullptr;
        }
        auto* s = new SdlScene();
        s->window = SDL_CreateWindow("sdl sprites bench", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (s->window != nullptr) {
            s->renderer = SDL_CreateRenderer(s->window, -1, SDL_RENDERER_ACCELERATED);
        }
        if (s->renderer == nullptr) {
            return nullptr;
        }
        std::vector<uint8_t> pixels = sheetPixels();
        s->sheet = SDL_CreateTexture(s->renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, kSheetSide,
                                     kSheetSide);
        SDL_UpdateTexture(s->sheet, nullptr, pixels.data(), kSheetSide * 4);
        SDL_SetTextureBlendMode(s->sheet, SDL_BLENDMODE_BLEND);
        return s;
    }();
    return scene;
}

void BM_SdlRenderer(benchmark::State& state)
{
    SdlScene* s = sdlScene();
    if (s == nullptr) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(s->renderer, &info);
    state.SetLabel(info.name);
    const int count = static_cast<int>(state.range(0));
    int t = 0;
    for (auto _ : state) {
        ++t;
        SDL_SetRenderDrawColor(s->renderer, 0, 0, 0, 0);
        SDL_RenderClear(s->renderer);
        for (int i = 0; i < count; ++i) {
            const int frame = i % (kFramesPerSide * kFramesPerSide);
            const SDL_Rect source = {(frame % kFramesPerSide) * kFrameSide, (frame / kFramesPerSide) * kFrameSide,
                                     kFrameSide, kFrameSide};
            float x = 0;
            float y = 0;
            spritePosition(i, t, &x, &y);
            // Centred like the engine's sprites; SDL's y runs down.
            const SDL_FRect target = {x - kFrameSide / 2.0f, kHeight - y - kFrameSide / 2.0f, kFrameSide, kFrameSide};
            SDL_RenderCopyF(s->renderer, s->sheet, &source, &target);
        }
        SDL_RenderPresent(s->renderer);
        uint32_t pixel = 0;
        const SDL_Rect one = {0, 0, 1, 1};
        SDL_RenderReadPixels(s->renderer, &one, SDL_PIXELFORMAT_ABGR8888, &pixel, 4);
        benchmark::DoNotOptimize(pixel);
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void spriteCounts(benchmark::internal::Benchmark* b)
{
    for (int n : {1000, 5000, 10000, 50000}) {
        b->Arg(n);
    }
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

}  // namespace

BENCHMARK(BM_EngineSprites)->Apply(spriteCounts);
BENCHMARK(BM_EngineBatchNodes)->Apply(spriteCounts);
BENCHMARK(BM_SdlRenderer)->Apply(spriteCounts);

BENCHMARK_MAIN();
