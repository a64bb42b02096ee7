#include "platform/linux/UrlHandoff.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/Log.h"

namespace reef {

namespace {

constexpr const char* kSocketName = "reef2d-handoff.sock";
constexpr mode_t kOwnerOnlyFolder = 0700;
constexpr int kListenBacklog = 4;
constexpr size_t kReadChunkBytes = 4096;

// An existing folder that belongs to this user and that no one else may enter.
bool isPrivateFolder(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & 077) == 0;
}

bool fillAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof(address.sun_path)) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// A connected socket to the path, or -1.
int connectTo(const std::string& path)
{
    sockaddr_un address;
    if (!fillAddress(path, address)) {
        return -1;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool peerIsThisUser(int fd)
{
    ucred credentials;
    socklen_t length = sizeof(credentials);
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && credentials.uid == getuid();
}

// The sender's bytes up to end of stream; false when they exceed the limit or do not arrive in time.
bool receiveUrl(int fd, std::string& url)
{
    timeval timeout;
    timeout.tv_sec = UrlHandoff::kReceiveTimeoutMs / 1000;
    timeout.tv_usec = (UrlHandoff::kReceiveTimeoutMs % 1000) * 1000;
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    char chunk[kReadChunkBytes];
    for (;;) {
        const ssize_t got = recv(fd, chunk, sizeof(chunk), 0);
        if (got == 0) {
            return true;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (url.size() + static_cast<size_t>(got) > UrlHandoff::kMaxUrlBytes) {
            return false;
        }
        url.append(chunk, static_cast<size_t>(got));
    }
}

}  // namespace

std::string UrlHandoff::socketPath()
{
    const char* configured = std::getenv(kSocketVariable);
    if (configured != nullptr && *configured != '\0') {
        return configured;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime == '/' && isPrivateFolder(runtime)) {
        return std::string(runtime) + "/" + kSocketName;
    }
    const std::string folder = "/tmp/reef2d-" + std::to_string(getuid());
    if (mkdir(folder.c_str(), kOwnerOnlyFolder) != 0 && errno != EEXIST) {
        return std::string();
    }
    if (!isPrivateFolder(folder)) {
        log("UrlHandoff: %s is not a private folder of this user; no hand-off", folder.c_str());
        return std::string();
    }
    return folder + "/" + kSocketName;
}

bool UrlHandoff::send(const std::string& path, const std::string& url)
{
    if (url.size() > kMaxUrlBytes) {
        return false;
    }
    const int fd = connectTo(path);
    if (fd < 0) {
        return false;
    }
    size_t sent = 0;
    while (sent < url.size()) {
        const ssize_t n = ::send(fd, url.data() + sent, url.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    shutdown(fd, SHUT_WR);
    ::close(fd);
    return true;
}

UrlHandoff::~UrlHandoff() { close(); }

bool UrlHandoff::listen(const std::string& path)
{
    close();
    sockaddr_un address;
    if (!fillAddress(path, address)) {
        log("UrlHandoff: unusable socket path \"%s\"", path.c_str());
        return false;
    }
    const int existing = connectTo(path);
    if (existing >= 0) {
        ::close(existing);
        log("UrlHandoff: another client listens at %s", path.c_str());
        return false;
    }
    // Nobody answers: whatever socket file is left there is stale. Only a socket is removed.
    struct stat info;
    if (lstat(path.c_str(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode)) {
            log("UrlHandoff: %s exists and is no socket", path.c_str());
            return false;
        }
        unlink(path.c_str());
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        log("UrlHandoff: socket: %s", std::strerror(errno));
        return false;
    }
    // The socket file is made owner-only from the start.
    const mode_t previous = umask(077);
    const int bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    umask(previous);
    if (bound != 0 || ::listen(fd, kListenBacklog) != 0) {
        log("UrlHandoff: cannot listen at %s: %s", path.c_str(), std::strerror(errno));
        ::close(fd);
        return false;
    }
    _fd = fd;
    _path = path;
    return true;
}

std::vector<std::string> UrlHandoff::poll()
{
    std::vector<std::string> urls;
    if (_fd < 0) {
        return urls;
    }
    for (;;) {
        const int client = accept4(_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            break;
        }
        // The accepted socket must block (with a time-out) whatever the listener's mode.
        fcntl(client, F_SETFL, fcntl(client, F_GETFL) & ~O_NONBLOCK);
        std::string url;
        if (!peerIsThisUser(client)) {
            log("UrlHandoff: refused a connection from another user");
        } else if (!receiveUrl(client, url)) {
            log("UrlHandoff: dropped a hand-off that was too long or incomplete");
        } else if (!url.empty()) {
            urls.push_back(url);
        }
        ::close(client);
    }
    return urls;
}

void UrlHandoff::close()
{
    if (_fd >= 0) {
        ::close(_fd);
        _fd = -1;
        unlink(_path.c_str());
        _path.clear();
    }
}

}  // namespace reef
