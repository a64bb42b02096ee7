// The client kernel as game code sees it: the link, the own user and the sending of requests.
// Reserved operations keep their places and do only what their comment says.
#pragma once

#include <cstddef>
#include <cstdint>

#include "handle/IClientUserItem.h"
#include "handle/ISocketEngine.h"

namespace reef {
class CSocketMission;
class Node;
}  // namespace reef

class IClientKernel {
public:
    virtual ~IClientKernel() = default;

    virtual bool InitKernel() = 0;
    virtual bool Reserved1() = 0;  // true
    virtual bool Connect(const char* ip, uint16_t port) = 0;
    virtual void Close() = 0;
    virtual reef::Node** GetHudNodes() = 0;
    virtual void* Reserved5() = 0;  // the address of a reserved area
    virtual int Reserved6() = 0;    // 0
    virtual bool IsSelfPlaying() = 0;
    virtual int Reserved8() = 0;        // 0
    virtual uint32_t Reserved9() = 0;   // the link status value
    virtual int Reserved10() = 0;       // 0
    virtual void Reserved11(void* pointer) = 0;  // stored, never read
    virtual uint32_t GetSelfChairID() = 0;
    virtual IClientUserItem* GetSelfUserItem() = 0;
    virtual int Reserved14() = 0;
    virtual int Reserved15() = 0;
    virtual int Reserved16() = 0;
    virtual int Reserved17() = 0;
    virtual int Reserved18() = 0;
    virtual bool SendData(uint16_t main, uint16_t sub) = 0;
    virtual bool SendSocketData(uint16_t main, uint16_t sub, const void* data, size_t length) = 0;
    virtual bool SendUserReady() = 0;
    virtual int Reserved22() = 0;   // 0
    virtual bool Reserved23() = 0;  // true
    virtual bool Reserved24() = 0;  // true
    virtual int Reserved25() = 0;   // 0
    virtual uint32_t GetLookupKey() = 0;
    virtual int Reserved27() = 0;  // 0
    virtual void ClearLookupRecord(uint32_t key) = 0;
    virtual void SetLookupRecord(uint32_t keyA, uint32_t keyB, uint32_t value) = 0;
    virtual ISocketEngine* GetSocketEngine() = 0;
    virtual reef::CSocketMission* GetSocketMission() = 0;
    virtual int GetServerCount() = 0;
    virtual void SetServerCount(int count) = 0;
};
