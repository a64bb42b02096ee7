// Sprite frames and the sprite-frame cache: the four sheet formats, first-sheet-wins, aliases,
// purging and reloading, and unreadable sheets; frame animations and the animation cache.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "2d/Animation.h"
#include "2d/AnimationCache.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "base/AutoreleasePool.h"
#include "renderer/TextureCache.h"
#include "TexturesTestSupport.h"

namespace reef {
namespace {

class SpriteFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::texturesDirector() == nullptr) {
            GTEST_SKIP() << "no headless GL context";
        }
        ASSERT_FALSE(test::fixturesDir().empty());
        cache = SpriteFrameCache::getInstance();
        cache->removeSpriteFrames();
        sheet = TextureCache::getInstance()->addImage(test::fixture("sheet.png"));
        ASSERT_NE(sheet, nullptr);
    }
    void TearDown() override
    {
        if (cache != nullptr) {
            cache->removeSpriteFrames();
        }
    }

    SpriteFrameCache* cache = nullptr;
    Texture2D* sheet = nullptr;
};

TEST_F(SpriteFrameTest, ReadsTheFourSheetFormats)
{
    for (const char* plist : {"sheet0.plist", "sheet1.plist", "sheet2.plist", "sheet3.plist"}) {
        cache->addSpriteFramesWithFile(test::fixture(plist), sheet);
    }
    struct Case {
        const char* name;
        Rect rect;
        bool rotated;
        Vec2 offset;
        Size original;
    };
    const Case cases[] = {
        {"f0_plain", Rect(0, 0, 20, 10), false, Vec2(0, 0), Size(20, 10)},
        // A negative original width counts by its size.
        {"f0_trim", Rect(64, 0, 20, 10), false, Vec2(2, -3), Size(30, 20)},
        {"f1_plain", Rect(0, 0, 20, 10), false, Vec2(0, 0), Size(20, 10)},
        {"f1_trim", Rect(64, 0, 20, 10), false, Vec2(2, -3), Size(30, 20)},
        {"f2_rot", Rect(32, 0, 20, 10), true, Vec2(0, 0), Size(20, 10)},
        // Format 3 takes the rect's size from "spriteSize", its origin from "textureRect".
        {"f3_plain", Rect(0, 0, 20, 10), false, Vec2(0, 0), Size(20, 10)},
        {"f3_rot", Rect(32, 0, 20, 10), true, Vec2(0, 0), Size(20, 10)},
        {"f3_trim", Rect(64, 0, 20, 10), false, Vec2(2, -3), Size(30, 20)},
    };
    for (const Case& c : cases) {
        SpriteFrame* frame = cache->getSpriteFrameByName(c.name);
        ASSERT_NE(frame, nullptr) << c.name;
        EXPECT_TRUE(frame->getRectInPixels().equals(c.rect)) << c.name;
        EXPECT_EQ(frame->isRotated(), c.rotated) << c.name;
        EXPECT_TRUE(frame->getOffsetInPixels().equals(c.offset)) << c.name;
        EXPECT_TRUE(frame->getOriginalSizeInPixels().equals(c.original)) << c.name;
        EXPECT_EQ(frame->getTexture(), sheet) << c.name;
    }
    EXPECT_EQ(cache->getSpriteFrameByName("f3_alias"), cache->getSpriteFrameByName("f3_plain"));
    EXPECT_EQ(cache->getSpriteFrameByName("nothing"), nullptr);
}

TEST_F(SpriteFrameTest, FirstSheetKeepsANameAndPurgesAllowReloading)
{
    cache->addSpriteFramesWithFile(test::fixture("sheet0.plist"), sheet);
    cache->addSpriteFramesWithFile(test::fixture("sheet0_again.plist"), sheet);
    SpriteFrame* first = cache->getSpriteFrameByName("f0_plain");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->getRectInPixels().equals(Rect(0, 0, 20, 10)));

    // A frame a sprite holds survives the purge; the others go, and the sheet may be read again.
    Sprite* holder = Sprite::createWithSpriteFrame(first);
    holder->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();  // as at the end of a frame
    cache->removeUnusedSpriteFrames();
    EXPECT_EQ(cache->getSpriteFrameByName("f0_plain"), first);
    EXPECT_EQ(cache->getSpriteFrameByName("f0_trim"), nullptr);
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded(test::fixture("sheet0.plist")));
    cache->addSpriteFramesWithFile(test::fixture("sheet0.plist"), sheet);
    EXPECT_NE(cache->getSpriteFrameByName("f0_trim"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("f0_plain"), first);

    // Removing by file removes the names it lists, aliases stay.
    cache->addSpriteFramesWithFile(test::fixture("sheet3.plist"), sheet);
    cache->removeSpriteFramesFromFile(test::fixture("sheet0_again.plist"));
    EXPECT_EQ(cache->getSpriteFrameByName("f0_plain"), nullptr);
    cache->removeSpriteFramesFromFile(test::fixture("sheet3.plist"));
    EXPECT_EQ(cache->getSpriteFrameByName("f3_alias"), nullptr);
    holder->release();
}

TEST_F(SpriteFrameTest, AnUnreadableSheetIsNotRecordedAsLoaded)
{
    const std::string late = test::fixture("late.plist");
    cache->addSpriteFramesWithFile(late, sheet);
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded(late));
    EXPECT_EQ(cache->getSpriteFrameCount(), 0);

    // Once the file is there, the same call reads it.
    std::filesystem::copy_file(test::fixture("sheet1.plist"), late);
    cache->addSpriteFramesWithFile(late, sheet);
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded(late));
    EXPECT_NE(cache->getSpriteFrameByName("f1_plain"), nullptr);

    // A texture that cannot be loaded adds nothing and records nothing.
    cache->addSpriteFramesWithFile(test::fixture("sheet2.plist"), test::fixture("missing.png"));
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded(test::fixture("sheet2.plist")));
}

TEST_F(SpriteFrameTest, FramesConvertAndClone)
{
    SpriteFrame* frame = SpriteFrame::createWithTexture(sheet, Rect(10, 20, 30, 40), true, Vec2(1, 2), Size(50, 60));
    SpriteFrame* copy = frame->clone();
    EXPECT_NE(copy, frame);
    EXPECT_EQ(copy->getTexture(), sheet);
    EXPECT_TRUE(copy->getRect().equals(Rect(10, 20, 30, 40)));
    EXPECT_TRUE(copy->isRotated());
    EXPECT_TRUE(copy->getOffset().equals(Vec2(1, 2)));

    // A frame made from a file name holds no texture and asks the cache each time.
    SpriteFrame* byName = SpriteFrame::create(test::fixture("sheet.png"), Rect(0, 0, 8, 8));
    EXPECT_EQ(byName->getTexture(), sheet);
    EXPECT_TRUE(byName->getOriginalSizeInPixels().equals(Size(8, 8)));
}

TEST_F(SpriteFrameTest, AnimationsSumTheirDelaysAndShareFrames)
{
    Vector<SpriteFrame*> frames;
    for (int i = 0; i < 12; ++i) {
        frames.pushBack(SpriteFrame::createWithTexture(sheet, Rect(static_cast<float>(i), 0, 1, 1)));
    }
    Animation* twelve = Animation::createWithSpriteFrames(frames, 0.1f, 1);
    EXPECT_FLOAT_EQ(twelve->getTotalDelayUnits(), 12.0f);
    EXPECT_FLOAT_EQ(twelve->getDuration(), 1.2f);

    Vector<AnimationFrame*> timed;
    for (float units : {1.0f, 2.0f, 0.5f}) {
        timed.pushBack(AnimationFrame::create(frames.at(0), units, ValueMap()));
    }
    Animation* mixed = Animation::create(timed, 0.2f, 1);
    EXPECT_FLOAT_EQ(mixed->getTotalDelayUnits(), 3.5f);
    EXPECT_FLOAT_EQ(mixed->getDuration(), 0.7f);
    EXPECT_FLOAT_EQ(Animation::create(Vector<AnimationFrame*>(), 0.2f, 1)->getDuration(), 0.0f);

    // A cloned animation shares its frames; a cloned frame has its own sprite frame on the same texture.
    Animation* clone = mixed->clone();
    mixed->getFrames().at(0)->setDelayUnits(9.0f);
    EXPECT_FLOAT_EQ(clone->getFrames().at(0)->getDelayUnits(), 9.0f);
    AnimationFrame* frameClone = timed.at(1)->clone();
    EXPECT_NE(frameClone->getSpriteFrame(), timed.at(1)->getSpriteFrame());
    EXPECT_EQ(frameClone->getSpriteFrame()->getTexture(), sheet);

    AnimationCache* animations = AnimationCache::getInstance();
    animations->addAnimation(twelve, "swim");
    twelve->retain();
    animations->addAnimation(mixed, "swim");
    EXPECT_EQ(twelve->getReferenceCount(), 2u);  // ours and the pool's: the cache let it go
    EXPECT_EQ(animations->getAnimation("swim"), mixed);
    EXPECT_EQ(animations->getAnimation("never"), nullptr);
    twelve->release();
    AnimationCache::destroyInstance();
}

}  // namespace
}  // namespace reef
