/*
 * Extracts each entry of a zip archive, with minizip, into the folder that holds the archive, and
 * stops at the first entry that fails. Before anything is written, the entry count is checked
 * against _maxEntries. Each name must pass FileUtils::isSafeRelativePath. Each file's declared
 * size adds to a running total capped by _maxBytes. Its bytes are counted again while copied, so
 * an entry never writes more than it declared.
 */
#include "extension/PackageUnpacker.h"

#include <minizip/unzip.h>

#include <cstdio>
#include <cstring>

#include "base/Log.h"
#include "platform/FileUtils.h"

namespace reef {
namespace extension {

PackageUnpacker::PackageUnpacker(FileUtils* fileUtils, uint64_t maxBytes, uint64_t maxEntries)
    : _fileUtils(fileUtils), _maxBytes(maxBytes), _maxEntries(maxEntries)
{
}

bool PackageUnpacker::unpack(const std::string& zipPath) const
{
    const size_t slash = zipPath.find_last_of("/\\");
    // A path with no separator gives no folder and is refused; "dl/p.zip" unpacks into "dl/".
    const std::string rootPath = slash == std::string::npos ? std::string() : zipPath.substr(0, slash + 1);
    if (rootPath.empty()) {
        return false;
    }
    unzFile zipfile = unzOpen(zipPath.c_str());
    if (!zipfile) {
        return false;
    }
    unz_global_info globalInfo;
    if (unzGetGlobalInfo(zipfile, &globalInfo) != UNZ_OK || globalInfo.number_entry > _maxEntries) {
        unzClose(zipfile);
        return false;
    }

    char readBuffer[kUnzipBufferBytes];
    uint64_t unpackedBytes = 0;
    bool ok = true;
    for (uLong i = 0; ok && i < globalInfo.number_entry; ++i) {
        unz_file_info fileInfo;
        char fileName[kMaxEntryNameLength + 1];
        // A name that fills the buffer, or that holds a NUL byte, has a strlen different from its
        // declared length and fails the package.
        if (unzGetCurrentFileInfo(zipfile, &fileInfo, fileName, sizeof(fileName), nullptr, 0, nullptr, 0) !=
                UNZ_OK ||
            fileInfo.size_filename > kMaxEntryNameLength || strlen(fileName) != fileInfo.size_filename) {
            ok = false;
            break;
        }
        const std::string name(fileName);
        // Entry names come from outside: nothing may be written outside the package's folder.
        if (!FileUtils::isSafeRelativePath(name)) {
            log("PackageUnpacker: refused the entry \"%s\" of %s", name.c_str(), zipPath.c_str());
            ok = false;
            break;
        }
        const std::string fullPath = rootPath + name;
        // Names ending in '/' are folder entries; the folder is created without its trailing slash
        // and nothing is read from the entry.
        if (name.back() == '/') {
            if (!_fileUtils->createDirectory(fullPath.substr(0, fullPath.size() - 1))) {
                ok = false;
                break;
            }
        } else {
            // The declared sizes are totalled before a file is opened. With a cap of 100 bytes and
            // entries declaring 60 and 50, the second one fails before any of its bytes are
            // written.
            unpackedBytes += fileInfo.uncompressed_size;
            if (unpackedBytes > _maxBytes || !_fileUtils->isInsideWritablePath(fullPath, false) ||
                unzOpenCurrentFile(zipfile) != UNZ_OK) {
                ok = false;
                break;
            }
            FILE* out = _fileUtils->openFileForWriting(fullPath, false);
            if (!out) {
                unzCloseCurrentFile(zipfile);
                ok = false;
                break;
            }
            // Counted again as it arrives: the sizes in the archive's directory are not trusted.
            uint64_t entryBytes = 0;
            int got = 0;
            while ((got = unzReadCurrentFile(zipfile, readBuffer, sizeof(readBuffer))) > 0) {
                entryBytes += static_cast<uint64_t>(got);
                if (entryBytes > fileInfo.uncompressed_size ||
                    fwrite(readBuffer, 1, static_cast<size_t>(got), out) != static_cast<size_t>(got)) {
                    got = -1;
                    break;
                }
            }
            // got is 0 only when the reader reached the entry's end cleanly; a negative value
            // comes from a read error or from the copy loop's own failure.
            const bool written = fclose(out) == 0 && got == 0;
            // Closing an entry read to its end checks its CRC.
            if (unzCloseCurrentFile(zipfile) != UNZ_OK || !written) {
                ok = false;
                break;
            }
        }
        // The archive is advanced only while entries remain, so the last entry does not ask for a
        // next one.
        if (i + 1 < globalInfo.number_entry && unzGoToNextFile(zipfile) != UNZ_OK) {
            ok = false;
        }
    }
    unzClose(zipfile);
    return ok;
}

}  // namespace extension
}  // namespace reef
