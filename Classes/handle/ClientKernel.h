// The client kernel: the one entry point of game code to the link and the user list. Every
// received packet reaches OnSocketRead and goes to the login or the room conversation of the
// mission, according to the in-room flag.
#pragma once

#include <cstddef>
#include <cstdint>

#include "handle/IClientKernelEx.h"
#include "handle/ITCPSocketReadManage.h"
#include "handle/RoomMessages.h"
#include "handle/SocketMission.h"
#include "handle/UserManage.h"

namespace reef {
class Scheduler;
}

class CClientKernel : public IClientKernelEx, public ITCPSocketReadManage {
public:
    // Records each message cache holds at most: the server decides how many it sends, so past this
    // a cache refuses more rather than grow without end.
    static constexpr size_t kMessageCacheCapacity = 1000;

    static CClientKernel* getInstance();

    // The scheduler that runs the link's per-frame poll and the mission's delayed steps. Until one
    // is set, nothing runs by itself. Setting another moves the poll over and drops the mission's
    // pending steps from the old one.
    static void SetScheduler(reef::Scheduler* scheduler);
    static reef::Scheduler* GetScheduler();

    bool InitKernel() override;
    bool Reserved1() override { return true; }
    bool Connect(const char* ip, uint16_t port) override;
    void Close() override;
    reef::Node** GetHudNodes() override;
    void* Reserved5() override { return _reserved; }
    int Reserved6() override { return 0; }
    bool IsSelfPlaying() override;
    int Reserved8() override { return 0; }
    uint32_t Reserved9() override { return _linkStatus; }
    int Reserved10() override { return 0; }
    void Reserved11(void* pointer) override { _storedPointer = pointer; }
    uint32_t GetSelfChairID() override;
    IClientUserItem* GetSelfUserItem() override;
    int Reserved14() override { return 0; }
    int Reserved15() override { return 0; }
    int Reserved16() override { return 0; }
    int Reserved17() override { return 0; }
    int Reserved18() override { return 0; }
    bool SendData(uint16_t main, uint16_t sub) override;
    bool SendSocketData(uint16_t main, uint16_t sub, const void* data, size_t length) override;
    bool SendUserReady() override;
    int Reserved22() override { return 0; }
    bool Reserved23() override { return true; }
    bool Reserved24() override { return true; }
    int Reserved25() override { return 0; }
    uint32_t GetLookupKey() override { return _lookupKeyB; }
    int Reserved27() override { return 0; }
    void ClearLookupRecord(uint32_t key) override;
    void SetLookupRecord(uint32_t keyA, uint32_t keyB, uint32_t value) override;
    ISocketEngine* GetSocketEngine() override { return _engine; }
    reef::CSocketMission* GetSocketMission() override { return &_mission; }
    int GetServerCount() override { return _serverCount; }
    void SetServerCount(int count) override { _serverCount = count; }

    const MessageCache& GetMessageCacheA() override { return _cacheA; }
    // Appends an owned copy; false for a missing block, a length below 1 or a full cache.
    bool PushMessageCacheA(const void* data, size_t length) override;
    void ClearMessageCacheA() override { _cacheA.clear(); }
    const MessageCache& GetMessageCacheB() override { return _cacheB; }
    bool PushMessageCacheB(const void* data, size_t length) override;
    void ClearMessageCacheB() override { _cacheB.clear(); }
    CUserManage* GetUserManage() override { return &_userManage; }
    void SetInRoom(bool inRoom) override { _inRoom = inRoom; }
    uint32_t GetLookupValue(uint32_t key) override;
    void Reserved43() override {}
    bool SendChairRequestA() override;
    void Reserved45() override {}
    void Reserved46() override {}
    bool SendChairUserInfoRequest(uint16_t table, uint16_t chair) override;
    void Reserved48() override {}
    // Hands the packet to the room or the login conversation; false.
    bool OnSocketRead(uint16_t main, uint16_t sub, void* data, uint16_t size) override;
    void Reserved50() override {}
    void OnSocketNotify() override {}

    bool IsInRoom() const { return _inRoom; }
    // Whether a record that only the room speaks (table information, sitting down and standing up,
    // the user rule, the game option, the game's records) may go now: only while the player is in
    // the room. Out of it the link is the login server's, or none; a refused record is logged.
    bool MaySendRoomRecord(uint16_t main, uint16_t sub) const;
    // Sends such a record, when MaySendRoomRecord lets it go.
    bool SendRoomData(uint16_t main, uint16_t sub, const void* data = nullptr, size_t length = 0);
    // Ends the link whatever it is doing, a connect in progress included, so that a new one can
    // start at once (the mission does this before it connects anywhere).
    void EndLink();
    // Changes whenever a link is started or closed through the kernel: a delayed step notes it
    // when it is scheduled and does nothing once the link it was meant for is gone.
    uint32_t GetLinkSerial() const { return _linkSerial; }

    // The last game configuration a room server sent (zeros before the first), read in place by the
    // game scene.
    const CMD_S_GameConfig& GetGameConfig() const { return _gameConfig; }
    void SetGameConfig(const void* data, size_t length);

private:
    CClientKernel();
    ~CClientKernel() override = default;

    static constexpr size_t kReservedBytes = 64;

    uint32_t _lookupKeyA = 0;
    uint32_t _lookupKeyB = 0;
    uint32_t _lookupValue = 0;
    uint32_t _linkStatus = 0;
    void* _storedPointer = nullptr;
    uint8_t _reserved[kReservedBytes] = {};
    CUserManage _userManage;
    ISocketEngine* _engine = nullptr;
    reef::CSocketMission _mission;
    int _serverCount = 0;
    bool _inRoom = false;
    MessageCache _cacheA;
    MessageCache _cacheB;
    CMD_S_GameConfig _gameConfig = {};
    uint32_t _linkSerial = 0;
};
