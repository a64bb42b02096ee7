// CPU cost per frame of a scene of 100,000 moving sprites: the update that moves them, the visit that
// emits their commands and the renderer's submission (queue, sort, batch, vertex upload), with GL
// draw calls turned into no-ops so that the software rasteriser is not counted. Also the heap taken
// per plain sprite and the process's peak resident size.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "2d/Camera.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "DrawSwitch.h"
#include "base/AutoreleasePool.h"
#include "base/NodeHeap.h"
#include "base/Scheduler.h"
#include "director/Director.h"
#include "platform/GLView.h"
#include "platform/Image.h"
#include "platform/linux/GLContext.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace {

// Mover keeps every sprite between 5% and 95% of these sizes, for example x from 64 to 1216.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// A 64 by 64 sheet of 16-pixel frames gives 4 per side and 16 frames; sprite i uses frame i % 16.
constexpr int kSheetSide = 64;
constexpr int kFrameSide = 16;
constexpr int kFramesPerSide = kSheetSide / kFrameSide;
// A fixed delta is passed to the scheduler every frame, so Mover advances alike however long a
// frame really takes.
constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr double kMebibyte = 1024.0 * 1024.0;

// The view reports GL as ready and does nothing on swapBuffers, so frames are never presented.
class BenchView : public reef::GLView {
public:
    BenchView()
    {
        setFrameSize(kWidth, kHeight);
        setDesignResolutionSize(kWidth, kHeight, reef::ResolutionPolicy::STRETCH);
    }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
};

// The scene's one updated node: moves every sprite along its own wandering path each frame.
class Mover : public reef::Node {
public:
    // These are plain pointers: Mover holds no reference of its own on the sprites.
    std::vector<reef::Sprite*> sprites;
    float time = 0.0f;

    void update(float delta) override
    {
        time += delta;
        const size_t count = sprites.size();
        for (size_t i = 0; i < count; ++i) {
            // For sprite 0 at time 0 the phase is 0, so it sits at x = 0.5 * 1280 = 640 and y =
            // (0.5 + 0.45) * 720 = 684.
            const float phase = static_cast<float>(i) * 0.37f + time;
            sprites[i]->setPosition((0.5f + 0.45f * std::sin(phase * 1.3f)) * kWidth,
                                    (0.5f + 0.45f * std::cos(phase * 0.9f)) * kHeight);
        }
    }
};

// This is CPU time of the calling thread only, so waiting and other threads are not counted in the
// phase counters.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The sheet is all 255 bytes, opaque white. The image is released once the texture is made from
// it, and the caller gets the texture's reference.
reef::Texture2D* makeSheet()
{
    std::vector<uint8_t> pixels(static_cast<size_t>(kSheetSide * kSheetSide * 4), 255);
    auto* image = new reef::Image();
    image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), kSheetSide, kSheetSide, 8, false);
    auto* texture = new reef::Texture2D();
    texture->initWithImage(image);
    image->release();
    return texture;
}

void BM_SceneFrame(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // The context is made once per process; if that fails it stays null, and every run is skipped.
    static reef::GLContext* context = reef::GLContext::create("scene bench", kWidth, kHeight);
    if (context == nullptr) {
        state.SkipWithError("no GL context");
        return;
    }
    reef::Director* director = reef::Director::getInstance();
    // The view and projection are set on the first run only; later runs reuse them.
    if (director->getOpenGLView() == nullptr) {
        auto* view = new BenchView();
        director->setOpenGLView(view);
        view->release();
        director->setProjection(reef::Director::Projection::_2D);
    }
    static reef::Texture2D* sheet = makeSheet();
    const int count = static_cast<int>(state.range(0));

    // Nodes live in the node heap, the rest of a sprite on the global heap: both count.
    const auto heapBytes = [] { return mallinfo2().uordblks + reef::NodeHeap::bytesInUse(); };
    // Everything from the scene creation to the reserve below falls between the two readings and
    // is spread over the sprites.
    const size_t heapBefore = heapBytes();
    reef::Scene* scene = reef::Scene::create();
    // The scene is retained so that the pool clears here and in each frame do not free it; it is
    // released during teardown.
    scene->retain();
    auto* mover = new Mover();
    mover->init();
    scene->addChild(mover);
    // This drops the reference from new, leaving the one the scene holds.
    mover->release();
    // For 100,000 sprites the reserve adds 8 bytes per sprite on a 64-bit build to the measured
    // heap growth.
    mover->sprites.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // For example, i = 6 gives frame 6, column 2 and row 1, so the rect is (32, 16, 16, 16).
        const int frame = i % (kFramesPerSide * kFramesPerSide);
        const reef::Rect rect(static_cast<float>((frame % kFramesPerSide) * kFrameSide),
                              static_cast<float>((frame / kFramesPerSide) * kFrameSide), kFrameSide, kFrameSide);
        reef::Sprite* sprite = reef::Sprite::createWithTexture(sheet, rect);
        scene->addChild(sprite);
        mover->sprites.push_back(sprite);
    }
    // The sprites' and scene's autorelease references are dropped before heapAfter is taken, so
    // only what the scene keeps is counted.
    reef::PoolManager::getInstance()->getCurrentPool()->clear();
    const size_t heapAfter = heapBytes();
    // The scene is entered by hand, since it is never handed to the director to run.
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
    mover->scheduleUpdate();

    reef::Renderer* renderer = director->getRenderer();
    reef::Scheduler* scheduler = director->getScheduler();
    reef::Camera* camera = scene->getDefaultCamera();
    benchdraw::setDrawsEnabled(false);
    double updateSeconds = 0;
    double visitSeconds = 0;
    double renderSeconds = 0;
    const auto frame = [&]() {
        const double t0 = threadSeconds();
        scheduler->update(kFrameSeconds);
        const double t1 = threadSeconds();
        // The projection push is popped only after render(), and the visiting camera is reset, so
        // each frame leaves both as it found them.
        reef::Camera::setVisitingCamera(camera);
        director->pushMatrix(reef::Director::MATRIX_STACK_PROJECTION);
        director->loadMatrix(reef::Director::MATRIX_STACK_PROJECTION, camera->getViewProjectionMatrix());
        scene->visit(renderer, scene->getNodeToParentTransform(), 0);
        const double t2 = threadSeconds();
        renderer->render();
        director->popMatrix(reef::Director::MATRIX_STACK_PROJECTION);
        reef::Camera::setVisitingCamera(nullptr);
        // The pool is cleared every frame, and its cost falls in render_ms because t3 is taken
        // after it.
        reef::PoolManager::getInstance()->getCurrentPool()->clear();
        const double t3 = threadSeconds();
        updateSeconds += t1 - t0;
        visitSeconds += t2 - t1;
        renderSeconds += t3 - t2;
    };
    // One untimed frame runs first and the totals are then zeroed, so first-frame work is not
    // counted.
    frame();
    updateSeconds = visitSeconds = renderSeconds = 0;
    int64_t batches = 0;
    for (auto _ : state) {
        frame();
        // Only the last frame's batches are kept; the stats are cleared after reading, so each
        // count covers one frame.
        batches = renderer->getDrawnBatches();
        renderer->clearDrawStats();
    }
    benchdraw::setDrawsEnabled(true);
    // For example, 30 iterations with 0.6 s of update in all give update_ms = 20.
    const double frames = static_cast<double>(state.iterations());
    state.counters["update_ms"] = updateSeconds * 1e3 / frames;
    state.counters["visit_ms"] = visitSeconds * 1e3 / frames;
    state.counters["render_ms"] = renderSeconds * 1e3 / frames;
    state.counters["draw_calls"] = static_cast<double>(batches);
    // The growth is divided by count, so the scene and Mover are included; 60,000,000 bytes over
    // 100,000 sprites gives 600.
    state.counters["heap_B_per_sprite"] = static_cast<double>(heapAfter - heapBefore) / count;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in KiB and is the peak over the whole process: 512,000 gives 500 MiB.
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) * 1024.0 / kMebibyte;
    // sizeof counts only the object itself, not what its members allocate.
    state.counters["sizeof_Sprite"] = sizeof(reef::Sprite);
    state.counters["sizeof_Node"] = sizeof(reef::Node);

    // Teardown runs in reverse of setup, and the final pool clear releases anything autoreleased
    // during exit.
    mover->unscheduleUpdate();
    scene->onExit();
    scene->release();
    reef::PoolManager::getInstance()->getCurrentPool()->clear();
}

BENCHMARK(BM_SceneFrame)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
