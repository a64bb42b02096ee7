// The placeholder asset pack, loaded the way the game loads it: every name of the pack's list is
// found through the game's six search folders, every picture decodes through the unscrambler,
// every sheet gives its frames, every digit strip makes an atlas label, the catch-effect armature
// plays its movements, every sound plays through the audio engine, and nothing asked for is
// missing.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "2d/LabelAtlas.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "armature/Armature.h"
#include "armature/ArmatureAnimation.h"
#include "armature/ArmatureDataManager.h"
#include "armature/Bone.h"
#include "armature/DisplayManager.h"
#include "audio/SimpleAudioEngine.h"
#include "extension/Manifest.h"
#include "engine/audio/AudioTestSupport.h"
#include "handle/GameAssetConstants.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/AssetPack.h"
#include "support/HeadlessDirector.h"

namespace {

using reef::FileUtils;

// One line of the pack's index: the kind, then the name and the details the generator wrote.
struct Row {
    // The first tab field of an index line. rowsOf filters on it, and the tests use the kinds
    // search, sheet, frame, picture, digits, armature, sound and manifest.
    std::string kind;
    // The fields after the kind. For most kinds fields[0] is the file name. A sheet row holds its
    // plist and texture, and a frame row holds its sheet, frame name, width and height.
    std::vector<std::string> fields;
    const std::string& name() const { return fields.at(0); }
    // std::stoi throws on a field that is not a number, and at() throws when the row is too short.
    // A malformed row therefore ends the test with an exception instead of reading past the
    // fields.
    int number(size_t i) const { return std::stoi(fields.at(i)); }
};

// Splits on tabs only; spaces stay inside fields, so names such as "gold0 (3).png" survive.
std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string field;
    // Two tabs in a row give an empty field, but a trailing tab gives none: "a\t\tb" gives {"a",
    // "", "b"}, while "a\tb\t" gives {"a", "b"}.
    while (std::getline(in, field, '\t')) {
        out.push_back(field);
    }
    return out;
}

std::vector<Row> readIndex()
{
    std::vector<Row> rows;
    // A missing or unreadable index simply yields no rows; SetUp then fails every test with "no
    // pack index".
    std::ifstream in(reef::test::assetPackDir() + "/index.tsv");
    std::string line;
    while (std::getline(in, line)) {
        // Blank lines and lines starting with '#' are comments of the index. A line holding only
        // spaces is not skipped and becomes a row.
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::vector<std::string> fields = splitTabs(line);
        // A non-empty line always gives at least one field, so front() is defined. A line holding
        // only a kind gets empty fields, and name() on it throws.
        Row row{fields.front(), std::vector<std::string>(fields.begin() + 1, fields.end())};
        rows.push_back(row);
    }
    return rows;
}

std::vector<Row> rowsOf(const std::vector<Row>& rows, const std::string& kind)
{
    std::vector<Row> out;
    // Keeps the index order, so failures are reported in the order the pack lists them.
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(out), [&](const Row& r) { return r.kind == kind; });
    return out;
}

// The name with its "%d" marker replaced by the number.
std::string formatted(const std::string& format, int value)
{
    std::string name = format;
    const size_t marker = name.find("%d");
    // Only the first "%d" is replaced, and a format without one comes back unchanged:
    // ("fish3_d%d.png", 4) gives "fish3_d4.png".
    return marker == std::string::npos ? name : name.replace(marker, 2, std::to_string(value));
}

// Every sprite-frame name of the fish game: fish swim and death runs by kind, the boss fish,
// bullets, nets, coins, cannon parts, the catch match, the award tray, the bonus games and the
// background change.
std::vector<std::string> fishGameFrameNames()
{
    struct Run {
        std::string format;
        int first;
        int last;
    };
    // Swim and death frame counts by kind 0..16; kind 13 draws with kind 14's frames.
    const int swim[] = {10, 15, 10, 24, 7, 7, 9, 10, 7, 12, 12, 12, 10, 7, 7, 8, 8};
    const int death[] = {4, 4, 4, 4, 4, 4, 4, 10, 7, 5, 4, 4, 4, 10, 10, 7, 6};
    std::vector<Run> runs;
    for (int kind = 0; kind <= 16; ++kind) {
        // Kind 13 is named fish14, so fish14's runs are listed twice. The duplicates only repeat
        // the same non-null check.
        const std::string shown = "fish" + std::to_string(kind == 13 ? 14 : kind);
        runs.push_back({shown + "_%d.png", 1, swim[kind]});
        runs.push_back({shown + "_d%d.png", 1, death[kind]});
    }
    // Each run is inclusive at both ends: {"fish%d_1.png", 17, 21} names fish17_1.png through
    // fish21_1.png, and {"tm%d.png", 0, 0} names only tm0.png.
    const Run fixed[] = {
        {"fish22_%d.png", 1, 9}, {"fish22_d%d.png", 1, 8}, {"fish32_%d.png", 1, 11}, {"fish32_d%d.png", 1, 4},
        {"fish%d_1.png", 17, 21}, {"fish17_act%d.png", 1, 6}, {"fish18_act%d.png", 1, 7},
        {"Radiance_%d.png", 0, 11}, {"HGS_big_injured_%d.png", 0, 6}, {"HGS_injured_%d.png", 0, 6},
        {"HGS_font_%d.png", 0, 4}, {"tm%d.png", 0, 0},
        {"bullet0 (%d).png", 1, 16}, {"Laser (%d).png", 1, 28}, {"LaserOver (%d).png", 1, 8},
        {"sunFlowerBullet (%d).png", 1, 4}, {"sunFlowerBulletOver (%d).png", 1, 15},
        {"SuperBullet (%d).png", 1, 3}, {"Ring%d.png", 1, 1},
        {"gold0 (%d).png", 1, 11}, {"gold1 (%d).png", 1, 11}, {"gold2 (%d).png", 1, 11},
        {"gold3 (%d).png", 1, 11}, {"gold4 (%d).png", 1, 11},
        {"SpecCannonEffect (%d).png", 1, 5}, {"LaserReady (%d).png", 1, 10}, {"cannon%d.png", 0, 10},
        {"SuperCannon%d.png", 0, 1}, {"money%d.png", 1, 1}, {"enhance%d.png", 0, 1}, {"add_%d.png", 0, 1},
        {"SmallGameSign%d.png", 0, 4}, {"CatchMatch_%d.png", 0, 2}, {"CatchMatchNum%d.png", 0, 3},
        {"CatchMatch%d.png", 0, 1}, {"ColorCircle (%d).png", 1, 5}, {"CongratulationBack%d.png", 0, 1},
        {"CongratulationStar%d.png", 0, 2},
        {"FreeGameReady%d.png", 0, 2}, {"CrabsReady%d.png", 0, 4}, {"CrabsStart_%d.png", 1, 13},
        {"CrabsOpen%d.png", 0, 3}, {"StarFishReady (%d).png", 1, 4}, {"StarFishStart_%d.png", 1, 11},
        {"ShellsReady_%d.png", 1, 19}, {"ShellsStart_%d.png", 1, 1}, {"JellyFishReady_%d.png", 1, 7},
        {"JellyFishStart_%d.png", 1, 20}, {"wave_%d.png", 1, 5}, {"Boat_%d.png", 1, 5},
    };
    runs.insert(runs.end(), std::begin(fixed), std::end(fixed));
    // Names with no number, checked as they stand.
    std::vector<std::string> names = {"Bottom0_1-5.png", "Bottom0_6-8.png", "Bottom0_9-10.png", "Power.png",
                                      "CrabsTitle.png", "ShellsTitle.png", "JellyFishTitle.png"};
    for (const Run& run : runs) {
        for (int n = run.first; n <= run.last; ++n) {
            names.push_back(formatted(run.format, n));
        }
    }
    return names;
}

class AssetPackTest : public ::testing::Test {
protected:
    // The index is read once for the whole suite, and every test filters the same rows.
    static void SetUpTestSuite() { s_rows = readIndex(); }

    void SetUp() override
    {
        // A fatal assertion here stops the test body from running.
        ASSERT_TRUE(reef::test::useAssetPack()) << "no pack in " << reef::test::assetPackDir();
        ASSERT_FALSE(s_rows.empty()) << "no pack index in " << reef::test::assetPackDir();
        files = FileUtils::getInstance();
    }

    // Every test ends with nothing asked for that the pack lacks.
    void TearDown() override { EXPECT_EQ(files->getMissingFilenames(), std::vector<std::string>{}); }

    // Tests that create textures, labels or armatures skip themselves without a headless director.
    static bool hasGl() { return reef::test::headlessDirector() != nullptr; }

    static std::vector<Row> s_rows;
    FileUtils* files = nullptr;
};

std::vector<Row> AssetPackTest::s_rows;

}  // namespace

TEST_F(AssetPackTest, EveryNameIsFoundThroughTheGameSearchFoldersInItsOwnFolder)
{
    // The index carries exactly one search row, and its folders must equal the game's list in
    // order.
    const std::vector<Row> search = rowsOf(s_rows, "search");
    ASSERT_EQ(search.size(), 1u);
    EXPECT_EQ(search[0].fields, reef::test::gameSearchPaths()) << "the list's search folders are the game's";

    // Which folder holds a name: ui/, particle/, scene/, effect/ and music/ have their own.
    const std::vector<std::pair<std::string, std::string>> routes = {
        {"vesk/ui/", "assets/tarpo/ui/"},         {"vesk/particle/", "assets/tarpo/partcle/"},
        {"vesk/scene/", "assets/tarpo/scene/"},   {"vesk/effect/", "assets/tarpo/effect/"},
        {"vesk/music/", "assets/tarpo/music/"},
    };
    const std::string resources = reef::test::assetPackDir() + "/Resources/";
    size_t names = 0;
    for (const Row& row : s_rows) {
        std::vector<std::string> wanted;
        // A sheet row names two files, its plist and its texture. Frame rows are skipped because
        // they name frames inside a sheet rather than files, and the search row names folders.
        if (row.kind == "sheet") {
            wanted = {row.fields.at(0), row.fields.at(1)};
        } else if (row.kind != "search" && row.kind != "frame") {
            wanted = {row.name()};
        }
        for (const std::string& name : wanted) {
            std::string folder = "assets/tarpo/game/";
            // The five prefixes are disjoint, so at most one route matches. For example,
            // "vesk/ui/x.png" must resolve to resources + "assets/tarpo/ui/vesk/ui/x.png", and
            // every other name must resolve under assets/tarpo/game/.
            for (const auto& route : routes) {
                if (name.compare(0, route.first.size(), route.first) == 0) {
                    folder = route.second;
                }
            }
            EXPECT_EQ(files->fullPathForFilename(name), resources + folder + name) << row.kind << " " << name;
            ++names;
        }
    }
    // A lower bound on the names checked, so an index cut nearly empty cannot pass by checking
    // nothing.
    EXPECT_GT(names, 250u);
}

TEST_F(AssetPackTest, TheSharedSoundListsAreInThePack)
{
    std::set<std::string> sounds;
    for (const Row& row : rowsOf(s_rows, "sound")) {
        sounds.insert(row.name());
    }
    for (const std::string& music : kMusicFiles) {
        EXPECT_EQ(sounds.count(music), 1u) << music;
    }
    for (const std::string& effect : kEffectFiles) {
        EXPECT_EQ(sounds.count(effect), 1u) << effect;
    }
    // With every listed name present once, an equal size leaves no room for a sound outside the
    // two lists, unless the lists share a name.
    EXPECT_EQ(sounds.size(), static_cast<size_t>(kMusicFileCount + kEffectFileCount));
}

TEST_F(AssetPackTest, TheBuiltInManifestMatchesWhatTheWorldHostPublishes)
{
    using reef::extension::Manifest;
    const std::vector<Row> manifests = rowsOf(s_rows, "manifest");
    ASSERT_EQ(manifests.size(), 1u);
    EXPECT_EQ(manifests[0].name(), std::string(kAssetPrefix) + "project.manifest");

    Manifest* local = new Manifest(manifests[0].name());
    ASSERT_TRUE(local->isLoaded());
    const std::string base = local->getPackageUrl();
    EXPECT_EQ(base.compare(0, 7, "http://"), 0) << base;
    EXPECT_EQ(local->getVersionFileUrl(), base + "version.manifest");
    EXPECT_EQ(local->getManifestFileUrl(), base + "project.manifest");

    // The files the host serves under the URLs' path: same version, nothing to download.
    const std::string published = reef::test::assetPackDir() + "/world-http/hotupdate/";
    // Ties the URLs' path to the folder read below. Without this check, the published files could
    // match while the URLs point elsewhere.
    ASSERT_EQ(base.substr(base.size() - std::string("/hotupdate/").size()), "/hotupdate/");
    Manifest* version = new Manifest();
    version->parseVersionFile(published + "version.manifest");
    Manifest* remote = new Manifest(published + "project.manifest");
    ASSERT_TRUE(version->isVersionLoaded());
    ASSERT_TRUE(remote->isLoaded());
    EXPECT_TRUE(local->versionEquals(version));
    EXPECT_TRUE(local->versionEquals(remote));
    // An empty difference means an update check against the host would download nothing.
    EXPECT_TRUE(local->diffAssets(remote).empty());
    local->release();
    version->release();
    remote->release();
}

TEST_F(AssetPackTest, EveryPictureDecodesThroughTheUnscramblerAtItsSize)
{
    if (!hasGl()) {
        GTEST_SKIP() << "no headless GL context";
    }
    reef::TextureCache* cache = reef::TextureCache::getInstance();
    for (const Row& row : rowsOf(s_rows, "picture")) {
        // fields[1] and fields[2] hold the expected width and height in pixels.
        reef::Texture2D* texture = cache->addImage(row.name());
        ASSERT_NE(texture, nullptr) << row.name();
        EXPECT_EQ(texture->getPixelsWide(), row.number(1)) << row.name();
        EXPECT_EQ(texture->getPixelsHigh(), row.number(2)) << row.name();
        // Each texture is removed right away, so the cache does not hold every picture at once.
        cache->removeTexture(texture);
    }
}

TEST_F(AssetPackTest, EverySheetGivesEveryFrameTheGameNames)
{
    if (!hasGl()) {
        GTEST_SKIP() << "no headless GL context";
    }
    reef::SpriteFrameCache* frames = reef::SpriteFrameCache::getInstance();
    std::map<std::string, int> framesPerSheet;
    for (const Row& sheet : rowsOf(s_rows, "sheet")) {
        frames->addSpriteFramesWithFile(sheet.fields.at(0), sheet.fields.at(1));
        EXPECT_TRUE(frames->isSpriteFramesWithFileLoaded(sheet.fields.at(0))) << sheet.fields.at(0);
    }
    for (const Row& row : rowsOf(s_rows, "frame")) {
        const std::string& frameName = row.fields.at(1);
        reef::SpriteFrame* frame = frames->getSpriteFrameByName(frameName);
        // A frame row holds its sheet, frame name, width and height. The sizes are compared
        // against the frame's original size, not its trimmed one.
        ASSERT_NE(frame, nullptr) << frameName << " of " << row.fields.at(0);
        EXPECT_FLOAT_EQ(frame->getOriginalSize().width, static_cast<float>(row.number(2))) << frameName;
        EXPECT_FLOAT_EQ(frame->getOriginalSize().height, static_cast<float>(row.number(3))) << frameName;
        ++framesPerSheet[row.fields.at(0)];
    }
    // The frame runs the fish game builds by number, written out here from the game's tables
    // rather than from the pack's list, so that a run cut short in the list shows.
    for (const std::string& name : fishGameFrameNames()) {
        EXPECT_NE(frames->getSpriteFrameByName(name), nullptr) << name;
    }
    // operator[] yields 0 for a sheet with no frame rows, so a missing sheet fails here rather
    // than throwing.
    EXPECT_GE(framesPerSheet["vesk/CathFish4.plist"], 55) << "the coins share sheet 4 with the coin batch node";
    // Clearing both caches keeps later tests from finding these frames already loaded.
    frames->removeSpriteFrames();
    reef::TextureCache::getInstance()->removeAllTextures();
}

TEST_F(AssetPackTest, EveryDigitStripMakesAnAtlasLabelOfItsCells)
{
    if (!hasGl()) {
        GTEST_SKIP() << "no headless GL context";
    }
    for (const Row& row : rowsOf(s_rows, "digits")) {
        const int cellW = row.number(1);
        const int cellH = row.number(2);
        const std::string& chars = row.fields.at(3);
        reef::LabelAtlas* label = reef::LabelAtlas::create(chars, row.name(), cellW, cellH, '0');
        ASSERT_NE(label, nullptr) << row.name();
        EXPECT_EQ(label->getItemsPerRow(), static_cast<int>(chars.size())) << row.name();
        EXPECT_EQ(label->getItemsPerColumn(), 1) << row.name();
        // The label is one row of cells, as wide as its text. For example, cells 20 wide with
        // chars "0123456789" give 200.
        EXPECT_FLOAT_EQ(label->getContentSize().width, static_cast<float>(cellW * chars.size())) << row.name();
        EXPECT_FLOAT_EQ(label->getContentSize().height, static_cast<float>(cellH)) << row.name();
    }
    reef::TextureCache::getInstance()->removeAllTextures();
}

TEST_F(AssetPackTest, TheCatchEffectArmaturePlaysEachMovementToItsEnd)
{
    if (!hasGl()) {
        GTEST_SKIP() << "no headless GL context";
    }
    const std::vector<Row> armatures = rowsOf(s_rows, "armature");
    ASSERT_EQ(armatures.size(), 1u);
    const Row& row = armatures[0];
    EXPECT_EQ(row.name(), "vesk/particle/NewAnimation.ArmatureJson");
    armature::ArmatureDataManager* registry = armature::ArmatureDataManager::getInstance();
    registry->addArmatureFileInfo(row.fields.at(1), row.fields.at(2), row.name());

    std::stringstream movementList(row.fields.at(4));
    std::vector<std::string> movements;
    // The movement list in fields[4] is comma-separated, with no spaces trimmed.
    for (std::string m; std::getline(movementList, m, ',');) {
        movements.push_back(m);
    }
    // The game plays "1" for a bomb's burst and "6" where the super bullet hits.
    EXPECT_NE(std::find(movements.begin(), movements.end(), kDigitTexts[0]), movements.end());
    EXPECT_NE(std::find(movements.begin(), movements.end(), kDigitTexts[5]), movements.end());

    constexpr float kFrameSeconds = 1.0f / 30.0f;
    // Each movement gets at most 300 steps of 1/30 s, that is 10 s of animation time at 0.6 speed,
    // before it counts as not completing.
    constexpr int kFrameLimit = 300;
    for (const std::string& movement : movements) {
        armature::Armature* effect = armature::Armature::create(row.fields.at(3));
        ASSERT_NE(effect, nullptr);
        bool completed = false;
        effect->getAnimation()->setMovementEventCallback(
            [&](armature::Armature*, armature::MovementEventType type, const std::string& name) {
                // The callback also fires for other events and movements. Only this movement's
                // COMPLETE sets the flag, and the || keeps it set once seen.
                completed = completed || (type == armature::MovementEventType::COMPLETE && name == movement);
            });
        effect->getAnimation()->setSpeedScale(0.6f);
        effect->getAnimation()->play(movement, 0, 0);
        armature::Bone* bone = effect->getBone("burst");
        ASSERT_NE(bone, nullptr);
        std::set<int> shown;
        // The loop stops on the step that completes the movement.
        for (int frame = 0; frame < kFrameLimit && !completed; ++frame) {
            effect->update(kFrameSeconds);
            // The display index of the "burst" bone is recorded each step. Two or more distinct
            // values mean the bone switched pictures during the movement.
            shown.insert(bone->getDisplayManager()->getCurrentDisplayIndex());
        }
        EXPECT_TRUE(completed) << "movement " << movement << " did not complete";
        EXPECT_GT(shown.size(), 1u) << "movement " << movement << " shows more than one picture";
    }
    registry->removeArmatureFileInfo(row.name());
    registry->removeTextureData(row.fields.at(1));
    // Both the file info and the texture data are removed before the manager is destroyed, and the
    // frame and texture caches are then cleared, so later tests start empty.
    armature::ArmatureDataManager::destroyInstance();
    reef::SpriteFrameCache::getInstance()->removeSpriteFrames();
    reef::TextureCache::getInstance()->removeAllTextures();
}

TEST_F(AssetPackTest, EverySoundPlaysThroughTheAudioEngine)
{
    // The index into kEffectFiles of the sound that the device check below waits for.
    constexpr int kWaveEffect = 17;
    audio::SimpleAudioEngine* engine = audio::SimpleAudioEngine::getInstance();
    ASSERT_NE(engine, nullptr);
    Row probe;
    for (const Row& row : rowsOf(s_rows, "sound")) {
        // Music rows go through background music, and the continue keeps them from becoming the
        // probe.
        if (row.name().find("/music/") != std::string::npos) {
            engine->playBackgroundMusic(row.name().c_str(), false);
            EXPECT_TRUE(engine->isBackgroundMusicPlaying()) << row.name();
            engine->stopBackgroundMusic();
            continue;
        }
        const unsigned int id = engine->playEffect(row.name().c_str());
        EXPECT_NE(id, audio::SimpleAudioEngine::kEffectLoadFailed) << row.name();
        engine->stopEffect(id);
        // Unloading each effect after playing it keeps the loaded effects from piling up over the
        // list.
        engine->unloadEffect(row.name().c_str());
        if (row.name() == kEffectFiles[kWaveEffect]) {
            probe = row;
        }
    }
    // A default Row has no fields, so an empty probe means the wave sound never appeared among the
    // sound rows.
    ASSERT_FALSE(probe.fields.empty()) << "the wave sound " << kEffectFiles[kWaveEffect];

    // The wave sound (the longest effect) reaches the device: wait, bounded, until the wave driver
    // has written more than the tone's length, then close the device, which completes the file.
    // The file already holds what the device wrote while the other sounds played (more on a busy
    // machine), so the wait counts from its size when the wave starts.
    const std::string output = audiotest::waveOutputPath();
    std::error_code ignored;
    // The error_code overload does not throw: on error it sets ignored and returns (uintmax_t)-1,
    // so the size is reset to 0 here.
    uintmax_t writtenBefore = std::filesystem::file_size(output, ignored);
    if (ignored) {
        writtenBefore = 0;  // the device has not written its file yet
    }
    engine->playEffect(probe.name().c_str());
    constexpr int kPollMilliseconds = 20;
    constexpr int kPollLimit = 500;
    // The tone's length and a quarter second more, in 16-bit stereo at 44.1 kHz.
    const uintmax_t kEnoughBytes = static_cast<uintmax_t>((std::stod(probe.fields.at(2)) / 1000.0 + 0.25) * 44100 * 4);
    // Polling is bounded at 500 × 20 ms, about 10 s. It ends early once enough bytes are written,
    // and reads that fail keep it polling.
    for (int i = 0; i < kPollLimit; ++i) {
        const uintmax_t written = std::filesystem::file_size(output, ignored);
        if (!ignored && written > writtenBefore + kEnoughBytes) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMilliseconds));
    }
    audio::SimpleAudioEngine::end();
    // fields[1] is passed to toneLevel, and the file's measured level for it must exceed 0.1.
    EXPECT_GT(audiotest::toneLevel(output, std::stod(probe.fields.at(1))), 0.1) << probe.name();
}
