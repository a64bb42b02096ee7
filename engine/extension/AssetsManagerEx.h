// Brings the app's assets up to date from a server: compares the local manifest with the published
// version file and manifest, downloads what was added or changed into a writable storage folder,
// deletes what was removed, unpacks packages, resumes interrupted updates, and announces its
// progress as events. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/Ref.h"
#include "extension/Downloader.h"
#include "extension/EventAssetsManagerEx.h"
#include "extension/Manifest.h"

namespace reef {

class EventDispatcher;
class FileUtils;

namespace extension {

class AssetsManagerEx : public Ref {
public:
    enum class State : int32_t {
        IDLE = 0,
        VERSION_PENDING = 1,
        VERSION_DOWNLOADING = 2,
        VERSION_READY = 3,
        MANIFEST_PENDING = 4,
        MANIFEST_DOWNLOADING = 5,
        MANIFEST_READY = 6,
        UPDATE_NEEDED = 7,
        UPDATING = 8,
        UP_TO_DATE = 9,
        UPDATE_INCOMPLETE = 10,
    };

    static const char* const VERSION_UNIT_ID;   // "@version"
    static const char* const MANIFEST_UNIT_ID;  // "@manifest"
    static const char* const BATCH_UNIT_ID;     // "@batch_update"

    static const char* const VERSION_FILENAME;         // "version.manifest"
    static const char* const MANIFEST_FILENAME;        // "project.manifest"
    static const char* const TEMP_MANIFEST_FILENAME;   // "project.manifest.temp"

    static constexpr int kConnectionTimeoutSeconds = 8;
    // Limits on what one downloaded package may unpack to; past them the package fails to unpack.
    static constexpr uint64_t kDefaultMaxPackageBytes = 256ull * 1024 * 1024;
    static constexpr uint64_t kDefaultMaxPackageEntries = 10000;
    // The most bytes an asset file may have; a size the manifest gives can only lower it. The
    // version file and the manifest are held to the manifests' own cap.
    static constexpr uint64_t kDefaultMaxAssetBytes = 64ull * 1024 * 1024;
    // The largest cap a setting may give: at the least floor's 256 B/s a host could hold one
    // attempt at such a file for about seven weeks, at the 5 KiB/s a weak link carries two and a
    // half days.
    static constexpr uint64_t kMaxMaxAssetBytes = 1024ull * 1024 * 1024;

    // Autoreleased; null when it cannot be allocated. Check getLocalManifest()->isLoaded() after
    // creation: the missing-manifest event of the constructor reaches no listener.
    static AssetsManagerEx* create(const std::string& manifestUrl, const std::string& storagePath);

    // The name of the events a manager sends and the id of the listeners that receive them.
    static std::string eventNameFor(const AssetsManagerEx* manager);

    // Runs the next step of the update; the rest goes on through the downloader's results.
    void update();
    // Downloads the units whose download failed again.
    void downloadFailedAssets();
    // Ends an update that will not be retried, leaving the storage folder as a new update finds it:
    // removes the temporary files its assets kept for resuming, the folders made for them that are
    // left empty, the saved download states (the temporary manifest) and the version file. The
    // files that arrived whole stay, as do the last finished update's manifest and files.
    void abandonFailedAssets();

    State getState() const { return _updateState; }
    const std::string& getStoragePath() const { return _storagePath; }
    const Manifest* getLocalManifest() const { return _localManifest; }
    const Manifest* getRemoteManifest() const { return _remoteManifest; }
    const std::string& getEventName() const { return _eventName; }

    void setMaxPackageBytes(uint64_t bytes) { _maxPackageBytes = bytes; }
    uint64_t getMaxPackageBytes() const { return _maxPackageBytes; }
    void setMaxPackageEntries(uint64_t entries) { _maxPackageEntries = entries; }
    uint64_t getMaxPackageEntries() const { return _maxPackageEntries; }
    void setMaxAssetBytes(uint64_t bytes) { _maxAssetBytes = bytes; }
    uint64_t getMaxAssetBytes() const { return _maxAssetBytes; }
    // The low-speed floor of asset files, in bytes per second over a window in seconds.
    void setAssetLowSpeedFloor(long bytesPerSecond, long windowSeconds);

protected:
    AssetsManagerEx(const std::string& manifestUrl, const std::string& storagePath);
    ~AssetsManagerEx() override;

    virtual void onDownloadError(const Downloader::Error& error);
    virtual void onDownloadProgress(double total, double downloaded, const std::string& url,
                                    const std::string& customId);
    virtual void onDownloadSuccess(const std::string& srcUrl, const std::string& storagePath,
                                   const std::string& customId);

private:
    void setStoragePath(const std::string& storagePath);
    void createManifests(const std::string& manifestUrl);
    void chooseLocalManifest(const std::string& manifestUrl);

    void fetchVersionFile();
    void fetchManifestFile();
    void checkVersionFile();
    void checkManifestFile();
    void beginUpdate();
    void finishUpdate();
    void retryUnits(const Downloader::DownloadUnits& units);
    // Whether a unit's target is a safe relative path below the storage folder.
    bool isSafeUnit(const Downloader::DownloadUnit& unit) const;
    // Moves the units whose asset path would leave the storage folder to the failed units and
    // returns their keys; such assets are never deleted, downloaded or retried.
    std::vector<std::string> refuseUnsafeUnits(Downloader::DownloadUnits& units);
    // Reports each refused asset as a failed one.
    void reportRefused(const std::vector<std::string>& keys);
    // Gives each unit its asset's byte bound: the cap, or the size the temporary manifest gives when
    // that is smaller.
    void boundUnits(Downloader::DownloadUnits& units) const;

    // Unpacks and deletes the downloaded packages; a package that fails becomes a failed unit, not
    // downloaded in the temporary manifest. False when any failed.
    bool unzipDownloadedPackages();
    bool unzipPackage(const std::string& zipPath) const;

    void sendEvent(EventAssetsManagerEx::EventCode code, const std::string& assetId = "",
                   const std::string& message = "", int curleCode = 0, int curlmCode = 0);

    std::string _eventName;
    EventDispatcher* _eventDispatcher = nullptr;
    FileUtils* _fileUtils = nullptr;
    State _updateState = State::IDLE;
    std::shared_ptr<Downloader> _downloader;
    const std::unordered_map<std::string, Manifest::Asset>* _assets = nullptr;
    std::string _storagePath;
    std::string _cacheVersionPath;
    std::string _cacheManifestPath;
    std::string _tempManifestPath;
    std::string _manifestUrl;
    Manifest* _localManifest = nullptr;
    Manifest* _tempManifest = nullptr;
    Manifest* _remoteManifest = nullptr;
    bool _waitToUpdate = false;
    Downloader::DownloadUnits _downloadUnits;
    Downloader::DownloadUnits _failedUnits;
    // Downloaded packages waiting to be unpacked: asset id and storage path.
    std::vector<std::pair<std::string, std::string>> _compressedFiles;
    float _percent = 0;
    float _percentByFile = 0;
    bool _totalEnabled = false;
    int _sizeCollected = 0;
    double _totalSize = 0;
    std::unordered_map<std::string, double> _downloadedSize;
    int _totalToDownload = 0;
    int _totalWaitToDownload = 0;
    bool _inited = false;
    uint64_t _maxPackageBytes = kDefaultMaxPackageBytes;
    uint64_t _maxPackageEntries = kDefaultMaxPackageEntries;
    uint64_t _maxAssetBytes = kDefaultMaxAssetBytes;
};

}  // namespace extension
}  // namespace reef
