// The mission object: builds the platform's requests and dispatches the replies of the login
// server and of a room server (logon, registration, server list, room entry, seats, the bank),
// reporting results through the callback interfaces that screens register.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "base/Ref.h"
#include "handle/CMDCallback.h"
#include "handle/CMDCallbackEx.h"
#include "handle/ChoseTableInterface.h"
#include "handle/HostResolver.h"
#include "handle/LogonMessages.h"
#include "handle/SocketCallback.h"

// Exchanges records of `recordSize` bytes so that no pair (i, j), i before j, satisfies `greater`.
void CustomSort(void* records, size_t recordSize, size_t count, bool (*greater)(const void*, const void*));

namespace reef {

class CSocketMission : public Ref {
public:
    static constexpr int kServerListCapacity = 10;
    static constexpr uint16_t kLoginPort = 9301;
    // Environment settings that point the client at another login server (the local world).
    static constexpr const char* kLoginHostVariable = "REEF_LOGIN_HOST";
    static constexpr const char* kLoginPortVariable = "REEF_LOGIN_PORT";

    static constexpr float kRecoverLoginInterval = 0.1f;  // seconds between looks at the restored link
    static constexpr float kRegisterReloginDelay = 0.4f;  // seconds from a registration's logon to the new one
    static constexpr float kRoomLogonInterval = 0.2f;     // seconds between looks at the room link
    static constexpr float kNotifyEnterInterval = 0.5f;   // seconds before a room entry is reported
    static constexpr float kRoomLogonReplySeconds = 10.0f;  // seconds a sent room logon waits for its end

    CSocketMission();
    ~CSocketMission() override;

    // --- login server ---------------------------------------------------------------------------
    // Leaves the room mode, ends the link (a connect in progress too) and starts connecting to the
    // login server. A host name is looked up off the main thread and the connect starts once it is
    // answered; true while that look-up runs.
    bool CreateConnect();
    // The mobile logon from the plaza object's credentials; without a callback only forgets the
    // stored one.
    void SendSocketLogin(CMDCallback* callback);
    // Registration. The server wants the passwords as typed (66 bytes of UTF-16LE each); the request
    // is cleared once sent. The identity-card text is accepted and not sent.
    void SendRegister(const void* account, const void* password, const void* bankPassword, const void* name,
                      const char16_t* idCard, CMDCallback* callback);
    // Connects to the login server again and repeats the logon silently once the link is up (no
    // logon while no account is stored).
    void RecoverSocketConnect();
    bool OnPlazaMessage(uint16_t main, uint16_t sub, const void* data, size_t size);

    // The game servers offered by the login server, sorted by their sort key.
    const tagServerListItem* GetServerListItem(int index) const;
    static bool CompareServerSort(const void* a, const void* b);

    // --- room server ----------------------------------------------------------------------------
    // Set by the room list when it picks the room itself (the table chooser follows); never cleared.
    void SetChooseTable(bool chooseTable) { m_bChooseTable = chooseTable; }
    bool IsChooseTable() const { return m_bChooseTable; }
    // Without a callback only forgets the stored one. When the room link cannot be made (refused,
    // timed out, no address), or the room logon sent over it has no end (finish or refusal) within
    // kRoomLogonReplySeconds, the callback's Error hears so and the login link is restored.
    void EnterRoom(CMDCallback* callback, int serverIndex);
    // True from the start of a room link until its room logon has finished (or the link has ended):
    // nothing but the logon may go on that link before the room has let the player in.
    bool IsRoomLogonPending() const;
    // Gives up a room entry whose logon has not been answered, as the logon's own time-out does:
    // the callback's Error hears that the room does not answer and the login link is restored.
    void AbandonRoomEntry();
    bool OnRoomMessage(uint16_t main, uint16_t sub, const void* data, size_t size);
    void SendSitDown(uint16_t table, uint16_t chair, CMDCallback* callback);
    // A request failure the room sent for the table: after a sit-down on that link, or while the
    // game's messages have a sink. Its leave has gone out with it, so the table sends nothing more
    // and leaves; `text` gets the room's text (empty when it had none). Kept until it is taken or
    // the next sit-down is sent. Any other request failure is the table chooser's, told at once
    // (when one is set).
    bool HasTableFailure() const { return m_bTableFailure; }
    bool TakeTableFailure(std::u16string& text);
    void SendTableInfoRequest(uint16_t firstTable);
    uint16_t GetTableCount() const;
    // 1 for a table with a seated user, 0 for a free one; 0 outside the table count.
    uint8_t GetTableStatus(uint16_t table) const;
    void SetChoseTableInterface(CChoseTableInterface* chooser) { m_pChoseTable = chooser; }
    // The game's messages go to this sink. Those that arrive on the room link while no sink is set
    // (the table answers the sit-down while the loading screen still runs) are kept, at most
    // kKeptGameMessages, and handed to the next sink on the step after it is set; clearing the sink
    // forgets them.
    void SetGameSocketCallback(SocketCallback* callback);
    static constexpr size_t kKeptGameMessages = 128;

    // --- bank -----------------------------------------------------------------------------------
    // A missing callback leaves the stored one (see ReleaseCallbacks to withdraw it).
    void SetBankCallback(CMDCallback* callback);
    void SendBankQueryInfo();
    void SendBankDeposit(int64_t amount);
    void SendBankWithdraw(int64_t amount, const void* passwordDigest);
    void SendModifyBankPassword(const void* oldDigest, const void* newDigest);
    void SendQueryTransferUser(const void* gameIdText, CMDCallbackEx* callback);
    void SendBankTransfer(int64_t amount, const void* passwordDigest, const void* gameIdText, const void* nickName);
    bool OnScocketMainInsure(uint16_t sub, const void* data, size_t size);
    // Answers the bank owes on the current link: one for each bank request sent over it, less one for
    // each bank answer taken off it. Bank answers name no request, so while one is owed the next
    // answer may be that one's, however late it comes; a new link owes nothing (the old link's
    // answers can no longer come).
    uint32_t BankAnswersOwed() const;
    // The rate line's format, as UTF-8.
    static std::string FormatBankRateText();

    // Withdraws every registration of `owner` (as any of the callback interfaces it implements), so
    // that no reply reaches it once it is gone. Screens call it when they leave.
    template <class Owner>
    void ReleaseCallbacks(Owner* owner)
    {
        if constexpr (std::is_convertible_v<Owner*, CMDCallback*>) {
            dropCallback(static_cast<CMDCallback*>(owner));
        }
        if constexpr (std::is_convertible_v<Owner*, CMDCallbackEx*>) {
            if (m_pBankCallbackEx == static_cast<CMDCallbackEx*>(owner)) {
                m_pBankCallbackEx = nullptr;
            }
        }
        if constexpr (std::is_convertible_v<Owner*, CChoseTableInterface*>) {
            if (m_pChoseTable == static_cast<CChoseTableInterface*>(owner)) {
                m_pChoseTable = nullptr;
            }
        }
        if constexpr (std::is_convertible_v<Owner*, SocketCallback*>) {
            if (m_pGameCallback == static_cast<SocketCallback*>(owner)) {
                m_pGameCallback = nullptr;
            }
        }
    }

    // Scheduled steps.
    void ConnectResolved(float delta);
    void RecoverLoginConnect(float delta);
    void RecoverAfterRegister(float delta);
    void SendRoomLogon(float delta);
    void RoomLogonTimeout(float delta);
    void NotifyEnterRoom(float delta);
    void DeliverKeptGameMessages(float delta);

private:
    // Ends the link and any look-up under way, then starts a link to `host` (text or name) and `port`:
    // at once for a numeric address, after the look-up for a name. False when it cannot start.
    bool startLink(const std::string& host, uint16_t port, bool toLogin);
    void sendMobileLogon();
    void onLogonSuccess(const void* data, size_t size);
    void onServerList(const void* data, size_t size);
    void onListFinish();
    bool onPlazaInsure(uint16_t sub, const void* data, size_t size);
    void updateOwnScoreAndBank(int64_t score, int64_t insure);
    // Sends a bank request and counts the answer it is owed; false when it could not be sent.
    bool sendBankRequest(uint16_t sub, const void* data, size_t size);
    // A bank answer to a request that moves gold came (`refused`: a refusal): the money in flight
    // is told, when the answer can be that request's.
    void bankRequestAnswered(bool refused);
    // One bank answer came.
    void bankAnswered();

    void onRoomLogon(uint16_t sub, const void* data, size_t size);
    void onRoomConfig(const void* data, size_t size);
    void OnSocketSubUserEnter(const void* data, size_t size);
    void OnSocketSubUserStatus(const void* data, size_t size);
    void OnSocketRequestFailure(const void* data, size_t size);
    bool OnRoomGameMessage(uint16_t main, uint16_t sub, const void* data, size_t size);
    void keepGameMessage(uint16_t main, uint16_t sub, const void* data, size_t size);
    void sendGameOption();
    void sendUserRule();
    void markTable(uint32_t table, uint32_t chair, bool occupied, const char16_t* nickname);
    bool anyoneSitsAt(uint32_t table);

    void dropCallback(CMDCallback* callback);
    void schedule(SEL_SCHEDULE step, float interval, uint32_t& boundLink);
    void unschedule(SEL_SCHEDULE step);
    // True while the link that `boundLink` noted is still the kernel's link; otherwise takes the
    // step off the scheduler.
    bool stillOnLink(SEL_SCHEDULE step, uint32_t boundLink);
    uint32_t ownUserId32();
    void reportError(CMDCallback* const& callback, const char16_t* text);

    uint8_t m_ServerList[kServerListCapacity][sizeof(tagServerListItem)] = {};
    CMDCallback* m_pLoginCallback = nullptr;
    CMDCallback* m_pEnterRoomCallback = nullptr;
    CMDCallback* m_pBankCallback = nullptr;
    CMDCallbackEx* m_pBankCallbackEx = nullptr;
    uint32_t m_bankAnswersOwed = 0;
    uint32_t m_bankOwedLink = 0;  // the link serial the count is for
    SocketCallback* m_pGameCallback = nullptr;
    struct KeptGameMessage {
        uint16_t main;
        uint16_t sub;
        std::vector<uint8_t> data;
    };
    std::vector<KeptGameMessage> m_keptGameMessages;
    uint32_t _keptGameLink = 0;  // the link the kept messages came on
    bool m_bRecoverLogin = false;
    bool m_bJustRegistered = false;
    bool m_bRegisterRelogin = false;
    bool m_bChooseTable = false;
    bool m_bRoomLogonPending = false;
    bool m_bTableFailure = false;
    std::u16string m_tableFailureText;
    uint8_t m_configServer[10] = {};
    std::vector<uint8_t> m_pTableStatus;
    CChoseTableInterface* m_pChoseTable = nullptr;

    // The look-up of the host the next link goes to, and where that link goes once it is answered.
    HostResolver _resolver;
    bool _resolving = false;
    bool _resolvingForLogin = false;
    uint16_t _resolvePort = 0;

    // The link each pending step belongs to.
    uint32_t _resolveLink = 0;
    uint32_t _recoverLoginLink = 0;
    uint32_t _registerLink = 0;
    uint32_t _roomLogonLink = 0;
    uint32_t _roomReplyLink = 0;
    uint32_t _roomLogonPendingLink = 0;  // the room link whose logon m_bRoomLogonPending waits for
    uint32_t _notifyEnterLink = 0;
    uint32_t _deliverKeptLink = 0;
    uint32_t _sitDownLink = 0;  // the link the last sit-down went on
};

}  // namespace reef
