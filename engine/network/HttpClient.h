// The engine's HTTP client: one worker thread runs the requests one after another, and each
// response goes back to the main thread through the scheduler, in the order the requests were sent.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>

#include "network/HttpRequest.h"
#include "network/HttpResponse.h"

namespace reef {

class Scheduler;

namespace network {

class HttpClient {
public:
    // Seconds given to every request as its connect time-out.
    static constexpr int kDefaultConnectTimeoutSeconds = 30;
    // The longest one request may take from the start of its transfer to its last byte, and so the
    // longest it may wait for a byte. A request past it ends as a connection error (code -1, an
    // error text that says it timed out), so one slow or silent server holds the requests queued
    // behind it for no longer than this. 0 sets no total time: a request then waits for a byte no
    // longer than the connect time-out.
    static constexpr int kDefaultReadTimeoutSeconds = 60;
    // A response body longer than this fails the request (a peer cannot exhaust memory).
    static constexpr size_t kDefaultMaxResponseDataSize = 8 * 1024 * 1024;

    // The client, created on first use; null only when it cannot be allocated.
    static HttpClient* getInstance();
    // Stops the worker (after the transfer in progress is abandoned), waits for it, drops every
    // request and response not yet delivered without calling back, and deletes the client.
    static void destroyInstance();

    // Queues the request (retained until its response has been delivered) and wakes the worker,
    // which the first call starts. A null request only starts the worker. Main thread only.
    void send(HttpRequest* request);
    // Requests sent whose responses are not yet handed to the scheduler (a lockstep run waits for
    // none before each frame, so that a reply lands in the same frame every run).
    int requestsInFlight() const { return _inFlight.load(); }

    // The scheduler whose main-thread queue receives the responses; the client holds a reference
    // on it so that it is never destroyed while the worker may still hand it a response. The
    // application gives the director's scheduler; null stops the hand-over. Main thread only.
    void setScheduler(Scheduler* scheduler);
    Scheduler* getScheduler() const;

    void setTimeoutForConnect(int seconds) { _connectTimeout = seconds; }
    int getTimeoutForConnect() const { return _connectTimeout; }
    void setTimeoutForRead(int seconds) { _readTimeout = seconds; }
    int getTimeoutForRead() const { return _readTimeout; }

    void setMaxResponseDataSize(size_t bytes) { _maxResponseDataSize = bytes; }
    size_t getMaxResponseDataSize() const { return _maxResponseDataSize; }

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

private:
    HttpClient();
    virtual ~HttpClient();

    bool startWorker();
    void workerLoop();
    void processRequest(HttpResponse* response, char* errorBuffer);
    // Delivers the oldest finished response; queued once per response on the main thread.
    void dispatchResponses();
    static void dispatchOnMainThread();

    std::atomic<int> _connectTimeout{kDefaultConnectTimeoutSeconds};
    std::atomic<int> _readTimeout{kDefaultReadTimeoutSeconds};
    std::atomic<size_t> _maxResponseDataSize{kDefaultMaxResponseDataSize};

    // Each queue owns one reference on what it holds. Only the main thread changes reference
    // counts: the worker moves a request's queue reference into its response instead.
    std::deque<HttpRequest*> _requestQueue;
    std::deque<HttpResponse*> _responseQueue;
    std::mutex _requestQueueMutex;
    std::mutex _responseQueueMutex;
    std::condition_variable _sleepCondition;
    // Never sent, only compared by identity: taking it ends the worker's loop.
    HttpRequest _stopMarker;
    std::atomic<bool> _stopping{false};
    std::atomic<int> _inFlight{0};
    std::thread _worker;

    mutable std::mutex _schedulerMutex;
    Scheduler* _scheduler = nullptr;
};

}  // namespace network
}  // namespace reef
