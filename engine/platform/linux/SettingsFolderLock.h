// One client per settings folder: the user defaults and the secure store are read once and written
// back whole, so two clients in one folder would each overwrite the other's settings and money
// records. The running client holds an exclusive lock on a file in the folder for as long as it
// runs; the system lets it go when the process ends, however it ends. The lock file is never
// opened through a link: a link there would have the client make or lock a file elsewhere.
#pragma once

#include <string>

namespace reef {

class SettingsFolderLock {
public:
    static constexpr const char* kFileName = "client.lock";

    SettingsFolderLock() = default;
    ~SettingsFolderLock();
    SettingsFolderLock(const SettingsFolderLock&) = delete;
    SettingsFolderLock& operator=(const SettingsFolderLock&) = delete;

    // Takes the lock of the folder (which ends in "/"); false when another client holds it, a link
    // stands at the lock file's name, or the lock file cannot be made (each logged).
    bool acquire(const std::string& folder);
    bool isHeld() const { return _fd >= 0; }
    // Whether the last acquire failed because another client holds the lock (not because the lock
    // file could not be made or locked).
    bool heldElsewhere() const { return _heldElsewhere; }
    // Whether the last acquire failed because a link stands where the lock file goes; the link and
    // whatever it names are left as they are.
    bool foundLink() const { return _foundLink; }
    void release();

private:
    int _fd = -1;
    bool _heldElsewhere = false;
    bool _foundLink = false;
};

}  // namespace reef
