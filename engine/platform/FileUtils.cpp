/*
 * Resolves resource names to full paths and reads, writes and removes files for the engine. A
 * relative name is first mapped through the filename lookup dictionary. It is then tried under
 * each search path and, inside each, under each resolution directory in order; the first file that
 * exists wins. That hit is remembered in _fullPathCache until the search paths, resolution order
 * or dictionary are replaced, or purgeCachedEntries runs. Names found nowhere go, under a mutex,
 * into a bounded list that callers can read and clear. Each method that creates, removes, renames
 * or opens for writing first asks isInsideWritablePath whether its target lies under the resolved
 * writable path.
 */
#include "platform/FileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/Log.h"
#include "base/ZipUtils.h"

namespace reef {

FileUtils* FileUtils::s_sharedFileUtils = nullptr;

namespace {

// There is one flag for the whole process, not one per instance: setPopupNotify and isPopupNotify
// on any FileUtils read and write it.
bool s_popupNotify = true;

// minizip copies the member name into a buffer of this size while querying its information.
constexpr size_t kZipMemberNameBytes = 260;
// Open descriptors nftw may hold while removing a tree.
constexpr int kRemoveTreeMaxFds = 64;
// mkdir and open reduce these modes by the process umask.
constexpr mode_t kCreateDirectoryMode = 0777;
constexpr mode_t kCreateFileMode = 0666;
// The missing-name list stops growing here: names can come from downloaded manifests.
constexpr size_t kMaxMissingFilenames = 4096;

// An empty path stays empty, so an empty resolution entry still means the search path itself; "hd"
// becomes "hd/".
std::string withSlash(std::string path)
{
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    return path;
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::string currentDirectory()
{
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof(buffer)) ? std::string(buffer) : std::string();
}

std::string realPath(const std::string& path)
{
    char buffer[PATH_MAX];
    // realpath fails when any component is missing and leaves the cause in errno, which
    // isInsideWritablePath reads after an empty result.
    return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

bool isDotSegment(const std::string& segment)
{
    return segment == "." || segment == "..";
}

// nftw calls this for each entry; a nonzero result stops the walk and becomes nftw's own result.
int removeTreeEntry(const char* path, const struct stat*, int, struct FTW*)
{
    const int result = remove(path);
    if (result != 0) {
        log("Fail to remove: %s ", path);
    }
    return result;
}

}  // namespace

FileUtils::FileUtils() = default;

FileUtils::~FileUtils() = default;

void FileUtils::destroyInstance()
{
    delete s_sharedFileUtils;
    s_sharedFileUtils = nullptr;
}

bool FileUtils::init()
{
    // The default root is the first search path, and the empty resolution entry means files are
    // looked up directly under it.
    _searchPathArray.push_back(_defaultResRootPath);
    _searchResolutionsOrderArray.push_back("");
    return true;
}

// Examples: "a/../b" is rejected, "a/..b" passes because only a segment exactly equal to ".."
// counts, and "/a" or any path with a backslash is rejected outright.
bool FileUtils::isSafeRelativePath(const std::string& path)
{
    if (path.empty() || path[0] == '/' || path.find('\\') != std::string::npos ||
        path.find('\0') != std::string::npos) {
        return false;
    }
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        if (path.compare(start, end - start, "..") == 0) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

void FileUtils::purgeCachedEntries()
{
    _fullPathCache.clear();
}

Data FileUtils::getContents(const std::string& filename, bool text) const
{
    Data result;
    if (filename.empty()) {
        return result;
    }
    const std::string fullPath = fullPathForFilename(filename);
    FILE* fp = fopen(fullPath.c_str(), text ? "rt" : "rb");
    if (!fp) {
        return result;
    }
    // A directory or a device opens fine but has no length to trust.
    struct stat st;
    long length = -1;
    if (fstat(fileno(fp), &st) == 0 && S_ISREG(st.st_mode) && fseek(fp, 0, SEEK_END) == 0) {
        length = ftell(fp);
    }
    // An empty file gives a null Data here, unlike getFileData, which returns a one-byte buffer.
    if (length <= 0 || fseek(fp, 0, SEEK_SET) != 0) {
        fclose(fp);
        return result;
    }
    const size_t size = static_cast<size_t>(length);
    // Text reads get one extra byte for the terminator, which is written after however many bytes
    // were actually read.
    auto* buffer = static_cast<unsigned char*>(malloc(text ? size + 1 : size));
    if (!buffer) {
        fclose(fp);
        return result;
    }
    const size_t readSize = fread(buffer, 1, size, fp);
    fclose(fp);
    if (text) {
        buffer[readSize] = '\0';
    }
    if (readSize == 0) {
        free(buffer);
        return result;
    }
    // The buffer goes to result through fastSet and is not freed here.
    result.fastSet(buffer, static_cast<ssize_t>(readSize));
    return result;
}

std::string FileUtils::getStringFromFile(const std::string& filename)
{
    Data data = getContents(filename, true);
    if (data.isNull()) {
        return std::string();
    }
    // The string ends at the first zero byte, so any text after an embedded NUL is dropped; this
    // relies on the terminator getContents adds in text mode.
    return std::string(reinterpret_cast<const char*>(data.getBytes()));
}

Data FileUtils::getDataFromFile(const std::string& filename)
{
    return getContents(filename, false);
}

unsigned char* FileUtils::getFileData(const std::string& filename, const char* mode, ssize_t* size)
{
    *size = 0;
    // size is written before any check so that every failure reports 0; it must point to writable
    // storage.
    if (filename.empty() || !mode) {
        return nullptr;
    }
    const std::string fullPath = fullPathForFilename(filename);
    FILE* fp = fopen(fullPath.c_str(), mode);
    if (!fp) {
        return nullptr;
    }
    struct stat st;
    long length = -1;
    if (fstat(fileno(fp), &st) == 0 && S_ISREG(st.st_mode) && fseek(fp, 0, SEEK_END) == 0) {
        length = ftell(fp);
    }
    if (length < 0 || fseek(fp, 0, SEEK_SET) != 0) {
        fclose(fp);
        return nullptr;
    }
    // One byte at least, so that an empty file still gives a buffer the caller can free.
    auto* buffer = static_cast<unsigned char*>(malloc(length > 0 ? static_cast<size_t>(length) : 1));
    if (!buffer) {
        fclose(fp);
        return nullptr;
    }
    *size = static_cast<ssize_t>(fread(buffer, 1, static_cast<size_t>(length), fp));
    fclose(fp);
    // The caller frees the malloc'd buffer. *size is the count fread returned, which a short read
    // can leave below the file length.
    return buffer;
}

unsigned char* FileUtils::getFileDataFromZip(const std::string& zipFilePath, const std::string& filename,
                                             ssize_t* size)
{
    *size = 0;
    if (zipFilePath.empty()) {
        return nullptr;
    }
    unzFile file = unzOpen64(zipFilePath.c_str());
    if (!file) {
        return nullptr;
    }
    char memberName[kZipMemberNameBytes];
    unz_file_info64 info;
    constexpr int kCaseSensitive = 1;
    // Locate, query and open happen in that order; any failure closes the archive and returns null
    // with *size still 0.
    if (unzLocateFile(file, filename.c_str(), kCaseSensitive) != UNZ_OK ||
        unzGetCurrentFileInfo64(file, &info, memberName, sizeof(memberName), nullptr, 0, nullptr, 0) != UNZ_OK ||
        unzOpenCurrentFile(file) != UNZ_OK) {
        unzClose(file);
        return nullptr;
    }
    // The declared size comes from the archive: cap it before allocating.
    const uint64_t declared = info.uncompressed_size;
    unsigned char* buffer = nullptr;
    // The INT_MAX cap matches the int result of unzReadCurrentFile. A member above either cap
    // leaves buffer null, so the call returns null.
    if (declared <= ZipUtils::getMaxOutputSize() && declared <= static_cast<uint64_t>(INT_MAX)) {
        buffer = static_cast<unsigned char*>(malloc(declared > 0 ? static_cast<size_t>(declared) : 1));
    }
    if (buffer) {
        // A zero-length member skips the read and succeeds with a one-byte buffer and *size 0.
        const int readSize = declared > 0 ? unzReadCurrentFile(file, buffer, static_cast<unsigned>(declared)) : 0;
        // A short read would hand out a half-filled buffer; closing the member also checks its CRC
        // once it has been read to the end.
        const int closeStatus = unzCloseCurrentFile(file);
        if (readSize < 0 || static_cast<uint64_t>(readSize) != declared || closeStatus != UNZ_OK) {
            free(buffer);
            buffer = nullptr;
        } else {
            *size = static_cast<ssize_t>(declared);
        }
    } else {
        unzCloseCurrentFile(file);
    }
    unzClose(file);
    return buffer;
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const
{
    if (filename.empty()) {
        return std::string();
    }
    // Absolute names come back untouched; they are neither checked for existence nor cached.
    if (isAbsolutePath(filename)) {
        return filename;
    }
    // The cache is keyed by the name as the caller gave it, before the lookup dictionary maps it,
    // which is why changing the dictionary clears the cache.
    const auto cached = _fullPathCache.find(filename);
    if (cached != _fullPathCache.end()) {
        return cached->second;
    }
    const std::string newFilename = getNewFilename(filename);
    // Search paths form the outer loop and resolutions the inner one. With search paths /r/a/ and
    // /r/ and resolutions hd/ and empty, ui/x.png tries /r/a/ui/hd/x.png, /r/a/ui/x.png,
    // /r/ui/hd/x.png, then /r/ui/x.png.
    for (const auto& searchPath : _searchPathArray) {
        for (const auto& resolution : _searchResolutionsOrderArray) {
            std::string fullPath = getPathForFilename(newFilename, resolution, searchPath);
            if (!fullPath.empty()) {
                _fullPathCache.emplace(filename, fullPath);
                return fullPath;
            }
        }
    }
    // Only the missing-name list and its set are guarded by this mutex; the path cache is not.
    std::lock_guard<std::mutex> lock(_missingMutex);
    // The set keeps each name to one log line; once the cap is reached, new names are neither
    // recorded nor logged.
    if (_missingFilenames.size() < kMaxMissingFilenames && _missingSet.insert(filename).second) {
        _missingFilenames.push_back(filename);
        log("FileUtils: %s is under no search path", filename.c_str());
    }
    return std::string();
}

std::vector<std::string> FileUtils::getMissingFilenames() const
{
    std::lock_guard<std::mutex> lock(_missingMutex);
    return _missingFilenames;
}

void FileUtils::clearMissingFilenames()
{
    std::lock_guard<std::mutex> lock(_missingMutex);
    _missingFilenames.clear();
    _missingSet.clear();
}

std::string FileUtils::getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                          const std::string& searchPath) const
{
    std::string file = filename;
    std::string filePath;
    // The resolution directory goes between the name's own directory and its base name, so
    // ui/x.png with hd/ becomes ui/hd/x.png under the search path.
    const size_t slash = filename.find_last_of('/');
    if (slash != std::string::npos) {
        filePath = filename.substr(0, slash + 1);
        file = filename.substr(slash + 1);
    }
    return getFullPathForDirectoryAndFilename(searchPath + filePath + resolutionDirectory, file);
}

std::string FileUtils::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                          const std::string& filename) const
{
    std::string path = directory;
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    path += filename;
    // An empty directory leaves the name relative to the current directory; the result is empty
    // when no file exists at the built path.
    return isFileExistInternal(path) ? path : std::string();
}

std::string FileUtils::searchFullPathForFilename(const std::string& filename) const
{
    if (isAbsolutePath(filename)) {
        return filename;
    }
    std::string path = fullPathForFilename(filename);
    return path == filename ? std::string() : path;
}

std::string FileUtils::fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile)
{
    const size_t slash = relativeFile.rfind('/');
    // Keeps relativeFile up to and including its last slash: "ui/x.plist" and "a.png" give
    // "ui/a.png", with no existence check.
    const std::string folder = slash == std::string::npos ? std::string() : relativeFile.substr(0, slash + 1);
    return folder + getNewFilename(filename);
}

std::string FileUtils::getNewFilename(const std::string& filename) const
{
    const auto it = _filenameLookupDict.find(filename);
    return it == _filenameLookupDict.end() ? filename : it->second.asString();
}

void FileUtils::setFilenameLookupDictionary(const ValueMap& filenameLookupDict)
{
    // Cached paths were resolved through the old mapping, so they are dropped.
    _fullPathCache.clear();
    if (&filenameLookupDict != &_filenameLookupDict) {
        _filenameLookupDict = filenameLookupDict;
    }
}

void FileUtils::loadFilenameLookupDictionaryFromFile(const std::string& filename)
{
    const std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) {
        return;
    }
    ValueMap dict = getValueMapFromFile(fullPath);
    if (dict.empty()) {
        return;
    }
    // The file must hold a "metadata" map whose "version" is 1 and a "filenames" map; any mismatch
    // returns early and keeps the current dictionary.
    const auto metadata = dict.find("metadata");
    if (metadata == dict.end() || metadata->second.getType() != Value::Type::MAP) {
        return;
    }
    const ValueMap& meta = metadata->second.asValueMap();
    const auto version = meta.find("version");
    constexpr int kLookupDictionaryVersion = 1;
    if (version == meta.end() || version->second.asInt() != kLookupDictionaryVersion) {
        return;
    }
    const auto filenames = dict.find("filenames");
    if (filenames == dict.end() || filenames->second.getType() != Value::Type::MAP) {
        return;
    }
    setFilenameLookupDictionary(filenames->second.asValueMap());
}

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder)
{
    _fullPathCache.clear();
    _searchResolutionsOrderArray.clear();
    bool existDefault = false;
    for (const auto& order : searchResolutionsOrder) {
        // An empty entry means the search path itself. When the caller lists none, it is appended
        // last, so ["hd"] becomes ["hd/", ""].
        if (order.empty()) {
            existDefault = true;
        }
        _searchResolutionsOrderArray.push_back(withSlash(order));
    }
    if (!existDefault) {
        _searchResolutionsOrderArray.push_back("");
    }
}

// A duplicate entry is added again; front places it ahead of every existing entry.
void FileUtils::addSearchResolutionsOrder(const std::string& order, bool front)
{
    const std::string entry = withSlash(order);
    if (front) {
        _searchResolutionsOrderArray.insert(_searchResolutionsOrderArray.begin(), entry);
    } else {
        _searchResolutionsOrderArray.push_back(entry);
    }
}

const std::vector<std::string>& FileUtils::getSearchResolutionsOrder() const
{
    return _searchResolutionsOrderArray;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& searchPaths)
{
    _fullPathCache.clear();
    _searchPathArray.clear();
    bool existDefaultRootPath = false;
    for (const auto& path : searchPaths) {
        // Relative entries are placed under the default root. The default root is appended last
        // unless one entry equals it after the slash is added.
        std::string entry = isAbsolutePath(path) ? path : _defaultResRootPath + path;
        entry = withSlash(entry);
        if (entry == _defaultResRootPath) {
            existDefaultRootPath = true;
        }
        _searchPathArray.push_back(entry);
    }
    if (!existDefaultRootPath) {
        _searchPathArray.push_back(_defaultResRootPath);
    }
}

const std::vector<std::string>& FileUtils::getSearchPaths() const
{
    return _searchPathArray;
}

void FileUtils::setWritablePath(const std::string& writablePath)
{
    _writablePath = writablePath;
}

void FileUtils::setPopupNotify(bool notify)
{
    s_popupNotify = notify;
}

bool FileUtils::isPopupNotify() const
{
    return s_popupNotify;
}

ValueMap FileUtils::getValueMapFromFile(const std::string&)
{
    return ValueMap();
}

ValueMap FileUtils::getValueMapFromData(const char*, int)
{
    return ValueMap();
}

bool FileUtils::writeToFile(const ValueMap&, const std::string&)
{
    return false;
}

ValueVector FileUtils::getValueVectorFromFile(const std::string&)
{
    return ValueVector();
}

bool FileUtils::isFileExist(const std::string& filename) const
{
    if (isAbsolutePath(filename)) {
        return isFileExistInternal(filename);
    }
    // A relative name counts as existing only when the search over search paths finds it.
    return !searchFullPathForFilename(filename).empty();
}

bool FileUtils::isAbsolutePath(const std::string& path) const
{
    return !path.empty() && path[0] == '/';
}

bool FileUtils::isDirectoryExistInternal(const std::string& dirPath) const
{
    struct stat st;
    return stat(dirPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileUtils::isDirectoryExist(const std::string& dirPath) const
{
    if (isAbsolutePath(dirPath)) {
        return isDirectoryExistInternal(dirPath);
    }
    const auto cached = _fullPathCache.find(dirPath);
    if (cached != _fullPathCache.end()) {
        return isDirectoryExistInternal(cached->second);
    }
    for (const auto& searchPath : _searchPathArray) {
        for (const auto& resolution : _searchResolutionsOrderArray) {
            const std::string fullPath = searchPath + dirPath + resolution;
            if (isDirectoryExistInternal(fullPath)) {
                // The hit is stored, under the directory name, in the same cache
                // fullPathForFilename reads.
                _fullPathCache.emplace(dirPath, fullPath);
                return true;
            }
        }
    }
    return false;
}

bool FileUtils::isInsideWritablePath(const std::string& path, bool followLast) const
{
    // A NUL would cut the path short once it reaches the C calls.
    if (path.empty() || path.find('\0') != std::string::npos) {
        return false;
    }
    // The writable root is resolved on every call; a root that does not resolve, or that resolves
    // to /, refuses every path.
    const std::string root = realPath(getWritablePath());
    if (root.empty() || root == "/") {
        return false;
    }
    std::string target = isAbsolutePath(path) ? path : currentDirectory() + "/" + path;
    // A trailing slash makes the kernel follow a link in the last component.
    if (target.back() == '/') {
        followLast = true;
    }
    while (target.size() > 1 && target.back() == '/') {
        target.pop_back();
    }

    // Split off the part that need not exist yet; only the existing part can be resolved, and the
    // rest must not climb back out.
    std::string tail;
    // splitLast moves the last segment into tail. It refuses . and .. because they cannot be
    // judged without resolving the directory they follow, and it drops empty segments from doubled
    // slashes.
    auto splitLast = [&target, &tail]() {
        const size_t slash = target.rfind('/');
        if (slash == std::string::npos || target == "/") {
            return false;
        }
        const std::string segment = target.substr(slash + 1);
        if (isDotSegment(segment)) {
            return false;
        }
        if (!segment.empty()) {
            tail = tail.empty() ? segment : segment + "/" + tail;
        }
        target = slash == 0 ? "/" : target.substr(0, slash);
        return true;
    };
    // Without followLast the last component is never resolved, so a link there is judged by where
    // it sits, not where it points. This matches calls that act on the link itself.
    if (!followLast && !splitLast()) {
        return false;
    }
    std::string resolved = realPath(target);
    // The loop climbs while components are missing; any other realpath failure, or running out of
    // segments, refuses the path.
    while (resolved.empty()) {
        if (errno != ENOENT || !splitLast()) {
            return false;
        }
        resolved = realPath(target);
    }
    if (!tail.empty()) {
        resolved = withSlash(resolved) + tail;
    }
    // The slash in the prefix keeps /data/app2 from passing for a root of /data/app.
    return resolved == root || startsWith(resolved, root + "/");
}

bool FileUtils::createDirectory(const std::string& dirPath)
{
    // The whole path, last component included, must resolve inside the writable path.
    if (dirPath.empty() || dirPath == "/" || !isInsideWritablePath(dirPath, true)) {
        return false;
    }
    if (isDirectoryExist(dirPath)) {
        return true;
    }
    // Pieces end at each separator (kept); the tail without one is a piece too.
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start < dirPath.size()) {
        // Both slash kinds separate pieces: "a/b/c" gives "a/", "b/" and "c", and subpath grows
        // through "a/", "a/b/" and "a/b/c".
        size_t found = dirPath.find_first_of("/\\", start);
        const size_t end = found == std::string::npos ? dirPath.size() : found + 1;
        if (end > start) {
            pieces.push_back(dirPath.substr(start, end - start));
        }
        start = end;
    }
    std::string subpath;
    for (const auto& piece : pieces) {
        subpath += piece;
        DIR* dir = opendir(subpath.c_str());
        if (dir) {
            closedir(dir);
            continue;
        }
        // EEXIST is tolerated for a piece created meanwhile. A piece that exists as a plain file
        // also passes here, but then fails the final directory check.
        if (mkdir(subpath.c_str(), kCreateDirectoryMode) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return isDirectoryExistInternal(dirPath);
}

bool FileUtils::removeDirectory(const std::string& dirPath)
{
    // Only a path ending in a slash is accepted. FTW_DEPTH removes each directory's contents
    // before the directory itself, and FTW_PHYS removes links as links without entering their
    // targets. The result is true only if every entry was removed.
    if (dirPath.empty() || dirPath.back() != '/' || dirPath == "/" || !isInsideWritablePath(dirPath, true)) {
        return false;
    }
    return nftw(dirPath.c_str(), removeTreeEntry, kRemoveTreeMaxFds, FTW_DEPTH | FTW_PHYS) == 0;
}

bool FileUtils::removeFile(const std::string& filepath)
{
    // The last component is not followed, so removing a link removes the link itself.
    if (filepath.empty() || filepath == "/" || !isInsideWritablePath(filepath, false)) {
        return false;
    }
    return remove(filepath.c_str()) == 0;
}

bool FileUtils::renameFile(const std::string& path, const std::string& oldname, const std::string& name)
{
    // The names are appended to path as they stand, so path needs its own trailing slash.
    const std::string oldPath = path + oldname;
    const std::string newPath = path + name;
    if (oldPath.empty() || newPath.empty() || oldPath == "/" || newPath == "/" ||
        !isInsideWritablePath(oldPath, false) || !isInsideWritablePath(newPath, false)) {
        return false;
    }
    return rename(oldPath.c_str(), newPath.c_str()) == 0;
}

FILE* FileUtils::openFileForWriting(const std::string& filepath, bool append, int64_t* keptBytes)
{
    if (filepath.empty() || filepath.back() == '/' || !isInsideWritablePath(filepath, false)) {
        errno = EACCES;
        return nullptr;
    }
    int fd = -1;
    if (append) {
        // Not blocking on a FIFO; the checks below turn anything but a plain file away.
        fd = open(filepath.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat st;
        // A file with a second hard link is refused as well, and F_SETFL then clears O_NONBLOCK so
        // that writes block normally.
        if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
                        fcntl(fd, F_SETFL, O_WRONLY | O_APPEND) != 0)) {
            close(fd);
            errno = EINVAL;
            return nullptr;
        }
        // keptBytes receives the existing size, which is where appending begins.
        if (fd >= 0 && keptBytes) {
            *keptBytes = static_cast<int64_t>(st.st_size);
        }
    } else {
        // A new file: truncating in place would empty whatever a link or a second name points at.
        if (unlink(filepath.c_str()) != 0 && errno != ENOENT) {
            return nullptr;
        }
        // O_EXCL makes the open fail if the name reappeared after the unlink; the mode is reduced
        // by the umask.
        fd = open(filepath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kCreateFileMode);
        if (fd >= 0 && keptBytes) {
            *keptBytes = 0;
        }
    }
    if (fd < 0) {
        return nullptr;
    }
    // The stdio mode matches the open flags; if fdopen fails, the descriptor is closed and errno
    // is kept from fdopen.
    FILE* fp = fdopen(fd, append ? "ab" : "wb");
    if (!fp) {
        const int saved = errno;
        close(fd);
        errno = saved;
    }
    return fp;
}

bool FileUtils::removeEmptyDirectory(const std::string& dirPath)
{
    std::string path = dirPath;
    // Trailing slashes are stripped so that the check judges the directory entry itself rather
    // than the target of a link.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    if (path.empty() || path == "/" || !isInsideWritablePath(path, false)) {
        return false;
    }
    // rmdir() takes only an empty directory and never follows a link in the last component.
    return rmdir(path.c_str()) == 0;
}

int64_t FileUtils::getFileSize(const std::string& filepath) const
{
    std::string path = filepath;
    // A relative name found nowhere gives 0, while a stat failure gives -1. stat follows links, so
    // a link reports its target's size.
    if (!isAbsolutePath(path)) {
        path = searchFullPathForFilename(path);
        if (path.empty()) {
            return 0;
        }
    }
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        return -1;
    }
    return static_cast<int64_t>(st.st_size);
}

}  // namespace reef
