/*
 * Tests the hot-update manifest against hand-written JSON files placed in a fresh folder below the
 * run's writable root. It covers fallbacks for wrong types, duplicate keys and rejected search
 * paths, unreadable and oversized files, version-only parsing, version equality, asset diffs,
 * building download units, pushing search paths into the file utilities, and saving download
 * states. Manifests are created with new and ended with release(). Tests that change process-wide
 * state, such as the file utilities' search paths or the static size and asset caps, restore it
 * before they return.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "HotUpdateTestSupport.h"
#include "extension/Manifest.h"
#include "platform/FileUtils.h"

using reef::extension::Downloader;
using reef::extension::Manifest;
using namespace hotupdate_test;

namespace {

// Parses JSON text written to a file of the folder; the caller releases the manifest.
Manifest* manifestFrom(const std::string& folder, const std::string& json, const std::string& name = "m.manifest")
{
    // Writes the file first because the path constructor parses it immediately.
    writeFile(folder + name, json);
    return new Manifest(folder + name);
}

class ManifestTest : public ::testing::Test {
protected:
    // Each test starts from an emptied "manifest" folder, so files left by an earlier test cannot
    // be parsed by mistake.
    void SetUp() override { _folder = freshFolder("manifest"); }
    std::string _folder;
};

TEST_F(ManifestTest, ReadsEveryKeyWithItsFallbacks)
{
    // The JSON repeats keys on purpose, "a" in groupVersions and "img/x.png" in assets, and mixes
    // wrong types such as a numeric version, a text flag and negative or text sizes.
    Manifest* m = manifestFrom(_folder, R"({
        "version": "1.0.3",
        "remoteVersionUrl": "http://h/version.manifest",
        "remoteManifestUrl": "http://h/project.manifest",
        "engineVersion": "reef2d 3.4",
        "packageUrl": "http://h/pkg",
        "groupVersions": {"a": "1", "b": 1, "a": "2"},
        "assets": {
            "img/x.png": {"md5": "AA", "path": "img/x2.png", "compressed": false, "downloadState": 1,
                          "size": 123},
            "nopath.bin": {"md5": "BB", "size": 0},
            "pack.zip": {"compressed": true, "size": -5},
            "text.zip": {"compressed": "true", "md5": 7, "size": "12"},
            "odd": 5,
            "img/x.png": {"md5": "second"}
        },
        "searchPaths": ["res", 3, "sub/", "", "../escape", "/abs", "a/../b", "ok\\bad"],
        "unknown": {"kept": true}
    })");
    ASSERT_TRUE(m->isLoaded());
    EXPECT_TRUE(m->isVersionLoaded());
    EXPECT_EQ(m->getVersion(), "1.0.3");
    EXPECT_EQ(m->getVersionFileUrl(), "http://h/version.manifest");
    EXPECT_EQ(m->getManifestFileUrl(), "http://h/project.manifest");
    EXPECT_EQ(m->getEngineVersion(), "reef2d 3.4");
    // A trailing "/" is appended to the package URL, so asset paths can be joined to it directly.
    EXPECT_EQ(m->getPackageUrl(), "http://h/pkg/");
    // The root is the folder of the parsed file, here the test folder itself.
    EXPECT_EQ(m->getManifestRoot(), _folder);
    // A name seen twice is listed twice and keeps its first version; a number counts as "0".
    EXPECT_EQ(m->getGroups(), (std::vector<std::string>{"a", "b", "a"}));
    EXPECT_EQ(m->getGroupVersions().at("a"), "1");
    EXPECT_EQ(m->getGroupVersions().at("b"), "0");

    const auto& assets = m->getAssets();
    // Five, not six: the repeated "img/x.png" adds no entry, and "odd", whose value is a number,
    // still yields an asset with default fields.
    ASSERT_EQ(assets.size(), 5u);
    struct Expected {
        const char* key;
        const char* md5;
        const char* path;
        bool compressed;
        Manifest::DownloadState state;
        int64_t size;  // only a whole number of bytes counts
    };
    // Expected for a negative size, a size given as text, or no size at all.
    constexpr int64_t kNone = Manifest::kSizeNotGiven;
    const Expected table[] = {
        {"img/x.png", "AA", "img/x2.png", false, Manifest::DownloadState::DOWNLOADING, 123},  // first key wins
        {"nopath.bin", "BB", "nopath.bin", false, Manifest::DownloadState::UNSTARTED, 0},
        {"pack.zip", "", "pack.zip", true, Manifest::DownloadState::UNSTARTED, kNone},
        {"text.zip", "", "text.zip", false, Manifest::DownloadState::UNSTARTED, kNone},  // "true" as text is false
        {"odd", "", "odd", false, Manifest::DownloadState::UNSTARTED, kNone},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.key);
        ASSERT_TRUE(assets.count(row.key));
        const Manifest::Asset& a = assets.at(row.key);
        EXPECT_EQ(a.md5, row.md5);
        EXPECT_EQ(a.path, row.path);
        EXPECT_EQ(a.compressed, row.compressed);
        EXPECT_EQ(a.downloadState, row.state);
        EXPECT_EQ(a.size, row.size);
    }
    // Non-texts are skipped, and so are folders that would leave the manifest's folder.
    EXPECT_EQ(m->getSearchPaths(), (std::vector<std::string>{"res", "sub/", ""}));
    m->release();
}

TEST_F(ManifestTest, WrongTypesAndEmptyPackageUrlFallBack)
{
    // Every key has the wrong type, and an empty packageUrl stays empty instead of becoming "/".
    Manifest* m = manifestFrom(_folder, R"({"version": 2, "packageUrl": "", "assets": [], "searchPaths": {},
                                            "groupVersions": []})");
    ASSERT_TRUE(m->isLoaded());
    EXPECT_EQ(m->getVersion(), "");
    EXPECT_EQ(m->getPackageUrl(), "");
    EXPECT_TRUE(m->getAssets().empty());
    EXPECT_TRUE(m->getSearchPaths().empty());
    EXPECT_TRUE(m->getGroups().empty());
    m->release();
}

TEST_F(ManifestTest, UnreadableFilesLeaveItNotLoaded)
{
    const std::string good = R"({"version": "1", "assets": {"a": {"md5": "1"}}})";
    // Empty text, truncated JSON, a top-level array, a top-level string, and a valid object
    // followed by trailing text.
    const char* bad[] = {"", "{not json", "[1, 2]", "\"text\"", "{\"version\": \"1\"} trailing"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // Starting from a loaded manifest shows that a failed re-parse clears earlier content
        // instead of keeping it.
        Manifest* m = manifestFrom(_folder, good);
        ASSERT_TRUE(m->isLoaded());
        writeFile(_folder + "bad.manifest", text);
        m->parseFile(_folder + "bad.manifest");
        EXPECT_FALSE(m->isLoaded());
        EXPECT_FALSE(m->isVersionLoaded());
        EXPECT_TRUE(m->getAssets().empty());
        EXPECT_EQ(m->getVersion(), "");
        m->release();
    }
    // A missing file and the default constructor both leave the manifest unloaded.
    Manifest* missing = new Manifest(_folder + "missing.manifest");
    EXPECT_FALSE(missing->isLoaded());
    missing->release();
    Manifest* empty = new Manifest();
    EXPECT_FALSE(empty->isLoaded());
    EXPECT_FALSE(empty->isVersionLoaded());
    empty->release();
}

// Files from a server are refused above a size cap and manifests above an asset-count cap.
TEST_F(ManifestTest, FilesAboveTheCapsAreRefused)
{
    // The defaults are 16 MiB and 100000 assets.
    EXPECT_EQ(Manifest::getMaxFileBytes(), 16u * 1024u * 1024u);
    EXPECT_EQ(Manifest::getMaxAssets(), 100000u);
    const std::string text = R"({"version": "7", "assets": {"a": {}, "b": {}, "c": {}}})";
    writeFile(_folder + "three.manifest", text);
    struct Case {
        const char* name;
        uint64_t maxBytes;
        uint64_t maxAssets;
        bool loaded;
        bool versionLoaded;
    };
    // The byte cap is inclusive: exactly text.size() loads, and one byte less refuses both kinds
    // of parse. Three assets under a cap of 2 refuse the full parse only.
    const Case cases[] = {
        {"within both", text.size(), 3, true, true},
        {"one byte over the size", text.size() - 1, 3, false, false},
        {"one asset over the count", text.size(), 2, false, true},
    };
    for (const Case& c : cases) {
        Manifest::setMaxFileBytes(c.maxBytes);
        Manifest::setMaxAssets(c.maxAssets);
        Manifest* full = new Manifest(_folder + "three.manifest");
        EXPECT_EQ(full->isLoaded(), c.loaded) << c.name;
        EXPECT_EQ(full->getAssets().size(), c.loaded ? 3u : 0u) << c.name;
        full->release();
        // A version file has no assets to count; only the size applies.
        Manifest* version = new Manifest();
        version->parseVersionFile(_folder + "three.manifest");
        EXPECT_EQ(version->isVersionLoaded(), c.versionLoaded) << c.name;
        version->release();
    }
    // The caps are static, so the defaults are restored for later tests.
    Manifest::setMaxFileBytes(Manifest::kDefaultMaxFileBytes);
    Manifest::setMaxAssets(Manifest::kDefaultMaxAssets);
}

TEST_F(ManifestTest, VersionFileReadsOnlyTheVersionKeys)
{
    // packageUrl and assets are present but must be ignored by the version-only parse.
    writeFile(_folder + "version.manifest", R"({"version": "2", "packageUrl": "http://h/", "assets": {"a": {}}})");
    Manifest* m = new Manifest();
    m->parseVersionFile(_folder + "version.manifest");
    EXPECT_TRUE(m->isVersionLoaded());
    EXPECT_FALSE(m->isLoaded());
    EXPECT_EQ(m->getVersion(), "2");
    EXPECT_EQ(m->getPackageUrl(), "");
    EXPECT_TRUE(m->getAssets().empty());
    m->release();
}

TEST_F(ManifestTest, PathWithoutSeparatorKeepsTheManifestRoot)
{
    // The search paths belong to the process-wide singleton, so they are saved here and restored
    // at the end.
    reef::FileUtils* files = reef::FileUtils::getInstance();
    const std::vector<std::string> saved = files->getSearchPaths();
    writeFile(_folder + "plain.manifest", R"({"version": "1"})");
    files->setSearchPaths({_folder});
    Manifest* m = manifestFrom(_folder, R"({"version": "0"})", "first.manifest");
    // The bare name is found through the search path set above; the root stays the test folder
    // even though the given path has no folder part.
    m->parseFile("plain.manifest");
    EXPECT_TRUE(m->isLoaded());
    EXPECT_EQ(m->getVersion(), "1");
    EXPECT_EQ(m->getManifestRoot(), _folder);
    m->release();
    files->setSearchPaths(saved);
}

TEST_F(ManifestTest, VersionEquality)
{
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    // Versions compare as exact text ("1.0" is not "1.00"). Group versions compare in listed
    // order, so the same pairs in another order differ, and a manifest without groups differs from
    // one with groups.
    const Case cases[] = {
        {R"({"version": "1.0"})", R"({"version": "1.0"})", true},
        {R"({"version": "1.0"})", R"({"version": "1.00"})", false},
        {R"({"version": "1", "groupVersions": {"g": "1", "h": "2"}})",
         R"({"version": "1", "groupVersions": {"g": "1", "h": "2"}})", true},
        {R"({"version": "1", "groupVersions": {"g": "1", "h": "2"}})",
         R"({"version": "1", "groupVersions": {"h": "2", "g": "1"}})", false},
        {R"({"version": "1", "groupVersions": {"g": "1"}})", R"({"version": "1", "groupVersions": {"g": "2"}})",
         false},
        {R"({"version": "1", "groupVersions": {"g": "1"}})", R"({"version": "1"})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        Manifest* a = manifestFrom(_folder, c.a, "a.manifest");
        Manifest* b = manifestFrom(_folder, c.b, "b.manifest");
        // Both directions are checked because equality must be symmetric.
        EXPECT_EQ(a->versionEquals(b), c.equal);
        EXPECT_EQ(b->versionEquals(a), c.equal);
        a->release();
        b->release();
    }
}

TEST_F(ManifestTest, DifferencesBetweenTwoManifests)
{
    // "case" differs from the newer md5 only in letter case, and the diff below expects it to
    // count as modified.
    Manifest* older = manifestFrom(_folder, R"({"assets": {
        "same": {"md5": "aa"}, "changed": {"md5": "bb"}, "case": {"md5": "cc"}, "gone": {"md5": "dd", "path": "g/d"}
    }})", "old.manifest");
    Manifest* newer = manifestFrom(_folder, R"({"assets": {
        "same": {"md5": "aa"}, "changed": {"md5": "b2", "path": "c/new"}, "case": {"md5": "CC"}, "new": {"md5": "ee"}
    }})", "new.manifest");

    // The result is keyed by asset name; "same" has an identical md5 and is left out.
    const auto diff = older->diffAssets(newer);
    ASSERT_EQ(diff.size(), 4u);
    EXPECT_EQ(diff.at("changed").type, Manifest::DiffType::MODIFIED);
    EXPECT_EQ(diff.at("changed").asset.path, "c/new");  // the newer record
    EXPECT_EQ(diff.at("case").type, Manifest::DiffType::MODIFIED);
    EXPECT_EQ(diff.at("gone").type, Manifest::DiffType::DELETED);
    EXPECT_EQ(diff.at("gone").asset.path, "g/d");  // the older record
    EXPECT_EQ(diff.at("new").type, Manifest::DiffType::ADDED);
    // A manifest compared with itself has no differences.
    EXPECT_TRUE(older->diffAssets(older).empty());
    older->release();
    newer->release();
}

TEST_F(ManifestTest, UnfinishedUnitsCarryUrlsPathsResumeAndMd5)
{
    // "done" has downloadState 2, which the expectations treat as finished; "started" has 1, which
    // they treat as a download to resume.
    Manifest* m = manifestFrom(_folder, R"({"packageUrl": "http://h/p", "assets": {
        "done": {"downloadState": 2},
        "started": {"downloadState": 1, "path": "d/s.bin", "md5": "0123456789abcdef0123456789abcdef"},
        "fresh": {},
        "kept": {}
    }})");
    Downloader::DownloadUnits units;
    // A unit already in the map must be left as it is.
    units["kept"].srcUrl = "earlier";
    m->collectUnfinishedUnits(units);
    // kept, started and fresh; done is skipped.
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units["kept"].srcUrl, "earlier");
    const Downloader::DownloadUnit& started = units.at("started");
    EXPECT_EQ(started.customId, "started");
    // The URL joins the slash-completed package URL with the asset's path, and the storage path
    // joins the manifest root with that same path.
    EXPECT_EQ(started.srcUrl, "http://h/p/d/s.bin");
    EXPECT_EQ(started.storagePath, _folder + "d/s.bin");
    EXPECT_TRUE(started.resumeDownload);
    EXPECT_EQ(started.md5, "0123456789abcdef0123456789abcdef");
    EXPECT_FALSE(units.at("fresh").resumeDownload);
    EXPECT_EQ(units.at("fresh").storagePath, _folder + "fresh");
    m->release();
}

TEST_F(ManifestTest, SearchPathsGoInFrontInManifestOrder)
{
    reef::FileUtils* files = reef::FileUtils::getInstance();
    const std::vector<std::string> saved = files->getSearchPaths();
    files->setSearchPaths({"/previous/"});
    // Manifest paths come first, each made absolute under the root with a "/" added; "" gives the
    // root, and the root appears once more after the listed entries, ahead of the earlier paths.
    std::vector<std::string> expected = {_folder + "first/", _folder + "second/", _folder, _folder};
    for (const std::string& path : files->getSearchPaths()) {
        expected.push_back(path);
    }
    Manifest* m = manifestFrom(_folder, R"({"searchPaths": ["first", "second/", ""]})");
    m->addSearchPaths();
    EXPECT_EQ(files->getSearchPaths(), expected);
    m->release();
    files->setSearchPaths(saved);
}

TEST_F(ManifestTest, DownloadStatesAreSavedIntoTheDocument)
{
    // "extra" must survive saving, and "c" holds a state given as text that the saved number
    // replaces.
    const std::string text = R"({"version": "3", "extra": [1, {"x": "y"}], "assets": {
        "a": {"md5": "1"}, "b": {"md5": "2", "downloadState": 0}, "c": {"md5": "3", "downloadState": "bad"}}})";
    Manifest* m = manifestFrom(_folder, text);
    m->setAssetDownloadState("a", Manifest::DownloadState::SUCCEEDED);
    m->setAssetDownloadState("b", Manifest::DownloadState::DOWNLOADING);
    m->setAssetDownloadState("c", Manifest::DownloadState::SUCCEEDED);
    // A name that is not in the manifest is ignored and never written out.
    m->setAssetDownloadState("unknown", Manifest::DownloadState::SUCCEEDED);
    // What stands at the path is replaced, never written through: here a link to a file outside.
    char pattern[] = "/tmp/reef_manifest_outside_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string outside = std::string(pattern) + "/kept.txt";
    writeFile(outside, "outside the storage folder");
    // saved.manifest is a symlink to a file outside the storage folder; after saving, that file
    // must be unchanged.
    ASSERT_EQ(symlink(outside.c_str(), (_folder + "saved.manifest").c_str()), 0);
    m->saveToFile(_folder + "saved.manifest");
    m->release();
    EXPECT_EQ(readFile(outside), "outside the storage folder");
    unlink(outside.c_str());
    rmdir(pattern);

    const std::string saved = readFile(_folder + "saved.manifest");
    // The output ends with a newline and uses four-space indentation per level, twelve spaces
    // inside an asset.
    EXPECT_EQ(saved.back(), '\n');
    EXPECT_NE(saved.find("\n    \"version\": \"3\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"extra\""), std::string::npos);
    EXPECT_EQ(saved.find("unknown"), std::string::npos);
    // The member is added at the end of the asset's object.
    EXPECT_NE(saved.find("\"md5\": \"1\",\n            \"downloadState\": 2"), std::string::npos) << saved;

    // Reloading shows the states round-trip, including "c", whose text value was replaced by a
    // number.
    Manifest* again = new Manifest(_folder + "saved.manifest");
    ASSERT_TRUE(again->isLoaded());
    EXPECT_EQ(again->getAssets().at("a").downloadState, Manifest::DownloadState::SUCCEEDED);
    EXPECT_EQ(again->getAssets().at("b").downloadState, Manifest::DownloadState::DOWNLOADING);
    EXPECT_EQ(again->getAssets().at("c").downloadState, Manifest::DownloadState::SUCCEEDED);
    again->release();
}

}  // namespace
