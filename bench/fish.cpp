// CPU time of one frame of the fish game's update over a full table: the live list at its cap of
// fish swimming their server traces, and the hit lookups of four cannons' bullets in flight (20
// each) against them, run headless on the game's fixed frame step. And a whole frame of the seated
// game scene drawn headless (the scene's step with its hit tests, the fish, bullets and cannons,
// the visit and the render queue) over the same full table.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "2d/SpriteFrameCache.h"
#include "2d/Scene.h"
#include "director/Director.h"
#include "director/DisplayLinkDirector.h"
#include "game/CBullet.h"
#include "game/CCannon.h"
#include "game/CGameScene.h"
#include "game/GameClock.h"
#include "game/FishGameGlobals.h"
#include "game/FishManager.h"
#include "game/GameRandom.h"
#include "handle/ClientKernel.h"
#include "handle/ISocketEngine.h"
#include "handle/UserManage.h"
#include "platform/GLView.h"
#include "platform/linux/GLContext.h"
#include "renderer/GL.h"
#include "renderer/Texture2D.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kFrameSide = 32;
constexpr float kFrameStep = 1.0f / 30.0f;
constexpr int kCannons = 4;
constexpr int kBulletsInFlight = 20;
constexpr float kBulletRadius = 20.0f;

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

bool headless()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    static reef::GLContext* context = [] {
        reef::GLContext* made = reef::GLContext::create("fish bench", kWidth, kHeight);
        if (made != nullptr) {
            auto* view = new BenchView();
            reef::Director::getInstance()->setOpenGLView(view);
            view->release();
        }
        return made;
    }();
    return context != nullptr;
}

// Frames "fish0_1.png" .. "fish32_1.png" cut from one texture.
void addFishFrames()
{
    const std::vector<uint8_t> pixels(kFrameSide * kFrameSide * 4, 255);
    auto* texture = new reef::Texture2D();
    texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), reef::PixelFormat::RGBA8888, kFrameSide,
                          kFrameSide, reef::Size(kFrameSide, kFrameSide));
    reef::ValueMap frames;
    std::vector<std::string> names{"bullet0 (1).png", "Bottom0_1-5.png", "cannon0.png", "Ring1.png"};
    for (int n = 0; n <= 32; ++n) {
        names.push_back("fish" + std::to_string(n) + "_1.png");
    }
    for (const std::string& name : names) {
        reef::ValueMap frame;
        frame["frame"] = reef::Value("{{0,0},{32,32}}");
        frame["offset"] = reef::Value("{0,0}");
        frame["sourceSize"] = reef::Value("{32,32}");
        frames[name] = reef::Value(frame);
    }
    reef::ValueMap metadata;
    metadata["format"] = reef::Value(2);
    reef::ValueMap sheet;
    sheet["frames"] = reef::Value(frames);
    sheet["metadata"] = reef::Value(metadata);
    reef::SpriteFrameCache::getInstance()->addSpriteFramesWithDictionary(sheet, texture);
    texture->release();
}

reef::Vec2 randomPoint()
{
    return reef::Vec2(static_cast<float>(GameRandom::next() % 1280), static_cast<float>(GameRandom::next() % 720));
}

// One server trace from the left edge through random points of the screen.
void addTrace(FishManager* manager, int id)
{
    reef::Vec2 points[kPathPoints];
    points[0] = reef::Vec2(-100, static_cast<float>(100 + GameRandom::next() % 520));
    for (int p = 1; p < kPathPoints; ++p) {
        points[p] = randomPoint();
    }
    manager->addServerFish(id % 17, points, id);
}

void BM_FishTableFrame(benchmark::State& state)
{
    if (!headless()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    addFishFrames();
    GameRandom::seed(2015);
    FishManager* manager = FishManager::create();
    manager->retain();
    manager->onEnter();
    // Kinds 0..16 on traces across the screen, up to the cap (pool placeholders reused first).
    int id = 1;
    for (; id <= FishManager::kLiveFishMax; ++id) {
        addTrace(manager, id);
    }
    std::vector<reef::Vec2> bullets(kCannons * kBulletsInFlight);
    for (auto& b : bullets) {
        b = randomPoint();
    }
    int hits = 0;
    for (auto _ : state) {
        // As on a busy table, new traces take the places of the fish that left.
        for (BaseFish* fish : manager->m_liveFish) {
            if (fish->lifeState == BaseFish::kDead) {
                addTrace(manager, id++);
            }
        }
        manager->update(kFrameStep);
        for (const auto& b : bullets) {
            hits += manager->fishAt(b, kBulletRadius) != nullptr;
        }
    }
    state.counters["fish"] = static_cast<double>(manager->countAliveFish());
    state.counters["hits"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
    manager->onExit();
    manager->release();
}
BENCHMARK(BM_FishTableFrame)->Unit(benchmark::kMillisecond);

// The link of a seated player that sends nowhere.
class SilentEngine : public ISocketEngine {
public:
    bool Connect(const char*, uint16_t) override { return true; }
    bool Close() override { return true; }
    bool Send(uint16_t, uint16_t, const void*, size_t) override { return true; }
    bool IsConnected() override { return true; }
    void SetParamA(uint32_t) override {}
    void SetParamB(uint32_t) override {}
    void SetFlagC(uint8_t) override {}
    void ResetCipher() override {}
    bool IsConnecting() override { return false; }
    bool Abandon() override { return true; }
};

void drawFrame()
{
    static_cast<reef::DisplayLinkDirector*>(reef::Director::getInstance())->mainLoop();
}

void BM_SeatedSceneFrame(benchmark::State& state)
{
    if (!headless()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    constexpr int kOwnChair = 2;
    reef::Director::getInstance()->getOpenGLView()->setDesignResolutionSize(1280, 720,
                                                                            reef::ResolutionPolicy::STRETCH);
    // The game clock steps one frame per iteration, whatever the wall clock does.
    static int64_t nowMs = 1000000;
    GameClock::setSource([] { return nowMs; });
    CUserManage* users = CClientKernel::getInstance()->GetUserManage();
    UserInfo self;
    self.userId = 7;
    self.tableId = 1;
    self.chairId = kOwnChair;
    users->ActiveUser(&self);
    users->SetSelfUserID(self.userId);

    static SilentEngine engine;
    addFishFrames();  // the last run's teardown emptied the frame cache
    CGameScene* scene = CGameScene::create();
    scene->setSocketEngine(&engine);
    reef::Scene* holder = reef::Scene::create();
    holder->addChild(scene);
    reef::Director::getInstance()->replaceScene(holder);
    drawFrame();
    CMD_S_UserShowInfo info{};
    for (int chair = 0; chair < 4; ++chair) {
        info.cbSeatUsed[chair] = 1;
        info.lScore[chair] = 1000000;
    }
    scene->Callback(kGameMainCommand, SUB_S_USER_SHOW_INFO, &info, sizeof(info));
    scene->Callback(kGameMainCommand, SUB_S_FISH_TRACE, nullptr, 0);
    scene->setIdleTimer(false);  // no own shots here: the idle time-out would leave the table
    GameRandom::seed(2015);
    int id = 1;
    for (; id <= FishManager::kLiveFishMax; ++id) {
        addTrace(scene->m_pFishManager, id);
    }
    for (auto _ : state) {
        for (BaseFish* fish : scene->m_pFishManager->m_liveFish) {
            if (fish->lifeState == BaseFish::kDead) {
                addTrace(scene->m_pFishManager, id++);
            }
        }
        // Every cannon keeps 20 bullets in flight.
        for (int chair = 0; chair < 4; ++chair) {
            CCannon* cannon = scene->m_pCannons[chair];
            while (cannon->m_inFlight < kBulletsInFlight) {
                const int before = cannon->m_inFlight;
                cannon->fire(static_cast<float>(GameRandom::next() % 160) - 80.0f + cannon->m_seatRotation, 1, chair,
                             0, id, kNoReportChair);
                if (cannon->m_inFlight == before) {
                    break;
                }
            }
        }
        nowMs += 33;
        drawFrame();
    }
    state.counters["fish"] = static_cast<double>(scene->m_pFishManager->countAliveFish());
    reef::Director::getInstance()->replaceScene(reef::Scene::create());
    drawFrame();
    GameClock::setSource({});
}
BENCHMARK(BM_SeatedSceneFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
