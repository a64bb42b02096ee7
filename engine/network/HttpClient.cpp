#include "network/HttpClient.h"

#include <cstring>
#include <new>
#include <string>
#include <system_error>
#include <utility>

#include "base/Log.h"
#include "base/Scheduler.h"
#include "director/Director.h"
#include "network/HttpAsynConnection.h"

namespace reef {
namespace network {

namespace {

// Room for the connection error's text, terminating zero included.
constexpr size_t kErrorBufferSize = 256;

// Only the main thread reads or writes the singleton pointer.
HttpClient* s_httpClient = nullptr;

const char* methodText(HttpRequest::Type type)
{
    switch (type) {
    case HttpRequest::Type::GET:
        return "GET";
    case HttpRequest::Type::POST:
        return "POST";
    case HttpRequest::Type::PUT:
        return "PUT";
    case HttpRequest::Type::DELETE:
        return "DELETE";
    case HttpRequest::Type::UNSET:
        break;
    }
    return "";
}

}  // namespace

HttpClient* HttpClient::getInstance()
{
    if (s_httpClient == nullptr) {
        s_httpClient = new (std::nothrow) HttpClient();
        if (s_httpClient) {
            // Responses go to the main thread through the director's scheduler unless a caller
            // (a test, say) hands the client another one.
            s_httpClient->setScheduler(Director::getInstance()->getScheduler());
        }
    }
    return s_httpClient;
}

void HttpClient::destroyInstance()
{
    HttpClient* client = s_httpClient;
    s_httpClient = nullptr;
    delete client;
}

HttpClient::HttpClient() = default;

HttpClient::~HttpClient()
{
    if (_worker.joinable()) {
        _stopping = true;
        {
            std::lock_guard<std::mutex> lock(_requestQueueMutex);
            _requestQueue.push_back(&_stopMarker);
        }
        _sleepCondition.notify_one();
        _worker.join();
    }

    // Whatever the worker left is dropped here, on the main thread, without calling back: each
    // queued request loses the queue's reference and the one taken by send(), each response its
    // own (which frees its request's hold) and its request the one taken by send().
    for (HttpRequest* request : _requestQueue) {
        if (request != &_stopMarker) {
            request->release();
            request->release();
        }
    }
    _requestQueue.clear();
    for (HttpResponse* response : _responseQueue) {
        HttpRequest* request = response->getHttpRequest();
        response->release();
        request->release();
    }
    _responseQueue.clear();

    setScheduler(nullptr);
}

void HttpClient::setScheduler(Scheduler* scheduler)
{
    Scheduler* previous = nullptr;
    {
        std::lock_guard<std::mutex> lock(_schedulerMutex);
        if (scheduler == _scheduler) {
            return;
        }
        if (scheduler) {
            scheduler->retain();
        }
        previous = _scheduler;
        _scheduler = scheduler;
    }
    // Released after the swap: the worker hands responses over under the same mutex, so from
    // here on it can no longer reach the previous scheduler.
    if (previous) {
        previous->release();
    }
}

Scheduler* HttpClient::getScheduler() const
{
    std::lock_guard<std::mutex> lock(_schedulerMutex);
    return _scheduler;
}

void HttpClient::send(HttpRequest* request)
{
    if (!_worker.joinable() && !startWorker()) {
        return;
    }
    if (request == nullptr) {
        return;
    }
    // One reference for the client until delivery, one for the request queue.
    request->retain();
    request->retain();
    ++_inFlight;
    {
        std::lock_guard<std::mutex> lock(_requestQueueMutex);
        _requestQueue.push_back(request);
    }
    _sleepCondition.notify_one();
}

bool HttpClient::startWorker()
{
    try {
        _worker = std::thread(&HttpClient::workerLoop, this);
    } catch (const std::system_error& error) {
        reef::log("HttpClient: cannot start the worker thread: %s", error.what());
        return false;
    }
    return true;
}

void HttpClient::workerLoop()
{
    char errorBuffer[kErrorBufferSize];
    for (;;) {
        HttpRequest* request = nullptr;
        {
            std::unique_lock<std::mutex> lock(_requestQueueMutex);
            _sleepCondition.wait(lock, [this] { return !_requestQueue.empty(); });
            // At shutdown the requests still queued stay where they are; the main thread drops
            // them once the worker has ended.
            if (_stopping || _requestQueue.front() == &_stopMarker) {
                break;
            }
            request = _requestQueue.front();
            _requestQueue.pop_front();
        }

        // The queue's reference on the request passes to the response.
        auto* response = new (std::nothrow) HttpResponse(request);
        if (response == nullptr) {
            // The response cannot be made: hand the request back for the main thread to drop.
            std::lock_guard<std::mutex> lock(_requestQueueMutex);
            _requestQueue.push_front(request);
            --_inFlight;
            break;
        }
        errorBuffer[0] = '\0';
        processRequest(response, errorBuffer);
        // Once queued, the response may be delivered and freed at any moment: keep what the log needs.
        std::string url = request->getUrl();

        {
            std::lock_guard<std::mutex> lock(_responseQueueMutex);
            _responseQueue.push_back(response);
        }
        std::lock_guard<std::mutex> lock(_schedulerMutex);
        if (!_stopping) {
            if (_scheduler) {
                _scheduler->performFunctionInMainThread(&HttpClient::dispatchOnMainThread);
            } else {
                reef::log("HttpClient: no scheduler to deliver the response to %s", url.c_str());
            }
        }
        --_inFlight;
    }
}

void HttpClient::processRequest(HttpResponse* response, char* errorBuffer)
{
    HttpRequest* request = response->getHttpRequest();
    HttpRequest::Type type = request->getRequestType();

    HttpAsynConnection::Request transfer;
    transfer.url = request->getUrl();
    transfer.method = methodText(type);
    transfer.timeoutSeconds = _connectTimeout;
    transfer.totalTimeoutSeconds = _readTimeout;
    transfer.maxResponseDataSize = _maxResponseDataSize;
    transfer.cancelFlag = &_stopping;
    transfer.followRedirects = request->getFollowRedirects();

    // Only POST and PUT carry header lines and a body.
    if (type == HttpRequest::Type::POST || type == HttpRequest::Type::PUT) {
        if (type == HttpRequest::Type::PUT) {
            transfer.setHeaderField("Content-Type", "application/x-www-form-urlencoded");
        }
        // Name before the first colon, value everything after it, neither trimmed; a line
        // without a colon is both name and value.
        for (const std::string& line : request->getHeaders()) {
            size_t colon = line.find(':');
            if (colon == std::string::npos) {
                transfer.setHeaderField(line, line);
            } else {
                transfer.setHeaderField(line.substr(0, colon), line.substr(colon + 1));
            }
        }
        const char* data = request->getRequestData();
        ssize_t size = request->getRequestDataSize();
        // Data whose first byte is zero counts as no body.
        if (size > 0 && data[0] != '\0') {
            transfer.body.assign(data, data + size);
        }
    }

    HttpAsynConnection connection;
    connection.srcURL = transfer.url;
    connection.startRequest(transfer);

    if (connection.hasError) {
        std::strncpy(errorBuffer, connection.responseError.c_str(), kErrorBufferSize - 1);
        errorBuffer[kErrorBufferSize - 1] = '\0';
        response->setResponseCode(-1);
        response->setSucceed(false);
        response->setErrorBuffer(errorBuffer);
        return;
    }

    std::string header = "HTTP/1.1 " + std::to_string(connection.responseCode) + " " + connection.statusString + "\n";
    for (const auto& field : connection.responseHeader) {
        header += field.first + ": " + field.second + "\n";
    }
    if (!header.empty()) {
        header.pop_back();
    }
    response->setResponseCode(connection.responseCode);
    response->setResponseHeader(std::vector<char>(header.begin(), header.end()));
    response->setResponseData(connection.responseData);
    response->setSucceed(true);
}

void HttpClient::dispatchOnMainThread()
{
    // A hand-over queued before the client was destroyed finds nothing to do.
    if (s_httpClient) {
        s_httpClient->dispatchResponses();
    }
}

void HttpClient::dispatchResponses()
{
    HttpResponse* response = nullptr;
    {
        std::lock_guard<std::mutex> lock(_responseQueueMutex);
        if (_responseQueue.empty()) {
            return;
        }
        response = _responseQueue.front();
        _responseQueue.pop_front();
    }

    HttpRequest* request = response->getHttpRequest();
    if (request->getCallback()) {
        request->getCallback()(this, response);
    }
    // The response's hold on the request goes with it; then the reference taken by send().
    response->release();
    request->release();
}

}  // namespace network
}  // namespace reef
