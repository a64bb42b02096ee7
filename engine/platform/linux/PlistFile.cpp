/*
 * Reads and writes property-list files on top of libplist. read loads a whole regular file into
 * memory and hands it to parse. parse first walks a binary plist's offset table and dictionaries,
 * refusing any file with a key that libplist could not survive, then lets libplist build the tree.
 * writeXml serializes the tree to XML, writes it to a temporary file beside the target, sets its
 * mode and syncs it, then renames it into place.
 */
#include "platform/linux/PlistFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/Log.h"

namespace reef {

namespace {

// write may accept fewer bytes than asked or be interrupted, so it loops until all bytes are out.
// It retries on EINTR and fails on any other error.
bool writeAll(int fd, const char* bytes, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The binary format: "bplist00", objects, a table of object offsets and a 32-byte trailer.
constexpr char kBinaryMagic[] = "bplist00";
constexpr size_t kBinaryMagicBytes = 8;
constexpr size_t kTrailerBytes = 32;
constexpr uint8_t kMarkerAsciiString = 0x5;
constexpr uint8_t kMarkerUtf16String = 0x6;
constexpr uint8_t kMarkerDictionary = 0xD;
constexpr uint8_t kMarkerInteger = 0x1;
constexpr uint8_t kLengthFollows = 0xF;

// Big-endian unsigned integer of `width` bytes (1 to 8) at `at`; false when it does not fit.
bool readBigEndian(const uint8_t* data, size_t size, uint64_t at, unsigned width, uint64_t* value)
{
    // The bounds test subtracts instead of adding at + width, so a huge `at` cannot overflow past
    // the check. For example, width 2 over bytes 01 02 gives 258.
    if (width == 0 || width > 8 || at > size || size - at < width) {
        return false;
    }
    uint64_t v = 0;
    for (unsigned i = 0; i < width; ++i) {
        v = (v << 8) | data[at + i];
    }
    *value = v;
    return true;
}

// The element count of the object whose marker is at `at`, and where its contents start.
bool readObjectLength(const uint8_t* data, size_t size, uint64_t at, uint64_t* length, uint64_t* contents)
{
    // A low nibble below kLengthFollows is the count itself, and the contents follow the marker.
    // Otherwise an integer object follows, 2^n bytes wide for its own low nibble n. For instance,
    // n = 2 gives a 4-byte count, with the contents starting 6 bytes after the marker.
    const uint8_t low = data[at] & 0x0F;
    if (low != kLengthFollows) {
        *length = low;
        *contents = at + 1;
        return true;
    }
    if (at + 1 >= size || (data[at + 1] >> 4) != kMarkerInteger) {
        return false;
    }
    const unsigned width = 1u << (data[at + 1] & 0x0F);
    *contents = at + 2 + width;
    return readBigEndian(data, size, at + 2, width, length);
}

// True when a string object used as a dictionary key holds a NUL character. The property-list
// library stops the process on such a key when it is read, so the file must be refused first.
bool keyHoldsNul(const uint8_t* data, size_t size, uint64_t at)
{
    const uint8_t type = data[at] >> 4;
    if (type != kMarkerAsciiString && type != kMarkerUtf16String) {
        return false;
    }
    uint64_t length = 0;
    uint64_t contents = 0;
    if (!readObjectLength(data, size, at, &length, &contents)) {
        return false;
    }
    // In a UTF-16 string a NUL is a unit whose two bytes are both zero. The division keeps length
    // * unitBytes from overflowing the bounds test.
    const uint64_t unitBytes = type == kMarkerUtf16String ? 2 : 1;
    if (contents > size || length > (size - contents) / unitBytes) {
        return false;
    }
    for (uint64_t i = 0; i < length; ++i) {
        const uint8_t* unit = data + contents + i * unitBytes;
        if (unit[0] == 0 && (unitBytes == 1 || unit[1] == 0)) {
            return true;
        }
    }
    return false;
}

// Walks every dictionary of a binary property list and reports whether any key holds a NUL. A
// malformed layout reports false: the library refuses such files itself.
bool binaryPlistHasNulKey(const uint8_t* data, size_t size)
{
    if (size < kBinaryMagicBytes + kTrailerBytes || memcmp(data, kBinaryMagic, kBinaryMagicBytes) != 0) {
        return false;
    }
    // The offset width, reference width, object count and offset-table position are read from
    // fixed places in the trailer. The table must lie before the trailer and hold `objects`
    // entries.
    const uint64_t trailer = size - kTrailerBytes;
    const unsigned offsetWidth = data[trailer + 6];
    const unsigned refWidth = data[trailer + 7];
    uint64_t objects = 0;
    uint64_t tableAt = 0;
    if (!readBigEndian(data, size, trailer + 8, 8, &objects) ||
        !readBigEndian(data, size, trailer + 24, 8, &tableAt) || offsetWidth == 0 || offsetWidth > 8 ||
        refWidth == 0 || refWidth > 8 || tableAt > trailer || objects > (trailer - tableAt) / offsetWidth) {
        return false;
    }
    // An object offset is only accepted below the offset table. That keeps every data[at] read
    // afterwards inside the buffer.
    auto objectAt = [&](uint64_t index, uint64_t* at) {
        return index < objects && readBigEndian(data, size, tableAt + index * offsetWidth, offsetWidth, at) &&
               *at < tableAt;
    };
    for (uint64_t index = 0; index < objects; ++index) {
        uint64_t at = 0;
        if (!objectAt(index, &at) || (data[at] >> 4) != kMarkerDictionary) {
            continue;
        }
        uint64_t entries = 0;
        uint64_t refs = 0;
        // Each dictionary holds `entries` key references and then as many value references. Only
        // the keys are walked. A dictionary whose reference list would run into the table is
        // skipped.
        if (!readObjectLength(data, size, at, &entries, &refs) || refs > tableAt ||
            entries > (tableAt - refs) / refWidth) {
            continue;
        }
        // The key references come first, then as many value references.
        for (uint64_t k = 0; k < entries; ++k) {
            uint64_t keyIndex = 0;
            uint64_t keyAt = 0;
            if (readBigEndian(data, size, refs + k * refWidth, refWidth, &keyIndex) && objectAt(keyIndex, &keyAt) &&
                keyHoldsNul(data, size, keyAt)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

PlistPtr PlistFile::parse(const void* bytes, size_t size)
{
    // libplist takes a 32-bit length, so larger buffers are refused rather than truncated.
    if (!bytes || size == 0 || size > UINT32_MAX) {
        return nullptr;
    }
    if (binaryPlistHasNulKey(static_cast<const uint8_t*>(bytes), size)) {
        log("PlistFile: a binary property list has a dictionary key holding U+0000; it is read as empty");
        return nullptr;
    }
    plist_t root = nullptr;
    // The result of plist_from_memory is not checked. The returned pointer owns whatever root
    // holds afterwards.
    plist_from_memory(static_cast<const char*>(bytes), static_cast<uint32_t>(size), &root);
    return PlistPtr(root);
}

PlistPtr PlistFile::read(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat st;
    // Only non-empty regular files within the 32-bit limit go on. Every early return closes the
    // descriptor first.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
        static_cast<uint64_t>(st.st_size) > UINT32_MAX) {
        close(fd);
        return nullptr;
    }
    std::vector<char> bytes(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // End of file before the size fstat reported counts as a failure through the got check
        // below.
        if (n <= 0) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    close(fd);
    if (got != bytes.size()) {
        return nullptr;
    }
    return parse(bytes.data(), bytes.size());
}

bool PlistFile::writeXml(plist_t root, const std::string& path, mode_t mode)
{
    if (!root || path.empty()) {
        return false;
    }
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    if (!xml) {
        return false;
    }

    // The temporary file sits in the same folder, so the rename stays on one file system and
    // replaces the target in a single step. mkostemp replaces the X's in place.
    std::string temp = path + ".XXXXXX";
    const int fd = mkostemp(&temp[0], O_CLOEXEC);
    if (fd < 0) {
        plist_to_xml_free(xml);
        return false;
    }
    // fchmod gives the requested mode regardless of the mode mkostemp created the file with. fsync
    // makes the bytes durable before the rename exposes them.
    bool ok = fchmod(fd, mode) == 0 && writeAll(fd, xml, length) && fsync(fd) == 0;
    plist_to_xml_free(xml);
    // A failing close also fails the write. Any failure removes the temporary file and leaves the
    // old target untouched.
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace reef
