#include "platform/linux/SettingsFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/Log.h"

namespace reef {

namespace {

constexpr mode_t kLockFileMode = 0600;

}  // namespace

SettingsFolderLock::~SettingsFolderLock()
{
    release();
}

bool SettingsFolderLock::acquire(const std::string& folder)
{
    release();
    _heldElsewhere = false;
    _foundLink = false;
    const std::string path = folder + kFileName;
    // Not through a link, dangling or not: it would make or lock a file outside the folder. The
    // link is not replaced either, as the lock file itself never is: a client that removed what
    // stands at the name could remove the file another client has just made and locked.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kLockFileMode);
    if (fd < 0) {
        const int error = errno;
        struct stat info;
        if (error == ELOOP && ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
            _foundLink = true;
            log("SettingsFolderLock: %s is a link; no lock is taken through it", path.c_str());
        } else {
            log("SettingsFolderLock: %s cannot be opened: %s", path.c_str(), std::strerror(error));
        }
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            _heldElsewhere = true;
            log("SettingsFolderLock: another client holds %s", path.c_str());
        } else {
            log("SettingsFolderLock: %s cannot be locked: %s", path.c_str(), std::strerror(error));
        }
        return false;
    }
    _fd = fd;
    return true;
}

void SettingsFolderLock::release()
{
    if (_fd >= 0) {
        ::close(_fd);
        _fd = -1;
    }
}

}  // namespace reef
