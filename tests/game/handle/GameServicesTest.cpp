// What the game's screens call of the engine and of the client core beyond the conversations: the
// director's texture cache, interval timers on nodes, the callback interfaces' default answers, the
// chair constants and the stored game configuration record.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "2d/Node.h"
#include "base/Scheduler.h"
#include "director/Director.h"
#include "handle/CHandler.h"
#include "handle/CMDCallback.h"
#include "handle/PlatformConstants.h"
#include "handle/RoomMessages.h"
#include "renderer/TextureCache.h"

namespace {

TEST(GameServices, DirectorHandsOutTheOneTextureCache)
{
    reef::Director* director = reef::Director::getInstance();
    reef::TextureCache* cache = director->getTextureCache();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache, reef::TextureCache::getInstance());
    EXPECT_EQ(director->getTextureCache(), cache);
}

// Records every delta the scheduler passes to tick, so the test can count firings; create
// initialises the node and autoreleases it, which is why the test adds its own retain.
class TickingNode : public reef::Node {
public:
    static TickingNode* create()
    {
        auto* node = new TickingNode();
        node->init();
        node->autorelease();
        return node;
    }
    void tick(float delta) { ticks.push_back(delta); }
    std::vector<float> ticks;
};

TEST(GameServices, IntervalTimerRunsWhileTheNodeRuns)
{
    reef::Scheduler* scheduler = reef::Director::getInstance()->getScheduler();
    TickingNode* node = TickingNode::create();
    // This retain keeps the autoreleased node alive through the whole test and is balanced by the
    // release at the end.
    node->retain();
    node->onEnter();
    node->scheduleWithInterval(REEF_SCHEDULE_SELECTOR(TickingNode::tick), 0.5f);
    // Five steps of 0.25 s make 1.25 s; a 0.5 s interval fits into that twice, and a third firing
    // would need 1.5 s.
    for (int i = 0; i < 5; ++i) {
        scheduler->update(0.25f);
    }
    EXPECT_EQ(node->ticks.size(), 2u);  // at 0.5 s and 1.0 s
    node->onExit();
    // Four more steps add 1.0 s, which would be enough for two more firings had onExit not paused
    // the node.
    for (int i = 0; i < 4; ++i) {
        scheduler->update(0.25f);
    }
    EXPECT_EQ(node->ticks.size(), 2u);  // paused while the node is off the stage
    node->cleanup();
    node->release();
}

// A screen that overrides nothing, and one that overrides only the failure.
struct SilentScreen : CMDCallback, CHandler {};
// Overrides only Error, answering false and keeping the text, so the test can tell the override
// apart from the inherited true answers.
struct ErrorOnlyScreen : CMDCallback {
    bool Error(const char16_t* text) override
    {
        seen = text;
        return false;
    }
    const char16_t* seen = nullptr;
};

TEST(GameServices, CallbackInterfacesAnswerTrueByDefault)
{
    SilentScreen silent;
    CMDCallback& asCallback = silent;
    CHandler& asHandler = silent;
    EXPECT_TRUE(asCallback.Callback());
    EXPECT_TRUE(asCallback.Error(u"x"));
    EXPECT_TRUE(asHandler.Handle());

    ErrorOnlyScreen errorOnly;
    CMDCallback& other = errorOnly;
    EXPECT_TRUE(other.Callback());
    EXPECT_FALSE(other.Error(u"y"));
    EXPECT_EQ(errorOnly.seen[0], u'y');
}

TEST(GameServices, ChairColoursAreIndexedByChair)
{
    // Held by reference, not copied, so the test can check by address that each chair's entry is
    // the named constant itself.
    struct Case {
        int chair;
        const reef::Color3B& named;
        reef::Color3B expected;
    };
    const Case cases[] = {
        {0, kColorGreen, reef::Color3B(0, 255, 0)},
        {1, kColorCyan, reef::Color3B(0, 255, 255)},
        {2, kColorDarkMagenta, reef::Color3B(128, 0, 64)},
        {3, kColorSilver, reef::Color3B(192, 192, 192)},
    };
    static_assert(GAME_PLAYER == 4, "four chairs at a fish table");
    // Stops the test before the loop indexes kChairColors if the case table and the chair count
    // disagree.
    ASSERT_EQ(std::size(cases), static_cast<size_t>(GAME_PLAYER));
    for (const Case& c : cases) {
        EXPECT_EQ(&kChairColors[c.chair], &c.named) << c.chair;
        EXPECT_EQ(kChairColors[c.chair], c.expected) << c.chair;
    }
}

TEST(GameServices, GameConfigRecordLayout)
{
    // An odd size of 1061 shows there is no padding after the last field; the 32-bit fields at
    // offsets 0 and 4 are the ones the dispatch tests write into a 1061-byte configuration
    // message.
    EXPECT_EQ(sizeof(CMD_S_GameConfig), 1061u);
    EXPECT_EQ(offsetof(CMD_S_GameConfig, nExchangeDivisor), 0u);
    EXPECT_EQ(offsetof(CMD_S_GameConfig, nExchangeAmount), 4u);
}

}  // namespace
