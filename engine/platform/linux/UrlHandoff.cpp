/*
 * Lets a later launch pass a URL to the running client over a Unix stream socket. socketPath
 * chooses the socket file for a settings folder. listen opens a non-blocking listener on it. Each
 * poll then accepts new senders of the same user, reads what every pending sender has written so
 * far and returns the URLs whose senders closed their writing side. send is the other end: it
 * connects, writes the URL and shuts down writing, the only end marker. Pending senders are
 * bounded in number and in polls, and close releases all descriptors and the socket file.
 */
#include "platform/linux/UrlHandoff.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/Log.h"

namespace reef {

namespace {

constexpr const char* kSocketNamePrefix = "reef2d-handoff-";
constexpr const char* kSocketNameSuffix = ".sock";
// Read, write and enter for the owner only.
constexpr mode_t kOwnerOnlyFolder = 0700;
// Ties kMaxSocketPathBytes to the platform's sockaddr_un, so a path that passes the length checks
// always fits together with its ending zero.
static_assert(UrlHandoff::kMaxSocketPathBytes + 1 == sizeof(sockaddr_un::sun_path),
              "a socket path and its ending zero fill the address");
// 64-bit FNV-1a: the same digits for the same folder in every build, unlike std::hash.
constexpr uint64_t kHashOffset = 14695981039346656037ull;
constexpr uint64_t kHashPrime = 1099511628211ull;
// The number of connections the kernel queues before accept; poll drains the queue on each call.
constexpr int kListenBacklog = 4;
// Size of each read; a URL of up to kMaxUrlBytes arrives over several reads.
constexpr size_t kReadChunkBytes = 4096;

// An existing folder that belongs to this user and that no one else may enter.
bool isPrivateFolder(const std::string& path)
{
    struct stat info;
    // lstat does not follow links, so a symbolic link to a folder fails S_ISDIR. Group and other
    // bits must all be clear: 0700 passes and 0750 does not.
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & 077) == 0;
}

// The socket's file name for the settings folder. The folder is named by its path with links
// resolved, as the lock that makes one client per folder belongs to the folder, whatever name it is
// reached by; a folder that cannot be resolved is named as given.
std::string socketNameFor(const std::string& settingsFolder)
{
    char resolved[PATH_MAX];
    // realpath needs the folder to exist. For example, "/home/a/cfg" and "/home/a/./cfg" resolve
    // alike and give the same hash.
    const std::string folder = realpath(settingsFolder.c_str(), resolved) != nullptr ? resolved : settingsFolder;
    uint64_t hash = kHashOffset;
    for (const char c : folder) {
        // XORs each byte in and then multiplies, wrapping modulo 2^64.
        hash = (hash ^ static_cast<unsigned char>(c)) * kHashPrime;
    }
    char digits[17];
    // Always 16 zero-padded hex digits, so every name is 15 + 16 + 5 = 36 bytes.
    std::snprintf(digits, sizeof(digits), "%016llx", static_cast<unsigned long long>(hash));
    return std::string(kSocketNamePrefix) + digits + kSocketNameSuffix;
}

bool fillAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    // An empty path is refused, and so is one of 108 bytes or more, which would leave no room for
    // the ending zero.
    if (path.empty() || path.size() >= sizeof(address.sun_path)) {
        return false;
    }
    // Copies the ending zero too; the rest of sun_path is already zero from the memset.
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
    // SOCK_CLOEXEC keeps the descriptor out of programs this process starts later.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    // Fails when no one listens at the path or no socket file exists there; the caller sees -1 in
    // both cases.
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
    // SO_PEERCRED gives the credentials of the process at the other end of the connection.
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && credentials.uid == getuid();
}

}  // namespace

std::string UrlHandoff::socketPath(const std::string& settingsFolder)
{
    // A value that is set but too long is logged and ignored, never truncated.
    const char* configured = std::getenv(kSocketVariable);
    if (configured != nullptr && *configured != '\0') {
        const size_t length = std::strlen(configured);
        if (length <= kMaxSocketPathBytes) {
            return configured;
        }
        log("UrlHandoff: %s is %zu bytes long, more than the %zu a socket path may have; the settings "
            "folder's own socket is used",
            kSocketVariable, length, kMaxSocketPathBytes);
    }
    const std::string name = socketNameFor(settingsFolder);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Only an absolute folder owned by this user and closed to others is used; anything else falls
    // through to /tmp.
    if (runtime != nullptr && *runtime == '/' && isPrivateFolder(runtime)) {
        const std::string path = std::string(runtime) + "/" + name;
        if (path.size() <= kMaxSocketPathBytes) {
            return path;
        }
        log("UrlHandoff: a socket in XDG_RUNTIME_DIR would be %zu bytes long, more than the %zu a socket path "
            "may have; it goes in /tmp",
            path.size(), kMaxSocketPathBytes);
    }
    // At most 23 bytes ("/tmp/reef2d-" and ten digits and "/") before the name's 36.
    const std::string folder = "/tmp/reef2d-" + std::to_string(getuid());
    // EEXIST is accepted because the folder may remain from an earlier run or come from another
    // client. isPrivateFolder then checks it whoever made it.
    if (mkdir(folder.c_str(), kOwnerOnlyFolder) != 0 && errno != EEXIST) {
        return std::string();
    }
    // A folder or link at this name that belongs to someone else, or that others can enter, fails
    // here, so no socket is made in it.
    if (!isPrivateFolder(folder)) {
        log("UrlHandoff: %s is not a private folder of this user; no hand-off", folder.c_str());
        return std::string();
    }
    return folder + "/" + name;
}

bool UrlHandoff::send(const std::string& path, const std::string& url)
{
    // Checked before connecting, since the receiver drops anything longer.
    if (url.size() > kMaxUrlBytes) {
        return false;
    }
    const int fd = connectTo(path);
    if (fd < 0) {
        return false;
    }
    size_t sent = 0;
    while (sent < url.size()) {
        // MSG_NOSIGNAL turns a vanished listener into an EPIPE error instead of a SIGPIPE that
        // would end the process.
        const ssize_t n = ::send(fd, url.data() + sent, url.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // n == 0 counts as failure, so the loop cannot spin without progress.
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    // Shutting down the write side is what the receiver reads as the end of the URL. An empty URL
    // sends only this end.
    shutdown(fd, SHUT_WR);
    ::close(fd);
    return true;
}

UrlHandoff::~UrlHandoff() { close(); }

bool UrlHandoff::listen(const std::string& path)
{
    // Any listener this object already has is closed first, and its socket file removed.
    close();
    sockaddr_un address;
    if (!fillAddress(path, address)) {
        log("UrlHandoff: unusable socket path \"%s\"", path.c_str());
        return false;
    }
    // A successful connect proves that a live listener exists. The probe closes without sending,
    // so that listener sees an empty hand-off and drops it.
    const int existing = connectTo(path);
    if (existing >= 0) {
        ::close(existing);
        log("UrlHandoff: another client listens at %s", path.c_str());
        return false;
    }
    // Nobody answers: whatever socket file is left there is stale. Only a socket is removed.
    struct stat info;
    // lstat examines a link at the path itself rather than its target, so only a real socket file
    // is unlinked.
    if (lstat(path.c_str(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode)) {
            log("UrlHandoff: %s exists and is no socket", path.c_str());
            return false;
        }
        unlink(path.c_str());
    }
    // Non-blocking, so accept4 in poll returns at once when no one is waiting.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        log("UrlHandoff: socket: %s", std::strerror(errno));
        return false;
    }
    // The socket file is made owner-only from the start.
    const mode_t previous = umask(077);
    // The umask shapes the permissions of the file that bind creates. The previous mask is
    // restored whatever bind returns.
    const int bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    umask(previous);
    if (bound != 0 || ::listen(fd, kListenBacklog) != 0) {
        log("UrlHandoff: cannot listen at %s: %s", path.c_str(), std::strerror(errno));
        ::close(fd);
        return false;
    }
    _fd = fd;
    _path = path;
    log("UrlHandoff: URLs are handed over at %s", path.c_str());
    return true;
}

bool UrlHandoff::readSender(Sender& sender, std::string& url)
{
    char chunk[kReadChunkBytes];
    for (;;) {
        // Reads in chunks until the sender ends, no data is ready or an error occurs.
        const ssize_t got = recv(sender.fd, chunk, sizeof(chunk), MSG_DONTWAIT);
        // Zero bytes means the sender shut down its side. The collected bytes, possibly none,
        // become the URL.
        if (got == 0) {
            url.swap(sender.bytes);
            return true;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                return false;  // the rest comes on a later poll
            }
            log("UrlHandoff: dropped a hand-off whose connection failed: %s", std::strerror(errno));
            // Done with url left empty, so poll drops the sender without a URL.
            return true;
        }
        // For example, with 65 000 bytes collected, a 4096-byte chunk would pass 65 536, and the
        // whole hand-off is dropped.
        if (sender.bytes.size() + static_cast<size_t>(got) > kMaxUrlBytes) {
            log("UrlHandoff: dropped a hand-off longer than %zu bytes", kMaxUrlBytes);
            return true;
        }
        sender.bytes.append(chunk, static_cast<size_t>(got));
    }
}

void UrlHandoff::dropSender(size_t index)
{
    ::close(_pending[index].fd);
    // Erasing shifts the later senders down one place; the loop in poll relies on that.
    _pending.erase(_pending.begin() + static_cast<std::ptrdiff_t>(index));
}

std::vector<std::string> UrlHandoff::poll()
{
    std::vector<std::string> urls;
    if (_fd < 0) {
        return urls;
    }
    for (;;) {
        // Accepts queued connections until accept4 fails, normally because none is left.
        const int client = accept4(_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) {
            break;
        }
        if (!peerIsThisUser(client)) {
            log("UrlHandoff: refused a connection from another user");
            ::close(client);
            continue;
        }
        // With 8 senders pending, a ninth connection first closes the oldest, at index 0.
        if (_pending.size() >= kMaxPendingSenders) {
            log("UrlHandoff: %zu hand-offs are still unfinished; the oldest is dropped", _pending.size());
            dropSender(0);
        }
        _pending.push_back(Sender{client, std::string(), 0});
    }
    // i advances only when a sender stays, because dropSender moves the next one into place i.
    for (size_t i = 0; i < _pending.size();) {
        Sender& sender = _pending[i];
        std::string url;
        if (readSender(sender, url)) {
            if (!url.empty()) {
                urls.push_back(url);
            }
            dropSender(i);
        } else if (++sender.polls >= kMaxPendingPolls) {
            log("UrlHandoff: dropped a hand-off that did not end within %u polls", kMaxPendingPolls);
            dropSender(i);
        } else {
            ++i;
        }
    }
    return urls;
}

void UrlHandoff::close()
{
    // Dropping from the back avoids shifting the remaining senders on each erase.
    while (!_pending.empty()) {
        dropSender(_pending.size() - 1);
    }
    if (_fd >= 0) {
        ::close(_fd);
        _fd = -1;
        // The file is unlinked only when this object was listening, and only after its socket is
        // closed.
        unlink(_path.c_str());
        _path.clear();
    }
}

}  // namespace reef
