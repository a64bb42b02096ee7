/*
 * Checks a remote server for newer assets than the app's manifest lists, downloads the differences
 * into a storage folder and adopts the new manifest. The constructor wires the downloader's
 * callbacks and loads three manifests: local (built-in or cached), temp (saved download states)
 * and remote (fetched). update() drives a state machine: version file, then full manifest, then a
 * diff, then one batch download. The onDownload* callbacks advance that state as results arrive.
 * Every step reports through events dispatched under a per-instance name, and RetainGuard keeps
 * the manager alive while listeners react.
 */
#include "extension/AssetsManagerEx.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "2d/EventDispatcher.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "director/Director.h"
#include "extension/PackageUnpacker.h"
#include "platform/FileUtils.h"

namespace reef {
namespace extension {

// Download ids that tell the callbacks which kind of transfer a result belongs to; asset units use
// their manifest keys instead.
const char* const AssetsManagerEx::VERSION_UNIT_ID = "@version";
const char* const AssetsManagerEx::MANIFEST_UNIT_ID = "@manifest";
const char* const AssetsManagerEx::BATCH_UNIT_ID = "@batch_update";
// Joined to the storage path in the constructor; the temp manifest holds download states between
// runs and is renamed to the manifest name when an update finishes.
const char* const AssetsManagerEx::VERSION_FILENAME = "version.manifest";
const char* const AssetsManagerEx::MANIFEST_FILENAME = "project.manifest";
const char* const AssetsManagerEx::TEMP_MANIFEST_FILENAME = "project.manifest.temp";

namespace {

// Prefix of the per-instance event name; eventNameFor appends the instance's address.
constexpr const char* kEventNamePrefix = "__rf_assets_manager_";
// Buffer size for the event name including its terminator; snprintf truncates anything longer.
constexpr size_t kMaxEventNameLength = 64;
constexpr float kFullPercent = 100.0f;
// Buffer size for progress messages built with snprintf; longer text is cut off.
constexpr size_t kMaxMessageLength = 160;

using EventCode = EventAssetsManagerEx::EventCode;

// True only for a non-empty run of ASCII digits, so an empty component such as the middle of
// "1..2" makes a version non-numeric.
bool isDigits(const std::string& text)
{
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// Splits on every '.', keeping empty pieces: "1.2." gives "1", "2" and "", and "" gives one empty
// piece.
std::vector<std::string> splitDots(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t dot = text.find('.', start);
        // For the last piece dot is npos and substr takes the rest of the text.
        parts.push_back(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) {
            return parts;
        }
        start = dot + 1;
    }
}

// Compares two numbers written in decimal digits, of any length.
int compareDigits(std::string a, std::string b)
{
    // Strips leading zeros so "007" equals "7"; an all-zero text has no non-zero digit,
    // find_first_not_of gives npos and min clamps it to the size, leaving it empty.
    a.erase(0, std::min(a.find_first_not_of('0'), a.size()));
    b.erase(0, std::min(b.find_first_not_of('0'), b.size()));
    // Without leading zeros the longer digit string is the larger number, so no integer conversion
    // and no overflow are involved.
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    // Equal lengths: byte order of the digits matches numeric order.
    const int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// Orders version texts by their dotted numeric components ("1.10" is newer than "1.9", a missing
// component counts as 0); texts that are not all numeric fall back to byte order.
int compareVersions(const std::string& a, const std::string& b)
{
    const std::vector<std::string> left = splitDots(a);
    const std::vector<std::string> right = splitDots(b);
    // One non-numeric component in either text switches the whole comparison to byte order.
    bool numeric = true;
    for (const auto& part : left) {
        numeric = numeric && isDigits(part);
    }
    for (const auto& part : right) {
        numeric = numeric && isDigits(part);
    }
    if (!numeric) {
        const int order = a.compare(b);
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    const size_t count = std::max(left.size(), right.size());
    for (size_t i = 0; i < count; ++i) {
        const int order = compareDigits(i < left.size() ? left[i] : "0", i < right.size() ? right[i] : "0");
        if (order != 0) {
            return order;
        }
    }
    return 0;
}

// Keeps the trailing separator: "a/b/c.png" gives "a/b/"; a path with no separator gives empty
// text.
std::string folderOf(const std::string& path)
{
    const size_t found = path.find_last_of("/\\");
    return found == std::string::npos ? std::string() : path.substr(0, found + 1);
}

// Keeps the manager alive through a step whose events may make a listener release it.
class RetainGuard {
public:
    // If the guard holds the last reference, the manager is destroyed when the guarded method
    // returns, after its last member access.
    explicit RetainGuard(Ref* ref) : _ref(ref) { _ref->retain(); }
    ~RetainGuard() { _ref->release(); }
    RetainGuard(const RetainGuard&) = delete;
    RetainGuard& operator=(const RetainGuard&) = delete;

private:
    Ref* _ref;
};

}  // namespace

std::string AssetsManagerEx::eventNameFor(const AssetsManagerEx* manager)
{
    // The address makes the name unique among live managers, so a listener for this name sees only
    // this manager's events.
    char buffer[kMaxEventNameLength];
    snprintf(buffer, sizeof(buffer), "%s%p", kEventNamePrefix, static_cast<const void*>(manager));
    return buffer;
}

AssetsManagerEx* AssetsManagerEx::create(const std::string& manifestUrl, const std::string& storagePath)
{
    // Null on allocation failure; otherwise autoreleased, so the caller must retain it to keep it
    // past the next pool clear.
    auto* manager = new (std::nothrow) AssetsManagerEx(manifestUrl, storagePath);
    if (manager) {
        manager->autorelease();
    }
    return manager;
}

AssetsManagerEx::AssetsManagerEx(const std::string& manifestUrl, const std::string& storagePath)
    : _manifestUrl(manifestUrl)
{
    // Depends on the address, so it is made once the object exists.
    _eventName = eventNameFor(this);
    Director* director = Director::getInstance();
    _eventDispatcher = director->getEventDispatcher();
    _fileUtils = FileUtils::getInstance();

    // If no downloader can be made, createManifests leaves the manager not inited.
    _downloader = Downloader::create(director->getScheduler());
    if (_downloader) {
        _downloader->setConnectionTimeout(kConnectionTimeoutSeconds);
        // The callbacks capture this directly; the destructor clears them so later results reach
        // no freed manager.
        _downloader->_onError = [this](const Downloader::Error& error) { onDownloadError(error); };
        _downloader->_onProgress = [this](double total, double downloaded, const std::string& url,
                                          const std::string& customId) {
            onDownloadProgress(total, downloaded, url, customId);
        };
        _downloader->_onSuccess = [this](const std::string& srcUrl, const std::string& path,
                                         const std::string& customId) { onDownloadSuccess(srcUrl, path, customId); };
    }

    // Comes first because the derived file paths below need the normalized path with its trailing
    // slash.
    setStoragePath(storagePath);
    _cacheVersionPath = _storagePath + VERSION_FILENAME;
    _cacheManifestPath = _storagePath + MANIFEST_FILENAME;
    _tempManifestPath = _storagePath + TEMP_MANIFEST_FILENAME;

    // Must follow the path setup, since the manifests are read from the cache and temp paths.
    createManifests(manifestUrl);
}

AssetsManagerEx::~AssetsManagerEx()
{
    // Results still under way are dropped.
    if (_downloader) {
        _downloader->_onError = nullptr;
        _downloader->_onProgress = nullptr;
        _downloader->_onSuccess = nullptr;
    }
    // The temp manifest may be the same object as the remote or local one; it is released only
    // when distinct, so no manifest is released twice.
    if (_tempManifest && _tempManifest != _localManifest && _tempManifest != _remoteManifest) {
        _tempManifest->release();
    }
    REEF_SAFE_RELEASE(_localManifest);
    REEF_SAFE_RELEASE(_remoteManifest);
}

void AssetsManagerEx::setStoragePath(const std::string& storagePath)
{
    _storagePath = storagePath;
    // Appends a slash so file names can be concatenated directly; an empty path stays empty.
    if (!_storagePath.empty() && _storagePath.back() != '/') {
        _storagePath += '/';
    }
    _fileUtils->createDirectory(_storagePath);
}

void AssetsManagerEx::createManifests(const std::string& manifestUrl)
{
    // Set first and cleared below if any part failed; update() and retryUnits check it.
    _inited = true;
    _localManifest = new (std::nothrow) Manifest();
    if (_localManifest) {
        chooseLocalManifest(manifestUrl);
    }
    _tempManifest = new (std::nothrow) Manifest();
    if (_tempManifest) {
        // A temp manifest from an interrupted run holds per-asset download states; one that cannot
        // be parsed is deleted so it is not read again.
        _tempManifest->parseFile(_tempManifestPath);
        if (!_tempManifest->isLoaded() && _fileUtils->isFileExist(_tempManifestPath)) {
            _fileUtils->removeFile(_tempManifestPath);
        }
    }
    _remoteManifest = new (std::nothrow) Manifest();
    // Any failed allocation, or no downloader, leaves all three manifests null and the manager not
    // inited; update() then only sends ERROR_LOCAL_MANIFEST_MISSING.
    if (!_localManifest || !_tempManifest || !_remoteManifest || !_downloader) {
        REEF_SAFE_RELEASE_NULL(_localManifest);
        REEF_SAFE_RELEASE_NULL(_tempManifest);
        REEF_SAFE_RELEASE_NULL(_remoteManifest);
        // It may have pointed into the local manifest just released.
        _assets = nullptr;
        _inited = false;
    }
}

void AssetsManagerEx::chooseLocalManifest(const std::string& manifestUrl)
{
    // The cached manifest is the one the last finished update saved under the storage path; an
    // unreadable one is deleted.
    Manifest* cachedManifest = nullptr;
    if (_fileUtils->isFileExist(_cacheManifestPath)) {
        cachedManifest = new (std::nothrow) Manifest();
        if (cachedManifest) {
            cachedManifest->parseFile(_cacheManifestPath);
            if (!cachedManifest->isLoaded()) {
                _fileUtils->removeFile(_cacheManifestPath);
                REEF_SAFE_RELEASE_NULL(cachedManifest);
            }
        }
    }

    // The built-in manifest must load whatever the cache holds.
    _localManifest->parseFile(manifestUrl);
    if (!_localManifest->isLoaded()) {
        // A cached manifest cannot stand in for a missing built-in one.
        REEF_SAFE_RELEASE(cachedManifest);
        reef::log("AssetsManagerEx: no local manifest at %s", manifestUrl.c_str());
        sendEvent(EventCode::ERROR_LOCAL_MANIFEST_MISSING);
        return;
    }
    if (cachedManifest) {
        // Example: built-in "1.10" against cached "1.9" gives 1, so the storage folder is wiped
        // and the built-in manifest kept; an equal or older built-in version yields to the cache.
        if (compareVersions(_localManifest->getVersion(), cachedManifest->getVersion()) > 0) {
            // The app carries newer assets than the last update brought: start over.
            _fileUtils->removeDirectory(_storagePath);
            _fileUtils->createDirectory(_storagePath);
            cachedManifest->release();
        } else {
            // The cached manifest takes over and the built-in one's reference is given up.
            _localManifest->release();
            _localManifest = cachedManifest;
        }
    }
    // Points into the current local manifest, so it must be reset whenever _localManifest changes.
    _assets = &_localManifest->getAssets();
    _localManifest->addSearchPaths();
}

void AssetsManagerEx::update()
{
    // Events sent below may make a listener drop its last reference.
    RetainGuard guard(this);
    // When not inited _localManifest may be null; the || short-circuits before it is read.
    if (!_inited || !_localManifest->isLoaded()) {
        sendEvent(EventCode::ERROR_LOCAL_MANIFEST_MISSING);
        return;
    }
    // Records that the caller wants the update applied, so the check steps carry on by themselves
    // instead of stopping once a new version is found.
    _waitToUpdate = true;
    // Each call resumes from the current state: pending and ready states are re-entered,
    // downloading states wait for the downloader.
    switch (_updateState) {
        case State::IDLE:
            _updateState = State::VERSION_PENDING;
            fetchVersionFile();
            break;
        case State::VERSION_PENDING:
            fetchVersionFile();
            break;
        case State::VERSION_READY:
            checkVersionFile();
            break;
        case State::MANIFEST_PENDING:
            fetchManifestFile();
            break;
        case State::MANIFEST_READY:
            checkManifestFile();
            break;
        case State::UPDATE_NEEDED:
        case State::UPDATE_INCOMPLETE:
            // Resumes directly only while the remote manifest is still loaded; otherwise the
            // manifest is fetched again first.
            if (_remoteManifest->isLoaded()) {
                beginUpdate();
            } else {
                _waitToUpdate = true;
                _updateState = State::MANIFEST_PENDING;
                fetchManifestFile();
            }
            break;
        case State::UPDATING:
        case State::UP_TO_DATE:
            // Nothing to start, so the request is dropped.
            _waitToUpdate = false;
            break;
        case State::VERSION_DOWNLOADING:
        case State::MANIFEST_DOWNLOADING:
            break;  // a transfer is running
    }
}

void AssetsManagerEx::fetchVersionFile()
{
    // Any later state makes this a no-op.
    if (_updateState != State::IDLE && _updateState != State::VERSION_PENDING) {
        return;
    }
    // An empty version URL skips the version check and goes straight to the manifest.
    const std::string& versionUrl = _localManifest->getVersionFileUrl();
    if (!versionUrl.empty()) {
        _updateState = State::VERSION_DOWNLOADING;
        // The result comes back through onDownloadSuccess or onDownloadError under
        // VERSION_UNIT_ID, with the file capped at Manifest::getMaxFileBytes() bytes.
        _downloader->downloadAsync(versionUrl, _cacheVersionPath, VERSION_UNIT_ID, Manifest::getMaxFileBytes());
    } else {
        _updateState = State::MANIFEST_PENDING;
        fetchManifestFile();
    }
}

void AssetsManagerEx::fetchManifestFile()
{
    if (_updateState != State::MANIFEST_PENDING) {
        return;
    }
    const std::string& manifestUrl = _localManifest->getManifestFileUrl();
    if (!manifestUrl.empty()) {
        _updateState = State::MANIFEST_DOWNLOADING;
        _downloader->downloadAsync(manifestUrl, _tempManifestPath, MANIFEST_UNIT_ID, Manifest::getMaxFileBytes());
    } else {
        // With no manifest URL there is nothing to compare against: back to IDLE with an error.
        _updateState = State::IDLE;
        sendEvent(EventCode::ERROR_DOWNLOAD_MANIFEST);
    }
}

void AssetsManagerEx::checkVersionFile()
{
    if (_updateState != State::VERSION_READY) {
        return;
    }
    // A version file that cannot be parsed is no error: the full manifest is fetched instead.
    _remoteManifest->parseVersionFile(_cacheVersionPath);
    if (!_remoteManifest->isVersionLoaded()) {
        _updateState = State::MANIFEST_PENDING;
        fetchManifestFile();
    } else if (_localManifest->versionEquals(_remoteManifest)) {
        _updateState = State::UP_TO_DATE;
        sendEvent(EventCode::ALREADY_UP_TO_DATE);
    } else {
        _updateState = State::UPDATE_NEEDED;
        sendEvent(EventCode::NEW_VERSION_AVAILABLE);
        // A listener may already have moved the update on.
        if (_waitToUpdate && _updateState == State::UPDATE_NEEDED) {
            _updateState = State::MANIFEST_PENDING;
            fetchManifestFile();
        }
    }
}

void AssetsManagerEx::checkManifestFile()
{
    if (_updateState != State::MANIFEST_READY) {
        return;
    }
    // Parses the downloaded temp file into the remote manifest; the temp manifest object still
    // holds the earlier run's states until beginUpdate compares versions.
    _remoteManifest->parseFile(_tempManifestPath);
    if (!_remoteManifest->isLoaded()) {
        reef::log("AssetsManagerEx: the downloaded manifest %s cannot be read", _tempManifestPath.c_str());
        _updateState = State::IDLE;
        sendEvent(EventCode::ERROR_PARSE_MANIFEST);
    } else if (_localManifest->versionEquals(_remoteManifest)) {
        _updateState = State::UP_TO_DATE;
        sendEvent(EventCode::ALREADY_UP_TO_DATE);
    } else {
        _updateState = State::UPDATE_NEEDED;
        sendEvent(EventCode::NEW_VERSION_AVAILABLE);
        // Without a pending update() request the state stays UPDATE_NEEDED until update() is
        // called.
        if (_waitToUpdate) {
            beginUpdate();
        }
    }
}

// True when the target lies strictly inside the storage folder: it starts with _storagePath, is
// longer, and its remainder passes FileUtils::isSafeRelativePath. Example: storage "s/" and target
// "s/a.png" passes; target "s/" fails on length.
bool AssetsManagerEx::isSafeUnit(const Downloader::DownloadUnit& unit) const
{
    const std::string& target = unit.storagePath;
    return target.size() > _storagePath.size() && target.compare(0, _storagePath.size(), _storagePath) == 0 &&
           FileUtils::isSafeRelativePath(target.substr(_storagePath.size()));
}

// Moves each unit failing isSafeUnit into _failedUnits and returns its key; erase returns the next
// iterator, so the loop stays valid.
std::vector<std::string> AssetsManagerEx::refuseUnsafeUnits(Downloader::DownloadUnits& units)
{
    std::vector<std::string> refused;
    for (auto it = units.begin(); it != units.end();) {
        if (isSafeUnit(it->second)) {
            ++it;
            continue;
        }
        _failedUnits.emplace(it->first, it->second);
        refused.push_back(it->first);
        it = units.erase(it);
    }
    return refused;
}

// Called after the batch is handed to the downloader, so refusals are reported after the progress
// message.
void AssetsManagerEx::reportRefused(const std::vector<std::string>& keys)
{
    for (const std::string& key : keys) {
        reef::log("AssetsManagerEx: refused the asset %s, whose path leaves the storage folder", key.c_str());
        sendEvent(EventCode::ERROR_UPDATING, key, "Refused an asset path outside the storage folder");
    }
}

// Each unit's cap is the manifest size when given and smaller, else _maxAssetBytes. Example with a
// cap of 1000: size 2000 gives 1000, size 500 gives 500, no size gives 1000.
void AssetsManagerEx::boundUnits(Downloader::DownloadUnits& units) const
{
    const auto& assets = _tempManifest->getAssets();
    for (auto& entry : units) {
        const auto asset = assets.find(entry.first);
        // The manifest comes from the same host as the file: its size can only lower the cap.
        const bool sized = asset != assets.end() && asset->second.size != Manifest::kSizeNotGiven;
        entry.second.maxBytes =
            sized ? std::min(static_cast<uint64_t>(asset->second.size), _maxAssetBytes) : _maxAssetBytes;
    }
}

void AssetsManagerEx::beginUpdate()
{
    // Only UPDATE_NEEDED starts the update; any other state makes the call do nothing.
    if (_updateState != State::UPDATE_NEEDED) {
        return;
    }
    _updateState = State::UPDATING;
    // Per-run counters are reset so progress figures start from zero.
    _failedUnits.clear();
    _downloadUnits.clear();
    _compressedFiles.clear();
    _totalWaitToDownload = _totalToDownload = 0;
    _percent = _percentByFile = 0;
    _sizeCollected = 0;
    _totalSize = 0;
    _downloadedSize.clear();
    _totalEnabled = false;
    _waitToUpdate = false;

    char message[kMaxMessageLength];
    std::vector<std::string> refused;
    // A temp manifest saved by an interrupted run of the same remote version resumes: only its
    // unfinished units are downloaded.
    if (_tempManifest->isLoaded() && _tempManifest->versionEquals(_remoteManifest)) {
        _tempManifest->collectUnfinishedUnits(_downloadUnits);
        boundUnits(_downloadUnits);
        // Refused after bounding; the totals count only the units actually sent.
        refused = refuseUnsafeUnits(_downloadUnits);
        _totalWaitToDownload = _totalToDownload = static_cast<int>(_downloadUnits.size());
        _downloader->batchDownloadAsync(_downloadUnits, BATCH_UNIT_ID);
        snprintf(message, sizeof(message),
                 "Resuming from previous unfinished update, %d files remains to be finished.", _totalToDownload);
        sendEvent(EventCode::UPDATE_PROGRESS, "", message);
        reportRefused(refused);
        return;
    }

    // Otherwise the remote manifest becomes the temp one, so download states are recorded on it
    // from here on; the old object is released only when not shared.
    if (_tempManifest != _localManifest && _tempManifest != _remoteManifest) {
        _tempManifest->release();
    }
    _tempManifest = _remoteManifest;

    // Keyed by asset, each entry carrying its type: deleted assets are removed from disk, the rest
    // downloaded.
    const auto diffs = _localManifest->diffAssets(_remoteManifest);
    // No differences: the remote manifest is adopted at once.
    if (diffs.empty()) {
        finishUpdate();
        return;
    }
    const std::string& packageUrl = _remoteManifest->getPackageUrl();
    for (const auto& entry : diffs) {
        const Manifest::Asset& asset = entry.second.asset;
        Downloader::DownloadUnit unit;
        unit.customId = entry.first;
        // Source URL and target both append the asset's relative path; the target is checked by
        // isSafeUnit before anything touches the disk.
        unit.srcUrl = packageUrl + asset.path;
        unit.storagePath = _storagePath + asset.path;
        unit.resumeDownload = false;
        unit.md5 = asset.md5;
        if (!isSafeUnit(unit)) {
            // Never deleted, downloaded or retried.
            _failedUnits.emplace(entry.first, unit);
            refused.push_back(entry.first);
            continue;
        }
        if (entry.second.type == Manifest::DiffType::DELETED) {
            _fileUtils->removeFile(unit.storagePath);
        } else {
            // The asset's folder is made before its download.
            _fileUtils->createDirectory(folderOf(unit.storagePath));
            _downloadUnits.emplace(entry.first, unit);
        }
    }
    // Assets the diff leaves out are already present, so they are marked done and a resumed run
    // collects only the rest.
    for (const auto& entry : _remoteManifest->getAssets()) {
        if (diffs.find(entry.first) == diffs.end()) {
            _tempManifest->setAssetDownloadState(entry.first, Manifest::DownloadState::SUCCEEDED);
        }
    }
    boundUnits(_downloadUnits);
    // _totalWaitToDownload counts down in onDownloadSuccess; an empty batch gives 0.
    _totalWaitToDownload = _totalToDownload = static_cast<int>(_downloadUnits.size());
    _downloader->batchDownloadAsync(_downloadUnits, BATCH_UNIT_ID);
    snprintf(message, sizeof(message), "Start to update %d files from remote package.", _totalToDownload);
    sendEvent(EventCode::UPDATE_PROGRESS, "", message);
    reportRefused(refused);
}

void AssetsManagerEx::finishUpdate()
{
    // The temp manifest, with its final states, becomes the cached manifest that
    // chooseLocalManifest reads on the next start.
    _fileUtils->renameFile(_storagePath, TEMP_MANIFEST_FILENAME, MANIFEST_FILENAME);

    // Otherwise the temp pointer would be left on the object about to be released.
    if (_tempManifest == _localManifest) {
        _tempManifest = _remoteManifest;
    }
    // The remote manifest's reference passes to _localManifest and _remoteManifest becomes null,
    // so retryUnits does nothing until a new remote manifest exists.
    REEF_SAFE_RELEASE(_localManifest);
    _localManifest = _remoteManifest;
    _remoteManifest = nullptr;

    _assets = &_localManifest->getAssets();
    _localManifest->addSearchPaths();

    _updateState = State::UP_TO_DATE;
    sendEvent(EventCode::UPDATE_FINISHED);
}

void AssetsManagerEx::downloadFailedAssets()
{
    RetainGuard guard(this);
    reef::log("AssetsManagerEx: retrying %d failed assets", static_cast<int>(_failedUnits.size()));
    // Retries all collected failures as one batch; each unit that then succeeds is erased from
    // _failedUnits in onDownloadSuccess.
    retryUnits(_failedUnits);
}

void AssetsManagerEx::abandonFailedAssets()
{
    // Removes each failed unit's leftovers: its partial download and the folders it left empty.
    for (const auto& entry : _failedUnits) {
        // A refused unit's target lies outside the storage folder: nothing there is this update's.
        if (!isSafeUnit(entry.second)) {
            continue;
        }
        _fileUtils->removeFile(Downloader::temporaryPathOf(entry.second.storagePath));
        // The folders made for it, from the deepest up, as far as they are left empty.
        std::string folder = folderOf(entry.second.storagePath);
        // Stops at the storage folder or at the first folder that is not removed. Example: storage
        // "s/" and target "s/a/b/c.png" tries "s/a/b/", then "s/a/", then stops at "s/".
        while (folder.size() > _storagePath.size() && _fileUtils->removeEmptyDirectory(folder)) {
            // Dropping the trailing slash makes folderOf yield the parent.
            folder = folderOf(folder.substr(0, folder.size() - 1));
        }
    }
    // Without the saved download states (and the host they name) a later run starts afresh; the
    // version file is fetched again by every update.
    _fileUtils->removeFile(_tempManifestPath);
    _fileUtils->removeFile(_cacheVersionPath);
}

void AssetsManagerEx::setAssetLowSpeedFloor(long bytesPerSecond, long windowSeconds)
{
    // No effect when there is no downloader.
    if (_downloader) {
        _downloader->setAssetLowSpeedFloor(bytesPerSecond, windowSeconds);
    }
}

void AssetsManagerEx::retryUnits(const Downloader::DownloadUnits& units)
{
    if (!_inited) {
        sendEvent(EventCode::ERROR_LOCAL_MANIFEST_MISSING);
        return;
    }
    // Returns silently while an update runs or when either manifest is missing or not loaded, as
    // after finishUpdate clears the remote one.
    if (_updateState == State::UPDATING || !_localManifest || !_remoteManifest || !_localManifest->isLoaded() ||
        !_remoteManifest->isLoaded()) {
        return;
    }
    if (!units.empty()) {
        _updateState = State::UPDATING;
        // Replaces the batch, so later callbacks count against the retried units only.
        _downloadUnits = units;
        const std::vector<std::string> refused = refuseUnsafeUnits(_downloadUnits);
        _downloader->batchDownloadAsync(_downloadUnits, BATCH_UNIT_ID);
        reportRefused(refused);
    } else if (_totalWaitToDownload <= 0) {
        finishUpdate();
    }
}

void AssetsManagerEx::onDownloadError(const Downloader::Error& error)
{
    RetainGuard guard(this);
    // A missing version file is not fatal: the full manifest is fetched instead.
    if (error.customId == VERSION_UNIT_ID) {
        reef::log("AssetsManagerEx: no version file (%s), fetching the manifest", error.message.c_str());
        _updateState = State::MANIFEST_PENDING;
        fetchManifestFile();
    } else if (error.customId == MANIFEST_UNIT_ID) {
        // Pending again, so that a later update() asks for the manifest once more.
        _updateState = State::MANIFEST_PENDING;
        sendEvent(EventCode::ERROR_DOWNLOAD_MANIFEST, error.customId, error.message, error.curle_code,
                  error.curlm_code);
    } else {
        // Only a unit of the current batch is recorded as failed; unknown ids are still reported.
        auto unit = _downloadUnits.find(error.customId);
        if (unit != _downloadUnits.end()) {
            _failedUnits.emplace(unit->first, unit->second);
        }
        sendEvent(EventCode::ERROR_UPDATING, error.customId, error.message, error.curle_code, error.curlm_code);
    }
}

void AssetsManagerEx::onDownloadProgress(double total, double downloaded, const std::string&,
                                         const std::string& customId)
{
    RetainGuard guard(this);
    // Version and manifest transfers report their own single-file percentage.
    if (customId == VERSION_UNIT_ID || customId == MANIFEST_UNIT_ID) {
        _percent = total > 0 ? static_cast<float>(downloaded * kFullPercent / total) : 0.0f;
        sendEvent(EventCode::UPDATE_PROGRESS, customId);
        return;
    }

    // Updates this asset's byte count and sums all known counts in one pass.
    bool found = false;
    double totalDownloaded = 0;
    for (auto& entry : _downloadedSize) {
        if (entry.first == customId) {
            entry.second = downloaded;
            found = true;
        }
        totalDownloaded += entry.second;
    }
    // An asset's first report adds its total to _totalSize; once every unit of the batch has
    // reported, the overall percentage becomes meaningful and is enabled.
    if (!found) {
        if (_tempManifest) {
            _tempManifest->setAssetDownloadState(customId, Manifest::DownloadState::DOWNLOADING);
        }
        _downloadedSize.emplace(customId, downloaded);
        _totalSize += total;
        _sizeCollected++;
        if (_sizeCollected == _totalToDownload) {
            _totalEnabled = true;
        }
    }

    if (_totalEnabled && _updateState == State::UPDATING) {
        const float currentPercent =
            _totalSize > 0 ? static_cast<float>(totalDownloaded * kFullPercent / _totalSize) : 0.0f;
        // Sent only when the whole-number percent changes: 41.2 to 41.9 sends nothing, 41.9 to
        // 42.0 sends one event.
        if (static_cast<int>(currentPercent) != static_cast<int>(_percent)) {
            _percent = currentPercent;
            sendEvent(EventCode::UPDATE_PROGRESS, customId);
        }
    }
}

void AssetsManagerEx::onDownloadSuccess(const std::string&, const std::string& storagePath,
                                        const std::string& customId)
{
    RetainGuard guard(this);
    if (customId == VERSION_UNIT_ID) {
        _updateState = State::VERSION_READY;
        checkVersionFile();
    } else if (customId == MANIFEST_UNIT_ID) {
        _updateState = State::MANIFEST_READY;
        checkManifestFile();
    } else if (customId == BATCH_UNIT_ID) {
        // Packages are unpacked before the update may count as done: one that fails leaves the
        // update incomplete, so the new manifest does not replace the local one and the package is
        // fetched again (by a retry now, or by the next update).
        const bool unpacked = unzipDownloadedPackages();
        // _totalWaitToDownload at or below 0 means every unit of the batch succeeded.
        if (unpacked && _failedUnits.empty() && _totalWaitToDownload <= 0) {
            finishUpdate();
        } else {
            if (_tempManifest) {
                // Saving keeps the download states, so beginUpdate can resume from them next time.
                _tempManifest->saveToFile(_tempManifestPath);
            }
            _updateState = State::UPDATE_INCOMPLETE;
            sendEvent(EventCode::UPDATE_FAILED);
        }
    } else {
        if (_remoteManifest) {
            const auto& assets = _remoteManifest->getAssets();
            auto asset = assets.find(customId);
            if (asset != assets.end()) {
                if (_tempManifest) {
                    _tempManifest->setAssetDownloadState(customId, Manifest::DownloadState::SUCCEEDED);
                }
                // Compressed packages are only collected here and unpacked once the whole batch
                // has ended.
                if (asset->second.compressed) {
                    _compressedFiles.emplace_back(customId, storagePath);
                }
            }
        }
        // Only units of the current batch count toward the file percentage: with 4 units and 1
        // still waiting, _percentByFile is 3 * 100 / 4 = 75.
        if (_downloadUnits.count(customId)) {
            _totalWaitToDownload--;
            _percentByFile = _totalToDownload > 0 ? static_cast<float>(_totalToDownload - _totalWaitToDownload) *
                                                        kFullPercent / static_cast<float>(_totalToDownload)
                                                  : 0.0f;
            sendEvent(EventCode::UPDATE_PROGRESS, "");
        }
        sendEvent(EventCode::ASSET_DOWNLOADED, customId);
        // A retried unit that now succeeds is no longer a failure.
        _failedUnits.erase(customId);
    }
}

bool AssetsManagerEx::unzipDownloadedPackages()
{
    bool allUnpacked = true;
    // Each package file is removed after its attempt, unpacked or not; a failed one is downloaded
    // again.
    for (const auto& entry : _compressedFiles) {
        const std::string& assetId = entry.first;
        const std::string& package = entry.second;
        if (!unzipPackage(package)) {
            allUnpacked = false;
            reef::log("AssetsManagerEx: cannot unpack %s", package.c_str());
            // Not downloaded as far as the update is concerned: it is a failed unit to retry.
            if (_tempManifest) {
                _tempManifest->setAssetDownloadState(assetId, Manifest::DownloadState::UNSTARTED);
            }
            const auto unit = _downloadUnits.find(assetId);
            if (unit != _downloadUnits.end()) {
                _failedUnits.emplace(unit->first, unit->second);
            }
            sendEvent(EventCode::ERROR_DECOMPRESS, "", "Unable to decompress file " + package);
        }
        _fileUtils->removeFile(package);
    }
    // Cleared so a retry batch starts with no packages listed.
    _compressedFiles.clear();
    return allUnpacked;
}

bool AssetsManagerEx::unzipPackage(const std::string& zipPath) const
{
    // The unpacker is bounded by _maxPackageBytes and _maxPackageEntries.
    return PackageUnpacker(_fileUtils, _maxPackageBytes, _maxPackageEntries).unpack(zipPath);
}

void AssetsManagerEx::sendEvent(EventCode code, const std::string& assetId, const std::string& message,
                                int curleCode, int curlmCode)
{
    // Built on the stack, so it lives only for the dispatch call and listeners must not keep it;
    // it carries the current percentages.
    EventAssetsManagerEx event(_eventName, this, code, _percent, _percentByFile, assetId, message, curleCode,
                               curlmCode);
    _eventDispatcher->dispatchEvent(&event);
}

}  // namespace extension
}  // namespace reef
