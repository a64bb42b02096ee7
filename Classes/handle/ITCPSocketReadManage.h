// A read sink that can also be notified of link events (no event is ever sent).
#pragma once

#include "handle/ITCPSocketReadSink.h"

class ITCPSocketReadManage : public ITCPSocketReadSink {
public:
    virtual void OnSocketNotify() {}
};
