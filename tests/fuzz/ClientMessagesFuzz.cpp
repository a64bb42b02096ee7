// Feeds arbitrary server messages to the client's message handling, from the plaza object (the
// packet engine's read sink) down through the kernel and the login, room and bank conversations,
// with the scheduler stepped so that the delayed steps (restored logons, room logons, the delayed
// room entry) run too, and with the screens' calls mixed in.
//
// Input: a list of operations. Each starts with a byte whose value modulo 6 picks it:
//   0 to 2  a message: main selector byte, u16 sub, u16 length, then that many payload bytes
//   3       a frame: one byte of game time in 1/32 s
//   4       a screen's call: which call, one argument byte
//   5       the in-room flag: one byte, bit 0
// No link ever comes up: every address the client could connect to is made one that cannot be
// reached, so the run touches no network.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/Log.h"
#include "base/Scheduler.h"
#include "handle/CMDCallback.h"
#include "handle/CMDCallbackEx.h"
#include "handle/ChoseTableInterface.h"
#include "handle/ClientKernel.h"
#include "handle/ClientPlazz.h"
#include "handle/LogonMessages.h"
#include "handle/PacketHead.h"
#include "handle/SocketCallback.h"
#include "FuzzInput.h"

namespace {

// Where the restored login link would go: a broadcast address, which a TCP connect refuses at once.
const char kUnreachableHost[] = "255.255.255.255";
const uint16_t kMains[] = {1, 2, 3, 4, 5, 100, 101, 200};

// Reads every unit up to the terminator, so a text handed on without one shows under ASan.
size_t textLength(const char16_t* text)
{
    size_t n = 0;
    while (text && text[n] != 0) {
        ++n;
    }
    return n;
}

struct Screen : CMDCallback {
    bool Callback() override
    {
        ++calls;
        return true;
    }
    bool Error(const char16_t* text) override
    {
        calls += textLength(text);
        return true;
    }
    size_t calls = 0;
};

struct Lookup : CMDCallbackEx {
    bool Callback(const void* data, size_t size) override
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) {
            sum += bytes[i];
        }
        return true;
    }
    bool Error(const char16_t* text) override
    {
        sum += textLength(text);
        return true;
    }
    size_t sum = 0;
};

struct Chooser : CChoseTableInterface {
    void SetTableCount(int count) override { sum += static_cast<size_t>(count); }
    void UpdateChairUser(uint32_t table, uint32_t chair, bool occupied, const char16_t* nickname) override
    {
        sum += table + chair + (occupied ? 1 : 0) + textLength(nickname);
    }
    void RequestFailure(const char16_t* text) override { sum += textLength(text); }
    size_t sum = 0;
};

struct Game : SocketCallback {
    bool Callback(uint16_t main, uint16_t sub, const void* data, int size) override
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (int i = 0; i < size; ++i) {
            sum += bytes[i];
        }
        sum += main + sub;
        return true;
    }
    size_t sum = 0;
};

Screen g_login, g_enter, g_bank;
Lookup g_lookup;
Chooser g_chooser;
Game g_game;

// Server records name the room servers the client connects to: each address is made one that
// cannot be reached (or none at all), whatever the input says.
void keepServerListOffline(std::vector<uint8_t>& payload, uint16_t selector)
{
    const size_t record = sizeof(tagServerListItem);
    const size_t addressAt = offsetof(tagServerListItem, szServerAddr);
    for (size_t at = 0; at + record <= payload.size(); at += record) {
        uint8_t* address = payload.data() + at + addressAt;
        std::memset(address, 0, sizeof(tagServerListItem::szServerAddr));
        if (selector & 1) {
            for (size_t i = 0; kUnreachableHost[i]; ++i) {
                address[2 * i] = static_cast<uint8_t>(kUnreachableHost[i]);
            }
        }
    }
}

void deliver(uint16_t main, uint16_t sub, const std::vector<uint8_t>& payload)
{
    // A block of exactly the payload's size, so a read one byte past it is caught.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[payload.size()]);
    if (!payload.empty()) {
        std::memcpy(exact.get(), payload.data(), payload.size());
    }
    ClientPlazz::getInstance()->OnSocketRead(main, sub, exact.get(), static_cast<uint16_t>(payload.size()));
}

void screenCall(reef::CSocketMission* mission, CClientKernel* kernel, uint8_t which, uint8_t arg)
{
    static const std::vector<uint8_t> account = [] {
        std::vector<uint8_t> field(kAccountBytes, 0);
        field[0] = 'f';
        field[2] = 'z';
        return field;
    }();
    static const std::vector<uint8_t> digest(kPasswordBytes, '7');
    switch (which % 15) {
    case 0:
        mission->EnterRoom(&g_enter, arg % 12);
        break;
    case 1:
        mission->EnterRoom(nullptr, 0);
        break;
    case 2:
        mission->SendSitDown(arg & 0x0F, arg >> 4, (arg & 1) ? &g_enter : nullptr);
        break;
    case 3:
        mission->SendSocketLogin((arg & 1) ? &g_login : nullptr);
        break;
    case 4:
        mission->SendRegister(account.data(), digest.data(), digest.data(), account.data(), u"", &g_login);
        break;
    case 5:
        mission->RecoverSocketConnect();
        break;
    case 6:
        mission->SetChooseTable(arg & 1);
        break;
    case 7:
        mission->SetChoseTableInterface((arg & 1) ? &g_chooser : nullptr);
        break;
    case 8:
        mission->SetGameSocketCallback((arg & 1) ? &g_game : nullptr);
        break;
    case 9:
        if (arg & 1) {
            mission->SetBankCallback(&g_bank);
        } else {
            mission->ReleaseCallbacks(&g_bank);
        }
        break;
    case 10:
        mission->SendQueryTransferUser(account.data(), &g_lookup);
        break;
    case 11:
        mission->SendTableInfoRequest(arg);
        break;
    case 12:
        kernel->ClearMessageCacheA();
        kernel->ClearMessageCacheB();
        break;
    case 13:
        if (arg & 1) {
            ClientPlazz::getInstance()->ClearLoginInfo();
        } else {
            ClientPlazz::getInstance()->SetLoginInfo(account.data(), digest.data());
        }
        break;
    default:
        mission->CreateConnect();
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The conversations log every message; a fuzz run would drown in those lines.
    reef::setLogSink([](const char*) {});
    ::setenv(reef::CSocketMission::kLoginHostVariable, kUnreachableHost, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CClientKernel* kernel = CClientKernel::getInstance();
    reef::CSocketMission* mission = kernel->GetSocketMission();
    // Each input starts from a client that has no link, no users and no pending steps.
    reef::Scheduler scheduler;
    CClientKernel::SetScheduler(&scheduler);
    kernel->EndLink();
    kernel->SetInRoom(false);
    kernel->SetServerCount(0);
    kernel->GetUserManage()->ResetUsers(false);
    kernel->GetUserManage()->SetSelfUserID(0);
    kernel->ClearMessageCacheA();
    kernel->ClearMessageCacheB();

    FuzzInput in(data, size);
    while (!in.done()) {
        const uint8_t kind = in.u8();
        switch (kind % 6) {
        case 3:
            scheduler.update(static_cast<float>(in.u8()) / 32.0f);
            break;
        case 4: {
            const uint8_t which = in.u8();
            screenCall(mission, kernel, which, in.u8());
            break;
        }
        case 5:
            kernel->SetInRoom(in.u8() & 1);
            break;
        default: {
            const uint8_t selector = in.u8();
            // Mostly the commands the client handles, now and then any other.
            const size_t pick = selector % (std::size(kMains) + 1);
            const uint16_t main = pick < std::size(kMains) ? kMains[pick] : in.u16();
            const uint16_t sub = in.u16();
            std::vector<uint8_t> payload = in.bytes(in.u16() % (kMaxPacketSize - kPacketHeadSize + 1));
            if (main == MDM_MB_SERVER_LIST && sub == SUB_MB_LIST_SERVER) {
                keepServerListOffline(payload, selector);
            }
            deliver(main, sub, payload);
            break;
        }
        }
    }

    for (Screen* screen : {&g_login, &g_enter, &g_bank}) {
        mission->ReleaseCallbacks(screen);
    }
    mission->ReleaseCallbacks(&g_lookup);
    mission->ReleaseCallbacks(&g_chooser);
    mission->ReleaseCallbacks(&g_game);
    kernel->EndLink();
    CClientKernel::SetScheduler(nullptr);
    return 0;
}
