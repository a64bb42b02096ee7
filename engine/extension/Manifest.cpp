/*
 * Reads a hot-update manifest or version file through FileUtils into the rapidjson document
 * `_json`, then copies its keys into plain fields. `readVersionKeys` fills the version, URLs and
 * groups, and `readManifestKeys` adds to these the package URL, assets and search paths. Each
 * parse first resets the loaded flags and the fields they cover. Files past the process-wide size
 * and asset caps are refused before any key is read. The document is kept after parsing, so that
 * `setAssetDownloadState` can write states into it and `saveToFile` can write it back.
 * `diffAssets`, `collectUnfinishedUnits` and `addSearchPaths` work from the copied fields.
 */
#include "extension/Manifest.h"

#include <cstdio>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "base/JsonReader.h"
#include "base/Log.h"
#include "platform/FileUtils.h"

namespace reef {
namespace extension {

namespace {

// Top-level keys of the version file and the manifest; the last five (md5, path, compressed, size,
// downloadState) are read inside each asset's object instead.
constexpr const char* KEY_VERSION = "version";
constexpr const char* KEY_PACKAGE_URL = "packageUrl";
constexpr const char* KEY_MANIFEST_URL = "remoteManifestUrl";
constexpr const char* KEY_VERSION_URL = "remoteVersionUrl";
constexpr const char* KEY_GROUP_VERSIONS = "groupVersions";
constexpr const char* KEY_ENGINE_VERSION = "engineVersion";
constexpr const char* KEY_ASSETS = "assets";
constexpr const char* KEY_SEARCH_PATHS = "searchPaths";
constexpr const char* KEY_MD5 = "md5";
constexpr const char* KEY_PATH = "path";
constexpr const char* KEY_COMPRESSED = "compressed";
constexpr const char* KEY_SIZE = "size";
constexpr const char* KEY_DOWNLOAD_STATE = "downloadState";

// A group whose version is not a text counts as this version.
constexpr const char* kUnknownGroupVersion = "0";
constexpr unsigned kSaveIndentSpaces = 4;

// Copies by length, so text with embedded NUL characters keeps them. A missing key and a
// non-string value both give an empty string, so a caller that must tell an empty value from an
// absent one asks hasStringMember first.
std::string stringMember(const rapidjson::Value& object, const char* key)
{
    auto it = object.FindMember(key);
    if (it != object.MemberEnd() && it->value.IsString()) {
        return std::string(it->value.GetString(), it->value.GetStringLength());
    }
    return std::string();
}

// True only for a string value, so an empty string counts as present; the readers test this first,
// so that a key that is absent or of another type leaves its field untouched.
bool hasStringMember(const rapidjson::Value& object, const char* key)
{
    auto it = object.FindMember(key);
    return it != object.MemberEnd() && it->value.IsString();
}

// Caps shared by every Manifest in the process; they are read when a file is parsed, so a change
// applies to files parsed afterwards and not to manifests already loaded.
uint64_t s_maxFileBytes = Manifest::kDefaultMaxFileBytes;
uint64_t s_maxAssets = Manifest::kDefaultMaxAssets;

}  // namespace

void Manifest::setMaxFileBytes(uint64_t bytes) { s_maxFileBytes = bytes; }

uint64_t Manifest::getMaxFileBytes() { return s_maxFileBytes; }

void Manifest::setMaxAssets(uint64_t assets) { s_maxAssets = assets; }

uint64_t Manifest::getMaxAssets() { return s_maxAssets; }

// With a null FileUtils singleton, _fileUtils stays null, and loadDocument, addSearchPaths and
// saveToFile then return without doing anything.
Manifest::Manifest(const std::string& manifestUrl) : _fileUtils(FileUtils::getInstance())
{
    if (!manifestUrl.empty()) {
        parseFile(manifestUrl);
    }
}

Manifest::~Manifest() = default;

// Version fields are emptied when either kind of file was read, assets and search paths only when
// a full manifest was. _packageUrl and _manifestRoot are not touched here, so they keep earlier
// values until a later manifest supplies new ones.
void Manifest::reset()
{
    if (_versionLoaded || _loaded) {
        _groups.clear();
        _groupVer.clear();
        _remoteManifestUrl.clear();
        _remoteVersionUrl.clear();
        _version.clear();
        _engineVersion.clear();
        _versionLoaded = false;
    }
    if (_loaded) {
        _assets.clear();
        _searchPaths.clear();
        _loaded = false;
    }
}

// Every outcome starts from a reset manifest and a null document, so a missing, oversized, empty
// or unparsable file leaves both loaded flags false for the caller to test.
void Manifest::loadDocument(const std::string& url)
{
    reset();
    _json.SetNull();
    if (_fileUtils == nullptr || !_fileUtils->isFileExist(url)) {
        return;
    }
    // The files come from a server: their size is checked before they are read and parsed.
    const int64_t size = _fileUtils->getFileSize(url);
    // A negative size is refused like an oversized one, so only sizes from 0 up to the cap are
    // read; with the default cap of 16777216 bytes, a file of 16777217 bytes is refused.
    if (size < 0 || static_cast<uint64_t>(size) > s_maxFileBytes) {
        reef::log("Manifest: %s is refused: %lld bytes, the cap is %llu", url.c_str(), static_cast<long long>(size),
                  static_cast<unsigned long long>(s_maxFileBytes));
        return;
    }
    const std::string content = _fileUtils->getStringFromFile(url);
    // An empty read leaves _json null, so neither parse function finds an object and both loaded
    // flags stay false.
    if (content.empty()) {
        return;
    }
    // Callers read keys only when the result is a JSON object, so text that fails to parse, or
    // parses to an array or a scalar, reads nothing.
    if (!JsonReader::parse(content, &_json)) {
        reef::log("Manifest: %s is not JSON; nothing read", url.c_str());
    }
}

void Manifest::parseVersionFile(const std::string& versionUrl)
{
    // Only the version keys are read, so isLoaded stays false, and the assets and search paths of
    // an earlier full parse have already been emptied by loadDocument's reset.
    loadDocument(versionUrl);
    if (_json.IsObject()) {
        readVersionKeys();
    }
}

void Manifest::parseFile(const std::string& manifestUrl)
{
    loadDocument(manifestUrl);
    if (_json.IsObject()) {
        auto assets = _json.FindMember(KEY_ASSETS);
        // The asset count is checked before any key is read. The document is nulled so that a
        // refused manifest is neither saved with its assets nor written into by
        // setAssetDownloadState.
        if (assets != _json.MemberEnd() && assets->value.IsObject() && assets->value.MemberCount() > s_maxAssets) {
            reef::log("Manifest: %s is refused: %u assets, the cap is %llu", manifestUrl.c_str(),
                      assets->value.MemberCount(), static_cast<unsigned long long>(s_maxAssets));
            _json.SetNull();
            return;
        }
        // The root keeps its trailing separator: "cache/main.manifest" gives "cache/". A bare file
        // name has no separator and leaves the earlier root in place.
        const size_t found = manifestUrl.find_last_of("/\\");
        if (found != std::string::npos) {
            _manifestRoot = manifestUrl.substr(0, found + 1);
        }
        readManifestKeys();
    }
}

// Every field read here is empty on entry, because each earlier load either set _versionLoaded,
// making reset clear the fields, or failed after clearing them. A key that is missing or of
// another type therefore leaves its field empty.
void Manifest::readVersionKeys()
{
    if (hasStringMember(_json, KEY_MANIFEST_URL)) {
        _remoteManifestUrl = stringMember(_json, KEY_MANIFEST_URL);
    }
    if (hasStringMember(_json, KEY_VERSION_URL)) {
        _remoteVersionUrl = stringMember(_json, KEY_VERSION_URL);
    }
    if (hasStringMember(_json, KEY_VERSION)) {
        _version = stringMember(_json, KEY_VERSION);
    }
    // _groups keeps every name in document order, duplicates included. This order is what
    // versionEquals compares position by position.
    auto groups = _json.FindMember(KEY_GROUP_VERSIONS);
    if (groups != _json.MemberEnd() && groups->value.IsObject()) {
        for (auto it = groups->value.MemberBegin(); it != groups->value.MemberEnd(); ++it) {
            std::string name(it->name.GetString(), it->name.GetStringLength());
            // A group given as a non-string, such as {"art": 3}, is recorded with the version "0".
            std::string version = it->value.IsString()
                                      ? std::string(it->value.GetString(), it->value.GetStringLength())
                                      : std::string(kUnknownGroupVersion);
            _groups.push_back(name);
            _groupVer.emplace(name, version);  // a name seen twice keeps its first version
        }
    }
    if (hasStringMember(_json, KEY_ENGINE_VERSION)) {
        _engineVersion = stringMember(_json, KEY_ENGINE_VERSION);
    }
    _versionLoaded = true;
}

// The asset's path defaults to its key in the assets object and is replaced only by a string
// "path". A non-object entry gives an asset with that path, an empty md5 and the other defaults.
Manifest::Asset Manifest::readAsset(const std::string& key, const rapidjson::Value& json) const
{
    Asset asset;
    asset.path = key;
    if (!json.IsObject()) {
        return asset;
    }
    asset.md5 = stringMember(json, KEY_MD5);
    if (hasStringMember(json, KEY_PATH)) {
        asset.path = stringMember(json, KEY_PATH);
    }
    auto compressed = json.FindMember(KEY_COMPRESSED);
    // Only a real boolean true counts; the string "true" or the number 1 leaves the asset
    // uncompressed.
    asset.compressed = compressed != json.MemberEnd() && compressed->value.IsBool() && compressed->value.GetBool();
    auto size = json.FindMember(KEY_SIZE);
    // Only a non-negative integer is taken; 12.5 or -3 leaves size at kSizeNotGiven.
    if (size != json.MemberEnd() && size->value.IsInt64() && size->value.GetInt64() >= 0) {
        asset.size = size->value.GetInt64();
    }
    auto state = json.FindMember(KEY_DOWNLOAD_STATE);
    if (state != json.MemberEnd() && state->value.IsInt()) {
        // The integer is cast without a range check, so the stored state is whatever number the
        // file holds.
        asset.downloadState = static_cast<DownloadState>(state->value.GetInt());
    }
    return asset;
}

void Manifest::readManifestKeys()
{
    readVersionKeys();

    // A trailing slash is added so that asset paths can be appended directly: "cdn/pkg" becomes
    // "cdn/pkg/", while "cdn/pkg/" and an empty string stay as they are.
    if (hasStringMember(_json, KEY_PACKAGE_URL)) {
        _packageUrl = stringMember(_json, KEY_PACKAGE_URL);
        if (!_packageUrl.empty() && _packageUrl.back() != '/') {
            _packageUrl += '/';
        }
    }

    auto assets = _json.FindMember(KEY_ASSETS);
    if (assets != _json.MemberEnd() && assets->value.IsObject()) {
        for (auto it = assets->value.MemberBegin(); it != assets->value.MemberEnd(); ++it) {
            std::string key(it->name.GetString(), it->name.GetStringLength());
            // rapidjson keeps repeated member names, so both copies are iterated; the first one
            // read wins and later copies are skipped.
            if (_assets.find(key) == _assets.end()) {
                _assets.emplace(key, readAsset(key, it->value));
            }
        }
    }

    auto paths = _json.FindMember(KEY_SEARCH_PATHS);
    if (paths != _json.MemberEnd() && paths->value.IsArray()) {
        for (const auto& item : paths->value.GetArray()) {
            if (!item.IsString()) {
                continue;
            }
            std::string path(item.GetString(), item.GetStringLength());
            // Downloaded folder names must stay below the manifest's folder; "" is that folder.
            if (!path.empty() && !FileUtils::isSafeRelativePath(path)) {
                continue;
            }
            _searchPaths.push_back(path);
        }
    }
    // Set last, after assets and search paths are filled; _versionLoaded was already set by
    // readVersionKeys.
    _loaded = true;
}

// Compares only _version and the groups; the engine version, URLs and assets play no part. Groups
// ["a","b"] against ["b","a"] differ even with equal versions.
bool Manifest::versionEquals(const Manifest* other) const
{
    if (other == nullptr || _version != other->_version || _groups.size() != other->_groups.size()) {
        return false;
    }
    for (size_t i = 0; i < _groups.size(); ++i) {
        const std::string& name = _groups[i];
        if (name != other->_groups[i]) {
            return false;
        }
        auto mine = _groupVer.find(name);
        auto theirs = other->_groupVer.find(name);
        // _groups and _groupVer are filled and cleared together, so each listed name is found in
        // both maps. A repeated name compares the version of its first occurrence.
        if (mine == _groupVer.end() || theirs == other->_groupVer.end() || mine->second != theirs->second) {
            return false;
        }
    }
    return true;
}

// Keys come from the two _assets maps. A DELETED entry carries the older asset, while ADDED and
// MODIFIED entries carry the newer one, whose path and md5 are what the download needs.
std::unordered_map<std::string, Manifest::AssetDiff> Manifest::diffAssets(const Manifest* newerManifest) const
{
    std::unordered_map<std::string, AssetDiff> diffs;
    if (newerManifest == nullptr) {
        return diffs;
    }
    const auto& newAssets = newerManifest->getAssets();
    for (const auto& entry : _assets) {
        auto found = newAssets.find(entry.first);
        if (found == newAssets.end()) {
            diffs.emplace(entry.first, AssetDiff{entry.second, DiffType::DELETED});
        } else if (found->second.md5 != entry.second.md5) {
            diffs.emplace(entry.first, AssetDiff{found->second, DiffType::MODIFIED});
        }
    }
    for (const auto& entry : newAssets) {
        if (_assets.find(entry.first) == _assets.end()) {
            diffs.emplace(entry.first, AssetDiff{entry.second, DiffType::ADDED});
        }
    }
    return diffs;
}

// Each unit is keyed by the asset key. With the package "cdn/pkg/", the root "/w/" and the path
// "img/a.png", the unit downloads "cdn/pkg/img/a.png" into "/w/img/a.png".
void Manifest::collectUnfinishedUnits(Downloader::DownloadUnits& units) const
{
    for (const auto& entry : _assets) {
        const Asset& asset = entry.second;
        // SUCCEEDED assets are skipped. A key the caller already put in the map is skipped too, so
        // its unit keeps the caller's settings.
        if (asset.downloadState == DownloadState::SUCCEEDED || units.count(entry.first)) {
            continue;
        }
        Downloader::DownloadUnit unit;
        unit.customId = entry.first;
        unit.srcUrl = _packageUrl + asset.path;
        unit.storagePath = _manifestRoot + asset.path;
        // Only an asset recorded as DOWNLOADING asks for a resumed download; UNSTARTED starts from
        // zero.
        unit.resumeDownload = asset.downloadState == DownloadState::DOWNLOADING;
        unit.md5 = asset.md5;
        units.emplace(entry.first, unit);
    }
}

// The root is inserted at the front first, then the manifest's paths from last to first, each at
// the front. With the paths ["a","b"] and the root "/w/", the result is "/w/a/", "/w/b/", "/w/"
// and then the earlier paths.
void Manifest::addSearchPaths() const
{
    if (_fileUtils == nullptr) {
        return;
    }
    std::vector<std::string> searchPaths = _fileUtils->getSearchPaths();
    searchPaths.insert(searchPaths.begin(), _manifestRoot);
    for (auto it = _searchPaths.rbegin(); it != _searchPaths.rend(); ++it) {
        std::string path = *it;
        // A slash is added only to non-empty paths, so "" becomes the root itself and appears
        // twice in the list.
        if (!path.empty() && path.back() != '/') {
            path += '/';
        }
        searchPaths.insert(searchPaths.begin(), _manifestRoot + path);
    }
    _fileUtils->setSearchPaths(searchPaths);
}

// An unknown key changes nothing, not even the document. The field is updated first, so
// collectUnfinishedUnits sees the new state even when no document is held.
void Manifest::setAssetDownloadState(const std::string& key, DownloadState state)
{
    auto found = _assets.find(key);
    if (found == _assets.end()) {
        return;
    }
    found->second.downloadState = state;

    if (!_json.IsObject()) {
        return;
    }
    auto assets = _json.FindMember(KEY_ASSETS);
    if (assets == _json.MemberEnd() || !assets->value.IsObject()) {
        return;
    }
    // The loop does not stop at a match, so each repeated member with this name gets the state.
    for (auto it = assets->value.MemberBegin(); it != assets->value.MemberEnd(); ++it) {
        if (key != std::string(it->name.GetString(), it->name.GetStringLength()) || !it->value.IsObject()) {
            continue;
        }
        auto member = it->value.FindMember(KEY_DOWNLOAD_STATE);
        if (member != it->value.MemberEnd() && member->value.IsInt()) {
            member->value.SetInt(static_cast<int>(state));
        } else {
            // A member of another type is replaced, so that the saved file reads back the state.
            if (member != it->value.MemberEnd()) {
                it->value.EraseMember(member);
            }
            // The key string is copied with the document's allocator, so the member stays valid
            // for the document's lifetime.
            it->value.AddMember(rapidjson::Value(KEY_DOWNLOAD_STATE, _json.GetAllocator()).Move(),
                                rapidjson::Value(static_cast<int>(state)).Move(), _json.GetAllocator());
        }
    }
}

// Writes _json as it is now: after a refused or failed parse, the document is null and the file
// holds only "null".
void Manifest::saveToFile(const std::string& filepath) const
{
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', kSaveIndentSpaces);
    _json.Accept(writer);

    // A new file, never written through a link left in its place.
    FILE* fp = _fileUtils != nullptr ? _fileUtils->openFileForWriting(filepath, false) : nullptr;
    if (!fp) {
        return;
    }
    fwrite(buffer.GetString(), 1, buffer.GetSize(), fp);
    fputc('\n', fp);
    fclose(fp);
}

}  // namespace extension
}  // namespace reef
