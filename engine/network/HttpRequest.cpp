/*
 * Keeps its own copy of the request body, or empties it when given no buffer or zero length.
 */
#include "network/HttpRequest.h"

namespace reef {
namespace network {

void HttpRequest::setRequestData(const char* buffer, size_t len)
{
    if (buffer == nullptr || len == 0) {
        _requestData.clear();
        return;
    }
    _requestData.assign(buffer, buffer + len);
}

}  // namespace network
}  // namespace reef
