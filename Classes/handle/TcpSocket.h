// A non-blocking IPv4 TCP socket: the descriptor, the peer address and the system calls on them.
#pragma once

#include <sys/types.h>

#include <cstddef>

#include "handle/InetAddress.h"

namespace reef {

class TcpSocket {
public:
    TcpSocket() = default;
    virtual ~TcpSocket();

    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Opens a fresh non-blocking socket with TCP_NODELAY (closing an open one first).
    bool open();
    // Starts connecting to the stored address; true when connected or in progress.
    bool connect();
    void close();

    // One receive or send; -1 when no socket is open. Sends never raise SIGPIPE.
    ssize_t read(void* buffer, size_t size);
    ssize_t write(const void* data, size_t length);

    // Zero-timeout readiness tests; false when no socket is open.
    bool isReadable() const;
    bool isWritable() const;
    // The peer has closed its side or the link has failed, whether or not the close has been read
    // yet (bytes sent before it may still wait to be read); true when no socket is open.
    bool isPeerClosing() const;

    // Where a non-blocking connect stands, as NetState numbers: 1 connected, 2 connecting, 4 failed.
    int checkConnect();

    void setInetAddress(const InetAddress& address) { _address = address; }
    int getDescriptor() const { return _fd; }

private:
    bool isReady(short events) const;

    int _fd = -1;
    InetAddress _address;
};

}  // namespace reef
