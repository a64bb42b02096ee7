#include "handle/InetAddress.h"

#include <arpa/inet.h>

#include <cstring>

namespace reef {

InetAddress::InetAddress()
{
    sockaddr_in* plain = this;
    std::memset(plain, 0, sizeof(sockaddr_in));
    sin_family = AF_INET;
}

void InetAddress::setIp(const char* ip)
{
    // inet_addr answers INADDR_NONE (all ones) for a text that is not an address.
    sin_addr.s_addr = ip ? inet_addr(ip) : INADDR_NONE;
}

void InetAddress::setPort(uint16_t port)
{
    sin_port = htons(port);
}

const sockaddr* InetAddress::getSockAddr() const
{
    const sockaddr_in* plain = this;
    return reinterpret_cast<const sockaddr*>(plain);
}

socklen_t InetAddress::getLength() const
{
    return sizeof(sockaddr_in);
}

}  // namespace reef
