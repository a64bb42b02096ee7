// The start-up scenes against the local world's HTTP host: the loading scene hands over to the
// server-list fetch, whose replies fill the four globals or end start-up; the hot-update scene
// reaches the login scene, bounds its asset downloads by the user defaults, retries failed updates
// four times and ends start-up on fatal errors after showing its message for 4 s.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "2d/Label.h"
#include "StartupRun.h"
#include "director/Director.h"
#include "engine/extension/HotUpdateTestSupport.h"
#include "extension/AssetsManagerEx.h"
#include "extension/Downloader.h"
#include "extension/EventAssetsManagerEx.h"
#include "platform/UserDefault.h"
#include "ui/AssetsManagerExLoaderScene.h"
#include "ui/LoadingScene.h"
#include "ui/StartupFailure.h"
#include "ui/UpdateManager.h"

namespace {

// Frames of game time in the 4 s a fatal message stays (30 frames per second).
constexpr int kEndDelayFrames = 120;
// Frames drawn after a scene change that must not have happened yet.
constexpr int kSettleFrames = 5;

void setGlobals(const std::string& apk, const std::string& ipa, int32_t apkVersion, int32_t ipaVersion)
{
    ApkPackageUrl = apk;
    IpaPackageUrl = ipa;
    ApkPackageVersion = apkVersion;
    IpaPackageVersion = ipaVersion;
}

bool sceneIs(const char* name) { return StartupRun::sceneName() == name; }

std::string statusText()
{
    reef::Scene* scene = reef::Director::getInstance()->getRunningScene();
    auto* layer = scene ? dynamic_cast<AssetsManagerExLoaderScene*>(scene->getChildByName("mainLayer")) : nullptr;
    return layer && layer->getStatusLabel() ? layer->getStatusLabel()->getString() : std::string();
}

TEST(StartupServerList, RepliesFillTheGlobalsOrEndStartUp)
{
    struct Case {
        const char* name;
        const char* rules;  // replies of the host for the server list; "" = unreachable host
        bool goesOn;        // start-up reaches the hot update (and, with no manifest, the login scene)
        const char* apk;    // the globals afterwards
        const char* ipa;
        int32_t apkVersion;
        int32_t ipaVersion;
    };
    const char* kOld = "old";
    const Case cases[] = {
        {"four members", R"([{"path": "/down/plov.txt", "json": {"APK_2015": "a", "IPA_2015": "b",
            "APK_VERSION_2015": 3, "IPA_VERSION_2015": 4, "OTHER": 5}}])", true, "a", "b", 3, 4},
        {"members of other types", R"([{"path": "/down/plov.txt", "json": {"APK_2015": 7, "IPA_2015": "b",
            "APK_VERSION_2015": "3", "IPA_VERSION_2015": 4294967296}}])", true, kOld, "b", 1, 2},
        {"array", R"([{"path": "/down/plov.txt", "json": [1, 2]}])", true, kOld, kOld, 1, 2},
        {"plain text", R"([{"path": "/down/plov.txt", "body": "not json"}])", true, kOld, kOld, 1, 2},
        {"empty body", R"([{"path": "/down/plov.txt", "body": ""}])", true, kOld, kOld, 1, 2},
        {"404 goes on", R"([{"path": "/down/plov.txt", "fault": "404"}])", true, kOld, kOld, 1, 2},
        {"404 with an object is not read", R"([{"path": "/down/plov.txt", "status": 404,
            "json": {"APK_2015": "z"}}])", true, kOld, kOld, 1, 2},
        {"500 ends start-up", R"([{"path": "/down/plov.txt", "status": 500, "json": {"APK_2015": "z"}}])", false,
         kOld, kOld, 1, 2},
        {"redirect loop ends start-up", R"([{"path": "/down/plov.txt", "status": 302, "body": "moved"}])", false,
         kOld, kOld, 1, 2},
        {"unreachable host ends start-up", "", false, kOld, kOld, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartupRun run;
        if (*c.rules != '\0') {
            run.host().setRules(c.rules);
            ASSERT_TRUE(run.start());
        } else {
            run.pointAtClosedPort();
        }
        setGlobals(kOld, kOld, 1, 2);
        ASSERT_TRUE(run.runUntil(CLoadingScene::scene(), [] { return !sceneIs("CLoadingScene"); }));
        ASSERT_EQ(StartupRun::sceneName(), "UpdateManager");
        if (c.goesOn) {
            ASSERT_TRUE(run.runUntil([] { return sceneIs("LoginLayer"); }));
            EXPECT_TRUE(run.failures().empty());
            EXPECT_EQ(StartupFailure::exitStatus(), 0);
        } else {
            ASSERT_TRUE(run.runUntil([&run] { return !run.failures().empty(); }));
            EXPECT_EQ(run.failures().size(), 1u);
            EXPECT_EQ(StartupFailure::exitStatus(), StartupFailure::kExitStatus);
            run.runFrames(kSettleFrames);
            EXPECT_EQ(StartupRun::sceneName(), "UpdateManager");
        }
        EXPECT_EQ(ApkPackageUrl, c.apk);
        EXPECT_EQ(IpaPackageUrl, c.ipa);
        EXPECT_EQ(ApkPackageVersion, c.apkVersion);
        EXPECT_EQ(IpaPackageVersion, c.ipaVersion);
    }
}

TEST(StartupServerList, AReplyAfterTheSceneWasReplacedIsStillHandledSafely)
{
    StartupRun run;
    run.host().setRules(R"([{"path": "/down/plov.txt", "json": {"APK_2015": "late"}}])");
    ASSERT_TRUE(run.start());
    setGlobals("old", "old", 1, 2);
    // The request leaves with the layer's init; the layer's scene is gone before the reply comes.
    reef::Scene* serverList = UpdateManager::scene();
    ASSERT_TRUE(run.runUntil(serverList, [] { return true; }));
    reef::Scene* other = reef::Scene::create();
    other->setName("Other");
    ASSERT_TRUE(run.runUntil(other, [] { return ApkPackageUrl == "late"; }));
    run.runFrames(kSettleFrames);
    EXPECT_EQ(StartupRun::sceneName(), "Other");
    EXPECT_TRUE(run.failures().empty());
}

// A hot update published on the host: the app's manifest names the host's version file and manifest.
class StartupHotUpdate : public ::testing::Test {
protected:
    // The host's port is known once it runs: manifests are written after startHost().
    std::string manifest(const std::string& version, const std::string& assets)
    {
        return "{\"version\": \"" + version + "\", \"packageUrl\": \"" + _run.host().url("/hot/pkg") +
               "\", \"remoteManifestUrl\": \"" + _run.host().url("/hot/project.manifest") +
               "\", \"remoteVersionUrl\": \"" + _run.host().url("/hot/version.manifest") + "\", \"assets\": {" +
               assets + "}}";
    }

    // Version 1 in the app, version 2 on the host with one asset (the manifest gives no size).
    void publishUpdate(const std::string& content = "fish picture, version 2")
    {
        const std::string asset = "\"img/a.png\": {\"md5\": \"" + hotupdate_test::md5Hex(content) + "\"}";
        _run.host().addFile("hot/version.manifest", "{\"version\": \"2\"}");
        _run.host().addFile("hot/project.manifest", manifest("2", asset));
        _run.host().addFile("hot/pkg/img/a.png", content);
        _run.addAsset("vesk/project.manifest", manifest("1", ""));
    }

    void startHost() { ASSERT_TRUE(_run.start()); }

    // From the server-list scene to the hot-update scene with its update started.
    void startUpdate()
    {
        ASSERT_TRUE(_run.runUntil(UpdateManager::scene(), [] { return !sceneIs("UpdateManager"); }));
        // Counted from here: the hot-update scene of an earlier run may have counted a failure in
        // the frame that replaced it. This run's update starts a few frames later.
        UpdateFailCount = 0;
    }

    // Runs until the login scene or a failure; true for the login scene.
    bool reachesLogin()
    {
        EXPECT_TRUE(_run.runUntil([this] { return sceneIs("LoginLayer") || !_run.failures().empty(); }));
        return sceneIs("LoginLayer");
    }

    // Once ended() holds, the fatal message stays 4 s of game time, then start-up fails with it.
    void expectEndAfterFourSeconds(const std::string& message, const std::function<bool()>& ended)
    {
        ASSERT_TRUE(_run.runUntil(ended));
        EXPECT_EQ(statusText(), message);
        _run.runFrames(kEndDelayFrames - kSettleFrames);
        EXPECT_TRUE(_run.failures().empty());
        EXPECT_EQ(statusText(), message);
        _run.runFrames(2 * kSettleFrames);
        ASSERT_EQ(_run.failures().size(), 1u);
        EXPECT_EQ(_run.failures()[0], "hot update: " + message);
        EXPECT_EQ(StartupFailure::exitStatus(), StartupFailure::kExitStatus);
        EXPECT_TRUE(sceneIs("AssetsManagerExLoaderScene"));
    }

    StartupRun _run;
};

TEST_F(StartupHotUpdate, WithoutALocalManifestTheLoginSceneFollowsAtOnce)
{
    startHost();
    startUpdate();
    EXPECT_TRUE(reachesLogin());
}

TEST_F(StartupHotUpdate, UpToDateReachesTheLoginSceneWithoutProgress)
{
    startHost();
    _run.host().addFile("hot/version.manifest", "{\"version\": \"1\"}");
    _run.addAsset("vesk/project.manifest", manifest("1", ""));
    startUpdate();
    std::vector<std::string> texts;
    ASSERT_TRUE(_run.runUntil([&] {
        if (sceneIs("AssetsManagerExLoaderScene") && (texts.empty() || texts.back() != statusText())) {
            texts.push_back(statusText());
        }
        return sceneIs("LoginLayer") || !_run.failures().empty();
    }));
    EXPECT_TRUE(sceneIs("LoginLayer"));
    for (const std::string& text : texts) {
        EXPECT_TRUE(text.empty() || text == "version check ..." || text.rfind("Version file: ", 0) == 0) << text;
    }
}

TEST_F(StartupHotUpdate, AnUpdateDownloadsAndReachesTheLoginScene)
{
    startHost();
    publishUpdate();
    startUpdate();
    EXPECT_TRUE(reachesLogin());
    EXPECT_EQ(hotupdate_test::readFile(hotupdate_test::writableRoot() + "img/a.png"), "fish picture, version 2");
    EXPECT_EQ(UpdateFailCount, 0);
}

TEST_F(StartupHotUpdate, FailingTwiceThenSucceedingRetriesAndReachesTheLoginScene)
{
    // The downloader's range probe asks with HEAD; only the downloads fail.
    _run.host().setRules(R"([{"path": "/hot/pkg/img/a.png", "method": "GET", "fault": "404", "times": 2}])");
    startHost();
    publishUpdate();
    startUpdate();
    EXPECT_TRUE(reachesLogin());
    EXPECT_EQ(UpdateFailCount, 2);
    EXPECT_TRUE(hotupdate_test::fileExists(hotupdate_test::writableRoot() + "img/a.png"));
}

TEST_F(StartupHotUpdate, TheFifthFailedUpdateEndsStartUpAfterFourSeconds)
{
    _run.host().setRules(R"([{"path": "/hot/pkg/img/a.png", "fault": "404"}])");
    startHost();
    publishUpdate();
    startUpdate();
    // Four retries; the fifth failure sets the counter back to 0 and its message stays.
    ASSERT_TRUE(_run.runUntil([] { return UpdateFailCount == AssetsManagerExLoaderScene::kMaxUpdateRetries; }));
    expectEndAfterFourSeconds("Update failed. ", [] { return UpdateFailCount == 0; });
    EXPECT_EQ(UpdateFailCount, 0);
    // The failed asset's temporary file was kept for a resume until the update gave up; nothing of
    // the update stays: no saved download states naming the host, no version file, no folder made
    // for the asset.
    const std::string root = hotupdate_test::writableRoot();
    for (const char* left : {"img/a.png.temp", "img", "project.manifest.temp", "version.manifest"}) {
        EXPECT_FALSE(hotupdate_test::fileExists(root + left)) << left;
    }
}

struct BoundDefaults {
    const char* name;
    std::vector<std::pair<const char*, int>> defaults;  // user defaults set for the run
    const char* rules;                                  // the host's replies for the asset
    size_t assetBytes;
};

void PrintTo(const BoundDefaults& bound, std::ostream* out) { *out << bound.name; }

class StartupBoundDefaults : public StartupHotUpdate, public ::testing::WithParamInterface<BoundDefaults> {
protected:
    void TearDown() override
    {
        // The update is still retrying: it ends with its scene, so that nothing of it (its saved
        // download states) reaches the next run's folder.
        _run.runUntil(reef::Scene::create(), [] { return true; });
        _run.runFrames(1);
        for (const auto& entry : GetParam().defaults) {
            reef::UserDefault::getInstance()->deleteValueForKey(entry.first);
        }
    }
};

TEST_P(StartupBoundDefaults, TheUserDefaultsBoundTheAssetDownloads)
{
    // Each run's asset arrives whole under the engine's defaults; the user defaults make it fail.
    for (const auto& entry : GetParam().defaults) {
        reef::UserDefault::getInstance()->setIntegerForKey(entry.first, entry.second);
    }
    _run.host().setRules(GetParam().rules);
    startHost();
    publishUpdate(std::string(GetParam().assetBytes, 'f'));
    startUpdate();
    ASSERT_TRUE(_run.runUntil([this] { return UpdateFailCount == 1 || !_run.failures().empty() || sceneIs("LoginLayer"); }));
    EXPECT_EQ(UpdateFailCount, 1);
    EXPECT_FALSE(hotupdate_test::fileExists(hotupdate_test::writableRoot() + "img/a.png"));
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, StartupBoundDefaults,
    ::testing::Values(
        // 23 bytes against a cap of 10.
        BoundDefaults{"cap", {{AssetsManagerExLoaderScene::kMaxAssetBytesKey, 10}}, "[]", 23},
        // A byte every 0.3 s stays below the floor for the whole 1 s window (30 s by default).
        BoundDefaults{"window", {{AssetsManagerExLoaderScene::kFloorWindowKey, 1}},
                      R"([{"path": "/hot/pkg/img/a.png", "method": "GET", "fault": "trickle", "every": 0.3}])", 23},
        // 4 KiB/s passes the default floor of 256 B/s, not one of a megabyte a second.
        BoundDefaults{"floor", {{AssetsManagerExLoaderScene::kFloorBytesKey, 1000000},
                                {AssetsManagerExLoaderScene::kFloorWindowKey, 1}},
                      R"([{"path": "/hot/pkg/img/a.png", "method": "GET", "fault": "throttle", "rate": 4096}])", 16384}),
    [](const ::testing::TestParamInfo<BoundDefaults>& info) { return std::string(info.param.name); });

TEST(StartupBoundSettings, TheUserDefaultsAreReadAsRanges)
{
    // A stored text counts by its number, but an overflowing one never wraps into a tiny bound, and
    // a huge window never turns the floor off: each value is clamped to its range; zero, a negative
    // value or one that is not a number gives the default.
    using reef::extension::AssetsManagerEx;
    using reef::extension::Downloader;
    struct Stored {
        const char* text;     // set as a text when given
        double number = 0;    // else as a number
        bool whole = false;   // set as a whole number rather than a real
    };
    struct Case {
        const char* name;
        Stored cap, floor, window;  // a null text and 0: not set
        uint64_t maxAssetBytes;
        long floorBytesPerSecond, floorWindowSeconds;
    };
    const uint64_t defaultCap = AssetsManagerEx::kDefaultMaxAssetBytes;
    const long defaultFloor = Downloader::kDefaultAssetFloorBytesPerSecond;
    const long defaultWindow = Downloader::kDefaultAssetFloorWindowSeconds;
    const Case cases[] = {
        {"unset", {nullptr}, {nullptr}, {nullptr}, defaultCap, defaultFloor, defaultWindow},
        {"in range", {nullptr, 4096}, {nullptr, 1000}, {nullptr, 2}, 4096, 1000, 2},
        {"texts", {"4294967297"}, {"300"}, {"4294967297"}, AssetsManagerEx::kMaxMaxAssetBytes, 300,
         Downloader::kMaxAssetFloorWindowSeconds},
        {"huge", {nullptr, 1e30}, {nullptr, 1e30}, {nullptr, 1e30}, AssetsManagerEx::kMaxMaxAssetBytes,
         Downloader::kMaxAssetFloorBytesPerSecond, Downloader::kMaxAssetFloorWindowSeconds},
        {"largest", {"1073741824"}, {"1048576"}, {"600"}, 1073741824, 1048576, 600},
        {"one past", {"1073741825"}, {"1048577"}, {"601"}, 1073741824, 1048576, 600},
        {"below one", {nullptr, 0.25}, {nullptr, 0.5}, {nullptr, 0.75}, 1, 1, 1},
        {"negative", {nullptr, -5}, {"-1"}, {nullptr, -30}, defaultCap, defaultFloor, defaultWindow},
        {"no number", {"lots"}, {"nan"}, {""}, defaultCap, defaultFloor, defaultWindow},
        // Whole numbers read exactly, as texts or as whole numbers: through a float 67108863 would be
        // 67108864 and 1073741823 the largest, 1073741824.
        {"exact texts", {"67108863"}, {"1048575"}, {"599"}, 67108863, 1048575, 599},
        {"exact whole numbers", {nullptr, 67108863, true}, {nullptr, 1048575, true}, {nullptr, 599, true}, 67108863,
         1048575, 599},
        {"one below the largest", {"1073741823"}, {nullptr, 16777217, true}, {"+600"}, 1073741823, 1048576, 600},
        // A negative text never wraps into the range, however large.
        {"negative texts", {" -18446744073709551615"}, {" -18446744073709551586"}, {"-1e300"}, defaultCap,
         defaultFloor, defaultWindow},
    };
    reef::UserDefault* defaults = reef::UserDefault::getInstance();
    const char* keys[] = {AssetsManagerExLoaderScene::kMaxAssetBytesKey, AssetsManagerExLoaderScene::kFloorBytesKey,
                          AssetsManagerExLoaderScene::kFloorWindowKey};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Stored* stored[] = {&c.cap, &c.floor, &c.window};
        for (size_t i = 0; i < 3; ++i) {
            defaults->deleteValueForKey(keys[i]);
            if (stored[i]->text) {
                defaults->setStringForKey(keys[i], stored[i]->text);
            } else if (stored[i]->whole) {
                defaults->setIntegerForKey(keys[i], static_cast<int>(stored[i]->number));
            } else if (stored[i]->number != 0) {
                defaults->setFloatForKey(keys[i], static_cast<float>(stored[i]->number));
            }
        }
        const auto bounds = AssetsManagerExLoaderScene::downloadBoundsFrom(defaults);
        EXPECT_EQ(bounds.maxAssetBytes, c.maxAssetBytes);
        EXPECT_EQ(bounds.floorBytesPerSecond, c.floorBytesPerSecond);
        EXPECT_EQ(bounds.floorWindowSeconds, c.floorWindowSeconds);
    }
    for (const char* key : keys) {
        defaults->deleteValueForKey(key);
    }
    const auto none = AssetsManagerExLoaderScene::downloadBoundsFrom(nullptr);
    EXPECT_EQ(none.maxAssetBytes, defaultCap);
    EXPECT_EQ(none.floorBytesPerSecond, defaultFloor);
    EXPECT_EQ(none.floorWindowSeconds, defaultWindow);
}

class StartupManifestFault : public StartupHotUpdate, public ::testing::WithParamInterface<const char*> {};

TEST_P(StartupManifestFault, AManifestThatCannotBeFetchedEndsStartUpAfterFourSeconds)
{
    // Missing files, or files that trickle in a byte every 0.3 s for ever: the version file's and
    // the manifest's total time (shortened here from its minute) ends each fetch as a failure.
    const char* fault = GetParam();
    struct ShortBound {
        const int kept = reef::extension::Downloader::getDefaultFileTimeout();
        ShortBound() { reef::extension::Downloader::setDefaultFileTimeout(1); }
        ~ShortBound() { reef::extension::Downloader::setDefaultFileTimeout(kept); }
    } shortBound;
    _run.host().setRules(std::string(R"([{"path": "/hot/version.manifest", "fault": ")") + fault +
                         R"(", "every": 0.3}, {"path": "/hot/project.manifest", "fault": ")" + fault +
                         R"(", "every": 0.3}])");
    startHost();
    _run.addAsset("vesk/project.manifest", manifest("1", ""));
    startUpdate();
    const std::string message = "Fail to download manifest file, update skipped.";
    expectEndAfterFourSeconds(message, [&] { return statusText() == message; });
}

INSTANTIATE_TEST_SUITE_P(MissingOrTrickling, StartupManifestFault, ::testing::Values("404", "trickle"));

TEST(StartupStatusText, ProgressAndErrorEventsShowTheirText)
{
    using Code = reef::extension::EventAssetsManagerEx::EventCode;
    struct Case {
        Code code;
        float percent;
        const char* assetId;
        const char* message;
        const char* text;
    };
    const Case cases[] = {
        {Code::UPDATE_PROGRESS, 12.5f, "@version", "", "Version file: 12.50%"},
        {Code::UPDATE_PROGRESS, 50.0f, "@manifest", "", "Manifest file: 50.00%"},
        {Code::UPDATE_PROGRESS, 7.0f, "img/a.png", "", "img/a.png : 7.00%"},
        {Code::ERROR_UPDATING, 0.0f, "img/a.png", "Unable to download file", "Asset img/a.png : Unable to download file"},
        {Code::ERROR_DECOMPRESS, 0.0f, "", "Unable to unzip file", "Unable to unzip file"},
        {Code::ASSET_DOWNLOADED, 0.0f, "img/a.png", "", "Unable to unzip file"},  // unchanged
        {Code::NEW_VERSION_AVAILABLE, 0.0f, "", "", "Unable to unzip file"},       // unchanged
    };
    StartupRun run;
    AssetsManagerExLoaderScene* layer = AssetsManagerExLoaderScene::create();
    ASSERT_NE(layer, nullptr);
    layer->handleMessage(0.0f);
    ASSERT_NE(layer->getStatusLabel(), nullptr);
    for (const Case& c : cases) {
        reef::extension::EventAssetsManagerEx event("test", nullptr, c.code, c.percent, 0.0f, c.assetId, c.message);
        layer->onUpdateEvent(&event);
        EXPECT_EQ(layer->getStatusLabel()->getString(), c.text);
    }
}

}  // namespace
