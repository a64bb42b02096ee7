// The process-wide service that turns asset names into full paths through search paths, resolution
// sub-folders, a per-name cache and an alias dictionary, and reads, writes and maintains files.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/Data.h"
#include "base/Value.h"

namespace reef {

class FileUtils {
public:
    // The instance (a FileUtilsApple), created and initialised on first use; null when that failed.
    // Not safe for concurrent first use: the first call happens on the main thread at start-up.
    static FileUtils* getInstance();
    // Deletes the instance; the next getInstance makes a fresh one.
    static void destroyInstance();

    // True for a name that may be joined below a trusted folder: not empty, no leading "/", no ".."
    // segment, no backslash and no NUL. Names that come from outside (downloaded manifests, zip
    // members) must pass it before they reach a file operation.
    static bool isSafeRelativePath(const std::string& path);

    virtual ~FileUtils();

    // Forgets every cached full path.
    virtual void purgeCachedEntries();
    // The file as text, cut at its first zero byte; empty when nothing could be read.
    virtual std::string getStringFromFile(const std::string& filename);
    // The file's bytes; an empty Data when nothing could be read.
    virtual Data getDataFromFile(const std::string& filename);
    // The file's bytes in a malloc'ed buffer owned by the caller, read with the given fopen mode; null
    // when it cannot be read. *size is set to the number of bytes read (0 first).
    virtual unsigned char* getFileData(const std::string& filename, const char* mode, ssize_t* size);
    // One member of a zip archive (case-sensitive name) in a malloc'ed buffer owned by the caller;
    // null when it cannot be read whole. *size is set to its length (0 first).
    virtual unsigned char* getFileDataFromZip(const std::string& zipFilePath, const std::string& filename,
                                              ssize_t* size);

    // The full path of an asset, or the empty string when no search path holds it (the name is
    // then logged and kept in the missing-name list).
    virtual std::string fullPathForFilename(const std::string& filename) const;
    // The relative names asked for and found under no search path, each once, in the order first
    // asked (the first 4096). Every loader resolves its file here, so a missing asset of any kind
    // shows up.
    std::vector<std::string> getMissingFilenames() const;
    void clearMissingFilenames();
    // Loads the alias dictionary from a property list holding "metadata" {"version": 1} and "filenames".
    virtual void loadFilenameLookupDictionaryFromFile(const std::string& filename);
    // Replaces the alias dictionary (requested name to looked-up name) and empties the cache.
    virtual void setFilenameLookupDictionary(const ValueMap& filenameLookupDict);
    // The reference file's folder followed by the aliased name; no existence test.
    virtual std::string fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile);

    virtual void setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder);
    // Adds one resolution sub-folder at the front or the back; cached answers stay until purged.
    virtual void addSearchResolutionsOrder(const std::string& order, bool front = false);
    virtual const std::vector<std::string>& getSearchResolutionsOrder() const;
    virtual void setSearchPaths(const std::vector<std::string>& searchPaths);
    virtual const std::vector<std::string>& getSearchPaths() const;

    // The writable folder, ending in "/".
    virtual std::string getWritablePath() const = 0;
    // Stores an override; the platform's answer of getWritablePath does not change.
    virtual void setWritablePath(const std::string& writablePath);

    virtual void setPopupNotify(bool notify);
    virtual bool isPopupNotify() const;

    // Property lists; the base versions give empty results, the platform class reads and writes.
    virtual ValueMap getValueMapFromFile(const std::string& filename);
    virtual ValueMap getValueMapFromData(const char* filedata, int filesize);
    virtual bool writeToFile(const ValueMap& dict, const std::string& fullPath);
    virtual ValueVector getValueVectorFromFile(const std::string& filename);

    virtual bool isFileExist(const std::string& filename) const;
    virtual bool isAbsolutePath(const std::string& path) const;
    virtual bool isDirectoryExist(const std::string& dirPath) const;

    // The four changing operations refuse "", "/" and any target outside the writable folder
    // (checked after symbolic links are resolved).
    // Creates every missing level; true when the directory exists afterwards.
    virtual bool createDirectory(const std::string& dirPath);
    // Removes a directory tree; the path must end in "/".
    virtual bool removeDirectory(const std::string& dirPath);
    virtual bool removeFile(const std::string& filepath);
    // Renames path+oldname to path+name (plain concatenation).
    virtual bool renameFile(const std::string& path, const std::string& oldname, const std::string& name);
    // Size in bytes; 0 for a relative name that resolves to nothing, -1 when the file cannot be queried.
    virtual int64_t getFileSize(const std::string& filepath) const;
    // Opens a file of the writable folder for writing without ever going through a symbolic link
    // in its last component. With append, only an existing regular file with no other name is
    // opened (for appending; *keptBytes gets its size); otherwise whatever stands at the path (a
    // link, not what it names) is removed and a new empty file made. Null, with errno set, when
    // that cannot be done.
    FILE* openFileForWriting(const std::string& filepath, bool append, int64_t* keptBytes = nullptr);
    // Removes a directory of the writable folder only when it is empty (never through a link).
    bool removeEmptyDirectory(const std::string& dirPath);

    // True when the path, with symbolic links resolved, is the writable folder or lies below it.
    // followLast: whether a link in the last component counts (it does when the operation goes
    // through it, as a directory walk does).
    bool isInsideWritablePath(const std::string& path, bool followLast) const;

protected:
    FileUtils();

    virtual bool init();
    // The alias of a name, or the name itself.
    virtual std::string getNewFilename(const std::string& filename) const;
    virtual bool isFileExistInternal(const std::string& filename) const = 0;
    virtual bool isDirectoryExistInternal(const std::string& dirPath) const;
    // One trial: searchPath + the name's folder + resolution sub-folder, then the bare name.
    virtual std::string getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                           const std::string& searchPath) const;
    virtual std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                           const std::string& filename) const;
    virtual std::string searchFullPathForFilename(const std::string& filename) const;

    // Shared whole-file read; text asks for a terminating zero after the bytes.
    Data getContents(const std::string& filename, bool text) const;

    ValueMap _filenameLookupDict;
    std::vector<std::string> _searchResolutionsOrderArray;
    std::vector<std::string> _searchPathArray;
    // Root prefixed to relative search paths; empty, which makes "" stand for the resource root.
    std::string _defaultResRootPath;
    // Requested name (exactly as passed) to the full path found for it. Lookups from const
    // operations fill it too.
    mutable std::unordered_map<std::string, std::string> _fullPathCache;
    std::string _writablePath;
    // Names not found; guarded, as the texture loader thread resolves names too.
    mutable std::mutex _missingMutex;
    mutable std::vector<std::string> _missingFilenames;
    mutable std::unordered_set<std::string> _missingSet;

    static FileUtils* s_sharedFileUtils;
};

}  // namespace reef
