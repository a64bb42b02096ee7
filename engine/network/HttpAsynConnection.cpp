/*
 * Runs one blocking libcurl transfer per startRequest call and fills the connection's public
 * result fields. startRequest resets those fields, points _request at the caller's Request,
 * configures an easy handle and performs it. While it runs, libcurl calls through Callbacks into
 * receiveHeaderLine, receiveData and the cancel check, which read _request and update _blockCode,
 * _fieldIndex and the flags. Afterwards the flags and libcurl's result choose one outcome:
 * failWith with an error text, or the status, its text and the body. The Request must outlive the
 * call, since _request points at it until the transfer ends.
 */
#include "network/HttpAsynConnection.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <strings.h>

#include "base/Log.h"

namespace reef {
namespace network {

namespace {

// The platform followed redirects by itself; this bounds a redirect loop.
constexpr long kMaxRedirects = 16;
// A transfer that receives fewer bytes per second than this for its whole low-speed window (see
// Request::totalTimeoutSeconds) is dropped.
constexpr long kLowSpeedBytesPerSecond = 1;
// Checked before the table scan, so 200 gets its text directly.
constexpr long kStatusOk = 200;
constexpr const char* kTimedOutText = "The request timed out.";

// Makes curl_global_init run once per process, whichever connection starts first.
std::once_flag s_curlInitOnce;

bool isSuccessStatus(long code)
{
    return code >= 200 && code <= 299;
}

std::string trimmed(const std::string& text)
{
    // Only space, tab, CR and LF count as blanks; an empty or all-blank string gives an empty
    // string.
    const char* blanks = " \t\r\n";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return std::string();
    }
    size_t last = text.find_last_not_of(blanks);
    // E.g. "  ab \r" has first 2 and last 3, so substr(2, 2) gives "ab".
    return text.substr(first, last - first + 1);
}

// Standard text for a status code, as the platform gave it; an unknown code gets its class.
std::string textForStatus(long code)
{
    struct Entry {
        long code;
        const char* text;
    };
    static const Entry kTexts[] = {
        {100, "Continue"}, {101, "Switching Protocols"}, {200, "OK"}, {201, "Created"},
        {202, "Accepted"}, {203, "Non-Authoritative Information"}, {204, "No Content"},
        {205, "Reset Content"}, {206, "Partial Content"}, {300, "Multiple Choices"},
        {301, "Moved Permanently"}, {302, "Found"}, {303, "See Other"}, {304, "Not Modified"},
        {305, "Use Proxy"}, {307, "Temporary Redirect"}, {308, "Permanent Redirect"},
        {400, "Bad Request"}, {401, "Unauthorized"}, {402, "Payment Required"}, {403, "Forbidden"},
        {404, "Not Found"}, {405, "Method Not Allowed"}, {406, "Not Acceptable"},
        {407, "Proxy Authentication Required"}, {408, "Request Timeout"}, {409, "Conflict"},
        {410, "Gone"}, {411, "Length Required"}, {412, "Precondition Failed"},
        {413, "Content Too Large"}, {414, "URI Too Long"}, {415, "Unsupported Media Type"},
        {416, "Range Not Satisfiable"}, {417, "Expectation Failed"}, {429, "Too Many Requests"},
        {500, "Internal Server Error"}, {501, "Not Implemented"}, {502, "Bad Gateway"},
        {503, "Service Unavailable"}, {504, "Gateway Timeout"}, {505, "HTTP Version Not Supported"},
    };
    // Linear scan over the table; an unlisted code falls to its hundreds class, e.g. 418 gives
    // "Client Error".
    for (const Entry& entry : kTexts) {
        if (entry.code == code) {
            return entry.text;
        }
    }
    if (code >= 100 && code < 200) {
        return "Informational";
    }
    if (code >= 200 && code < 300) {
        return "Success";
    }
    if (code >= 300 && code < 400) {
        return "Redirection";
    }
    if (code >= 400 && code < 500) {
        return "Client Error";
    }
    // Every other code, including 500 and up, 0, negatives and codes below 100, is called "Server
    // Error".
    return "Server Error";
}

// Header line as the transfer library takes it. A field with an empty value is written "Name;",
// because "Name:" alone would remove the field instead of sending it empty.
std::string headerLine(const std::string& name, const std::string& value)
{
    // A value of only blanks counts as empty too, so a field with the value " " is sent as
    // "Name;".
    if (trimmed(value).empty()) {
        return name + ";";
    }
    return name + ":" + value;
}

std::string lowerCased(std::string text)
{
    // The lambda takes unsigned char so std::tolower never sees a negative value for bytes above
    // 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool hasField(const HttpAsynConnection::HeaderFields& fields, const char* name)
{
    for (const auto& field : fields) {
        if (strcasecmp(field.first.c_str(), name) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

struct HttpAsynConnection::Callbacks {
    static size_t onHeader(char* buffer, size_t size, size_t count, void* userdata)
    {
        // libcurl passes one header line per call, line ending included; returning the full length
        // tells it the line was consumed.
        size_t length = size * count;
        static_cast<HttpAsynConnection*>(userdata)->receiveHeaderLine(std::string(buffer, length));
        return length;
    }

    static size_t onData(char* buffer, size_t size, size_t count, void* userdata)
    {
        size_t length = size * count;
        // Returning 0 instead of length makes libcurl stop with CURLE_WRITE_ERROR; startRequest
        // tells the causes apart by _bodyTooLarge and _cancelledForStatus.
        return static_cast<HttpAsynConnection*>(userdata)->receiveData(buffer, length) ? length : 0;
    }

    static int onProgress(void* userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        const auto* connection = static_cast<HttpAsynConnection*>(userdata);
        // A nonzero return aborts the transfer with CURLE_ABORTED_BY_CALLBACK; _request is set for
        // the whole perform, so it is valid here.
        const std::atomic<bool>* cancel = connection->_request->cancelFlag;
        return (cancel && cancel->load()) ? 1 : 0;
    }
};

void HttpAsynConnection::Request::setHeaderField(const std::string& name, const std::string& value)
{
    for (auto& field : headers) {
        // Matched case-insensitively, so "content-type" after "Content-Type" replaces the value
        // but keeps the first spelling and position.
        if (strcasecmp(field.first.c_str(), name.c_str()) == 0) {
            field.second = value;
            return;
        }
    }
    headers.emplace_back(name, value);
}

void HttpAsynConnection::startRequest(const Request& request)
{
    reef::log("Starting to load %s", srcURL.c_str());
    // Every result field is reset, so a reused connection carries nothing from an earlier call.
    finish = false;
    responseData.clear();
    responseHeader.clear();
    _fieldIndex.clear();
    hasError = false;
    responseError.clear();
    // The callbacks reach the request through this pointer; it is cleared before return.
    _request = &request;
    _blockCode = 0;
    _cancelledForStatus = false;
    _bodyTooLarge = false;

    std::call_once(s_curlInitOnce, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        failWith("the transfer could not be created");
        return;
    }

    // libcurl writes its message here while the handle is in use, so the buffer must live until
    // curl_easy_cleanup.
    char errorText[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Only http and https are allowed, for the first URL and any redirect target alike.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, request.timeoutSeconds);
    const bool hasTotalTime = request.totalTimeoutSeconds > 0;
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytesPerSecond);
    // E.g. a connect time-out of 30 and a total of 60 drop a transfer that receives under 1 byte
    // per second for 60 seconds; with total 0, for 30.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, hasTotalTime ? request.totalTimeoutSeconds : request.timeoutSeconds);
    if (hasTotalTime) {
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, request.totalTimeoutSeconds);
    }
    // HTTPS peers are checked against the system's CA store, names included.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);

    // Only POST and PUT send the body; PUT sets CURLOPT_POST here and gets its verb from the
    // custom request below.
    const bool sendsBody = request.method == "POST" || request.method == "PUT";
    if (sendsBody) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        // The body pointer is never null, even for a zero-length body.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.empty() ? "" : request.body.data());
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    // GET and POST come from the options above; PUT, DELETE and any other method are sent as a
    // custom verb.
    if (!request.method.empty() && request.method != "GET" && request.method != "POST") {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    curl_slist* headerList = nullptr;
    for (const auto& field : request.headers) {
        // curl_slist_append copies the text, so the temporary from headerLine may go away.
        headerList = curl_slist_append(headerList, headerLine(field.first, field.second).c_str());
    }
    // The transfer library would add a form content type to every body and an "Expect" hand-shake
    // to large ones; a request carries only the fields its caller set.
    if (sendsBody && !hasField(request.headers, "Content-Type")) {
        headerList = curl_slist_append(headerList, "Content-Type:");
    }
    headerList = curl_slist_append(headerList, "Expect:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList);

    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Callbacks::onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Callbacks::onData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Callbacks::onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    // Without 0 here libcurl makes no progress calls and the cancel flag would never be read.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    CURLcode result = curl_easy_perform(curl);
    long code = 0;
    // Status of the last response received, 0 when none arrived; read before the handle is freed.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    curl_slist_free_all(headerList);
    curl_easy_cleanup(curl);

    // The order matters: a too-large body and a cut-short non-2xx reply both end in
    // CURLE_WRITE_ERROR, and only the flags tell them apart.
    if (_bodyTooLarge) {
        failWith("response body larger than " + std::to_string(request.maxResponseDataSize) + " bytes");
    } else if (result == CURLE_ABORTED_BY_CALLBACK) {
        failWith("request cancelled: the HTTP client is shutting down");
    } else if (result == CURLE_OPERATION_TIMEDOUT) {
        // Callers (and their logs) tell a time-out apart by this text, whatever the library says.
        failWith(std::string(kTimedOutText) + " (" + (errorText[0] != '\0' ? errorText : curl_easy_strerror(result)) +
                 ")");
    } else if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && _cancelledForStatus)) {
        // Uses libcurl's detailed message when it wrote one, else the generic text for the code.
        failWith(errorText[0] != '\0' ? errorText : curl_easy_strerror(result));
    } else {
        // A status outside 2xx ends the transfer at its first body byte; that is not an error.
        responseCode = code;
        statusString = code == kStatusOk ? "OK" : textForStatus(code);
        if (!isSuccessStatus(code)) {
            // E.g. a 404 ends with responseCode 404, its headers, hasError false and no data.
            responseData.clear();
        }
    }
    _request = nullptr;
    finish = true;
}

void HttpAsynConnection::receiveHeaderLine(const std::string& rawLine)
{
    std::string line = rawLine;
    // Drops the CRLF libcurl leaves on each line, so the blank line ending a block becomes empty.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    if (line.compare(0, 5, "HTTP/") == 0) {
        // A new header block: a redirect or an interim reply came before.
        responseHeader.clear();
        _fieldIndex.clear();
        responseData.clear();
        size_t space = line.find(' ');
        // For "HTTP/1.1 301 Moved" the number after the first space, 301, becomes _blockCode; a
        // line without a space gives 0.
        _blockCode = space == std::string::npos ? 0 : std::strtol(line.c_str() + space + 1, nullptr, 10);
        return;
    }
    if (line.empty()) {
        // An empty line ends a block; a 1xx interim block is not logged.
        if (_blockCode >= 200) {
            reef::log("Received response from request to url %s", srcURL.c_str());
        }
        return;
    }
    size_t colon = line.find(':');
    // A line without a colon is not a field and is skipped.
    if (colon == std::string::npos) {
        return;
    }
    std::string name = line.substr(0, colon);
    std::string value = trimmed(line.substr(colon + 1));
    // emplace adds only a name new to this block; for a repeat it yields the existing index, e.g.
    // values a then b under one name become "a, b".
    auto known = _fieldIndex.emplace(lowerCased(name), responseHeader.size());
    if (!known.second) {
        std::string& joined = responseHeader[known.first->second].second;
        joined += ", ";
        joined += value;
        return;
    }
    responseHeader.emplace_back(std::move(name), std::move(value));
}

bool HttpAsynConnection::receiveData(const char* bytes, size_t length)
{
    // A non-2xx block's body is refused at its first chunk, which ends the transfer.
    if (!isSuccessStatus(_blockCode)) {
        _cancelledForStatus = true;
        return false;
    }
    // Written as a subtraction so no sum can overflow; responseData never grows past the maximum,
    // so it cannot wrap. E.g. max 10, 8 stored: a 3-byte chunk fails.
    if (length > _request->maxResponseDataSize - responseData.size()) {
        _bodyTooLarge = true;
        return false;
    }
    responseData.insert(responseData.end(), bytes, bytes + length);
    return true;
}

void HttpAsynConnection::failWith(const std::string& text)
{
    hasError = true;
    responseError = text;
    // Drops any partial body, so a failed transfer never reports data.
    responseData.clear();
}

}  // namespace network
}  // namespace reef
