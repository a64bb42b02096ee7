// The loading screen: what the lobby left in the caches is dropped as it enters, its own pictures
// stay; 0.1 s later the twelve pictures go to the texture cache's loader thread, each answer (a
// picture that cannot be loaded too) widens the bar by a eleventh of 350 points, and the twelfth
// hands over to the game scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "LobbyTestSupport.h"
#include "game/Longing.h"
#include "renderer/TextureCache.h"

namespace lobby_test {
namespace {

namespace fs = std::filesystem;
using handle_test::LogCapture;

constexpr const char* kGameFolder = "assets/tarpo/game";

// A copy of the pack's game folder, made of links, without the fish sheets' pictures; removed with
// the object.
class GameFolderWithoutSheets {
public:
    GameFolderWithoutSheets()
    {
        std::string pattern = (fs::temp_directory_path() / "reef-longing-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        _root = pattern;
        const fs::path source = fs::path(reef::test::assetPackDir()) / "Resources" / kGameFolder;
        for (const auto& entry : fs::recursive_directory_iterator(source)) {
            const fs::path target = fs::path(_root) / fs::relative(entry.path(), source);
            const std::string name = entry.path().filename().string();
            if (entry.is_directory()) {
                fs::create_directories(target);
            } else if (!(name.rfind("CathFish", 0) == 0 && entry.path().extension() == ".start")) {
                fs::create_symlink(entry.path(), target);
            }
        }
    }
    ~GameFolderWithoutSheets()
    {
        std::error_code ignored;
        fs::remove_all(_root, ignored);
    }
    const std::string& root() const { return _root; }

private:
    std::string _root;
};

class LongingTest : public LobbyTest {};

TEST_F(LongingTest, TwelvePicturesOnTheLoaderThreadWidenTheBarAndTheGameFollows)
{
    struct Case {
        const char* what;
        bool sheetsMissing;
    };
    const Case cases[] = {{"every picture there", false}, {"the six fish sheets missing", true}};
    // The loading screen follows a sit-down: the player is in the room, where the game plays on.
    kernel->SetInRoom(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolderWithoutSheets stripped;
        if (c.sheetsMissing) {
            ASSERT_FALSE(stripped.root().empty());
            std::vector<std::string> paths = reef::test::gameSearchPaths();
            std::replace(paths.begin(), paths.end(), std::string(kGameFolder), stripped.root() + "/");
            reef::FileUtils::getInstance()->setSearchPaths(paths);
        }
        // The lobby's sheet is in the cache, as the lobby leaves it.
        reef::SpriteFrameCache* sheets = reef::SpriteFrameCache::getInstance();
        sheets->addSpriteFramesWithFile("vesk/ui_btn.plist", "vesk/ui_btn.start");
        ASSERT_NE(sheets->getSpriteFrameByName("ui_btn.png"), nullptr);
        reef::TextureCache* textures = reef::TextureCache::getInstance();

        reef::Scene* scene = Longing::scene();
        Longing* loading = nullptr;
        for (reef::Node* child : scene->getChildren()) {
            loading = loading != nullptr ? loading : dynamic_cast<Longing*>(child);
        }
        ASSERT_NE(loading, nullptr);
        reef::test::drawFrame(scene);
        EXPECT_EQ(sheets->getSpriteFrameByName("ui_btn.png"), nullptr);
        for (reef::Node* child : loading->getChildren()) {
            auto* sprite = dynamic_cast<reef::Sprite*>(child);
            ASSERT_NE(sprite, nullptr);
            EXPECT_NE(sprite->getTexture(), nullptr) << child->getName();
        }
        reef::Sprite* fill = loading->getProgressFill();
        ASSERT_EQ(fill, loading->getChildByName("Loading_t"));
        EXPECT_EQ(fill->getPosition(), reef::Vec2(465.0f, 349.0f));
        EXPECT_EQ(fill->getTextureRect().size.width, 0.0f);

        // Nothing is queued before 0.1 s (counted from the first frame); then all twelve go to the
        // loader thread.
        frame(0.0f);
        frame(0.05f);
        EXPECT_EQ(textures->getPendingCount(), 0);
        frame(0.06f);
        EXPECT_TRUE(textures->isLoaderRunning());
        EXPECT_EQ(textures->getPendingCount() + loading->getLoadedCount(), 12);

        // One answer per scheduler step at most, each widening the bar.
        std::vector<float> widths;
        reef::Scheduler* scheduler = reef::Director::getInstance()->getScheduler();
        for (int step = 0; step < 5000 && loading->getLoadedCount() < 12; ++step) {
            const int before = loading->getLoadedCount();
            scheduler->update(0.0f);
            ASSERT_LE(loading->getLoadedCount() - before, 1);
            if (loading->getLoadedCount() > before) {
                widths.push_back(fill->getTextureRect().size.width);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        ASSERT_EQ(widths.size(), 12u);
        for (int n = 1; n <= 11; ++n) {
            EXPECT_FLOAT_EQ(widths[n - 1], static_cast<float>(n) / 11.0f * 350.0f) << "after " << n;
            EXPECT_EQ(fill->getTextureRect().size.height, 24.0f);
        }
        EXPECT_NEAR(widths[5], 190.9f, 0.01f);
        EXPECT_FLOAT_EQ(widths[10], 350.0f);
        EXPECT_EQ(LogCapture::count("curReloadImgNum = 12"), 1u);
        EXPECT_EQ(LogCapture::count("TextureCache: could not decode"), c.sheetsMissing ? 6u : 0u);
        reef::test::drawFrame();
        EXPECT_NE(runningGame(), nullptr);

        LogCapture::lines().clear();
        reef::test::useAssetPack();
    }
}

TEST_F(LongingTest, AnswersArrivingAfterTheScreenWasReplacedCallNothing)
{
    reef::TextureCache* textures = reef::TextureCache::getInstance();
    reef::Scene* scene = Longing::scene();
    reef::test::drawFrame(scene);
    frame(0.0f);
    frame(0.11f);
    ASSERT_GT(textures->getPendingCount(), 0) << "pictures are queued";
    // The loader has a picture ready for the poll (it decodes no further until the poll took it), so
    // every run meets the same state however fast the loader thread is: the frame that replaces the
    // screen runs the scheduler before the scene changes and hands that picture to the layer, which
    // is still the running one then.
    for (int waited = 0; waited < 20000 && !textures->isLoaderIdle(); ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(textures->isLoaderIdle());
    // Another screen takes over: the loading layer goes.
    reef::Scene* other = reef::Scene::create();
    other->setName("other");
    reef::test::drawFrame(other);
    reef::test::drawFrame();
    ASSERT_EQ(runningSceneName(), "other");
    // A frame hands over one picture at most: most of the twelve are still to come, to a layer gone.
    ASSERT_GT(textures->getPendingCount(), 0);
    const size_t answered = LogCapture::count("curReloadImgNum");
    ASSERT_TRUE(frames([&] { return textures->getPendingCount() == 0; }));
    EXPECT_EQ(LogCapture::count("curReloadImgNum"), answered) << "no answer reached the gone layer";
    EXPECT_EQ(runningSceneName(), "other") << "and no game scene followed";
}

}  // namespace
}  // namespace lobby_test
