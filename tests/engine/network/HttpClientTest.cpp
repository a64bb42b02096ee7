#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <chrono>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "WorldHttpHost.h"
#include "base/Scheduler.h"
#include "director/Director.h"
#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"

using reef::network::HttpClient;
using reef::network::HttpRequest;
using reef::network::HttpResponse;

namespace {

// Guards the waits for the worker; a response normally arrives within milliseconds.
constexpr auto kDeliveryDeadline = std::chrono::seconds(30);
constexpr float kFrameSeconds = 1.0f / 60.0f;

const std::string kSmallFile(4096, 'f');
// Distinct header fields of a flooded reply: about 210 KB of header lines, under the transfer
// library's cap on a response's headers (300 KiB); the second flood is past it.
constexpr int kFloodFields = 20000;
constexpr int kOverCapFields = 40000;
const std::string kServerList = R"({"APK_2015":"a","IPA_2015":"i","APK_VERSION_2015":3,"IPA_VERSION_2015":4})";

// What a callback saw, copied out on the main thread.
struct Delivery {
    std::string tag;
    bool succeeded = false;
    long code = 0;
    std::string data;
    std::string header;
    std::string error;
    unsigned int requestReferences = 0;
    std::thread::id thread;
    std::chrono::steady_clock::time_point at;
};

// The header fields of a flooded reply as a rule's JSON object: "h0" to "hN-1", then one name twice
// in two cases.
std::string floodFields(int count)
{
    std::string json = "{";
    for (int i = 0; i < count; ++i) {
        json += "\"h" + std::to_string(i) + "\": \"v\", ";
    }
    return json + R"("X-Twice": "1", "x-twice": "2"})";
}

// A loopback listener that never accepts: the system completes each connection and takes the
// request, and not a byte comes back.
class SilentHost {
public:
    SilentHost()
    {
        _fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (bind(_fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(_fd, 4) == 0 &&
            getsockname(_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            _port = ntohs(address.sin_port);
        }
    }
    ~SilentHost() { close(_fd); }
    SilentHost(const SilentHost&) = delete;
    SilentHost& operator=(const SilentHost&) = delete;

    int port() const { return _port; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }

private:
    int _fd = -1;
    int _port = 0;
};

std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

class HttpClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        host = new WorldHttpHost();
        host->addFile("files/small.bin", kSmallFile);
        host->addFile("files/exact.bin", std::string(1000, 'e'));
        host->addFile("files/over.bin", std::string(1001, 'o'));
        host->addFile("files/big.bin", std::string(HttpClient::kDefaultMaxResponseDataSize + 1, 'b'));
        host->addFile("down/plov.txt", kServerList);
        host->setRules(R"([
            {"path": "/gone", "fault": "404"},
            {"path": "/moved", "fault": "redirect", "location": "/down/plov.txt"},
            {"path": "/slow", "fault": "throttle", "rate": 1024, "body": ")" + std::string(512 * 1024, 's') + R"("},
            {"path": "/paced", "fault": "throttle", "rate": 16384, "body": ")" + std::string(4096, 'p') + R"("},
            {"path": "/pay", "method": "POST", "status": 201, "json": {"result": 1}},
            {"path": "/trickle", "fault": "trickle", "every": 0.5},
            {"path": "/flood", "body": "flooded", "headers": )" + floodFields(kFloodFields) + R"(},
            {"path": "/flood-over", "body": "flooded", "headers": )" + floodFields(kOverCapFields) + R"(}
        ])");
        hostStarted = host->start();
    }

    static void TearDownTestSuite()
    {
        delete host;
        host = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(hostStarted) << "the local world's HTTP host did not start";
        mainThread = std::this_thread::get_id();
        scheduler = new reef::Scheduler();
        client = HttpClient::getInstance();
        ASSERT_NE(client, nullptr);
        client->setScheduler(scheduler);
    }

    void TearDown() override
    {
        HttpClient::destroyInstance();
        // Hand-overs queued before the client went away must find nothing to do.
        scheduler->update(kFrameSeconds);
        scheduler->release();
    }

    // Builds a request whose response is recorded in deliveries; the caller holds one reference.
    HttpRequest* makeRequest(HttpRequest::Type type, const std::string& url, const std::string& tag,
                             const std::vector<std::string>& headers = {}, const std::string& body = "")
    {
        auto* request = new HttpRequest();
        request->setRequestType(type);
        request->setUrl(url);
        request->setTag(tag);
        request->setHeaders(headers);
        request->setRequestData(body.data(), body.size());
        request->setResponseCallback([this](HttpClient* from, HttpResponse* response) {
            EXPECT_EQ(from, client);
            Delivery d;
            d.tag = response->getHttpRequest()->getTag();
            d.succeeded = response->isSucceeded();
            d.code = response->getResponseCode();
            d.data.assign(response->getResponseData()->begin(), response->getResponseData()->end());
            d.header.assign(response->getResponseHeader()->begin(), response->getResponseHeader()->end());
            d.error = response->getErrorBuffer();
            d.requestReferences = response->getHttpRequest()->getReferenceCount();
            d.thread = std::this_thread::get_id();
            d.at = std::chrono::steady_clock::now();
            deliveries.push_back(d);
        });
        return request;
    }

    // Sends and gives up the caller's reference, as the callers in the game do.
    void sendAndRelease(HttpRequest* request)
    {
        client->send(request);
        request->release();
    }

    // Runs main-thread frames until the predicate holds (or the deadline passes).
    bool pumpUntil(const std::function<bool()>& done, reef::Scheduler* which = nullptr)
    {
        auto deadline = std::chrono::steady_clock::now() + kDeliveryDeadline;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            (which ? which : scheduler)->update(kFrameSeconds);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    bool pumpUntilDelivered(size_t count)
    {
        return pumpUntil([&] { return deliveries.size() >= count; });
    }

    // One request through the client, waiting for its response.
    Delivery fetch(HttpRequest::Type type, const std::string& url, const std::vector<std::string>& headers = {},
                   const std::string& body = "")
    {
        deliveries.clear();
        sendAndRelease(makeRequest(type, url, "fetch", headers, body));
        EXPECT_TRUE(pumpUntilDelivered(1)) << url;
        return deliveries.empty() ? Delivery() : deliveries.front();
    }

    static WorldHttpHost* host;
    static bool hostStarted;
    reef::Scheduler* scheduler = nullptr;
    HttpClient* client = nullptr;
    std::thread::id mainThread;
    std::vector<Delivery> deliveries;
};

WorldHttpHost* HttpClientTest::host = nullptr;
bool HttpClientTest::hostStarted = false;

// The echo route answers with the method, the headers and the body (in hex) it received.
struct Echo {
    std::string method;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string bodyHex;

    const std::string* header(const std::string& name) const
    {
        for (const auto& h : headers) {
            if (strcasecmp(h.first.c_str(), name.c_str()) == 0) {
                return &h.second;
            }
        }
        return nullptr;
    }
};

Echo parseEcho(const std::string& json)
{
    Echo echo;
    rapidjson::Document doc;
    doc.Parse(json.c_str(), json.size());
    if (!doc.IsObject()) {
        return echo;
    }
    echo.method = doc["method"].GetString();
    echo.bodyHex = doc["body_hex"].GetString();
    for (const auto& pair : doc["headers"].GetArray()) {
        echo.headers.emplace_back(pair[0].GetString(), pair[1].GetString());
    }
    return echo;
}

TEST_F(HttpClientTest, OnlyPostAndPutCarryHeaderLinesAndBody)
{
    using Type = HttpRequest::Type;
    const std::vector<std::string> probeLines = {"X-Probe: one", "Content-Type: application/json; charset=uft-8"};
    const std::string zeroInside("a=1\0b", 5);
    struct Case {
        const char* name;
        Type type;
        std::vector<std::string> lines;
        std::string body;
        const char* method;                                         // as the host saw it
        std::vector<std::pair<const char*, const char*>> present;   // name, value as received
        std::vector<const char*> absent;
        std::string expectedBody;
    } cases[] = {
        {"GET drops lines and body", Type::GET, probeLines, "a=1", "GET", {}, {"X-Probe", "Content-Type"}, ""},
        {"DELETE drops lines and body", Type::DELETE, probeLines, "a=1", "DELETE", {}, {"X-Probe", "Content-Type"}, ""},
        {"UNSET goes out as GET", Type::UNSET, probeLines, "a=1", "GET", {}, {"X-Probe"}, ""},
        {"POST sends lines and the whole body", Type::POST, probeLines, zeroInside, "POST",
         {{"X-Probe", "one"}, {"Content-Type", "application/json; charset=uft-8"}}, {}, zeroInside},
        {"POST adds no content type of its own", Type::POST, {}, "k=v", "POST", {}, {"Content-Type", "Expect"}, "k=v"},
        {"POST with empty data has no body", Type::POST, {}, "", "POST", {}, {}, ""},
        {"POST whose first byte is zero has no body", Type::POST, {}, std::string("\0abc", 4), "POST", {}, {}, ""},
        {"line without colon is name and value", Type::POST, {"X-Solo"}, "k", "POST", {{"X-Solo", "X-Solo"}}, {}, "k"},
        {"later line of the same name wins", Type::POST, {"X-Twice: 1", "x-twice: 2"}, "k", "POST", {{"X-Twice", "2"}}, {}, "k"},
        {"PUT always has the form content type", Type::PUT, {"X-Probe: one"}, "k=v", "PUT",
         {{"Content-Type", "application/x-www-form-urlencoded"}, {"X-Probe", "one"}}, {}, "k=v"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Delivery d = fetch(c.type, host->url("/echo"), c.lines, c.body);
        ASSERT_TRUE(d.succeeded) << d.error;
        ASSERT_EQ(d.code, 200);
        Echo echo = parseEcho(d.data);
        EXPECT_EQ(echo.method, c.method);
        for (const auto& p : c.present) {
            const std::string* value = echo.header(p.first);
            ASSERT_NE(value, nullptr) << p.first;
            EXPECT_EQ(*value, p.second) << p.first;
        }
        for (const char* name : c.absent) {
            EXPECT_EQ(echo.header(name), nullptr) << name;
        }
        EXPECT_EQ(echo.bodyHex, hex(c.expectedBody));
    }
}

TEST_F(HttpClientTest, SuccessHasStatusLineHeadersAndBody)
{
    // The redirect is followed by the transfer itself, as the platform did.
    for (const char* path : {"/down/plov.txt", "/moved"}) {
        SCOPED_TRACE(path);
        Delivery d = fetch(HttpRequest::Type::GET, host->url(path));
        EXPECT_TRUE(d.succeeded);
        EXPECT_EQ(d.code, 200);
        EXPECT_EQ(d.data, kServerList);
        EXPECT_EQ(d.error, "");
        EXPECT_EQ(d.header.rfind("HTTP/1.1 200 OK\n", 0), 0u) << d.header;
        EXPECT_NE(d.header.find("\nContent-Length: " + std::to_string(kServerList.size())), std::string::npos);
        EXPECT_NE(d.header.back(), '\n');
    }
    Delivery scripted = fetch(HttpRequest::Type::POST, host->url("/pay"), {"Content-Type: application/json"}, "{}");
    EXPECT_TRUE(scripted.succeeded);
    EXPECT_EQ(scripted.code, 201);
    EXPECT_EQ(scripted.data, R"({"result": 1})");
    EXPECT_EQ(scripted.header.rfind("HTTP/1.1 201 Created\n", 0), 0u) << scripted.header;
}

TEST_F(HttpClientTest, ErrorStatusIsACompletedResponseWithoutBody)
{
    // "/gone" answers with a body; an unknown file too. Neither body is kept.
    for (const char* path : {"/gone", "/files/missing.bin"}) {
        SCOPED_TRACE(path);
        Delivery d = fetch(HttpRequest::Type::GET, host->url(path));
        EXPECT_TRUE(d.succeeded);
        EXPECT_EQ(d.code, 404);
        EXPECT_EQ(d.data, "");
        EXPECT_EQ(d.error, "");
        EXPECT_EQ(d.header.rfind("HTTP/1.1 404 Not Found\n", 0), 0u) << d.header;
        EXPECT_NE(d.header.back(), '\n');
    }
}

TEST_F(HttpClientTest, ConnectionErrorsCallBackWithCodeMinusOne)
{
    const std::string unreachable = "http://127.0.0.1:" + std::to_string(WorldHttpHost::closedPort()) + "/x";
    for (const std::string& url : {unreachable, std::string("not a url"), std::string("ftp://127.0.0.1/x")}) {
        SCOPED_TRACE(url);
        Delivery d = fetch(HttpRequest::Type::GET, url);
        EXPECT_FALSE(d.succeeded);
        EXPECT_EQ(d.code, -1);
        EXPECT_FALSE(d.error.empty());
        EXPECT_LT(d.error.size(), 256u);
        EXPECT_EQ(d.data, "");
    }
}

TEST_F(HttpClientTest, ResponsesArriveOnTheMainThreadInOrderOfSending)
{
    // A null request only starts the worker.
    client->send(nullptr);
    // The first is the slowest, so a response overtaking another would show.
    sendAndRelease(makeRequest(HttpRequest::Type::GET, host->url("/paced"), "r0"));
    HttpRequest* kept = makeRequest(HttpRequest::Type::POST, host->url("/echo"), "r1", {}, "b");
    client->send(kept);  // the caller keeps its own reference on this one
    sendAndRelease(makeRequest(HttpRequest::Type::GET, host->url("/gone"), "r2"));
    sendAndRelease(makeRequest(HttpRequest::Type::GET, "http://127.0.0.1:" + std::to_string(WorldHttpHost::closedPort()), "r3"));
    sendAndRelease(makeRequest(HttpRequest::Type::GET, host->url("/files/small.bin"), "r4"));

    ASSERT_TRUE(pumpUntilDelivered(5));
    const char* order[] = {"r0", "r1", "r2", "r3", "r4"};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(deliveries[i].tag, order[i]);
        EXPECT_EQ(deliveries[i].thread, mainThread);
        // The client's reference from send() and the response's, plus the caller's where kept.
        EXPECT_EQ(deliveries[i].requestReferences, i == 1 ? 3u : 2u) << order[i];
    }
    EXPECT_EQ(deliveries[0].data, std::string(4096, 'p'));
    EXPECT_EQ(deliveries[4].data, kSmallFile);
    // Delivery gave back every reference the client took.
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
}

TEST_F(HttpClientTest, ShutdownWithRequestsQueuedCallsNothingBackAndReleasesAll)
{
    std::vector<HttpRequest*> kept = {
        makeRequest(HttpRequest::Type::GET, host->url("/files/small.bin"), "first"),
        makeRequest(HttpRequest::Type::GET, host->url("/slow"), "slow"),  // minutes at its pace
        makeRequest(HttpRequest::Type::POST, host->url("/echo"), "queued1", {}, "x"),
        makeRequest(HttpRequest::Type::GET, host->url("/files/small.bin"), "queued2"),
    };
    for (HttpRequest* request : kept) {
        client->send(request);
    }
    ASSERT_TRUE(pumpUntilDelivered(1));
    EXPECT_EQ(deliveries[0].tag, "first");

    // The slow transfer is under way and two requests wait behind it: shutting down abandons
    // the transfer, joins the worker and drops the rest without a callback.
    HttpClient::destroyInstance();
    for (int frame = 0; frame < 10; ++frame) {
        scheduler->update(kFrameSeconds);
    }
    EXPECT_EQ(deliveries.size(), 1u);
    for (HttpRequest* request : kept) {
        EXPECT_EQ(request->getReferenceCount(), 1u) << request->getTag();
        request->release();
    }

    // A new client starts from scratch on the same scheduler.
    client = HttpClient::getInstance();
    client->setScheduler(scheduler);
    Delivery d = fetch(HttpRequest::Type::GET, host->url("/files/small.bin"));
    EXPECT_TRUE(d.succeeded);
    EXPECT_EQ(d.data, kSmallFile);
}

TEST_F(HttpClientTest, ResponseBodyIsCapped)
{
    EXPECT_EQ(client->getMaxResponseDataSize(), 8u * 1024 * 1024);
    Delivery overDefault = fetch(HttpRequest::Type::GET, host->url("/files/big.bin"));
    EXPECT_FALSE(overDefault.succeeded);
    EXPECT_EQ(overDefault.code, -1);
    EXPECT_NE(overDefault.error.find("larger than 8388608 bytes"), std::string::npos) << overDefault.error;
    EXPECT_EQ(overDefault.data, "");

    client->setMaxResponseDataSize(1000);
    struct Case {
        const char* path;
        bool succeeded;
    } cases[] = {{"/files/exact.bin", true}, {"/files/over.bin", false}, {"/gone", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Delivery d = fetch(HttpRequest::Type::GET, host->url(c.path));
        EXPECT_EQ(d.succeeded, c.succeeded) << d.error;
        EXPECT_EQ(d.code, c.succeeded ? (std::string(c.path) == "/gone" ? 404 : 200) : -1);
        EXPECT_EQ(d.error.empty(), c.succeeded);
    }
}

TEST_F(HttpClientTest, ATricklingReplyEndsAtTheTotalTimeAndNoLongerHoldsTheRequestsBehindIt)
{
    // A byte every half second passes the low-speed rule for ever (the body would take six days);
    // only the total time ends it. The real bound is a minute; this test shortens it.
    EXPECT_EQ(client->getTimeoutForRead(), 60);
    constexpr int kBoundSeconds = 2;
    // Slack for a loaded machine under the sanitizers: far below what an unbounded reply takes.
    constexpr auto kSlack = std::chrono::seconds(8);
    client->setTimeoutForRead(kBoundSeconds);

    const auto sent = std::chrono::steady_clock::now();
    sendAndRelease(makeRequest(HttpRequest::Type::GET, host->url("/trickle"), "trickling"));
    sendAndRelease(makeRequest(HttpRequest::Type::GET, host->url("/files/small.bin"), "behind"));
    ASSERT_TRUE(pumpUntilDelivered(2));

    const Delivery& slow = deliveries[0];
    EXPECT_EQ(slow.tag, "trickling");
    EXPECT_FALSE(slow.succeeded);
    EXPECT_EQ(slow.code, -1);
    // Callers tell a time-out by this text, whatever the transfer library says after it.
    EXPECT_EQ(slow.error.rfind("The request timed out. (", 0), 0u) << slow.error;
    EXPECT_LT(slow.error.size(), 256u);
    EXPECT_EQ(slow.data, "");
    EXPECT_GE(slow.at - sent, std::chrono::seconds(kBoundSeconds) - std::chrono::milliseconds(100));

    const Delivery& behind = deliveries[1];
    EXPECT_EQ(behind.tag, "behind");
    EXPECT_TRUE(behind.succeeded) << behind.error;
    EXPECT_EQ(behind.data, kSmallFile);
    EXPECT_LT(behind.at - sent, std::chrono::seconds(kBoundSeconds) + kSlack);
}

TEST_F(HttpClientTest, ASilentHostIsWaitedForTheTotalTimeEvenWhenItIsLongerThanTheConnectTimeOut)
{
    // A host that takes the request and never answers. The client's own bounds are a 30 s connect
    // time-out and a 60 s total; the total is what a silent host is given, whichever is longer.
    // Scaled down here to seconds; without a total the connect time-out ends the wait.
    EXPECT_EQ(client->getTimeoutForConnect(), 30);
    SilentHost silent;
    ASSERT_NE(silent.port(), 0);
    constexpr auto kSlack = std::chrono::seconds(8);
    struct Case {
        const char* name;
        int connectSeconds;
        int totalSeconds;
        int endsAfterSeconds;
    } cases[] = {
        {"total time longer than the connect time-out", 1, 3, 3},
        {"total time shorter than the connect time-out", 3, 1, 1},
        {"no total time", 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client->setTimeoutForConnect(c.connectSeconds);
        client->setTimeoutForRead(c.totalSeconds);
        const auto sent = std::chrono::steady_clock::now();
        Delivery d = fetch(HttpRequest::Type::GET, silent.url("/down/plov.txt"));
        EXPECT_FALSE(d.succeeded);
        EXPECT_EQ(d.code, -1);
        EXPECT_EQ(d.error.rfind("The request timed out. (", 0), 0u) << d.error;
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(d.at - sent);
        EXPECT_GE(took, std::chrono::seconds(c.endsAfterSeconds) - std::chrono::milliseconds(100)) << took.count();
        EXPECT_LT(took, std::chrono::seconds(c.endsAfterSeconds) + kSlack) << took.count();
    }
}

TEST_F(HttpClientTest, AFloodOfDistinctHeaderFieldsIsKeptWholeAndInOrderUpToTheTransferLibrarysCap)
{
    // Each field costs one look-up by name, not a scan of the fields before it (bench_http_headers
    // has the figure); a name repeated in another case joins the first field of that name.
    Delivery flood = fetch(HttpRequest::Type::GET, host->url("/flood"));
    ASSERT_TRUE(flood.succeeded) << flood.error;
    EXPECT_EQ(flood.data, "flooded");
    std::string fields;
    for (int i = 0; i < kFloodFields; ++i) {
        fields += "\nh" + std::to_string(i) + ": v";
    }
    fields += "\nX-Twice: 1, 2\nContent-Length: 7";
    EXPECT_TRUE(flood.header.find(fields) != std::string::npos) << flood.header.size() << " header bytes";

    // Past the cap the transfer library refuses the reply: a connection error, nothing kept.
    Delivery over = fetch(HttpRequest::Type::GET, host->url("/flood-over"));
    EXPECT_FALSE(over.succeeded);
    EXPECT_EQ(over.code, -1);
    EXPECT_EQ(over.header, "");
    EXPECT_EQ(over.data, "");
}

TEST_F(HttpClientTest, ClientHoldsTheSchedulerItDeliversTo)
{
    EXPECT_EQ(scheduler->getReferenceCount(), 2u);

    // The scheduler's owner lets go of it while the client still delivers there: it stays alive
    // until the client switches away, so no response is handed to a destroyed scheduler.
    auto* other = new reef::Scheduler();
    client->setScheduler(other);
    EXPECT_EQ(scheduler->getReferenceCount(), 1u);
    other->release();
    sendAndRelease(makeRequest(HttpRequest::Type::GET, host->url("/files/small.bin"), "via other"));
    ASSERT_TRUE(pumpUntil([&] { return !deliveries.empty(); }, other));
    EXPECT_EQ(deliveries[0].tag, "via other");
    client->setScheduler(scheduler);  // the last reference on the other scheduler goes here
    EXPECT_EQ(client->getScheduler(), scheduler);

    // Without a scheduler nothing is handed over; the response waits until shutdown.
    client->setScheduler(nullptr);
    sendAndRelease(makeRequest(HttpRequest::Type::GET, host->url("/files/small.bin"), "nowhere"));
    for (int frame = 0; frame < 20; ++frame) {
        scheduler->update(kFrameSeconds);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(deliveries.size(), 1u);
}

}  // namespace

TEST(HttpClientDirectorTest, NewClientDeliversThroughTheDirectorsScheduler)
{
    HttpClient* client = HttpClient::getInstance();
    EXPECT_EQ(client->getScheduler(), reef::Director::getInstance()->getScheduler());
    HttpClient::destroyInstance();
}
