// The client's end of the lockstep link of scripted runs (--lockstep PORT, with --fixed-step and
// --script): the world's clock moves on only with the client's frames, so the same script gives the
// same frames however loaded the machine is. Before each frame the client settles what runs beside
// it (HTTP exchanges, downloads and texture loads finish and post their results, connects finish),
// tells the world the frame and the bytes it has written on each game link, and takes exactly the
// bytes the world answers it has written on each for that frame, no more and no fewer (the world's
// end and the line format: tools/world/lockstep.py). The game's own links and messages are not
// changed; without --lockstep nothing of this runs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace reef {
class NetDelegate;
}

class Lockstep {
public:
    // Wall-clock bound of one frame's waits (the world's answer, bytes on their way, a download):
    // beyond it the run fails instead of hanging.
    static constexpr int kSettleTimeoutMilliseconds = 90000;

    Lockstep() = default;
    ~Lockstep();
    Lockstep(const Lockstep&) = delete;
    Lockstep& operator=(const Lockstep&) = delete;

    // Connects to the world's lockstep port on 127.0.0.1 and starts following the game's links
    // (one Lockstep at a time). False with a message when the world cannot be reached.
    bool connect(uint16_t port, std::string& error);

    // Before frame `frame` is drawn. False (logged) when a wait ran out or the world refused.
    bool sync(unsigned frame);

private:
    struct Link {
        reef::NetDelegate* connection;
        uint16_t port;
    };

    static void observeLink(reef::NetDelegate* connection, bool up);
    bool settleBackground();
    bool settleConnects();
    bool exchange(const std::string& line, std::string& answer);
    bool takeAnswer(unsigned frame, const std::string& answer);
    bool waitUntil(const std::function<bool()>& done);

    int _fd = -1;
    std::string _received;  // bytes of the world's answers not yet used
    std::vector<Link> _links;
    std::vector<uint16_t> _closedPorts;  // links ended since the last frame line
};
