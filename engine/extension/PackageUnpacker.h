// Unpacks a downloaded zip package into the folder that holds it. Entry names come from outside: a
// name that would leave the folder, or sizes past the caps, fail the package; only plain files and
// folders are made, never links, and nothing outside the writable folder is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace reef {

class FileUtils;

namespace extension {

class PackageUnpacker {
public:
    // Longest entry name read from a package, and the size of the copy buffer, in bytes.
    static constexpr size_t kMaxEntryNameLength = 512;
    static constexpr size_t kUnzipBufferBytes = 8192;

    // maxBytes caps the unpacked size of the whole package, maxEntries its number of entries.
    PackageUnpacker(FileUtils* fileUtils, uint64_t maxBytes, uint64_t maxEntries);

    // True when every entry was unpacked; a failed package may leave the entries before the failure.
    bool unpack(const std::string& zipPath) const;

private:
    FileUtils* _fileUtils;
    uint64_t _maxBytes;
    uint64_t _maxEntries;
};

}  // namespace extension
}  // namespace reef
