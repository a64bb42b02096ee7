// Reading and writing property-list files through libplist: XML and binary ("bplist00") are read,
// XML is written atomically. Trees are libplist nodes; the engine converts them to its own values.
#pragma once

#include <plist/plist.h>

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>

namespace reef {

struct PlistNodeDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
// Owner of one libplist tree.
using PlistPtr = std::unique_ptr<void, PlistNodeDeleter>;

class PlistFile {
public:
    // Mode of property-list files that are not private (assets, alias tables, saved maps).
    static constexpr mode_t kDefaultFileMode = 0644;

    // Parses a regular file in either format; null when it cannot be read or parsed.
    static PlistPtr read(const std::string& path);
    // Parses bytes in either format; null when they do not hold a property list, and (with a log
    // line) for a binary one with a dictionary key holding U+0000, which the library cannot read.
    static PlistPtr parse(const void* bytes, size_t size);
    // Writes the tree as XML to a temporary file beside the target, with the given mode, then renames
    // it over the target, so that a reader never sees a half-written file. True on success.
    static bool writeXml(plist_t root, const std::string& path, mode_t mode);
};

}  // namespace reef
