#include "Lockstep.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <thread>

#include "director/Director.h"
#include "base/Log.h"
#include "extension/Downloader.h"
#include "handle/NetDelegate.h"
#include "network/HttpClient.h"
#include "renderer/TextureCache.h"

namespace {

Lockstep* s_following = nullptr;
// How long a wait sleeps between two looks at what it waits for.
constexpr auto kWaitStep = std::chrono::microseconds(200);
constexpr size_t kMaxAnswerBytes = 1024 * 1024;

uint16_t localPort(int fd)
{
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    if (fd < 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        address.sin_family != AF_INET) {
        return 0;
    }
    return ntohs(address.sin_port);
}

// Bytes that have arrived on the socket and wait to be read.
uint64_t queuedBytes(int fd)
{
    int queued = 0;
    return fd >= 0 && ioctl(fd, FIONREAD, &queued) == 0 && queued > 0 ? static_cast<uint64_t>(queued) : 0;
}

// The peer has closed its side (its last bytes are in before this shows).
bool peerEnded(int fd)
{
    pollfd entry{fd, POLLRDHUP, 0};
    return fd < 0 || (::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0);
}

}  // namespace

Lockstep::~Lockstep()
{
    if (s_following == this) {
        reef::NetDelegate::setLinkObserver(nullptr);
        s_following = nullptr;
    }
    if (_fd >= 0) {
        ::close(_fd);
    }
}

bool Lockstep::connect(uint16_t port, std::string& error)
{
    _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (_fd < 0 || ::connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        error = "cannot reach the world's lockstep port " + std::to_string(port) + ": " + std::strerror(errno);
        return false;
    }
    timeval timeout{kSettleTimeoutMilliseconds / 1000, 0};
    setsockopt(_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    s_following = this;
    reef::NetDelegate::setLinkObserver(&Lockstep::observeLink);
    return true;
}

void Lockstep::observeLink(reef::NetDelegate* connection, bool up)
{
    Lockstep* self = s_following;
    if (self == nullptr) {
        return;
    }
    auto found = std::find_if(self->_links.begin(), self->_links.end(),
                              [connection](const Link& link) { return link.connection == connection; });
    if (found != self->_links.end()) {
        self->_closedPorts.push_back(found->port);
        self->_links.erase(found);
    }
    if (up) {
        // The connect has begun: the socket has its local port, which the world sees as the peer's.
        self->_links.push_back(Link{connection, localPort(connection->descriptor())});
    }
}

bool Lockstep::waitUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSettleTimeoutMilliseconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(kWaitStep);
    }
    return true;
}

bool Lockstep::settleBackground()
{
    // Each of these posts its results to the scheduler before it counts as finished, so that they
    // all reach the game in the next frame.
    reef::network::HttpClient* http = reef::network::HttpClient::getInstance();
    reef::TextureCache* textures = reef::Director::getInstance()->getTextureCache();
    return waitUntil([http, textures] {
        return (http == nullptr || http->requestsInFlight() == 0) &&
               reef::extension::Downloader::transfersRunning() == 0 &&
               (textures == nullptr || textures->isLoaderIdle());
    });
}

bool Lockstep::settleConnects()
{
    // A connect that is under way finishes (or fails) now, so that the next frame's poll sees it
    // done and the world has the link before it answers.
    return waitUntil([this] {
        for (const Link& link : _links) {
            if (link.connection->isConnecting()) {
                pollfd entry{link.connection->descriptor(), POLLOUT, 0};
                if (::poll(&entry, 1, 0) <= 0) {
                    return false;
                }
            }
        }
        return true;
    });
}

bool Lockstep::exchange(const std::string& line, std::string& answer)
{
    size_t written = 0;
    while (written < line.size()) {
        const ssize_t n = ::send(_fd, line.data() + written, line.size() - written, MSG_NOSIGNAL);
        if (n <= 0) {
            reef::log("Lockstep: the world's lockstep link failed on sending: %s", std::strerror(errno));
            return false;
        }
        written += static_cast<size_t>(n);
    }
    size_t end = 0;
    while ((end = _received.find('\n')) == std::string::npos) {
        char chunk[4096];
        const ssize_t n = ::recv(_fd, chunk, sizeof(chunk), 0);
        if (n <= 0 || _received.size() > kMaxAnswerBytes) {
            reef::log("Lockstep: no answer from the world (%s)", n == 0 ? "link closed" : std::strerror(errno));
            return false;
        }
        _received.append(chunk, static_cast<size_t>(n));
    }
    answer = _received.substr(0, end);
    _received.erase(0, end + 1);
    return true;
}

bool Lockstep::takeAnswer(unsigned frame, const std::string& answer)
{
    std::istringstream words(answer);
    std::string word;
    words >> word;
    if (word != "ok") {
        reef::log("Lockstep: frame %u: the world answered: %s", frame, answer.c_str());
        return false;
    }
    while (words >> word) {
        unsigned port = 0;
        unsigned long long written = 0;
        char end[4] = {};
        const int fields = std::sscanf(word.c_str(), "%u:%llu:%3s", &port, &written, end);
        auto link = std::find_if(_links.begin(), _links.end(), [port](const Link& l) { return l.port == port; });
        if (fields < 2 || link == _links.end()) {
            reef::log("Lockstep: frame %u: unusable answer %s", frame, word.c_str());
            return false;
        }
        reef::NetDelegate* connection = link->connection;
        const bool ended = fields == 3 && std::strcmp(end, "end") == 0;
        // A link the world has closed is read to its end; any other one to what the world has sent.
        connection->setReceiveLimit(ended ? reef::NetDelegate::kNoReceiveLimit : written);
        const bool arrived = waitUntil([connection, written, ended] {
            const int fd = connection->descriptor();
            return connection->bytesReceived() + queuedBytes(fd) >= written && (!ended || peerEnded(fd));
        });
        if (!arrived) {
            reef::log("Lockstep: frame %u: the world's %llu bytes on link %u did not arrive", frame, written, port);
            return false;
        }
    }
    return true;
}

bool Lockstep::sync(unsigned frame)
{
    if (!settleBackground()) {
        reef::log("Lockstep: frame %u: an HTTP exchange, download or texture load did not finish", frame);
        return false;
    }
    if (!settleConnects()) {
        reef::log("Lockstep: frame %u: a connect did not finish", frame);
        return false;
    }
    std::string line = "frame " + std::to_string(frame) + " up";
    for (const Link& link : _links) {
        // A connect that failed never reaches the world (its error stays for the link's own poll).
        pollfd entry{link.connection->descriptor(), POLLOUT, 0};
        const bool failed = link.connection->isConnecting() &&
                            (::poll(&entry, 1, 0) < 0 || (entry.revents & (POLLERR | POLLHUP)) != 0);
        if (!failed) {
            line += " " + std::to_string(link.port) + ":" + std::to_string(link.connection->bytesSent());
        }
    }
    line += " down";
    for (uint16_t port : _closedPorts) {
        line += " " + std::to_string(port);
    }
    line += "\n";
    _closedPorts.clear();
    std::string answer;
    return exchange(line, answer) && takeAnswer(frame, answer);
}
