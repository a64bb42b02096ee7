// Time one HTTP transfer takes to take in a reply of many distinct header fields, from a loopback
// server in the benchmark itself, at counts up to the transfer library's cap on a response's headers
// (300 KiB; the largest count here is 264 KB of header lines). With header handling linear in the
// fields, the time per field (items per second) stays flat as the count grows; a scan of the fields
// before each new one makes it fall with the count. The engine logs two lines per transfer.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>

#include "network/HttpAsynConnection.h"

namespace {

// The fields "h0: v" to "hN-1: v" in one 200 reply with a two-byte body.
std::string floodedReply(int fields)
{
    std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n";
    for (int i = 0; i < fields; ++i) {
        reply += "h" + std::to_string(i) + ": v\r\n";
    }
    return reply + "\r\nok";
}

// Answers every connection on 127.0.0.1 with the same reply, on a thread of its own.
class ReplyServer {
public:
    explicit ReplyServer(std::string reply) : _reply(std::move(reply))
    {
        _listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (bind(_listener, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(_listener, 8) == 0 &&
            getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            _port = ntohs(address.sin_port);
            _thread = std::thread([this] { serve(); });
        }
    }

    ~ReplyServer()
    {
        _stopping = true;
        shutdown(_listener, SHUT_RDWR);  // wakes the accept
        if (_thread.joinable()) {
            _thread.join();
        }
        close(_listener);
    }

    ReplyServer(const ReplyServer&) = delete;
    ReplyServer& operator=(const ReplyServer&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/flood"; }
    bool listening() const { return _port != 0; }

private:
    void serve()
    {
        while (!_stopping) {
            int peer = accept(_listener, nullptr, nullptr);
            if (peer < 0) {
                continue;
            }
            // The request's header block, then the whole reply.
            std::string request;
            char buffer[4096];
            ssize_t got = 0;
            while (request.find("\r\n\r\n") == std::string::npos && (got = read(peer, buffer, sizeof(buffer))) > 0) {
                request.append(buffer, static_cast<size_t>(got));
            }
            size_t sent = 0;
            ssize_t wrote = 0;
            while (sent < _reply.size() && (wrote = write(peer, _reply.data() + sent, _reply.size() - sent)) > 0) {
                sent += static_cast<size_t>(wrote);
            }
            close(peer);
        }
    }

    const std::string _reply;
    int _listener = -1;
    int _port = 0;
    std::atomic<bool> _stopping{false};
    std::thread _thread;
};

void BM_DistinctResponseHeaders(benchmark::State& state)
{
    const int fields = static_cast<int>(state.range(0));
    ReplyServer server(floodedReply(fields));
    if (!server.listening()) {
        state.SkipWithError("no loopback listener");
        return;
    }
    reef::network::HttpAsynConnection::Request request;
    request.url = server.url();
    request.method = "GET";
    request.timeoutSeconds = 30;
    request.totalTimeoutSeconds = 60;
    request.maxResponseDataSize = 1024;
    for (auto _ : state) {
        reef::network::HttpAsynConnection connection;
        connection.srcURL = request.url;
        connection.startRequest(request);
        // Content-Length is one of the fields.
        if (connection.hasError || connection.responseHeader.size() != static_cast<size_t>(fields) + 1) {
            state.SkipWithError(("the reply was not taken whole: " + connection.responseError).c_str());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * fields);
}

}  // namespace

BENCHMARK(BM_DistinctResponseHeaders)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(25000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
