#include "handle/TcpSocket.h"

#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "handle/NetDelegate.h"

namespace reef {

TcpSocket::~TcpSocket()
{
    close();
}

bool TcpSocket::open()
{
    close();
    _fd = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (_fd < 0) {
        _fd = -1;
        return false;
    }
    int flags = ::fcntl(_fd, F_GETFL, 0);
    int noDelay = 1;
    if (flags < 0 || ::fcntl(_fd, F_SETFL, flags | O_NONBLOCK) < 0 ||
        ::setsockopt(_fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay)) < 0) {
        close();
        return false;
    }
    return true;
}

bool TcpSocket::connect()
{
    if (_fd < 0 && !open()) {
        return false;
    }
    if (::connect(_fd, _address.getSockAddr(), _address.getLength()) == 0) {
        return true;
    }
    return errno == EINPROGRESS;
}

void TcpSocket::close()
{
    if (_fd >= 0) {
        ::close(_fd);
        _fd = -1;
    }
}

ssize_t TcpSocket::read(void* buffer, size_t size)
{
    if (_fd < 0) {
        return -1;
    }
    return ::recv(_fd, buffer, size, 0);
}

ssize_t TcpSocket::write(const void* data, size_t length)
{
    if (_fd < 0) {
        return -1;
    }
    // A peer that already hung up must fail the send, not end the process with SIGPIPE.
    return ::send(_fd, data, length, MSG_NOSIGNAL);
}

// poll() rather than select(): select's descriptor set overflows for descriptors past FD_SETSIZE.
// An error or hang-up counts as ready, as select would report it, so the next call sees the failure.
bool TcpSocket::isReady(short events) const
{
    if (_fd < 0) {
        return false;
    }
    pollfd entry{_fd, events, 0};
    if (::poll(&entry, 1, 0) <= 0) {
        return false;
    }
    return (entry.revents & (events | POLLERR | POLLHUP)) != 0;
}

bool TcpSocket::isReadable() const
{
    return isReady(POLLIN);
}

bool TcpSocket::isWritable() const
{
    return isReady(POLLOUT);
}

bool TcpSocket::isPeerClosing() const
{
    if (_fd < 0) {
        return true;
    }
    // The peer's close shows here as soon as it has arrived, even behind bytes not read yet, where a
    // read would reach it only after them.
    pollfd entry{_fd, POLLRDHUP, 0};
    return ::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

int TcpSocket::checkConnect()
{
    if (!isWritable()) {
        return static_cast<int>(NetState::Connecting);
    }
    int error = 0;
    socklen_t length = sizeof(error);
    if (::getsockopt(_fd, SOL_SOCKET, SO_ERROR, &error, &length) < 0 || error != 0) {
        return static_cast<int>(NetState::ConnectFailed);
    }
    return static_cast<int>(NetState::Connected);
}

}  // namespace reef
