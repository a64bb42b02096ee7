// The result of one HTTP request: status, header text, body, or the error of a failed transfer.
#pragma once

#include <string>
#include <vector>

#include "base/Ref.h"
#include "network/HttpRequest.h"

namespace reef {
namespace network {

class HttpResponse : public Ref {
public:
    // Holds one reference on the request, given up when the response is destroyed. The client
    // hands over the reference its request queue held, so that making a response on the worker
    // thread never changes the request's count (counts are not thread-safe).
    explicit HttpResponse(HttpRequest* request) : _request(request) {}
    ~HttpResponse() override;

    HttpRequest* getHttpRequest() const { return _request; }
    bool isSucceeded() const { return _succeeded; }
    // HTTP status, or -1 after a connection error.
    long getResponseCode() const { return _responseCode; }
    // Body bytes as received.
    std::vector<char>* getResponseData() { return &_responseData; }
    // "HTTP/1.1 <code> <status text>" and one "Name: value" line per header, no final newline.
    std::vector<char>* getResponseHeader() { return &_responseHeader; }
    // Empty, or the description of the connection error.
    const char* getErrorBuffer() const { return _errorBuffer.c_str(); }

    void setSucceed(bool value) { _succeeded = value; }
    void setResponseCode(long value) { _responseCode = value; }
    void setResponseData(const std::vector<char>& data) { _responseData = data; }
    void setResponseHeader(const std::vector<char>& header) { _responseHeader = header; }
    void setErrorBuffer(const char* text) { _errorBuffer = text ? text : ""; }

private:
    HttpRequest* _request;
    bool _succeeded = false;
    std::vector<char> _responseData;
    std::vector<char> _responseHeader;
    long _responseCode = 0;
    std::string _errorBuffer;
};

}  // namespace network
}  // namespace reef
