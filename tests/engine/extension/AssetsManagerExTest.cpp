/*
 * Runs AssetsManagerEx hot-update scenarios end to end against a local WorldHttpHost, with a fresh
 * bundle folder and a fresh storage folder for each test. The fixture publishes a version on the
 * host (version file, manifest, asset files) and writes the built-in manifest. It then creates the
 * manager with a listener that records every event into _seen, and pumps the director's scheduler
 * until an event code that ends a step arrives. Events are reduced to milestone strings such as
 * "3", "5file", "6:key" or "8" for comparison. Host rules inject 404s, cut connections, floods and
 * redirects, and the host's request log shows which files and ranges were fetched.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <curl/curl.h>

#include "2d/EventDispatcher.h"
#include "HotUpdateTestSupport.h"
#include "base/AutoreleasePool.h"
#include "base/Scheduler.h"
#include "director/Director.h"
#include "engine/network/WorldHttpHost.h"
#include "extension/AssetsManagerEx.h"
#include "extension/EventAssetsManagerEx.h"
#include "extension/EventListenerAssetsManagerEx.h"
#include "platform/FileUtils.h"

using reef::extension::AssetsManagerEx;
using reef::extension::EventAssetsManagerEx;
using reef::extension::EventListenerAssetsManagerEx;
using Code = EventAssetsManagerEx::EventCode;
using namespace hotupdate_test;

namespace {

// One asset, serving as both a manifest entry and a host file: manifestJson writes its key, md5,
// optional path, compressed flag and size, and publish serves its content under the path, or under
// the key when the path is empty.
struct AssetSpec {
    AssetSpec(std::string k, std::string c, bool packed = false, std::string p = "", std::string m = "")
        : key(std::move(k)), content(std::move(c)), compressed(packed), path(std::move(p)), md5(std::move(m))
    {
    }
    std::string key;
    std::string content;
    bool compressed = false;
    std::string path;  // "" = the key
    std::string md5;   // "" = the content's real MD5
    int64_t size = reef::extension::Manifest::kSizeNotGiven;  // the manifest's "size", when given
};

// The fields of one event, copied in the listener so tests can inspect the whole sequence after
// the step settles.
struct Seen {
    Code code;
    std::string assetId;
    std::string message;
    float percent;
    float filePercent;
    int curle;
};

class AssetsManagerScenario : public ::testing::Test {
protected:
    // Search paths are saved and replaced by the bundle alone, so built-in files resolve there.
    // FileUtils is a shared singleton, so TearDown must restore them.
    void SetUp() override
    {
        _bundle = freshFolder("bundle");
        _storage = freshFolder("storage");
        _files = reef::FileUtils::getInstance();
        _savedSearchPaths = _files->getSearchPaths();
        _files->setSearchPaths({_bundle});
        _scheduler = reef::Director::getInstance()->getScheduler();
        // The director turns its dispatcher on with the GL view, which these tests do without.
        reef::Director::getInstance()->getEventDispatcher()->setEnabled(true);
    }

    void TearDown() override
    {
        // The manager goes first, so no event reaches the listener after the test body has
        // finished.
        dropManager();
        _files->setSearchPaths(_savedSearchPaths);
    }

    void dropManager()
    {
        // The listener is removed before the manager is released, so its lambda, which captures
        // this, no longer runs.
        if (_listener) {
            reef::Director::getInstance()->getEventDispatcher()->removeEventListener(_listener);
            _listener = nullptr;
        }
        if (_manager) {
            _manager->release();
            _manager = nullptr;
        }
        // Lets transfer threads that are still winding down finish.
        pumpUntil(_scheduler, [] { return false; }, 50);
    }

    // The base URL that asset paths are appended to; publish serves the files under hot/pkg/ to
    // match it.
    std::string packageUrl() const { return _host.url("/hot/pkg"); }

    // A manifest text naming the host's version file and manifest.
    std::string manifestJson(const std::string& version, const std::vector<AssetSpec>& assets,
                             const std::string& extra = "", bool withVersionFile = true) const
    {
        // Key order and whitespace are fixed, so a cached manifest can be compared byte for byte
        // with this same text.
        std::string json = "{\n  \"version\": \"" + version + "\",\n  \"packageUrl\": \"" + packageUrl() +
                           "\",\n  \"remoteManifestUrl\": \"" + _host.url("/hot/project.manifest") + "\",\n";
        if (withVersionFile) {
            json += "  \"remoteVersionUrl\": \"" + _host.url("/hot/version.manifest") + "\",\n";
        }
        // Extra text goes in raw ahead of "assets", so callers must end it with a comma and
        // newline.
        json += extra;
        json += "  \"assets\": {";
        for (size_t i = 0; i < assets.size(); ++i) {
            const AssetSpec& a = assets[i];
            // The first entry starts on a new line; each later one is preceded by a comma.
            json += (i ? ",\n" : "\n");
            json += "    \"" + a.key + "\": {\"md5\": \"" + (a.md5.empty() ? md5Hex(a.content) : a.md5) + "\"";
            if (!a.path.empty()) {
                json += ", \"path\": \"" + a.path + "\"";
            }
            if (a.compressed) {
                json += ", \"compressed\": true";
            }
            // "size" is written only when a test set one, so most entries leave the manager
            // without a given size.
            if (a.size != reef::extension::Manifest::kSizeNotGiven) {
                json += ", \"size\": " + std::to_string(a.size);
            }
            json += "}";
        }
        json += "\n  }\n}\n";
        return json;
    }

    // Publishes a version on the host: its version file, its manifest and its asset files.
    void publish(const std::string& version, const std::vector<AssetSpec>& assets, const std::string& extra = "")
    {
        _host.addFile("hot/version.manifest", "{\"version\": \"" + version + "\"}");
        _host.addFile("hot/project.manifest", manifestJson(version, assets, extra));
        for (const AssetSpec& a : assets) {
            // The served path mirrors the manifest: packageUrl plus the asset's path, or its key.
            _host.addFile("hot/pkg/" + (a.path.empty() ? a.key : a.path), a.content);
        }
    }

    // Without remoteVersionUrl the manager has no version file to fetch and goes straight to the
    // remote manifest.
    void builtIn(const std::string& version, const std::vector<AssetSpec>& assets, bool withVersionFile = true)
    {
        writeFile(_bundle + "project.manifest", manifestJson(version, assets, "", withVersionFile));
    }

    void makeManager()
    {
        // The manager reads the built-in manifest from the bundle and writes downloads under the
        // storage folder.
        _manager = AssetsManagerEx::create(_bundle + "project.manifest", _storage);
        ASSERT_NE(_manager, nullptr);
        // Paired with the release in dropManager, so the manager outlives the pool clear below.
        _manager->retain();
        // Records each event in dispatch order and checks that it comes from this test's manager.
        _listener = EventListenerAssetsManagerEx::create(_manager, [this](EventAssetsManagerEx* event) {
            EXPECT_EQ(event->getManager(), _manager);
            _seen.push_back({event->getEventCode(), event->getAssetId(), event->getMessage(), event->getPercent(),
                             event->getFilePercent(), event->getCurlEasyCode()});
        });
        ASSERT_NE(_listener, nullptr);
        reef::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(_listener, 1);
        // What the main loop would do at the end of the frame: the manager is now held by the test alone.
        reef::PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // Pumps the main thread until the manager sends one of the codes that end a step.
    bool runUntilSettled()
    {
        // Only events after this call count, so a settling code left over from an earlier step
        // cannot end the wait.
        const size_t from = _seen.size();
        return pumpUntil(_scheduler, [&] {
            for (size_t i = from; i < _seen.size(); ++i) {
                const Code c = _seen[i].code;
                if (c == Code::ERROR_DOWNLOAD_MANIFEST || c == Code::ERROR_PARSE_MANIFEST ||
                    c == Code::ALREADY_UP_TO_DATE || c == Code::UPDATE_FINISHED || c == Code::UPDATE_FAILED) {
                    return true;
                }
            }
            return false;
        });
    }

    bool update()
    {
        _manager->update();
        return runUntilSettled();
    }

    // The events in a compact form: byte progress (code 5 with an asset id) is left out, since how
    // often it comes depends on the transfers; a finished unit is "5file"; a batch start "5:" + text.
    std::vector<std::string> milestones(size_t from = 0) const
    {
        std::vector<std::string> out;
        for (size_t i = from; i < _seen.size(); ++i) {
            const Seen& s = _seen[i];
            const int code = static_cast<int>(s.code);
            // Code 5 has three forms: a message marks a batch start, no asset id marks a finished
            // unit, and an asset id marks byte progress, which is dropped.
            if (s.code == Code::UPDATE_PROGRESS) {
                if (!s.message.empty()) {
                    out.push_back("5:" + s.message);
                } else if (s.assetId.empty()) {
                    out.push_back("5file");
                }
                continue;
            }
            // Every other code appears as its number, followed by ":" and the asset id when there
            // is one, for example "6:a.txt" or "1:@manifest".
            out.push_back(std::to_string(code) + (s.assetId.empty() ? "" : ":" + s.assetId));
        }
        return out;
    }

    // Checks that the events between `begin` and `end` of the milestones are "5file" + "6:key" pairs
    // and "7:key" entries (in completion order), for exactly the given keys.
    static void expectUnitResults(const std::vector<std::string>& events, size_t begin, size_t end,
                                  const std::set<std::string>& succeeded, const std::set<std::string>& failed)
    {
        std::set<std::string> ok;
        std::set<std::string> bad;
        for (size_t i = begin; i < end; ++i) {
            if (events[i] == "5file") {
                // A "5file" must have its "6:" entry next and inside the range; otherwise the
                // pairing is broken.
                ASSERT_LT(i + 1, end);
                ASSERT_EQ(events[i + 1].rfind("6:", 0), 0u) << events[i + 1];
                // The ++i consumes the paired "6:" entry. Sets make the comparison independent of
                // completion order.
                ok.insert(events[++i].substr(2));
            } else {
                ASSERT_EQ(events[i].rfind("7:", 0), 0u) << events[i];
                bad.insert(events[i].substr(2));
            }
        }
        EXPECT_EQ(ok, succeeded);
        EXPECT_EQ(bad, failed);
    }

    // The newest recorded event with that code, or nullptr if none was seen.
    const Seen* lastOf(Code code) const
    {
        for (auto it = _seen.rbegin(); it != _seen.rend(); ++it) {
            if (it->code == code) {
                return &*it;
            }
        }
        return nullptr;
    }

    // What the host was asked for: "METHOD path range" per request.
    std::vector<std::string> hostRequests()
    {
        // The request log is fetched with the engine's own Downloader into the storage folder,
        // read, and then deleted. This request appears in the log too.
        const std::string seenPath = _storage + "seen.json";
        std::string text;
        bool done = false;
        auto downloader = reef::extension::Downloader::create(_scheduler);
        downloader->_onSuccess = [&](const std::string&, const std::string&, const std::string&) { done = true; };
        downloader->_onError = [&](const reef::extension::Downloader::Error&) { done = true; };
        downloader->downloadAsync(_host.url("/_world/requests"), seenPath, "@seen");
        // Either callback ends the wait, so a failed fetch yields an empty text and an empty list.
        pumpUntil(_scheduler, [&] { return done; });
        text = readFile(seenPath);
        std::remove(seenPath.c_str());
        std::vector<std::string> out;
        size_t pos = 0;
        // A plain text scan: each entry runs from a {"method": " opener to the next closing brace.
        while ((pos = text.find("{\"method\": \"", pos)) != std::string::npos) {
            const size_t end = text.find('}', pos);
            std::string entry = text.substr(pos, end - pos);
            // Returns "" for an absent field, "-" for a value that is not a quoted string (the
            // form the tests expect when a request had no range), and otherwise the quoted text.
            auto field = [&entry](const std::string& name) {
                const size_t at = entry.find("\"" + name + "\": ");
                if (at == std::string::npos) {
                    return std::string();
                }
                // Skips the opening quote, the name, the closing quote, the colon and the space.
                // For "path" that is 4 + 4 = 8 characters.
                size_t start = at + name.size() + 4;
                if (entry[start] != '"') {
                    return std::string("-");
                }
                return entry.substr(start + 1, entry.find('"', start + 1) - start - 1);
            };
            // For example "GET /hot/pkg/big.bin bytes=50000-" or "GET /hot/version.manifest -".
            out.push_back(field("method") + " " + field("path") + " " + field("range"));
            pos = end;
        }
        return out;
    }

    static size_t countOf(const std::vector<std::string>& list, const std::string& item)
    {
        return static_cast<size_t>(std::count(list.begin(), list.end(), item));
    }

    std::string _bundle;
    std::string _storage;
    reef::FileUtils* _files = nullptr;
    std::vector<std::string> _savedSearchPaths;
    reef::Scheduler* _scheduler = nullptr;
    WorldHttpHost _host;
    AssetsManagerEx* _manager = nullptr;
    EventListenerAssetsManagerEx* _listener = nullptr;
    // Every event the listener saw, in dispatch order. Tests clear it when they restart the
    // manager.
    std::vector<Seen> _seen;
};

// A version-2 set shared by several tests: two small text assets and one 60000-byte file.
const std::vector<AssetSpec> kVersion2 = {
    {"a.txt", "asset a, version 2"},
    {"img/b.png", "asset b, version 2"},
    {"data.bin", std::string(60000, 'd')},
};

TEST_F(AssetsManagerScenario, FreshInstallDownloadsEverythingAndCachesTheManifest)
{
    ASSERT_TRUE(_host.start());
    const std::string packageZip = makeZip({{"pack/", ""}, {"pack/one.txt", "unpacked one"}});
    std::vector<AssetSpec> remote = kVersion2;
    // A compressed asset is unpacked into the storage folder after download, so pack/one.txt is
    // written from the zip.
    remote.push_back({"pack.zip", packageZip, true});
    publish("2", remote);
    builtIn("1", {});
    // A link where the package unpacks a file: replaced, never written through.
    const std::string outside = freshFolder("outside") + "kept.txt";
    writeFile(outside, "not the storage folder's");
    std::filesystem::create_directories(_storage + "pack");
    std::filesystem::create_symlink(outside, _storage + "pack/one.txt");
    makeManager();
    ASSERT_TRUE(_manager->getLocalManifest()->isLoaded());
    EXPECT_EQ(_manager->getState(), AssetsManagerEx::State::IDLE);

    ASSERT_TRUE(update());
    const auto events = milestones();
    // Twelve events: two "3", the batch start, four "5file" + "6:key" pairs (8 events), then "8".
    ASSERT_EQ(events.size(), 12u) << ::testing::PrintToString(events);
    EXPECT_EQ(events[0], "3");  // the version file differs
    EXPECT_EQ(events[1], "3");  // and so does the manifest
    EXPECT_EQ(events[2], "5:Start to update 4 files from remote package.");
    expectUnitResults(events, 3, 11, {"a.txt", "img/b.png", "data.bin", "pack.zip"}, {});
    EXPECT_EQ(events[11], "8");
    EXPECT_EQ(lastOf(Code::UPDATE_FINISHED)->filePercent, 100.0f);
    EXPECT_EQ(_manager->getState(), AssetsManagerEx::State::UP_TO_DATE);

    for (const AssetSpec& a : kVersion2) {
        EXPECT_EQ(readFile(_storage + a.key), a.content) << a.key;
        EXPECT_FALSE(fileExists(_storage + a.key + ".temp"));
    }
    // The unpacked file replaced the link with a real file, and the file the link pointed to kept
    // its text.
    EXPECT_EQ(readFile(_storage + "pack/one.txt"), "unpacked one");
    EXPECT_FALSE(std::filesystem::is_symlink(_storage + "pack/one.txt"));
    EXPECT_EQ(readFile(outside), "not the storage folder's");
    EXPECT_FALSE(fileExists(_storage + "pack.zip"));  // unpacked, then deleted
    // The cached manifest is exactly the remote manifest text, and the version file is cached
    // beside it.
    EXPECT_EQ(readFile(_storage + "project.manifest"), manifestJson("2", remote));
    EXPECT_EQ(readFile(_storage + "version.manifest"), "{\"version\": \"2\"}");
    EXPECT_FALSE(fileExists(_storage + "project.manifest.temp"));
    EXPECT_EQ(_manager->getLocalManifest()->getVersion(), "2");

    // Nothing more to do afterwards.
    const size_t before = _seen.size();
    // Once UP_TO_DATE, update() sends no event at all.
    _manager->update();
    EXPECT_EQ(_seen.size(), before);
    EXPECT_EQ(_manager->getState(), AssetsManagerEx::State::UP_TO_DATE);

    // The next start uses the cached manifest and finds itself up to date.
    dropManager();
    _seen.clear();
    makeManager();
    EXPECT_EQ(_manager->getLocalManifest()->getVersion(), "2");
    ASSERT_TRUE(update());
    EXPECT_EQ(milestones(), (std::vector<std::string>{"4"}));
}

TEST_F(AssetsManagerScenario, SearchPathsAfterAnUpdatePutTheStorageFolderFirst)
{
    ASSERT_TRUE(_host.start());
    // The remote manifest adds searchPaths, one inside the storage folder and one that would leave
    // it.
    publish("2", kVersion2, "  \"searchPaths\": [\"img\", \"../outside\"],\n");
    writeFile(_bundle + "a.txt", "the built-in copy");
    builtIn("1", {{"a.txt", "the built-in copy"}});
    makeManager();
    // Before the update, a.txt resolves to the built-in copy.
    EXPECT_EQ(_files->fullPathForFilename("a.txt"), _bundle + "a.txt");
    ASSERT_TRUE(update());
    ASSERT_EQ(milestones().back(), "8");

    const std::vector<std::string>& paths = _files->getSearchPaths();
    ASSERT_GE(paths.size(), 3u);
    EXPECT_EQ(paths[0], _storage + "img/");  // "../outside" is refused
    EXPECT_EQ(paths[1], _storage);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), _storage + "../outside/"), 0);
    // After the update the storage folder comes ahead of the bundle, so the downloaded a.txt wins
    // and b.png is found through the added img/ path.
    EXPECT_EQ(_files->fullPathForFilename("a.txt"), _storage + "a.txt");
    EXPECT_EQ(_files->fullPathForFilename("b.png"), _storage + "img/b.png");
}

TEST_F(AssetsManagerScenario, UpToDateClientStopsAtTheVersionFile)
{
    ASSERT_TRUE(_host.start());
    publish("1", kVersion2);
    builtIn("1", kVersion2);
    makeManager();
    ASSERT_TRUE(update());
    // With equal versions only the version file is fetched; the manifest is not requested and
    // nothing is written to storage.
    EXPECT_EQ(milestones(), (std::vector<std::string>{"4"}));
    EXPECT_EQ(_manager->getState(), AssetsManagerEx::State::UP_TO_DATE);
    const auto requests = hostRequests();
    EXPECT_EQ(countOf(requests, "GET /hot/version.manifest -"), 1u);
    EXPECT_EQ(countOf(requests, "GET /hot/project.manifest -"), 0u);
    EXPECT_FALSE(fileExists(_storage + "project.manifest"));
    EXPECT_FALSE(fileExists(_storage + "a.txt"));
}

TEST_F(AssetsManagerScenario, FailingAssetThenRetryDownloadsOnlyThatAsset)
{
    // The first GET of b.png answers 404; later requests succeed.
    _host.setRules(R"([{"path": "/hot/pkg/img/b.png", "method": "GET", "fault": "404", "times": 1}])");
    ASSERT_TRUE(_host.start());
    publish("2", kVersion2);
    builtIn("1", {});
    makeManager();

    ASSERT_TRUE(update());
    auto events = milestones();
    // Nine events: two "3", the batch start, two pairs for a.txt and data.bin, "7:img/b.png", then
    // "9".
    ASSERT_EQ(events.size(), 9u) << ::testing::PrintToString(events);
    EXPECT_EQ(events[2], "5:Start to update 3 files from remote package.");
    expectUnitResults(events, 3, 8, {"a.txt", "data.bin"}, {"img/b.png"});
    EXPECT_EQ(events[8], "9");
    EXPECT_EQ(lastOf(Code::ERROR_UPDATING)->message, "Unable to download file");
    EXPECT_EQ(_manager->getState(), AssetsManagerEx::State::UPDATE_INCOMPLETE);

    // The saved states: finished assets 2, the failed one 0 (none of its bytes arrived).
    reef::extension::Manifest* saved = new reef::extension::Manifest(_storage + "project.manifest.temp");
    ASSERT_TRUE(saved->isLoaded());
    using State = reef::extension::Manifest::DownloadState;
    EXPECT_EQ(saved->getAssets().at("a.txt").downloadState, State::SUCCEEDED);
    EXPECT_EQ(saved->getAssets().at("data.bin").downloadState, State::SUCCEEDED);
    EXPECT_EQ(saved->getAssets().at("img/b.png").downloadState, State::UNSTARTED);
    saved->release();
    // The final manifest is written only when every asset has arrived.
    EXPECT_FALSE(fileExists(_storage + "project.manifest"));
    EXPECT_FALSE(fileExists(_storage + "img/b.png"));

    // update() does not restart an incomplete update; the retry does, for the failed asset only.
    const size_t before = _seen.size();
    _manager->update();
    EXPECT_EQ(_seen.size(), before);
    _manager->downloadFailedAssets();
    ASSERT_TRUE(runUntilSettled());
    EXPECT_EQ(milestones(before), (std::vector<std::string>{"5file", "6:img/b.png", "8"}));
    EXPECT_EQ(lastOf(Code::UPDATE_FINISHED)->filePercent, 100.0f);
    EXPECT_EQ(readFile(_storage + "img/b.png"), "asset b, version 2");
    EXPECT_TRUE(fileExists(_storage + "project.manifest"));
    EXPECT_FALSE(fileExists(_storage + "project.manifest.temp"));

    const auto requests = hostRequests();
    EXPECT_EQ(countOf(requests, "GET /hot/pkg/a.txt -"), 1u);
    // b.png was fetched twice (the 404 and the retry), a.txt only once.
    EXPECT_EQ(countOf(requests, "GET /hot/pkg/img/b.png -"), 2u);

    // After a completed update there is nothing left to retry.
    const size_t after = _seen.size();
    _manager->downloadFailedAssets();
    pumpUntil(_scheduler, [] { return false; }, 50);
    EXPECT_EQ(_seen.size(), after);
}

TEST_F(AssetsManagerScenario, RestartResumesAnInterruptedDownloadWithARange)
{
    const std::string big(200000, 'B');
    constexpr int kCut = 50000;
    // The first GET of big.bin closes the connection after 50000 bytes.
    _host.setRules(R"([{"path": "/hot/pkg/big.bin", "method": "GET", "fault": "close", "cut": 50000,
                        "times": 1}])");
    ASSERT_TRUE(_host.start());
    publish("2", {{"small.txt", "small"}, {"big.bin", big}});
    builtIn("1", {});
    makeManager();
    ASSERT_TRUE(update());
    auto events = milestones();
    ASSERT_EQ(events.back(), "9") << ::testing::PrintToString(events);
    expectUnitResults(events, 3, events.size() - 1, {"small.txt"}, {"big.bin"});
    // The interrupted transfer's temporary file keeps exactly the bytes that arrived.
    EXPECT_EQ(readFile(_storage + "big.bin.temp").size(), static_cast<size_t>(kCut));

    // The app starts again: the saved states say what is left, and big.bin continues where it stopped.
    dropManager();
    _seen.clear();
    makeManager();
    ASSERT_TRUE(update());
    // After a restart the version and manifest are checked again, and the remaining asset resumes
    // as a batch of one.
    EXPECT_EQ(milestones(), (std::vector<std::string>{
                                "3", "3", "5:Resuming from previous unfinished update, 1 files remains to be finished.",
                                "5file", "6:big.bin", "8"}));
    EXPECT_EQ(readFile(_storage + "big.bin"), big);
    EXPECT_EQ(readFile(_storage + "small.txt"), "small");
    EXPECT_FALSE(fileExists(_storage + "big.bin.temp"));

    const auto requests = hostRequests();
    // The resumed request asks for the rest with a range starting at the 50000 bytes already held.
    EXPECT_EQ(countOf(requests, "GET /hot/pkg/big.bin bytes=" + std::to_string(kCut) + "-"), 1u)
        << ::testing::PrintToString(requests);
    EXPECT_EQ(countOf(requests, "GET /hot/pkg/small.txt -"), 1u);
}

TEST_F(AssetsManagerScenario, AssetRemovedFromTheServerIsDeleted)
{
    ASSERT_TRUE(_host.start());
    publish("2", {{"keep.txt", "kept"}});
    // old.txt appears only in the old manifest; keep.txt has the same md5 in both, so nothing
    // needs downloading.
    builtIn("1", {{"keep.txt", "kept"}, {"old.txt", "old"}});
    writeFile(_storage + "old.txt", "old");
    writeFile(_storage + "keep.txt", "kept");
    makeManager();
    ASSERT_TRUE(update());
    EXPECT_EQ(milestones(), (std::vector<std::string>{"3", "3", "5:Start to update 0 files from remote package.", "8"}));
    // An asset dropped from the new manifest is deleted from storage, even though no file was
    // downloaded.
    EXPECT_FALSE(fileExists(_storage + "old.txt"));
    EXPECT_EQ(readFile(_storage + "keep.txt"), "kept");
    EXPECT_TRUE(fileExists(_storage + "project.manifest"));
}

TEST_F(AssetsManagerScenario, OnlyTheVersionTextChangedFinishesWithoutDownloads)
{
    ASSERT_TRUE(_host.start());
    publish("2", kVersion2);
    // The built-in manifest has no version file URL, so a single "3" reports the new manifest.
    // With identical assets, "8" follows without a batch message.
    builtIn("1", kVersion2, false);
    makeManager();
    ASSERT_TRUE(update());
    EXPECT_EQ(milestones(), (std::vector<std::string>{"3", "8"}));
    EXPECT_EQ(_manager->getLocalManifest()->getVersion(), "2");
    EXPECT_EQ(readFile(_storage + "project.manifest"), manifestJson("2", kVersion2));
}

// Packages that cannot be unpacked: each ends with code 10 before the update finishes, and the
// package file is deleted.
TEST_F(AssetsManagerScenario, BadPackagesFailToUnpack)
{
    struct Case {
        const char* name;
        std::string zip;
        uint64_t maxBytes;
        uint64_t maxEntries;
        std::vector<std::string> unpacked;     // files that exist afterwards
        std::vector<std::string> notWritten;  // paths (relative to the storage folder) that must not
    };
    const std::string big(5000, 'z');
    std::string damaged = makeZip({{"d.txt", std::string(3000, 'q') + "tail"}});
    damaged[40] = static_cast<char>(damaged[40] ^ 0x5A);  // inside the entry's compressed data
    // For "too large", the first 5000-byte entry fits within 8000, and the second would bring the
    // total to 10000, so it is not written. For "too many entries", three entries against a limit
    // of two leave nothing written. A file under a folder the zip never lists is not written
    // either.
    const Case cases[] = {
        {"corrupt", "PK\x03\x04 this is not really a zip archive", 1 << 20, 100, {}, {}},
        {"damaged data", damaged, 1 << 20, 100, {}, {}},
        {"parent entry", makeZip({{"in/", ""}, {"in/fine.txt", "fine"}, {"../evil.txt", "evil"}}), 1 << 20, 100,
         {"in/fine.txt"}, {"../evil.txt"}},
        {"absolute entry", makeZip({{"/tmp/reef_abs_evil.txt", "evil"}}), 1 << 20, 100, {}, {}},
        {"folder missing", makeZip({{"nofolder/x.txt", "x"}}), 1 << 20, 100, {}, {"nofolder/x.txt"}},
        {"too many entries", makeZip({{"e1.txt", "1"}, {"e2.txt", "2"}, {"e3.txt", "3"}}), 1 << 20, 2, {}, {"e1.txt"}},
        {"too large", makeZip({{"big1.txt", big}, {"big2.txt", big}}), 8000, 100, {"big1.txt"}, {"big2.txt"}},
    };
    ASSERT_TRUE(_host.start());
    int version = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty storage folder and a new manager with that case's package
        // limits.
        dropManager();
        _seen.clear();
        std::error_code ignored;
        std::filesystem::remove_all(_storage, ignored);
        // The version number grows with every case, so each manager sees a newer remote version.
        publish(std::to_string(version), {{"p.zip", c.zip, true}});
        builtIn("1", {});
        makeManager();
        _manager->setMaxPackageBytes(c.maxBytes);
        _manager->setMaxPackageEntries(c.maxEntries);
        ASSERT_TRUE(update());
        EXPECT_EQ(milestones(), (std::vector<std::string>{"3", "3", "5:Start to update 1 files from remote package.",
                                                          "5file", "6:p.zip", "10", "9"}));
        EXPECT_EQ(lastOf(Code::ERROR_DECOMPRESS)->message, "Unable to decompress file " + _storage + "p.zip");
        EXPECT_EQ(_manager->getState(), AssetsManagerEx::State::UPDATE_INCOMPLETE);
        EXPECT_FALSE(fileExists(_storage + "p.zip"));
        for (const std::string& path : c.unpacked) {
            EXPECT_TRUE(fileExists(_storage + path)) << path;
        }
        for (const std::string& path : c.notWritten) {
            EXPECT_FALSE(fileExists(_storage + path)) << path;
        }
        ++version;
    }
    // An absolute entry name must not be written to its absolute location.
    EXPECT_FALSE(fileExists("/tmp/reef_abs_evil.txt"));
}

// A package that fails to unpack is not an update done: the local manifest stays, and the package is
// fetched again, by a retry now and by the next update after a restart.
TEST_F(AssetsManagerScenario, APackageThatFailsToUnpackIsFetchedAgain)
{
    ASSERT_TRUE(_host.start());
    const std::vector<AssetSpec> assets = {{"p.zip", makeZip({{"inside.txt", "unpacked"}}), true},
                                           {"a.txt", "asset a", false}};
    publish("2", assets);
    builtIn("1", {});
    makeManager();
    // Cannot unpack here (a local condition: the package is larger than this manager allows).
    _manager->setMaxPackageBytes(2);
    ASSERT_TRUE(update());
    auto events = milestones();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2], "10");
    EXPECT_EQ(events.back(), "9");
    EXPECT_EQ(_manager->getState(), AssetsManagerEx::State::UPDATE_INCOMPLETE);
    // The failed update leaves the local manifest at version 1, and only the temporary one is
    // saved.
    EXPECT_EQ(_manager->getLocalManifest()->getVersion(), "1");
    EXPECT_FALSE(fileExists(_storage + "project.manifest"));
    reef::extension::Manifest* saved = new reef::extension::Manifest(_storage + "project.manifest.temp");
    ASSERT_TRUE(saved->isLoaded());
    using State = reef::extension::Manifest::DownloadState;
    // The package that failed to unpack is saved as UNSTARTED, so it is fetched again, while a.txt
    // stays SUCCEEDED.
    EXPECT_EQ(saved->getAssets().at("p.zip").downloadState, State::UNSTARTED);
    EXPECT_EQ(saved->getAssets().at("a.txt").downloadState, State::SUCCEEDED);
    saved->release();

    // The retry fetches the package again; still not unpackable, the update stays incomplete.
    const size_t before = _seen.size();
    _manager->downloadFailedAssets();
    ASSERT_TRUE(runUntilSettled());
    EXPECT_EQ(milestones(before), (std::vector<std::string>{"5file", "6:p.zip", "10", "9"}));

    // After a restart that can unpack it, the next update fetches only the package and finishes.
    dropManager();
    _seen.clear();
    // The new manager has the default package limit, so this time the unpack succeeds.
    makeManager();
    ASSERT_TRUE(update());
    ASSERT_NE(lastOf(Code::UPDATE_FINISHED), nullptr);
    EXPECT_EQ(readFile(_storage + "inside.txt"), "unpacked");
    EXPECT_EQ(_manager->getLocalManifest()->getVersion(), "2");
    EXPECT_TRUE(fileExists(_storage + "project.manifest"));
    const auto requests = hostRequests();
    // The package was fetched three times (first update, retry, restart) and a.txt once.
    EXPECT_EQ(countOf(requests, "GET /hot/pkg/p.zip -"), 3u);
    EXPECT_EQ(countOf(requests, "GET /hot/pkg/a.txt -"), 1u);
}

TEST_F(AssetsManagerScenario, Md5MismatchIsAFailedAssetAndKeepsTheOldFile)
{
    ASSERT_TRUE(_host.start());
    std::vector<AssetSpec> remote = {{"good.txt", "good"}, {"bad.txt", "served bytes"}};
    // The manifest gives the md5 of other bytes than those served, so the download fails its
    // check.
    remote[1].md5 = md5Hex("the published bytes");
    publish("2", remote);
    builtIn("1", {{"bad.txt", "old"}});
    writeFile(_storage + "bad.txt", "old");
    makeManager();
    ASSERT_TRUE(update());
    const auto events = milestones();
    // Seven events: two "3", the batch start, one pair for good.txt, "7:bad.txt", then "9".
    ASSERT_EQ(events.size(), 7u) << ::testing::PrintToString(events);
    expectUnitResults(events, 3, 6, {"good.txt"}, {"bad.txt"});
    EXPECT_EQ(events[6], "9");
    EXPECT_EQ(lastOf(Code::ERROR_UPDATING)->message, "Unable to download file: MD5 mismatch");
    // The old file is kept and the rejected download's temporary file is removed.
    EXPECT_EQ(readFile(_storage + "bad.txt"), "old");
    EXPECT_FALSE(fileExists(_storage + "bad.txt.temp"));
    EXPECT_EQ(readFile(_storage + "good.txt"), "good");
}

TEST_F(AssetsManagerScenario, AssetPathsOutsideTheStorageFolderAreRefused)
{
    ASSERT_TRUE(_host.start());
    _host.addFile("hot/escape.txt", "outside");
    // "up" points above the storage folder and "abs" to an absolute path. The old manifest's
    // "gone" also points outside, and deleting it would touch the file written just below.
    publish("2", {{"fine.txt", "fine"}, {"up", "outside", false, "../escape.txt"}, {"abs", "x", false, "/tmp/x"}});
    builtIn("1", {{"gone", "g", false, "../gone.txt"}});
    writeFile(_storage + "../gone.txt", "must stay");
    makeManager();
    ASSERT_TRUE(update());
    const auto events = milestones();
    ASSERT_EQ(events.size(), 9u) << ::testing::PrintToString(events);
    // Only fine.txt counts as a file to update; the three refused entries are reported as "7"
    // before any download.
    EXPECT_EQ(events[2], "5:Start to update 1 files from remote package.");
    // The refusals come in no fixed order, so they are sorted before comparison.
    std::vector<std::string> refused(events.begin() + 3, events.begin() + 6);
    std::sort(refused.begin(), refused.end());
    EXPECT_EQ(refused, (std::vector<std::string>{"7:abs", "7:gone", "7:up"}));
    EXPECT_EQ(std::vector<std::string>(events.begin() + 6, events.end()),
              (std::vector<std::string>{"5file", "6:fine.txt", "9"}));
    EXPECT_EQ(readFile(_storage + "../gone.txt"), "must stay");
    EXPECT_FALSE(fileExists(_storage + "../escape.txt"));

    // A retry reports them again and still downloads nothing for them.
    const size_t before = _seen.size();
    _manager->downloadFailedAssets();
    ASSERT_TRUE(runUntilSettled());
    auto retry = milestones(before);
    // The retry sends the three refusals and "9"; fine.txt is already done.
    ASSERT_EQ(retry.size(), 4u);
    EXPECT_EQ(retry.back(), "9");
    const auto requests = hostRequests();
    EXPECT_EQ(countOf(requests, "GET /hot/escape.txt -"), 0u);
    EXPECT_EQ(countOf(requests, "GET /hot/pkg/fine.txt -"), 1u);

    // Abandoning the update removes nothing outside the storage folder either.
    writeFile(_storage + "../escape.txt.temp", "not the update's");
    writeFile(_storage + "../gone.txt.temp", "not the update's");
    _manager->abandonFailedAssets();
    EXPECT_TRUE(fileExists(_storage + "../escape.txt.temp"));
    EXPECT_TRUE(fileExists(_storage + "../gone.txt.temp"));
    // Removes the files this test placed outside the storage folder.
    std::remove((_storage + "../escape.txt.temp").c_str());
    std::remove((_storage + "../gone.txt.temp").c_str());
}

TEST_F(AssetsManagerScenario, FailedManifestDownloadCanBeRetried)
{
    // The first GET of the manifest answers 404; later ones send the file without a size.
    _host.setRules(R"([{"path": "/hot/project.manifest", "method": "GET", "fault": "404", "times": 1},
                       {"path": "/hot/project.manifest", "method": "GET", "fault": "unsized"}])");
    ASSERT_TRUE(_host.start());
    publish("2", kVersion2);
    // With no version file URL and equal versions, the second attempt goes straight to the
    // manifest and ends "4".
    builtIn("2", kVersion2, false);
    makeManager();
    ASSERT_TRUE(update());
    EXPECT_EQ(milestones(), (std::vector<std::string>{"1:@manifest"}));
    EXPECT_EQ(lastOf(Code::ERROR_DOWNLOAD_MANIFEST)->curle, 22);  // libcurl's code for an HTTP error
    // After a failed manifest download the manager waits in MANIFEST_PENDING, and a later update()
    // retries it.
    EXPECT_EQ(_manager->getState(), AssetsManagerEx::State::MANIFEST_PENDING);

    // The second answer carries no size: its progress stays at 0 percent instead of dividing by 0.
    _seen.clear();
    ASSERT_TRUE(update());
    EXPECT_EQ(milestones(), (std::vector<std::string>{"4"}));
    int manifestProgress = 0;
    for (const Seen& s : _seen) {
        if (s.assetId == "@manifest") {
            ++manifestProgress;
            EXPECT_EQ(s.percent, 0.0f);
        }
    }
    EXPECT_GT(manifestProgress, 0);
}

TEST_F(AssetsManagerScenario, MissingBuiltInManifestReportsOnEveryUpdate)
{
    // The host is never started: with no built-in manifest, each update() reports code 0 and
    // settles at once.
    makeManager();
    EXPECT_FALSE(_manager->getLocalManifest()->isLoaded());
    _manager->update();
    _manager->update();
    EXPECT_EQ(milestones(), (std::vector<std::string>{"0", "0"}));
}

// Which manifest a start uses when the storage folder holds one from an earlier update.
TEST_F(AssetsManagerScenario, BuiltInOrCachedManifestByVersionOrder)
{
    struct Case {
        const char* builtIn;
        const char* cached;
        bool storageWiped;
    };
    // storageWiped is true when the built-in version is newer than the cached one. The cached
    // manifest and its asset files are then removed, and the built-in manifest is used. Equal
    // versions, such as "1.2" and "1.2.0", keep the cache.
    const Case cases[] = {
        {"1.9", "1.10", false},  // dotted numbers: the cached 1.10 is newer
        {"1.10", "1.9", true},
        {"1.2", "1.2", false},
        {"1.2", "1.2.0", false},
        {"2", "10", false},
        {"1.0b", "1.0a", true},   // not numeric: byte order
        {"1.0a", "1.0b", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.builtIn) + " vs cached " + c.cached);
        dropManager();
        std::error_code ignored;
        std::filesystem::remove_all(_storage, ignored);
        builtIn(c.builtIn, {});
        writeFile(_storage + "project.manifest", manifestJson(c.cached, {{"a.txt", "a"}}));
        writeFile(_storage + "a.txt", "a");
        makeManager();
        // The manager picks its manifest when created, so its version shows which one was chosen.
        EXPECT_EQ(_manager->getLocalManifest()->getVersion(), c.storageWiped ? c.builtIn : c.cached);
        EXPECT_EQ(fileExists(_storage + "a.txt"), !c.storageWiped);
        EXPECT_EQ(fileExists(_storage + "project.manifest"), !c.storageWiped);
    }
}

TEST_F(AssetsManagerScenario, AnAssetFileStopsAtTheSizeItsManifestGivesOrElseAtTheCap)
{
    // "sized" comes one byte longer than its manifest says, "capped" (no size given) and "oversized"
    // (a size far above the cap given) never end; each stops at its bound, on the first update and
    // on the resume of a restarted app. Files at exactly their bound arrive. A failed transfer's
    // temporary file stays for a resume until the update is abandoned, which leaves the storage
    // folder as a new update finds it.
    constexpr uint64_t kCap = 4096;
    const std::string sizedContent = "one byte more than the manifest says";
    std::vector<AssetSpec> remote = {
        {"sized.bin", sizedContent},
        {"exact.bin", "as long as the manifest says"},
        {"capped.bin", "and then no end"},
        {"atcap.bin", std::string(kCap, 'c')},
        {"deep/er/missing.bin", "never served"},
        {"oversized.bin", "its manifest gives a size far above the cap"},
    };
    // A size far above the cap does not raise the cap; the transfer still stops at 4096 bytes.
    remote[5].size = 1000000000000;
    // The manifest size is one byte short of what the host sends, so that transfer must stop.
    remote[0].size = static_cast<int64_t>(sizedContent.size()) - 1;
    remote[1].size = static_cast<int64_t>(remote[1].content.size());
    _host.setRules(R"([{"path": "/hot/pkg/sized.bin", "method": "GET", "fault": "unsized"},
                       {"path": "/hot/pkg/capped.bin", "method": "GET", "fault": "flood"},
                       {"path": "/hot/pkg/atcap.bin", "method": "GET", "fault": "unsized"},
                       {"path": "/hot/pkg/deep/er/missing.bin", "method": "GET", "fault": "404"},
                       {"path": "/hot/pkg/oversized.bin", "method": "GET", "fault": "flood"}])");
    ASSERT_TRUE(_host.start());
    publish("2", remote);
    builtIn("1", {});
    // exact.bin and atcap.bin arrive; each of the others overruns its bound or answers 404.
    const std::set<std::string> failed = {"sized.bin", "capped.bin", "deep/er/missing.bin", "oversized.bin"};
    for (const bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "resumed" : "first update");
        if (restarted) {
            dropManager();
            _seen.clear();
        }
        makeManager();
        EXPECT_EQ(_manager->getMaxAssetBytes(), AssetsManagerEx::kDefaultMaxAssetBytes);
        // The cap is set again on each manager, since a new one starts with the default checked
        // above.
        _manager->setMaxAssetBytes(kCap);
        ASSERT_TRUE(update());
        const auto events = milestones();
        ASSERT_GE(events.size(), 4u);
        const size_t start = 3;  // after "3", "3" and the start message, or the resume's
        EXPECT_EQ(events[start - 1].rfind(restarted ? "5:Resuming" : "5:Start", 0), 0u) << events[start - 1];
        // On the resume the two good files already exist, so no unit succeeds and the four
        // failures repeat.
        expectUnitResults(events, start, events.size() - 1,
                          restarted ? std::set<std::string>{} : std::set<std::string>{"exact.bin", "atcap.bin"},
                          failed);
        EXPECT_EQ(events.back(), "9");
        // Transfers cut off at their bound leave no temporary file. The 404 asset's temporary file
        // stays for a resume, as does the saved manifest.
        EXPECT_FALSE(fileExists(_storage + "sized.bin.temp"));
        EXPECT_FALSE(fileExists(_storage + "capped.bin.temp"));
        EXPECT_FALSE(fileExists(_storage + "oversized.bin.temp"));
        EXPECT_TRUE(fileExists(_storage + "deep/er/missing.bin.temp"));
        EXPECT_TRUE(fileExists(_storage + "project.manifest.temp"));
    }
    EXPECT_EQ(readFile(_storage + "exact.bin"), remote[1].content);
    EXPECT_EQ(readFile(_storage + "atcap.bin"), remote[3].content);

    // Abandoning removes the failed assets' temporary files and leaves no partial final files.
    _manager->abandonFailedAssets();
    for (const std::string& key : failed) {
        EXPECT_FALSE(fileExists(_storage + key + ".temp")) << key;
        EXPECT_FALSE(fileExists(_storage + key)) << key;
    }
    // Neither the saved download states (naming the host) nor the version file nor the folders made
    // for the failed asset stay; the files that arrived do.
    std::error_code ignored;
    std::set<std::string> left;
    // Collects every path left in storage, relative to the folder, to show that only the two
    // arrived files remain.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(_storage, ignored)) {
        left.insert(entry.path().string().substr(_storage.size()));
    }
    EXPECT_EQ(left, (std::set<std::string>{"exact.bin", "atcap.bin"}));
}

TEST_F(AssetsManagerScenario, AVersionFileOrManifestAnsweredWithARedirectIsNotDownloaded)
{
    // A single file follows no redirect. A version file that is not there is skipped for the
    // manifest, and the update goes on; a manifest that is not there fails the update. Neither
    // leaves an empty file behind.
    for (const bool versionFile : {true, false}) {
        const std::string file = versionFile ? "version.manifest" : "project.manifest";
        SCOPED_TRACE(file);
        dropManager();
        _seen.clear();
        // The host is stopped so the new redirect rule takes effect when it starts again.
        _host.stop();
        std::error_code ignored;
        std::filesystem::remove_all(_storage, ignored);
        // Each file redirects to its own path. Since no redirect is followed, the file counts as
        // not there.
        _host.setRules(R"([{"path": "/hot/)" + file + R"(", "fault": "redirect", "location": "/hot/)" + file +
                       R"("}])");
        ASSERT_TRUE(_host.start());
        publish("2", kVersion2);
        builtIn("1", {});
        makeManager();
        ASSERT_TRUE(update());
        const auto events = milestones();
        // Without a version file the manager goes straight to the manifest, so one "3" is followed
        // by a normal three-file update.
        if (versionFile) {
            ASSERT_GE(events.size(), 3u);
            EXPECT_EQ(events[0], "3");  // the manifest differs
            EXPECT_EQ(events[1], "5:Start to update 3 files from remote package.");
            expectUnitResults(events, 2, events.size() - 1, {"a.txt", "img/b.png", "data.bin"}, {});
            EXPECT_EQ(events.back(), "8");
        } else {
            EXPECT_EQ(events, (std::vector<std::string>{"3", "1:@manifest"}));  // the version file differs
        }
        // The version file is kept only in the case where it arrived, that is, when the manifest
        // was redirected.
        EXPECT_EQ(fileExists(_storage + "version.manifest"), !versionFile);
        EXPECT_FALSE(fileExists(_storage + "project.manifest.temp"));
        // A single request for the redirected file shows that the redirect was not followed.
        EXPECT_EQ(countOf(hostRequests(), "GET /hot/" + file + " -"), 1u);
    }
}

TEST_F(AssetsManagerScenario, TheVersionFileAndTheManifestStopAtTheManifestCap)
{
    // Both flood without end; the manifests' cap (here 1 KiB) ends each, with nothing left behind.
    const uint64_t keptCap = reef::extension::Manifest::getMaxFileBytes();
    // The cap is static, shared by all manifests, so it is set here for both files.
    reef::extension::Manifest::setMaxFileBytes(1024);
    _host.setRules(R"([{"path": "/hot/version.manifest", "method": "GET", "fault": "flood"},
                       {"path": "/hot/project.manifest", "method": "GET", "fault": "flood"}])");
    ASSERT_TRUE(_host.start());
    publish("2", kVersion2);
    builtIn("1", {});
    makeManager();
    const bool settled = update();
    // The cap is restored before the ASSERT, since an ASSERT failure returns at once and would
    // leave the 1 KiB cap for later tests.
    reef::extension::Manifest::setMaxFileBytes(keptCap);
    ASSERT_TRUE(settled);
    // The capped version file is skipped, and the capped manifest fails the update as
    // "1:@manifest".
    EXPECT_EQ(milestones(), (std::vector<std::string>{"1:@manifest"}));
    EXPECT_EQ(lastOf(Code::ERROR_DOWNLOAD_MANIFEST)->curle, CURLE_FILESIZE_EXCEEDED);
    for (const std::string name : {"version.manifest", "project.manifest.temp"}) {
        EXPECT_FALSE(fileExists(_storage + name)) << name;
        EXPECT_FALSE(fileExists(_storage + name + ".temp")) << name;
    }
    // The version file was requested only once; its cap ended the transfer and nothing retried it.
    EXPECT_EQ(countOf(hostRequests(), "GET /hot/version.manifest -"), 1u);
}

}  // namespace
