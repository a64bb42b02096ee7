#include "network/HttpResponse.h"

namespace reef {
namespace network {

HttpResponse::~HttpResponse()
{
    if (_request) {
        _request->release();
    }
}

}  // namespace network
}  // namespace reef
