// Frame animations on a sprite: which frame shows when, loops, announcements of frames with user
// data, restoring the original frame, and the reverse. Sprites need GL, made headless.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

#include "2d/Animate.h"
#include "2d/Animation.h"
#include "2d/EventDispatcher.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "ActionTestSupport.h"
#include "base/EventCustom.h"
#include "base/EventListenerCustom.h"
#include "renderer/Texture2D.h"

namespace reef {
namespace {

// Frames are 2-pixel-wide cells of one texture; frame i starts at x = 2i.
constexpr int kFrameWidth = 2;
// A 16-pixel texture holds eight 2-pixel cells, indices 0 to 7; cell 7 serves as the sprite's
// original frame, apart from the animation frames that start at 0.
constexpr int kTextureSize = 16;

// A sprite that notes the index of every frame it is given.
class TracingSprite : public Sprite {
public:
    static TracingSprite* create()
    {
        auto* sprite = new TracingSprite();
        sprite->init();
        sprite->autorelease();
        return sprite;
    }
    void setSpriteFrame(SpriteFrame* frame) override
    {
        if (frame != nullptr) {
            // The index comes from the frame rect's left edge: a rect at x = 4 is recorded as 2. A
            // null frame is not recorded but is still passed on.
            shown.push_back(static_cast<int>(frame->getRect().origin.x) / kFrameWidth);
        }
        Sprite::setSpriteFrame(frame);
    }
    using Sprite::setSpriteFrame;

    // Reads the cell that is displayed from the texture rect, so it shows a restored frame 7 no
    // matter how that frame got back.
    int current() const { return static_cast<int>(getTextureRect().origin.x) / kFrameWidth; }
    // The frames shown since the last call.
    std::vector<int> take() { return std::exchange(shown, {}); }

    std::vector<int> shown;
};

class AnimateTest : public test::ActionFixture {
protected:
    void SetUp() override
    {
        // Skipping before the base set-up leaves node and sprite null, so both tear-downs return
        // without touching them.
        if (!test::attachHeadlessView()) {
            GTEST_SKIP() << "no headless GL context";
        }
        ActionFixture::SetUp();
        // Opaque white RGBA pixels, four bytes each: 16 × 16 × 4 = 1024 bytes.
        const std::vector<uint8_t> pixels(kTextureSize * kTextureSize * 4, 255);
        texture = new Texture2D();
        ASSERT_TRUE(texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()),
                                          PixelFormat::RGBA8888, kTextureSize, kTextureSize,
                                          Size(kTextureSize, kTextureSize)));
        sprite = TracingSprite::create();
        sprite->retain();
        // The sprite starts on cell 7 and enters so its actions run; take() then drops that 7, so
        // tests see only frames set by the animations.
        sprite->setSpriteFrame(frame(7));
        sprite->onEnter();
        sprite->take();
    }
    void TearDown() override
    {
        if (sprite != nullptr) {
            sprite->stopAllActions();
            sprite->onExit();
            sprite->release();
        }
        if (listener != nullptr) {
            Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
        }
        REEF_SAFE_RELEASE(texture);
        ActionFixture::TearDown();
    }

    SpriteFrame* frame(int index) const
    {
        return SpriteFrame::createWithTexture(texture, Rect(index * kFrameWidth, 0, kFrameWidth, kFrameWidth));
    }
    // Frames 0..count-1 of one delay unit each, with optional user info per frame.
    Animation* animation(int count, float delayPerUnit, unsigned int loops, const std::vector<ValueMap>& info = {})
    {
        Vector<AnimationFrame*> frames;
        for (int i = 0; i < count; ++i) {
            // Frames past the end of info get an empty map, and the announcement test shows such
            // frames are not announced.
            const ValueMap userInfo = static_cast<size_t>(i) < info.size() ? info[static_cast<size_t>(i)] : ValueMap();
            frames.pushBack(AnimationFrame::create(frame(i), 1.0f, userInfo));
        }
        return Animation::create(frames, delayPerUnit, loops);
    }

    Texture2D* texture = nullptr;
    TracingSprite* sprite = nullptr;
    EventListenerCustom* listener = nullptr;
};

TEST_F(AnimateTest, FramesShowInTurnAndEachLoopStartsAgain)
{
    Animate* animate = Animate::create(animation(3, 0.1f, 2));
    ASSERT_NE(animate, nullptr);
    // Three frames × 0.1 s × 2 loops = 0.6 s.
    EXPECT_NEAR(animate->getDuration(), 0.6f, 1e-6f);
    sprite->runAction(animate);

    // Frames take a third of a 0.3 s loop each; the ticks land in the middle of frames.
    const struct {
        float dt;
        std::vector<int> shown;
    } ticks[] = {{0.0f, {0}}, {0.05f, {}}, {0.1f, {1}}, {0.1f, {2}}, {0.1f, {0}}, {0.1f, {1}}, {0.1f, {2}},
                 {0.1f, {}}};
    // Running totals are 0, 0.05, 0.15, 0.25, 0.35, 0.45, 0.55 and 0.65 s. A new frame shows only
    // when a 0.1 s boundary is crossed, and the loop restarts at 0.3 s; the last tick is past the
    // end and shows nothing.
    for (const auto& t : ticks) {
        tick(t.dt);
        EXPECT_EQ(sprite->take(), t.shown);
    }
    EXPECT_EQ(sprite->current(), 2) << "ends on the last frame";
}

TEST_F(AnimateTest, ALongFrameShowsAndAnnouncesEveryPassedFrameInOrder)
{
    ValueMap first;
    first["n"] = Value(1);
    ValueMap second;
    second["n"] = Value(2);
    std::vector<std::pair<Node*, int>> announced;
    listener = Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        kAnimationFrameDisplayedNotification, [&announced](EventCustom* event) {
            auto* info = static_cast<Animate::FrameDisplayedInfo*>(event->getUserData());
            announced.emplace_back(info->target, info->userInfo->at("n").asInt());
        });
    listener->retain();

    sprite->runAction(Animate::create(animation(4, 0.1f, 1, {ValueMap(), first, ValueMap(), second})));
    tick(0.0f);
    EXPECT_EQ(sprite->take(), std::vector<int>{0});
    EXPECT_TRUE(announced.empty()) << "a frame without user data is not announced";
    // One 0.35 s step passes frames 1 and 2 and lands in frame 3, which starts at 0.3 s. All three
    // are shown in order, and only 1 and 3, which carry user data, are announced with their "n"
    // values.
    tick(0.35f);
    EXPECT_EQ(sprite->take(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(announced, (std::vector<std::pair<Node*, int>>{{sprite, 1}, {sprite, 2}}));
    listener->release();
}

TEST_F(AnimateTest, TheOriginalFrameIsRestoredWhenTheAnimationStops)
{
    Animation* restoring = animation(3, 0.1f, 1);
    restoring->setRestoreOriginalFrame(true);
    sprite->runAction(Animate::create(restoring));
    tick(0.0f);
    // The full 0.3 s finishes the animation, and the flag puts cell 7 back.
    tick(0.3f);
    EXPECT_EQ(sprite->current(), 7);

    Animate* stoppedEarly = Animate::create(restoring);
    sprite->runAction(stoppedEarly);
    tick(0.0f);
    // 0.15 s lies in the second 0.1 s slot, frame 1.
    tick(0.15f);
    EXPECT_EQ(sprite->current(), 1);
    // Stopping the action directly, before it ends, restores cell 7 as well.
    stoppedEarly->stop();
    EXPECT_EQ(sprite->current(), 7);

    sprite->stopAllActions();
    sprite->runAction(Animate::create(animation(3, 0.1f, 1)));
    tick(0.0f);
    tick(0.3f);
    EXPECT_EQ(sprite->current(), 2) << "without the flag the last frame stays";
}

TEST_F(AnimateTest, ReverseShowsCopiesOfTheFramesBackwards)
{
    Animation* forward = animation(3, 0.1f, 2);
    forward->setRestoreOriginalFrame(true);
    Animate* reversed = Animate::create(forward)->reverse();
    ASSERT_NE(reversed, nullptr);
    EXPECT_EQ(reversed->getDuration(), Animate::create(forward)->getDuration());
    EXPECT_EQ(reversed->getAnimation()->getLoops(), 2u);
    EXPECT_TRUE(reversed->getAnimation()->getRestoreOriginalFrame());
    // The reversed animation holds new frame objects, not the forward animation's frames in
    // reverse order.
    EXPECT_NE(reversed->getAnimation()->getFrames().at(0), forward->getFrames().at(2)) << "copies";

    sprite->runAction(reversed);
    tick(0.0f);
    tick(0.6f);
    // One 0.6 s step ends both loops; the list holds frames 2, 1 and 0, then the restored cell 7.
    EXPECT_EQ(sprite->take(), (std::vector<int>{2, 1, 0, 7}));

    Animate* copy = Animate::create(forward)->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->getAnimation(), forward);
}

TEST_F(AnimateTest, AnimationWithoutTimeShowsItsFramesAtOnce)
{
    // An animate needs an animation; null gives no action.
    EXPECT_EQ(Animate::create(nullptr), nullptr);
    Animate* instant = Animate::create(animation(3, 0.0f, 1));
    ASSERT_NE(instant, nullptr);
    // Zero delay would give zero duration, so the duration is the smallest float step instead, and
    // one zero-length tick shows every frame.
    EXPECT_EQ(instant->getDuration(), FLT_EPSILON);
    sprite->runAction(instant);
    tick(0.0f);
    EXPECT_EQ(sprite->take(), (std::vector<int>{0, 1, 2}));
}

}  // namespace
}  // namespace reef
