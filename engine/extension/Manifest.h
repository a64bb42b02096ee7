// A hot-update manifest: reads, compares and writes the JSON files that describe a published set of
// assets (the small version file and the full manifest with its assets and search paths).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <rapidjson/document.h>

#include "base/Ref.h"
#include "extension/Downloader.h"

namespace reef {

class FileUtils;

namespace extension {

class Manifest : public Ref {
public:
    enum class DownloadState : int32_t {
        UNSTARTED = 0,
        DOWNLOADING = 1,
        SUCCEEDED = 2,
    };

    static constexpr int64_t kSizeNotGiven = -1;

    struct Asset {
        std::string md5;
        std::string path;
        bool compressed = false;
        DownloadState downloadState = DownloadState::UNSTARTED;
        int64_t size = kSizeNotGiven;  // bytes, when the manifest gives them
    };

    enum class DiffType {
        ADDED = 0,
        DELETED = 1,
        MODIFIED = 2,
    };

    struct AssetDiff {
        Asset asset;
        DiffType type = DiffType::ADDED;
    };

    // Default caps on what a manifest or version file may hold: the file's size in bytes and the
    // number of assets. Larger files, or manifests of more assets, are refused (not loaded).
    static constexpr uint64_t kDefaultMaxFileBytes = 16ull * 1024 * 1024;
    static constexpr uint64_t kDefaultMaxAssets = 100000;

    // The caps of every manifest (settings, read when a file is parsed).
    static void setMaxFileBytes(uint64_t bytes);
    static uint64_t getMaxFileBytes();
    static void setMaxAssets(uint64_t assets);
    static uint64_t getMaxAssets();

    // An empty path leaves the manifest empty; any other path is parsed as a full manifest.
    explicit Manifest(const std::string& manifestUrl = "");
    ~Manifest() override;

    // Loads a full manifest (version keys, package URL, assets, search paths).
    void parseFile(const std::string& manifestUrl);
    // Loads only the version keys of a version file or a manifest.
    void parseVersionFile(const std::string& versionUrl);

    bool isLoaded() const { return _loaded; }
    bool isVersionLoaded() const { return _versionLoaded; }

    // Same version text and the same groups, in the same order, with the same versions.
    bool versionEquals(const Manifest* other) const;

    const std::string& getVersion() const { return _version; }
    const std::string& getPackageUrl() const { return _packageUrl; }
    const std::string& getManifestFileUrl() const { return _remoteManifestUrl; }
    const std::string& getVersionFileUrl() const { return _remoteVersionUrl; }
    const std::string& getEngineVersion() const { return _engineVersion; }
    const std::vector<std::string>& getGroups() const { return _groups; }
    const std::unordered_map<std::string, std::string>& getGroupVersions() const { return _groupVer; }
    const std::unordered_map<std::string, Asset>& getAssets() const { return _assets; }
    const std::vector<std::string>& getSearchPaths() const { return _searchPaths; }
    // Folder of the last manifest file parsed, with its trailing separator.
    const std::string& getManifestRoot() const { return _manifestRoot; }

    // Called on the older manifest with the newer one: what was added, deleted or modified.
    std::unordered_map<std::string, AssetDiff> diffAssets(const Manifest* newerManifest) const;

    // Adds one unit per asset not yet downloaded; a key already in the map keeps its unit.
    void collectUnfinishedUnits(Downloader::DownloadUnits& units) const;

    // Puts the manifest's folder and its search paths in front of the file utilities' search paths.
    void addSearchPaths() const;

    // Records the state in the asset and in the document, so that a save keeps it.
    void setAssetDownloadState(const std::string& key, DownloadState state);

    // Writes the whole document as indented JSON; nothing when the file cannot be opened.
    void saveToFile(const std::string& filepath) const;

private:
    void reset();
    void loadDocument(const std::string& url);
    void readVersionKeys();
    void readManifestKeys();
    Asset readAsset(const std::string& key, const rapidjson::Value& json) const;

    bool _versionLoaded = false;
    bool _loaded = false;
    FileUtils* _fileUtils = nullptr;
    std::string _manifestRoot;
    std::string _packageUrl;
    std::string _remoteManifestUrl;
    std::string _remoteVersionUrl;
    std::string _version;
    std::vector<std::string> _groups;
    std::unordered_map<std::string, std::string> _groupVer;
    std::string _engineVersion;
    std::unordered_map<std::string, Asset> _assets;
    std::vector<std::string> _searchPaths;
    rapidjson::Document _json;
};

}  // namespace extension
}  // namespace reef
