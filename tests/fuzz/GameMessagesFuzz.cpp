// Feeds arbitrary game messages to the real game scene through the client kernel, as a room server
// would: each message goes to the kernel's read entry with the kernel in a room, through the room
// dispatcher (which keeps the game configuration and the own seat itself) to the scene, whose
// dispatcher and handlers act on the fish, the cannons, the bullets and the HUD. Frames of the game
// clock, drawn frames and touches are mixed in, so that what a message starts also runs.
//
// Each input builds a fresh scene on a headless surface (the own user seated at a chair the input
// picks) and tears it down at the end, caches and all.
//
// Input: byte 0 the set-up (bits 0-1 the own chair, bit 2 the own user sits at no chair, bit 3 the
// link counts as lost); then a list of operations, each starting with a byte whose value modulo 5
// picks it:
//   0, 1  a message: main selector byte (bit 0: main 200, else main 100), u16 sub, u16 length, then
//         that many payload bytes (fewer when the input ends)
//   2     a frame: one byte, the game time it moves on in 8 ms steps
//   3     a touch: event byte (began, moved, ended, cancelled), u16 x, u16 y in design points
//   4     a drawn frame (no game time passes)
// Sends go to a recording engine that counts as connected unless set-up bit 3 says otherwise; leaving
// reconnects to an address that cannot be reached, so the run touches no network.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "director/Director.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "base/Value.h"
#include "game/CGameScene.h"
#include "game/FishGameGlobals.h"
#include "game/GameClock.h"
#include "game/GameMessages.h"
#include "game/NextBulletId.h"
#include "game/screens/ScreensTestSupport.h"
#include "handle/ClientKernel.h"
#include "handle/ISocketEngine.h"
#include "handle/SocketMission.h"
#include "handle/UserManage.h"
#include "renderer/Texture2D.h"
#include "support/HeadlessDirector.h"
#include "support/WhiteFrames.h"
#include "FuzzInput.h"

namespace {

// Where a reconnect after leaving would go: a broadcast address, which a TCP connect refuses at once.
const char kUnreachableHost[] = "255.255.255.255";
constexpr uint64_t kOwnUserId = 7;
constexpr uint16_t kOwnTable = 1;
constexpr int64_t kStartMs = 1000000;
constexpr int kFrameStepMs = 8;
constexpr size_t kMaxPayload = 16384;

class NullEngine : public ISocketEngine {
public:
    bool Connect(const char*, uint16_t) override { return true; }
    bool Close() override { return true; }
    bool Send(uint16_t main, uint16_t sub, const void* data, size_t length) override
    {
        // Reads what the scene sends, so that a record sent from a freed or short buffer shows.
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < length; ++i) {
            sum += bytes[i];
        }
        sum += main + sub;
        return true;
    }
    bool IsConnected() override { return connected; }
    void SetParamA(uint32_t) override {}
    void SetParamB(uint32_t) override {}
    void SetFlagC(uint8_t) override {}
    void ResetCipher() override {}
    bool IsConnecting() override { return false; }
    bool Abandon() override { return true; }

    bool connected = true;
    uint64_t sum = 0;
};

int64_t g_nowMs = kStartMs;
std::vector<reef::Texture2D*> g_textures;

// Flat-coloured sprite frames for the fish, bullets and cannon parts the scene looks up by name.
void addFrames(const reef::Color4B& colour, int w, int h, const std::vector<std::string>& names)
{
    if (reef::Texture2D* texture = reef::test::addSolidFrames(colour, w, h, names)) {
        g_textures.push_back(texture);
    }
}

// The frames of one input: leaving the scene empties the frame cache, and the textures go at the
// end of the input (what an input makes it also frees, so the fuzzer's leak check stays quiet).
void addSceneFrames()
{
    std::vector<std::string> white{"bullet0 (1).png", "Ring1.png", "tm0.png"};
    for (int n = 0; n <= 32; ++n) {
        white.push_back("fish" + std::to_string(n) + "_1.png");
        white.push_back("fish" + std::to_string(n) + "_d1.png");
    }
    addFrames(reef::Color4B(255, 255, 255, 255), 20, 20, white);
    addFrames(reef::Color4B(230, 20, 20, 255), 80, 60, {"Bottom0_1-5.png"});
    addFrames(reef::Color4B(20, 230, 20, 255), 30, 60, {"cannon0.png"});
}

// The surface, the design size and the pictures, once per process; false when no GL context is made.
bool setUpOnce()
{
    static const bool ready = [] {
        // The conversations and the scene log every message; a fuzz run would drown in those lines.
        reef::setLogSink([](const char*) {});
        // Mesa's software rasteriser in the calling thread, without its on-disk shader cache.
        ::setenv("LP_NUM_THREADS", "0", 1);
        ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        ::setenv(reef::CSocketMission::kLoginHostVariable, kUnreachableHost, 1);
        ::setenv(reef::CSocketMission::kLoginPortVariable, "9", 1);
        if (reef::test::headlessDirector() == nullptr || screens_test::resourceRoot().empty()) {
            return false;
        }
        // Kept for the whole process: nothing of it is undone at exit.
        static const auto* design = new screens_test::GameDesignSize();
        (void)design;
        GameClock::setSource([] { return g_nowMs; });
        CClientKernel::SetScheduler(reef::Director::getInstance()->getScheduler());
        return true;
    }();
    return ready;
}

// The kernel and the game's globals as a fresh seat finds them; the own user at `chair`.
void resetTable(uint32_t chair)
{
    CClientKernel* kernel = CClientKernel::getInstance();
    kernel->EndLink();
    kernel->SetInRoom(true);
    const CMD_S_GameConfig noConfig{};
    kernel->SetGameConfig(&noConfig, sizeof(noConfig));
    CUserManage* users = kernel->GetUserManage();
    users->ResetUsers(false);
    UserInfo self;
    self.userId = kOwnUserId;
    self.tableId = kOwnTable;
    self.chairId = chair;
    self.score = 5000;
    users->ActiveUser(&self);
    users->SetSelfUserID(kOwnUserId);
    g_nowMs = kStartMs;
    SelfChairID = 0;
    SeatInfoPending = true;
    BackgroundSwitchState = -1;
    SceneIndex = 0;
    SceneSlideDirection = 0;
    std::fill(std::begin(ChairScore), std::end(ChairScore), 0);
    CatchMatchRunning = false;
    CatchMatchClosing = false;
    NextBulletId = 0;
}

void deliver(uint16_t main, uint16_t sub, const std::vector<uint8_t>& payload)
{
    // A block of exactly the payload's size, so that a read one byte past it is caught.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[std::max<size_t>(payload.size(), 1)]);
    if (!payload.empty()) {
        std::memcpy(exact.get(), payload.data(), payload.size());
    }
    CClientKernel::getInstance()->OnSocketRead(main, sub, payload.empty() ? nullptr : exact.get(),
                                               static_cast<uint16_t>(payload.size()));
}

void drawFrame()
{
    reef::Director::getInstance()->setNextDeltaTimeZero(true);
    reef::test::drawFrame();
}

void touch(uint8_t event, float x, float y)
{
    using Code = reef::EventTouch::EventCode;
    static const Code codes[] = {Code::BEGAN, Code::MOVED, Code::ENDED, Code::CANCELLED};
    screens_test::sendTouch(codes[event % 4], x, y);
}

}  // namespace

// Outside the unit, so that the reads that feed it stay.
uint64_t gameMessagesSum = 0;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || !setUpOnce()) {
        return 0;
    }
    FuzzInput in(data, size);
    const uint8_t setUp = in.u8();
    resetTable((setUp & 4) ? kInvalidChair : (setUp & 3));
    NullEngine engine;
    engine.connected = (setUp & 8) == 0;
    addSceneFrames();

    reef::Scene* holder = reef::Scene::create();
    holder->retain();
    CGameScene* scene = CGameScene::create();
    if (scene != nullptr) {
        scene->setSocketEngine(&engine);
        holder->addChild(scene, 0);
        reef::Director::getInstance()->setNextDeltaTimeZero(true);
        reef::test::drawFrame(holder);
        reef::Scheduler* scheduler = reef::Director::getInstance()->getScheduler();
        while (!in.done()) {
            switch (in.u8() % 5) {
            case 2: {
                const int ms = in.u8() * kFrameStepMs;
                g_nowMs += ms;
                scheduler->update(static_cast<float>(ms) / 1000.0f);
                break;
            }
            case 3: {
                const uint8_t event = in.u8();
                const float x = static_cast<float>(in.u16() % 1400);
                const float y = static_cast<float>(in.u16() % 800);
                touch(event, x, y);
                break;
            }
            case 4:
                drawFrame();
                break;
            default: {
                const uint16_t main = (in.u8() & 1) ? kGameMainCommand : MDM_GF_FRAME;
                const uint16_t sub = in.u16();
                deliver(main, sub, in.bytes(in.u16() % (kMaxPayload + 1)));
                break;
            }
            }
        }
        // Ends a touch the input left down, so that the next input starts with none.
        touch(2, 0.0f, 0.0f);
    }
    // Leaving the scene runs its teardown, which empties the caches. The scene left running is the
    // same one for every input.
    static reef::Scene* const idle = [] {
        reef::Scene* made = reef::Scene::create();
        made->retain();
        return made;
    }();
    reef::Director::getInstance()->setNextDeltaTimeZero(true);
    reef::test::drawFrame(idle);
    drawFrame();
    holder->release();
    for (reef::Texture2D* t : g_textures) {
        t->release();
    }
    g_textures.clear();
    CClientKernel* kernel = CClientKernel::getInstance();
    kernel->GetSocketMission()->SetGameSocketCallback(nullptr);
    kernel->EndLink();
    kernel->GetUserManage()->ResetUsers(false);
    kernel->GetUserManage()->SetSelfUserID(0);
    gameMessagesSum = engine.sum;  // keeps the reads
    return 0;
}
