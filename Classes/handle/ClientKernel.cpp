/*
 * Implements the kernel singleton, which is built and wired to the socket engine on its first use,
 * with the plaza object as the engine's read sink. Each connection's per-frame poll is recorded
 * with the scheduler it runs on, so SetScheduler can move all polls at once. Sends go through the
 * engine, and room-only records are first checked against the in-room flag. Received packets are
 * routed by that same flag. The kernel also holds a one-entry lookup record and two bounded caches
 * of copied messages.
 */
#include "handle/ClientKernel.h"

#include <cstring>
#include <map>

#include "base/Log.h"
#include "base/Scheduler.h"
#include "handle/ClientPlazz.h"
#include "handle/HudNodes.h"
#include "handle/SocketkEngineImpl.h"

namespace {

reef::Scheduler* s_scheduler = nullptr;
// Each connection whose poll should run, and the scheduler it runs on (none while no scheduler is
// set), so that it is taken off that same one.
std::map<reef::NetDelegate*, reef::Scheduler*> s_polls;

const auto kPollSelector = REEF_SCHEDULE_SELECTOR(reef::NetDelegate::poll);

// Any earlier entry is unscheduled and erased first, so a connection is never scheduled twice.
// With run true and no scheduler yet, the entry is stored with a null scheduler, and SetScheduler
// schedules it later.
void runPoll(reef::NetDelegate* connection, bool run)
{
    auto found = s_polls.find(connection);
    if (found != s_polls.end()) {
        if (found->second) {
            found->second->unschedule(kPollSelector, connection);
        }
        s_polls.erase(found);
    }
    if (run) {
        if (s_scheduler) {
            s_scheduler->schedule(kPollSelector, connection, 0.0f, false);
        }
        s_polls[connection] = s_scheduler;
    }
}

bool pushCopy(MessageCache& cache, const void* data, size_t length)
{
    // Refuses the 1001st record. The bytes are copied, so the caller's buffer may be reused after
    // the call.
    if (!data || length < 1 || cache.size() >= CClientKernel::kMessageCacheCapacity) {
        return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    cache.emplace_back(bytes, bytes + length);
    return true;
}

}  // namespace

CClientKernel* CClientKernel::getInstance()
{
    // The static local runs this once, on first use; the kernel is never deleted.
    static CClientKernel* instance = [] {
        auto* kernel = new CClientKernel();
        kernel->InitKernel();
        return kernel;
    }();
    return instance;
}

void CClientKernel::SetScheduler(reef::Scheduler* scheduler)
{
    CClientKernel* kernel = getInstance();
    // The hook is installed again on every call, even when the scheduler is unchanged.
    reef::NetDelegate::setPollHook(runPoll);
    if (scheduler == s_scheduler) {
        return;
    }
    if (s_scheduler) {
        // Only the mission's steps are dropped from the old scheduler; the polls are moved in the
        // loop below.
        s_scheduler->unscheduleAllForTarget(kernel->GetSocketMission());
    }
    s_scheduler = scheduler;
    for (auto& [connection, runsOn] : s_polls) {
        if (runsOn) {
            runsOn->unschedule(kPollSelector, connection);
        }
        runsOn = scheduler;
        if (runsOn) {
            runsOn->schedule(kPollSelector, connection, 0.0f, false);
        }
    }
}

reef::Scheduler* CClientKernel::GetScheduler()
{
    return s_scheduler;
}

CClientKernel::CClientKernel() = default;

bool CClientKernel::InitKernel()
{
    _inRoom = false;
    SocketkEngineImpl* engine = SocketkEngineImpl::getInstance();
    engine->SetReadSink(ClientPlazz::getInstance());
    reef::NetDelegate::setPollHook(runPoll);
    _engine = engine;
    _serverCount = 1;
    return true;
}

bool CClientKernel::Connect(const char* ip, uint16_t port)
{
    const bool started = _engine->Connect(ip, port);
    // The serial changes only when the engine reports a started connect, so a failed attempt
    // leaves pending steps valid.
    if (started) {
        ++_linkSerial;
    }
    return started;
}

void CClientKernel::Close()
{
    _linkStatus = 0;
    // Close and EndLink both clear the status and change the serial; Close calls the engine's
    // Close, and EndLink calls Abandon.
    ++_linkSerial;
    _engine->Close();
}

void CClientKernel::EndLink()
{
    _linkStatus = 0;
    ++_linkSerial;
    _engine->Abandon();
}

reef::Node** CClientKernel::GetHudNodes()
{
    return HudNodes;
}

bool CClientKernel::IsSelfPlaying()
{
    IClientUserItem* self = GetSelfUserItem();
    return self && self->GetUserStatus() == kUserStatusPlaying;
}

uint32_t CClientKernel::GetSelfChairID()
{
    IClientUserItem* self = GetSelfUserItem();
    return self ? self->GetChairID() : kInvalidChair;
}

IClientUserItem* CClientKernel::GetSelfUserItem()
{
    return _userManage.GetSelfUser();
}

bool CClientKernel::SendData(uint16_t main, uint16_t sub)
{
    return _engine && _engine->Send(main, sub);
}

bool CClientKernel::SendSocketData(uint16_t main, uint16_t sub, const void* data, size_t length)
{
    return _engine && _engine->Send(main, sub, data, length);
}

bool CClientKernel::MaySendRoomRecord(uint16_t main, uint16_t sub) const
{
    if (!_inRoom) {
        reef::log("CClientKernel: the player is not in the room; main %u sub %u not sent", main, sub);
        return false;
    }
    return true;
}

bool CClientKernel::SendRoomData(uint16_t main, uint16_t sub, const void* data, size_t length)
{
    return MaySendRoomRecord(main, sub) && SendSocketData(main, sub, data, length);
}

bool CClientKernel::SendUserReady()
{
    return SendRoomData(MDM_GF_FRAME, SUB_GF_USER_READY);
}

void CClientKernel::ClearLookupRecord(uint32_t key)
{
    // Clearing compares against keyB, while the lookup below matches keyA. For example, after
    // SetLookupRecord(7, 3, 50), GetLookupValue(7) gives 50; ClearLookupRecord(7) changes nothing,
    // but ClearLookupRecord(3) makes it 0.
    if (_lookupKeyB == key) {
        _lookupKeyA = 0xFFFF;
        _lookupKeyB = 0;
        _lookupValue = 0;
    }
}

void CClientKernel::SetLookupRecord(uint32_t keyA, uint32_t keyB, uint32_t value)
{
    _lookupKeyA = keyA;
    _lookupKeyB = keyB;
    _lookupValue = value;
}

uint32_t CClientKernel::GetLookupValue(uint32_t key)
{
    // A zero keyB means no record, so any key then gives 0.
    return (_lookupKeyB != 0 && _lookupKeyA == key) ? _lookupValue : 0;
}

bool CClientKernel::PushMessageCacheA(const void* data, size_t length)
{
    return pushCopy(_cacheA, data, length);
}

bool CClientKernel::PushMessageCacheB(const void* data, size_t length)
{
    return pushCopy(_cacheB, data, length);
}

bool CClientKernel::SendChairRequestA()
{
    return SendRoomData(MDM_GR_USER, SUB_GR_CHAIR_REQUEST);
}

bool CClientKernel::SendChairUserInfoRequest(uint16_t table, uint16_t chair)
{
    const CMD_GR_ChairUserInfo request{table, chair};
    return SendRoomData(MDM_GR_USER, SUB_GR_CHAIR_USER_INFO, &request, sizeof(request));
}

bool CClientKernel::OnSocketRead(uint16_t main, uint16_t sub, void* data, uint16_t size)
{
    // Every packet goes to exactly one conversation, chosen by the flag at the time it arrives.
    if (_inRoom) {
        _mission.OnRoomMessage(main, sub, data, size);
    } else {
        _mission.OnPlazaMessage(main, sub, data, size);
    }
    return false;
}

void CClientKernel::SetGameConfig(const void* data, size_t length)
{
    // Anything other than an exact-size block is ignored, and the previous configuration is kept.
    if (data && length == sizeof(_gameConfig)) {
        std::memcpy(&_gameConfig, data, sizeof(_gameConfig));
    }
}
