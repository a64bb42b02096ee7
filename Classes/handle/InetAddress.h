// An IPv4 socket address (dotted-quad address and port), usable directly in the socket calls.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>

namespace reef {

class InetAddress : public sockaddr_in {
public:
    // AF_INET, port 0, address 0.
    InetAddress();
    virtual ~InetAddress() = default;

    InetAddress(const InetAddress&) = default;
    InetAddress& operator=(const InetAddress&) = default;

    // Parses a dotted-quad text; a text that does not parse stores the all-ones address.
    void setIp(const char* ip);
    // Stores a host-order port in network byte order.
    void setPort(uint16_t port);

    const sockaddr* getSockAddr() const;
    socklen_t getLength() const;
};

}  // namespace reef
