// Frames per second of N moving sprites cut from one sheet, drawn headless in a 1280 x 720 surface:
// by the engine (sprites that the renderer batches, and sprites in batch nodes) and, in the same run,
// the same scene by SDL2's batching 2D renderer on its GLES2 back end. The comparison is made fair:
// nearest filtering on both sides, both read one pixel back (which waits for the frame to be drawn)
// and present every frame, and the runs of the two alternate, several rounds per row, so that load
// on the machine falls on both alike. Each row prints the medians and the engine:SDL2 ratio.
// Options: --rounds=N (default 3), --seconds=S per run (default 0.6), --counts=a,b,c.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "director/Director.h"
#include "director/DisplayLinkDirector.h"
#include "platform/GLView.h"
#include "platform/Image.h"
#include "platform/linux/GLContext.h"
#include "renderer/GL.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// The sheet holds 4 x 4 frames, each a different colour with a transparent corner.
constexpr int kFramesPerSide = 4;
constexpr int kFrames = kFramesPerSide * kFramesPerSide;
// Pixels per frame a sprite travels, and how far apart the phases of neighbours are.
constexpr float kSpeed = 2.0f;
constexpr float kPhaseStep = 0.37f;
constexpr int kQuadsPerBatchNode = 16000;
// Frames drawn before a run is timed (first uploads, scene replacement).
constexpr int kWarmUpFrames = 3;
// A run is at least this many frames, however slow.
constexpr int kMinimumFrames = 3;

struct SpriteSize {
    int width;
    int height;
};
constexpr SpriteSize kSizes[] = {{4, 4}, {26, 37}};

struct Options {
    int rounds = 3;
    double seconds = 0.6;
    std::vector<int> counts = {1000, 5000, 10000, 20000, 50000, 100000};
};

std::vector<uint8_t> sheetPixels(const SpriteSize& size)
{
    const int sheetWidth = size.width * kFramesPerSide;
    const int sheetHeight = size.height * kFramesPerSide;
    const int corner = std::max(1, size.width / 4);
    std::vector<uint8_t> pixels(static_cast<size_t>(sheetWidth * sheetHeight * 4));
    for (int y = 0; y < sheetHeight; ++y) {
        for (int x = 0; x < sheetWidth; ++x) {
            const int frame = (y / size.height) * kFramesPerSide + x / size.width;
            const bool clear = x % size.width < corner && y % size.height < corner;
            uint8_t* p = &pixels[static_cast<size_t>((y * sheetWidth + x) * 4)];
            p[0] = clear ? 0 : static_cast<uint8_t>(40 + frame * 13);
            p[1] = clear ? 0 : static_cast<uint8_t>(200 - frame * 9);
            p[2] = clear ? 0 : static_cast<uint8_t>(90 + frame * 5);
            p[3] = clear ? 0 : 255;
        }
    }
    return pixels;
}

// Where sprite i is in frame t: a wandering path inside the window (y up).
void spritePosition(int i, int t, float* x, float* y)
{
    const float phase = static_cast<float>(i) * kPhaseStep + static_cast<float>(t) * kSpeed * 0.01f;
    *x = (0.5f + 0.45f * std::sin(phase * 1.3f + static_cast<float>(i % 7))) * kWidth;
    *y = (0.5f + 0.45f * std::cos(phase * 0.9f + static_cast<float>(i % 5))) * kHeight;
}

// Frames per second of drawFrame(t) over about `seconds`, after a warm-up.
template <typename DrawFrame>
double framesPerSecond(double seconds, DrawFrame drawFrame)
{
    int t = 0;
    for (int i = 0; i < kWarmUpFrames; ++i) {
        drawFrame(++t);
    }
    const auto start = std::chrono::steady_clock::now();
    int frames = 0;
    double elapsed = 0;
    while (frames < kMinimumFrames || elapsed < seconds) {
        drawFrame(++t);
        ++frames;
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return frames / elapsed;
}

// ---- the engine ----

// The engine's view of the bench surface: each frame reads one pixel back before it is presented.
class BenchView : public reef::GLView {
public:
    explicit BenchView(reef::GLContext* context) : _context(context)
    {
        setFrameSize(kWidth, kHeight);
        setDesignResolutionSize(kWidth, kHeight, reef::ResolutionPolicy::STRETCH);
    }
    bool isOpenGLReady() override { return true; }
    void pollEvents() override {}
    void swapBuffers() override
    {
        uint8_t pixel[4];
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        benchmark::DoNotOptimize(pixel[0]);
        _context->swapBuffers();
    }
    void setViewPortInPoints(float x, float y, float w, float h) override
    {
        GLView::setViewPortInPoints(x, y, w, h);
        glViewport(static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(w), static_cast<GLsizei>(h));
    }

private:
    reef::GLContext* _context;
};

reef::GLContext* engineContext()
{
    static reef::GLContext* context = [] {
        reef::GLContext* made = reef::GLContext::create("sprites bench", kWidth, kHeight);
        if (made != nullptr) {
            auto* view = new BenchView(made);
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

// One engine scene of `count` sprites of one size, plain or in batch nodes.
class EngineScene {
public:
    // The engine's GL objects must be made and deleted in its own context, not in SDL2's, which is
    // current after any SDL2 rendering call.
    EngineScene(const SpriteSize& size, int count, bool useBatchNodes) : _count(count)
    {
        engineContext();
        const std::vector<uint8_t> pixels = sheetPixels(size);
        auto* image = new reef::Image();
        image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), size.width * kFramesPerSide,
                               size.height * kFramesPerSide, 8, false);
        _sheet = new reef::Texture2D();
        _sheet->initWithImage(image);
        _sheet->setAliasTexParameters();
        image->release();

        _scene = reef::Scene::create();
        _scene->retain();
        reef::SpriteBatchNode* batch = nullptr;
        _sprites.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            const int frame = i % kFrames;
            const reef::Rect rect(static_cast<float>((frame % kFramesPerSide) * size.width),
                                  static_cast<float>((frame / kFramesPerSide) * size.height),
                                  static_cast<float>(size.width), static_cast<float>(size.height));
            reef::Sprite* sprite = reef::Sprite::createWithTexture(_sheet, rect);
            if (useBatchNodes) {
                if (i % kQuadsPerBatchNode == 0) {
                    batch = reef::SpriteBatchNode::createWithTexture(_sheet, kQuadsPerBatchNode);
                    _scene->addChild(batch);
                }
                batch->addChild(sprite);
            } else {
                _scene->addChild(sprite);
            }
            _sprites.push_back(sprite);
        }
    }

    ~EngineScene()
    {
        engineContext();
        _scene->release();
        _sheet->release();
    }

    // Makes this scene the running one and times it.
    double run(double seconds)
    {
        engineContext();
        reef::Director* director = reef::Director::getInstance();
        if (director->getRunningScene() == nullptr) {
            director->runWithScene(_scene);
        } else {
            director->replaceScene(_scene);
        }
        auto* loop = static_cast<reef::DisplayLinkDirector*>(director);
        const double fps = framesPerSecond(seconds, [this, loop](int t) {
            for (int i = 0; i < _count; ++i) {
                float x = 0;
                float y = 0;
                spritePosition(i, t, &x, &y);
                _sprites[static_cast<size_t>(i)]->setPosition(x, y);
            }
            loop->mainLoop();
        });
        _drawnVertices = director->getRenderer()->getDrawnVertices();
        return fps;
    }

    // Vertices (indices) the renderer drew in the last frame: a check that the sprites were drawn.
    ssize_t drawnVertices() const { return _drawnVertices; }

private:
    int _count;
    ssize_t _drawnVertices = 0;
    reef::Texture2D* _sheet = nullptr;
    reef::Scene* _scene = nullptr;
    std::vector<reef::Sprite*> _sprites;
};

// ---- SDL2 ----

struct SdlWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
};

SdlWindow* sdlWindow()
{
    static SdlWindow* made = []() -> SdlWindow* {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            return nullptr;
        }
        auto* s = new SdlWindow();
        s->window = SDL_CreateWindow("sdl sprites bench", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (s->window != nullptr) {
            s->renderer = SDL_CreateRenderer(s->window, -1, SDL_RENDERER_ACCELERATED);
        }
        return s->renderer != nullptr ? s : nullptr;
    }();
    return made;
}

class SdlScene {
public:
    SdlScene(const SpriteSize& size, int count) : _size(size), _count(count)
    {
        SdlWindow* s = sdlWindow();
        const std::vector<uint8_t> pixels = sheetPixels(size);
        _sheet = SDL_CreateTexture(s->renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                   size.width * kFramesPerSide, size.height * kFramesPerSide);
        SDL_UpdateTexture(_sheet, nullptr, pixels.data(), size.width * kFramesPerSide * 4);
        SDL_SetTextureBlendMode(_sheet, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(_sheet, SDL_ScaleModeNearest);
    }

    ~SdlScene() { SDL_DestroyTexture(_sheet); }

    double run(double seconds)
    {
        SDL_Renderer* renderer = sdlWindow()->renderer;
        const float w = static_cast<float>(_size.width);
        const float h = static_cast<float>(_size.height);
        return framesPerSecond(seconds, [this, renderer, w, h](int t) {
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
            SDL_RenderClear(renderer);
            for (int i = 0; i < _count; ++i) {
                const int frame = i % kFrames;
                const SDL_Rect source = {(frame % kFramesPerSide) * _size.width,
                                         (frame / kFramesPerSide) * _size.height, _size.width, _size.height};
                float x = 0;
                float y = 0;
                spritePosition(i, t, &x, &y);
                // Centred like the engine's sprites; SDL's y runs down.
                const SDL_FRect target = {x - w / 2.0f, kHeight - y - h / 2.0f, w, h};
                SDL_RenderCopyF(renderer, _sheet, &source, &target);
            }
            uint32_t pixel = 0;
            const SDL_Rect one = {0, kHeight - 1, 1, 1};
            SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ABGR8888, &pixel, 4);
            benchmark::DoNotOptimize(pixel);
            SDL_RenderPresent(renderer);
        });
    }

private:
    SpriteSize _size;
    int _count;
    SDL_Texture* _sheet = nullptr;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

Options parseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--rounds=", 0) == 0) {
            options.rounds = std::max(1, std::atoi(arg.c_str() + 9));
        } else if (arg.rfind("--seconds=", 0) == 0) {
            options.seconds = std::max(0.01, std::atof(arg.c_str() + 10));
        } else if (arg.rfind("--counts=", 0) == 0) {
            options.counts.clear();
            std::string list = arg.substr(9);
            size_t start = 0;
            while (start <= list.size()) {
                const size_t comma = std::min(list.find(',', start), list.size());
                const int count = std::atoi(list.substr(start, comma - start).c_str());
                if (count > 0) {
                    options.counts.push_back(count);
                }
                start = comma + 1;
            }
        } else {
            std::fprintf(stderr, "unknown option %s (--rounds=N --seconds=S --counts=a,b,c)\n", arg.c_str());
            std::exit(2);
        }
    }
    return options;
}

}  // namespace

int main(int argc, char** argv)
{
    const Options options = parseOptions(argc, argv);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (engineContext() == nullptr) {
        std::fprintf(stderr, "no GL context for the engine\n");
        return 1;
    }
    if (sdlWindow() == nullptr) {
        std::fprintf(stderr, "no SDL2 renderer: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(sdlWindow()->renderer, &info);
    std::printf("%dx%d surface, SDL2 renderer %s, %d rounds of %.2f s, medians of frames per second\n", kWidth,
                kHeight, info.name, options.rounds, options.seconds);
    std::printf("%-7s %8s %10s %10s %10s %13s %16s\n", "sprite", "count", "engine", "batched", "SDL2", "engine:SDL2",
                "engine indices");
    for (const SpriteSize& size : kSizes) {
        for (int count : options.counts) {
            EngineScene engine(size, count, false);
            EngineScene batched(size, count, true);
            SdlScene sdl(size, count);
            std::vector<double> engineFps, batchedFps, sdlFps;
            for (int round = 0; round < options.rounds; ++round) {
                engineFps.push_back(engine.run(options.seconds));
                sdlFps.push_back(sdl.run(options.seconds));
                batchedFps.push_back(batched.run(options.seconds));
            }
            const double e = median(engineFps);
            const double s = median(sdlFps);
            char label[16];
            std::snprintf(label, sizeof(label), "%dx%d", size.width, size.height);
            std::printf("%-7s %8d %10.1f %10.1f %10.1f %13.2f %16zd\n", label, count, e, median(batchedFps), s, e / s,
                        engine.drawnVertices());
            std::fflush(stdout);
        }
    }
    return 0;
}
