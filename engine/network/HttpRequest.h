// One HTTP request as a caller hands it to the HTTP client: method, URL, header lines, body,
// a tag and the callback that receives the response on the main thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/Ref.h"

namespace reef {
namespace network {

class HttpClient;
class HttpResponse;

// Called on the main thread with the client and the finished response.
using HttpResponseCallback = std::function<void(HttpClient* client, HttpResponse* response)>;

class HttpRequest : public Ref {
public:
    enum class Type {
        GET = 0,
        POST = 1,
        PUT = 2,
        DELETE = 3,
        UNSET = 4,
    };

    // A new request holds one reference (the caller's), method UNSET, no data, no tag, no callback.
    HttpRequest() = default;

    void setRequestType(Type type) { _requestType = type; }
    Type getRequestType() const { return _requestType; }

    // The full URL, UTF-8.
    void setUrl(const std::string& url) { _url = url; }
    const char* getUrl() const { return _url.c_str(); }

    // Copies len bytes as the body; only POST and PUT send it.
    void setRequestData(const char* buffer, size_t len);
    char* getRequestData() { return _requestData.empty() ? nullptr : _requestData.data(); }
    ssize_t getRequestDataSize() const { return static_cast<ssize_t>(_requestData.size()); }

    // The caller's label for logs and for telling responses apart.
    void setTag(const std::string& tag) { _tag = tag; }
    const char* getTag() const { return _tag.c_str(); }

    // Lines of the form "Name: value"; only POST and PUT send them.
    void setHeaders(const std::vector<std::string>& headers) { _headers = headers; }
    const std::vector<std::string>& getHeaders() const { return _headers; }

    // Whether a redirect reply is followed (the default) or handed back as the response. A caller
    // whose request carries secrets turns it off, so that no reply can send them elsewhere.
    void setFollowRedirects(bool follow) { _followRedirects = follow; }
    bool getFollowRedirects() const { return _followRedirects; }

    void setResponseCallback(const HttpResponseCallback& callback) { _callback = callback; }
    const HttpResponseCallback& getCallback() const { return _callback; }

private:
    Type _requestType = Type::UNSET;
    std::string _url;
    std::vector<char> _requestData;
    std::string _tag;
    HttpResponseCallback _callback;
    std::vector<std::string> _headers;
    bool _followRedirects = true;
};

}  // namespace network
}  // namespace reef
