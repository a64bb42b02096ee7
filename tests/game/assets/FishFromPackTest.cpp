// Fish drawn headless from the pack's own sheets: a fish of kind 0 (a 56 x 40 picture of sheet 0)
// swims to the right on the game's frame step and the drawn pixels follow it.
#include <string>

#include <gtest/gtest.h>

#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "game/BaseFish.h"
#include "game/FishManager.h"
#include "handle/GameAssetConstants.h"
#include "platform/FileUtils.h"
#include "support/AssetPack.h"
#include "support/HeadlessDirector.h"

namespace {

constexpr float kFrameSeconds = 1.0f / 30.0f;
constexpr int kSheets = 6;

TEST(FishFromPack, SwimsOnScreenFromTheSheets)
{
    ASSERT_TRUE(reef::test::useAssetPack());
    if (reef::test::headlessDirector() == nullptr) {
        GTEST_SKIP() << "no GL context";
    }
    auto* frames = reef::SpriteFrameCache::getInstance();
    for (int i = 0; i < kSheets; ++i) {
        const std::string sheet = std::string(kAssetPrefix) + "CathFish" + std::to_string(i);
        frames->addSpriteFramesWithFile(sheet + ".plist", sheet + ".start");
    }

    reef::Scene* scene = reef::Scene::create();
    FishManager* sea = FishManager::create();
    ASSERT_NE(sea, nullptr);
    sea->unscheduleUpdate();  // stepped by hand on the frame step
    scene->addChild(sea);
    reef::Vec2 points[kPathPoints];
    for (int i = 0; i < kPathPoints; ++i) {
        points[i] = reef::Vec2(30 + 100.0f * static_cast<float>(i), 32);
    }
    BaseFish* fish = sea->addTraceFish(0, points, 1, -1);
    ASSERT_NE(fish, nullptr);
    fish->moveMode = BaseFish::kMoveStraight;
    fish->heading = 0;
    fish->speed = 300;  // 10 points per frame
    fish->pathPos = reef::Vec2(30, 32);

    // The picture reaches at most 28 points from the fish's centre whichever way it is turned, so a
    // point 40 points away is empty while the centre is drawn.
    sea->update(kFrameSeconds);
    reef::test::drawFrame(scene);
    const float centre = fish->getPosition().x;
    EXPECT_EQ(reef::test::pixel(static_cast<int>(centre), 32).a, 255);
    EXPECT_EQ(reef::test::pixel(static_cast<int>(centre) + 40, 32).a, 0);
    for (int i = 0; i < 3; ++i) {
        sea->update(kFrameSeconds);
    }
    reef::test::drawFrame(scene);
    const float later = fish->getPosition().x;
    EXPECT_NEAR(later - centre, 30.0f, 1.0f);
    EXPECT_EQ(reef::test::pixel(static_cast<int>(later), 32).a, 255);
    EXPECT_EQ(reef::test::pixel(static_cast<int>(later) - 40, 32).a, 0);
    EXPECT_TRUE(reef::FileUtils::getInstance()->getMissingFilenames().empty());

    scene->removeAllChildren();
    for (int i = 0; i < kSheets; ++i) {
        frames->removeSpriteFramesFromFile(std::string(kAssetPrefix) + "CathFish" + std::to_string(i) + ".plist");
    }
}

}  // namespace
