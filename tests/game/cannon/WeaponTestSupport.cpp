/*
 * Builds the environment each weapon test runs in, before the test body starts. SetUp skips the
 * test when no headless GL context exists, adds the generated picture folder to the search path,
 * cuts every frame named in the table out of one white texture, and registers those frames in the
 * sprite frame cache. It then caches the bullet animations and points the game clock at the
 * fixture's nowMs. The animations have to come after the frames, because cacheAnimation looks each
 * frame up by name. TearDown exits and releases the kept nodes, empties both caches, clears the
 * clock source and puts the fish game's globals back.
 */
#include "WeaponTestSupport.h"

#include "2d/ActionManager.h"
#include "2d/Animation.h"
#include "2d/AnimationCache.h"
#include "2d/SpriteFrameCache.h"
#include "director/Director.h"
#include "game/CBullet.h"
#include "game/FishGameGlobals.h"
#include "game/GameClock.h"
#include "game/GameRandom.h"
#include "game/NextBulletId.h"
#include "handle/HudNodes.h"
#include "renderer/Texture2D.h"
#include "support/HeadlessDirector.h"
#include "support/PictureFolder.h"

namespace weapon_test {

namespace {

constexpr int kTextureSide = 320;  // holds the largest frame

// One run of frame names sharing a size, with n going from first to last inclusive; entries with
// first and last both 0 register a single frame.
struct FrameRun {
    const char* format;  // "%d" replaced by n = first..last; no "%d": one frame
    int first;
    int last;
    int width;
    int height;
};

// The frames of the pack that bullets, cannons and the tray show.
const FrameRun kFrames[] = {
    {"bullet0 (%d).png", 1, 16, 24, 40},
    {"Laser (%d).png", 1, 3, 40, 80},
    {"LaserOver (%d).png", 1, 3, 160, 160},
    {"SuperBullet (%d).png", 1, 3, 60, 90},
    {"sunFlowerBullet (%d).png", 1, 3, 40, 40},
    {"sunFlowerBulletOver (%d).png", 1, 3, 120, 120},
    {"SpecCannonEffect (%d).png", 1, 5, 200, 200},
    {"LaserReady (%d).png", 1, 10, 60, 60},
    {"Bottom0_1-5.png", 0, 0, 150, 80},
    {"Bottom0_6-8.png", 0, 0, 150, 80},
    {"Bottom0_9-10.png", 0, 0, 150, 80},
    {"cannon%d.png", 0, 10, 60, static_cast<int>(kTurretHeight)},
    {"SuperCannon%d.png", 0, 1, 90, 140},
    {"money1.png", 0, 0, 40, 40},
    {"Power.png", 0, 0, 30, 110},
    {"enhance%d.png", 0, 1, 50, 50},
    {"add_%d.png", 0, 1, 30, 30},
    {"SmallGameSign%d.png", 0, 4, 120, 60},
    {"CatchMatch_%d.png", 0, 2, 150, 60},
    {"CatchMatchNum%d.png", 0, 3, 80, 80},
    {"ColorCircle (%d).png", 1, 5, 240, 240},
    {"CongratulationBack0.png", 0, 0, 260, 260},
    {"CongratulationBack1.png", 0, 0, 300, 140},
    {"CongratulationStar%d.png", 0, 2, 200, 200},
};

// Replaces only the first "%d" with n. For example, named("cannon%d.png", 3) gives "cannon3.png",
// and a format without "%d" comes back unchanged for any n.
std::string named(const char* format, int n)
{
    std::string name(format);
    const size_t at = name.find("%d");
    if (at != std::string::npos) {
        name.replace(at, 2, std::to_string(n));
    }
    return name;
}

// The scene's cached animations that bullets run: name, frames, seconds per frame.
void cacheAnimation(const char* name, const char* format, int first, int last, float delay)
{
    // Each name must be one the table registered in SetUp, since frames are fetched from the cache
    // by name.
    reef::Vector<reef::SpriteFrame*> frames;
    for (int n = first; n <= last; ++n) {
        frames.pushBack(reef::SpriteFrameCache::getInstance()->getSpriteFrameByName(named(format, n)));
    }
    reef::AnimationCache::getInstance()->addAnimation(reef::Animation::createWithSpriteFrames(frames, delay), name);
}

}  // namespace

void WeaponFixture::SetUp()
{
    if (!reef::test::headlessDirector()) {
        GTEST_SKIP() << "no headless GL context";
    }
    // Static, so the picture folder is made once for the whole test binary and later tests reuse
    // it; an empty path fails every test.
    static const std::string pictures =
        reef::test::makePictureFolder(std::string(REEF_TEST_DATA_DIR) + "/cannon/make_pictures.py", "reef-cannon");
    ASSERT_FALSE(pictures.empty()) << "the number files could not be made";
    reef::test::addSearchPath(pictures);

    // One opaque white RGBA square; every registered frame is a rect of it.
    const std::vector<uint8_t> pixels(kTextureSide * kTextureSide * 4, 255);
    auto* texture = new reef::Texture2D();
    ASSERT_TRUE(texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), reef::PixelFormat::RGBA8888,
                                      kTextureSide, kTextureSide, reef::Size(kTextureSide, kTextureSide)));
    reef::ValueMap frames;
    int origin = 0;  // every frame gets a rect of its own, so that a sprite's frame can be told apart
    for (const FrameRun& run : kFrames) {
        for (int n = run.first; n <= run.last; ++n) {
            const std::string w = std::to_string(run.width);
            const std::string h = std::to_string(run.height);
            reef::ValueMap frame;
            // The x of each rect grows by one per frame, so no two frames share a rect. For
            // example, the third frame, "bullet0 (3).png", gets {{2,0},{24,40}}.
            frame["frame"] = reef::Value("{{" + std::to_string(origin++) + ",0},{" + w + "," + h + "}}");
            frame["offset"] = reef::Value("{0,0}");
            frame["sourceSize"] = reef::Value("{" + w + "," + h + "}");
            frames[named(run.format, n)] = reef::Value(frame);
        }
    }
    reef::ValueMap metadata;
    metadata["format"] = reef::Value(2);
    reef::ValueMap sheet;
    sheet["frames"] = reef::Value(frames);
    sheet["metadata"] = reef::Value(metadata);
    reef::SpriteFrameCache::getInstance()->addSpriteFramesWithDictionary(sheet, texture);
    texture->release();

    // The net opens in 15 frames at 0.03 s; the others' lengths do not matter here.
    cacheAnimation("Bullet", "bullet0 (%d).png", 2, 16, 0.03f);
    cacheAnimation("LaserBullet", "Laser (%d).png", 1, 3, 0.1f);
    cacheAnimation("LaserBulletOver", "LaserOver (%d).png", 1, 3, 0.1f);
    cacheAnimation("SunFlowerBullet", "sunFlowerBullet (%d).png", 1, 3, 0.1f);
    cacheAnimation("SunFlowerBulletOver", "sunFlowerBulletOver (%d).png", 1, 3, 0.1f);

    // The clock reads nowMs through the captured this on every call, so a test moves time by
    // changing nowMs; TearDown clears the source before the fixture is gone.
    GameClock::setSource([this] { return nowMs; });
    // A fixed seed makes every test see the same random sequence.
    GameRandom::seed(7);
    SelfChairID = 2;
    SeatInfoPending = false;
}

void WeaponFixture::TearDown()
{
    for (reef::Node* node : kept) {
        // Pairs with the onEnter in keep(), so each kept node stops running before its reference
        // is dropped.
        node->onExit();
        node->release();
    }
    kept.clear();
    // Empties the caches and resets the globals, so no test sees another test's frames,
    // animations, bullet ids or HUD slot.
    reef::SpriteFrameCache::getInstance()->removeSpriteFrames();
    reef::AnimationCache::destroyInstance();
    GameClock::setSource({});
    SelfChairID = 0;
    SeatInfoPending = true;
    CatchMatchClosing = false;
    NextBulletId = 0;
    HudNodes[10] = nullptr;
    CBullet::resetEdgeMargins();
}

void WeaponFixture::stepActions(float seconds)
{
    // The 1e-4 slack stops float drift from adding a frame: 0.2 s gives six updates and 1 s gives
    // thirty.
    for (float done = 0.0f; done < seconds - 1e-4f; done += kFrameDt) {
        reef::Director::getInstance()->getActionManager()->update(kFrameDt);
    }
}

bool WeaponFixture::shows(const reef::Sprite* sprite, const std::string& name)
{
    reef::SpriteFrame* frame = reef::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    // A name missing from the cache gives false, so a null frame never reaches isFrameDisplayed.
    return frame != nullptr && sprite->isFrameDisplayed(frame);
}

}  // namespace weapon_test
