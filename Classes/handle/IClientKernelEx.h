// The client kernel's further operations: the login server's record caches, the user list, the
// in-room switch and the chair requests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

#include "handle/IClientKernel.h"

class CUserManage;

// An ordered list of owned byte blocks.
using MessageCache = std::list<std::vector<uint8_t>>;

class IClientKernelEx : public IClientKernel {
public:
    virtual const MessageCache& GetMessageCacheA() = 0;
    virtual bool PushMessageCacheA(const void* data, size_t length) = 0;
    virtual void ClearMessageCacheA() = 0;
    virtual const MessageCache& GetMessageCacheB() = 0;
    virtual bool PushMessageCacheB(const void* data, size_t length) = 0;
    virtual void ClearMessageCacheB() = 0;
    virtual CUserManage* GetUserManage() = 0;
    virtual void SetInRoom(bool inRoom) = 0;
    virtual uint32_t GetLookupValue(uint32_t key) = 0;
    virtual void Reserved43() = 0;
    virtual bool SendChairRequestA() = 0;
    virtual void Reserved45() = 0;
    virtual void Reserved46() = 0;
    virtual bool SendChairUserInfoRequest(uint16_t table, uint16_t chair) = 0;
    virtual void Reserved48() = 0;
    virtual bool OnSocketRead(uint16_t main, uint16_t sub, void* data, uint16_t size) = 0;
    virtual void Reserved50() = 0;
};
