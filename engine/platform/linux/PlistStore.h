// A file-backed key/value store of property-list objects: the stand-in for the platform's user
// defaults and the base of the secure store. The file is an XML property list readable by its
// owner only, rewritten atomically on every change.
#pragma once

#include <string>

#include "platform/linux/PlistFile.h"

namespace reef {

class PlistStore {
public:
    // Store files hold settings and remembered logins: owner read/write only.
    static constexpr mode_t kStoreFileMode = 0600;

    // Loads the file when it exists and holds a dictionary; otherwise starts empty.
    explicit PlistStore(std::string path);

    // The object stored under the key (owned by the store), or null.
    plist_t objectForKey(const std::string& key) const;
    // Stores the object (the store takes ownership) and writes the file; false when the write failed.
    bool setObject(const std::string& key, plist_t object);
    // Removes the key and writes the file when it was there; false when the write failed.
    bool removeObject(const std::string& key);
    // Writes the whole store out now.
    bool synchronize();

    const std::string& getPath() const { return _path; }

private:
    std::string _path;
    PlistPtr _root;
};

}  // namespace reef
