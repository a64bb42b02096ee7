// The mission's room-server conversation: room logon, configuration, users, seats and the routing
// of game messages.
#include <algorithm>
#include <cstring>

#include "base/Log.h"
#include "handle/ClientKernel.h"
#include "handle/ClientPlazz.h"
#include "handle/RoomMessages.h"
#include "handle/SecureZero.h"
#include "handle/ServerText.h"
#include "handle/SocketMission.h"
#include "handle/TextEncoding.h"

namespace {

// "please update the version", GBK.
const char kTextPleaseUpdate[] = "\xc7\xeb\xb8\xfc\xd0\xc2\xb0\xe6\xb1\xbe";
// "connecting to the room server failed", GBK.
const char kTextRoomLinkFailed[] = "\xc1\xac\xbd\xd3\xb7\xbf\xbc\xe4\xb7\xfe\xce\xf1\xc6\xf7\xca\xa7\xb0\xdc";
// "the room server does not answer", GBK.
const char kTextRoomNoAnswer[] = "\xb7\xbf\xbc\xe4\xb7\xfe\xce\xf1\xc6\xf7\xc3\xbb\xd3\xd0\xcf\xec\xd3\xa6";
// "logging on to the room failed", GBK: a refusal whose own text is empty.
const char kTextRoomLogonRefused[] = "\xb5\xc7\xc2\xbc\xb7\xbf\xbc\xe4\xca\xa7\xb0\xdc";
// Shown for a user first met in a status message until his seat's record arrives.
const char16_t kPlaceholderNickName[] = u"get player name fail";

constexpr size_t kRoomTextUnits = 128;  // a 256-byte buffer: at most 127 units and the NUL
// Each fixed text is cut to this many GBK bytes before it is converted into a 128-unit buffer.
constexpr size_t kFixedTextBytes = 63;
// Appears only in the log line of a logon failure.
const int kLogonFailureTag = 584;
// Appears only in the log line of a request failure.
const int kRequestFailureTag = 873;
// Sent unchanged as the payload of every stand-up request.
const uint8_t kStandUpRequest[5] = {0, 0, 0, 0, 1};
// Thirteen zero bytes, sent as the user-rule payload.
const uint8_t kUserRuleRequest[13] = {};

CClientKernel* kernel()
{
    return CClientKernel::getInstance();
}

// The nickname field of a record as a NUL-terminated text (the field need not hold a NUL).
struct NickNameText {
    // Exactly kNickNameUnits units are copied, and the extra zeroed unit ends the text. A null
    // user gives an empty text.
    explicit NickNameText(const IClientUserItem* user)
    {
        if (user) {
            std::memcpy(units, user->GetNickName(), sizeof(char16_t) * kNickNameUnits);
        }
    }
    char16_t units[kNickNameUnits + 1] = {};
};

}  // namespace

namespace reef {

void CSocketMission::EnterRoom(CMDCallback* callback, int serverIndex)
{
    // A null callback clears the current one and starts no room entry.
    if (!callback) {
        m_pEnterRoomCallback = nullptr;
        return;
    }
    m_pEnterRoomCallback = callback;
    CClientKernel* k = kernel();
    // An index outside the server count or the list's capacity keeps the new callback and does
    // nothing else.
    if (serverIndex < 0 || serverIndex >= k->GetServerCount() || serverIndex >= kServerListCapacity) {
        return;
    }
    k->SetInRoom(true);
    // The user list is reset before any room message can arrive on the new link.
    k->GetUserManage()->ResetUsers(true);
    const tagServerListItem* server = GetServerListItem(serverIndex);
    const std::string address = wa2u(server->szServerAddr, sizeof(server->szServerAddr));
    // Whether or not the link starts, the logon step follows it: it sends the logon once the link
    // is up and reports a link that could not be made.
    if (!startLink(address, server->wServerPort, false)) {
        log("EnterRoom: no link to '%s' port %u", address.c_str(), static_cast<unsigned>(server->wServerPort));
    }
    m_bRoomLogonPending = true;
    // The pending flag is tied to this link serial, so IsRoomLogonPending turns false once the
    // link changes.
    _roomLogonPendingLink = k->GetLinkSerial();
    // SendRoomLogon is polled at kRoomLogonInterval until the link is up or has failed.
    schedule(REEF_SCHEDULE_SELECTOR(CSocketMission::SendRoomLogon), kRoomLogonInterval, _roomLogonLink);
}

bool CSocketMission::IsRoomLogonPending() const
{
    // True only while the flag is set, the kernel is in a room, and the link is the one the entry
    // started on.
    return m_bRoomLogonPending && kernel()->IsInRoom() && kernel()->GetLinkSerial() == _roomLogonPendingLink;
}

void CSocketMission::SendRoomLogon(float delta)
{
    (void)delta;
    const auto self = REEF_SCHEDULE_SELECTOR(CSocketMission::SendRoomLogon);
    // A tick left over from an earlier link does nothing.
    if (!stillOnLink(self, _roomLogonLink)) {
        return;
    }
    ISocketEngine* engine = kernel()->GetSocketEngine();
    if (!engine->IsConnected()) {
        // Still resolving or connecting: this tick returns and the next one checks again, logging
        // each time.
        if (_resolving || engine->IsConnecting()) {
            log("EnterRoom fail");
            return;
        }
        // Refused, timed out, or no address: waiting longer would never bring the link up.
        unschedule(self);
        log("EnterRoom: the room link could not be made");
        if (m_pEnterRoomCallback) {
            char16_t text[kRoomTextUnits];
            u2waex(kTextRoomLinkFailed, std::min(std::strlen(kTextRoomLinkFailed), kFixedTextBytes), text,
                   sizeof(text));
            m_pEnterRoomCallback->Error(text);
        }
        RecoverSocketConnect();
        return;
    }
    // The polling stops before the logon goes, so it is sent once per entry.
    unschedule(self);
    CMD_GR_LogonMobile request{};
    request.wVersionTag = kLogonVersionTag;
    request.dwRoomVersion = kRoomVersion;
    request.cbDeviceKind = kRoomDeviceKind;
    // Unless a table is to be chosen, the room is asked to seat the player itself.
    request.wBehaviorFlags = m_bChooseTable ? 0 : kRoomBehaviorAutoSeat;
    request.wPageTableCount = kRoomPageTableCount;
    request.dwUserID = ownUserId32();
    // Exactly the field's size is copied from the stored password, and the request copy is wiped
    // right after sending.
    std::memcpy(request.szPassword, ClientPlazz::getInstance()->GetPassword(), sizeof(request.szPassword));
    kernel()->SendRoomData(MDM_GR_LOGON, SUB_GR_LOGON_MOBILE, &request, sizeof(request));
    secureZero(&request, sizeof(request));
    // A room that takes the link and then says nothing must not hold the screen for ever.
    schedule(REEF_SCHEDULE_SELECTOR(CSocketMission::RoomLogonTimeout), kRoomLogonReplySeconds, _roomReplyLink);
}

void CSocketMission::RoomLogonTimeout(float delta)
{
    (void)delta;
    const auto self = REEF_SCHEDULE_SELECTOR(CSocketMission::RoomLogonTimeout);
    if (!stillOnLink(self, _roomReplyLink)) {
        return;
    }
    unschedule(self);
    log("EnterRoom: no answer to the room logon within %.0f s; back to the login server",
        static_cast<double>(kRoomLogonReplySeconds));
    // A logon left unanswered ends the same way as an entry given up on.
    AbandonRoomEntry();
}

void CSocketMission::AbandonRoomEntry()
{
    // Both timers are cancelled so that neither fires after the entry has been given up on.
    unschedule(REEF_SCHEDULE_SELECTOR(CSocketMission::SendRoomLogon));
    unschedule(REEF_SCHEDULE_SELECTOR(CSocketMission::RoomLogonTimeout));
    if (m_pEnterRoomCallback) {
        char16_t text[kRoomTextUnits];
        u2waex(kTextRoomNoAnswer, std::min(std::strlen(kTextRoomNoAnswer), kFixedTextBytes), text, sizeof(text));
        m_pEnterRoomCallback->Error(text);
    }
    RecoverSocketConnect();
}

void CSocketMission::NotifyEnterRoom(float delta)
{
    (void)delta;
    const auto self = REEF_SCHEDULE_SELECTOR(CSocketMission::NotifyEnterRoom);
    if (!stillOnLink(self, _notifyEnterLink)) {
        return;
    }
    // Repeats until a callback is set, then calls it once and stops.
    if (m_pEnterRoomCallback) {
        unschedule(self);
        m_pEnterRoomCallback->Callback();
    }
}

void CSocketMission::sendGameOption()
{
    // The game option carries kPlazaVersion twice after a leading zero.
    const CMD_GF_GameOption option{0, kPlazaVersion, kPlazaVersion};
    kernel()->SendRoomData(MDM_GF_FRAME, SUB_GF_GAME_OPTION, &option, sizeof(option));
}

void CSocketMission::sendUserRule()
{
    kernel()->SendRoomData(MDM_GR_USER, SUB_GR_USER_RULE, kUserRuleRequest, sizeof(kUserRuleRequest));
}

// Routes each room main command. It returns true except where the insure or game handler returns
// its own result.
bool CSocketMission::OnRoomMessage(uint16_t main, uint16_t sub, const void* data, size_t size)
{
    switch (main) {
    case MDM_GR_LOGON:
        onRoomLogon(sub, data, size);
        return true;
    case MDM_GR_CONFIG:
        if (sub == SUB_GR_CONFIG_SERVER) {
            onRoomConfig(data, size);
        }
        return true;
    case MDM_GR_USER:
        switch (sub) {
        case SUB_GR_USER_ENTER:
            OnSocketSubUserEnter(data, size);
            break;
        case SUB_GR_USER_SCORE:
            // The payload is a four-byte user id followed by a score record. Anything shorter is
            // ignored.
            if (size >= sizeof(uint32_t) + sizeof(tagUserScore)) {
                uint32_t userId;
                tagUserScore score;
                std::memcpy(&userId, data, sizeof(userId));
                std::memcpy(&score, static_cast<const uint8_t*>(data) + sizeof(userId), sizeof(score));
                kernel()->GetUserManage()->UpdateUserScore(userId, score);
            }
            break;
        case SUB_GR_USER_STATUS:
            OnSocketSubUserStatus(data, size);
            break;
        case SUB_GR_REQUEST_FAILURE:
            OnSocketRequestFailure(data, size);
            break;
        default:
            break;
        }
        return true;
    case MDM_GR_INSURE:
        return OnScocketMainInsure(sub, data, size);
    case MDM_GF_FRAME:
    case MDM_GF_GAME:
        return OnRoomGameMessage(main, sub, data, size);
    default:
        return true;
    }
}

void CSocketMission::onRoomLogon(uint16_t sub, const void* data, size_t size)
{
    // These three answers end the wait for a logon reply. SUB_GR_LOGON_SUCCESS alone leaves the
    // timeout running.
    if (sub == SUB_GR_LOGON_FAILURE || sub == SUB_GR_LOGON_FINISH || sub == SUB_GR_UPDATE_NOTIFY) {
        unschedule(REEF_SCHEDULE_SELECTOR(CSocketMission::RoomLogonTimeout));
    }
    switch (sub) {
    case SUB_GR_LOGON_SUCCESS:
        log("SUB_GR_LOGON_SUCCESS");
        break;
    case SUB_GR_LOGON_FAILURE: {
        log("SUB_GR_LOGON_FAILURE");
        if (m_pEnterRoomCallback) {
            log("m_pEnterRoomCallback->Error( ) %s,%d", "OnSocketMainLogonGR", kLogonFailureTag);
            char16_t text[kRoomTextUnits];
            // The refusal text starts four bytes into the payload.
            readServerText(data, size, 4, text, kRoomTextUnits);
            // A refusal must say something: with no text of its own it says that the logon failed.
            if (text[0] == u'\0') {
                u2waex(kTextRoomLogonRefused, std::min(std::strlen(kTextRoomLogonRefused), kFixedTextBytes), text,
                       sizeof(text));
            }
            m_pEnterRoomCallback->Error(text);
        }
        RecoverSocketConnect();
        break;
    }
    case SUB_GR_LOGON_FINISH:
        log("SUB_GR_LOGON_FINISH");
        // Cleared only on finish. A refusal or update notice leaves the flag set, though
        // IsRoomLogonPending still turns false once the link changes.
        m_bRoomLogonPending = false;
        // When choosing a table, the screen is told at once. Otherwise the rule and option go out
        // and NotifyEnterRoom polls until a callback is there.
        if (m_bChooseTable) {
            if (m_pEnterRoomCallback) {
                m_pEnterRoomCallback->Callback();
            }
        } else {
            sendUserRule();
            sendGameOption();
            schedule(REEF_SCHEDULE_SELECTOR(CSocketMission::NotifyEnterRoom), kNotifyEnterInterval,
                     _notifyEnterLink);
        }
        break;
    case SUB_GR_UPDATE_NOTIFY:
        // An update notice reports its text but neither recovers the connection nor clears the
        // pending flag.
        if (m_pEnterRoomCallback) {
            char16_t text[kRoomTextUnits];
            u2waex(kTextPleaseUpdate, std::min(std::strlen(kTextPleaseUpdate), kFixedTextBytes), text,
                   sizeof(text));
            m_pEnterRoomCallback->Error(text);
        }
        break;
    default:
        break;
    }
}

// The table count is the first two bytes of the stored configuration. It reads zero until a
// configuration is stored.
uint16_t CSocketMission::GetTableCount() const
{
    uint16_t count;
    std::memcpy(&count, m_configServer, sizeof(count));
    return count;
}

uint8_t CSocketMission::GetTableStatus(uint16_t table) const
{
    // A table outside the list reads as free (0).
    return table < m_pTableStatus.size() ? m_pTableStatus[table] : 0;
}

void CSocketMission::onRoomConfig(const void* data, size_t size)
{
    // A payload shorter than the stored configuration is ignored.
    if (size < sizeof(m_configServer)) {
        return;
    }
    uint16_t count;
    std::memcpy(&count, data, sizeof(count));
    // A configuration with the current table count is ignored whole, its other bytes included. For
    // example, 20 tables announced again while 20 are known changes nothing.
    if (count == GetTableCount()) {
        return;
    }
    std::memcpy(m_configServer, data, sizeof(m_configServer));
    // A new count resets every table to free and resizes the list to that count.
    m_pTableStatus.assign(count, 0);
    if (m_pChoseTable) {
        m_pChoseTable->SetTableCount(count);
    }
}

bool CSocketMission::anyoneSitsAt(uint32_t table)
{
    CUserManage* users = kernel()->GetUserManage();
    for (size_t i = 0; i < users->GetUserCount(); ++i) {
        const UserInfo* user = users->GetUserAt(i);
        // Any status above kUserStatusFree counts as sitting. Every user is scanned for each
        // check.
        if (!user->IsEmpty() && user->GetTableID() == table && user->GetUserStatus() > kUserStatusFree) {
            return true;
        }
    }
    return false;
}

void CSocketMission::markTable(uint32_t table, uint32_t chair, bool occupied, const char16_t* nickname)
{
    if (table >= m_pTableStatus.size()) {
        return;
    }
    // A chair that empties frees its table only when nobody else still sits there.
    m_pTableStatus[table] = occupied || anyoneSitsAt(table) ? 1 : 0;
    if (m_pChoseTable) {
        m_pChoseTable->UpdateChairUser(table, chair, occupied, nickname);
    }
}

void CSocketMission::OnSocketSubUserEnter(const void* data, size_t size)
{
    // A payload shorter than the fixed head is ignored.
    if (size < sizeof(tagMobileUserInfoHead)) {
        return;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    tagMobileUserInfoHead head;
    std::memcpy(&head, bytes, sizeof(head));

    UserInfo user;
    user.gameId = head.dwGameID;
    user.userId = head.dwUserID;
    user.userValue1 = head.wUserValue1;
    user.userValue2 = head.dwUserValue2;
    user.userByte1 = head.cbUserByte1;
    user.userByte2 = head.cbUserByte2;
    user.tableId = head.wTableID;
    user.chairId = head.wChairID;
    user.status = head.cbUserStatus;
    user.score = head.lScore;
    for (int i = 0; i < 4; ++i) {
        user.gameCount[i] = head.dwGameCount[i];
    }
    user.extraValue = head.dwExtraValue;

    // Extension blocks: the nickname is the only one read; the walk ends at any other kind, and
    // nothing is read past the payload.
    size_t offset = sizeof(head);
    // Each block is a describe header followed by its data. For example, with a 100-byte payload,
    // a 60-byte head, a 4-byte describe and 32 bytes of nickname, the next describe is read at 96.
    while (offset + sizeof(tagDataDescribe) <= size) {
        tagDataDescribe describe;
        std::memcpy(&describe, bytes + offset, sizeof(describe));
        const size_t dataOffset = offset + sizeof(describe);
        if (describe.wDataDescribe != kNickNameBlockType) {
            break;
        }
        // The nickname's size is cut to what is left of the payload. The offset may then pass the
        // end, which stops the loop.
        user.SetNickName(bytes + dataOffset, std::min<size_t>(describe.wDataSize, size - dataOffset));
        offset = dataOffset + describe.wDataSize;
    }

    const NickNameText nickname(&user);
    // Only a table within the configured count is marked. The chooser is told before the user list
    // is updated.
    if (user.tableId < GetTableCount()) {
        markTable(user.tableId, user.chairId, true, nickname.units);
    }
    CUserManage* users = kernel()->GetUserManage();
    // A user who arrives with the left status is removed instead of being added.
    if (user.status != kUserStatusLeft) {
        users->ActiveUser(&user);
    } else {
        users->DeleteUser(user.userId);
    }
}

void CSocketMission::OnSocketSubUserStatus(const void* data, size_t size)
{
    log("OnSocketSubUserStatus");
    if (size < sizeof(tagUserStatusMessage)) {
        return;
    }
    tagUserStatusMessage message;
    std::memcpy(&message, data, sizeof(message));
    const uint32_t table = message.wTableID;
    const uint32_t chair = message.wChairID;
    const uint32_t status = message.cbUserStatus;

    CClientKernel* k = kernel();
    CUserManage* users = k->GetUserManage();
    IClientUserItem* user = users->SearchUserByUserID(message.dwUserID);
    if (!user) {
        // A status for an unknown user who is leaving changes nothing.
        if (status == kUserStatusLeft) {
            return;
        }
        UserInfo stranger;
        stranger.userId = message.dwUserID;
        stranger.tableId = table;
        stranger.chairId = chair;
        stranger.status = status;
        // The size is in bytes without the terminator, as SetNickName gets from a nickname block.
        stranger.SetNickName(kPlaceholderNickName, sizeof(kPlaceholderNickName) - sizeof(char16_t));
        users->ActiveUser(&stranger);
        // The chair's record is asked for only when both table and chair are valid.
        if (table != kInvalidTable && chair != kInvalidChair) {
            k->SendChairUserInfoRequest(static_cast<uint16_t>(table), static_cast<uint16_t>(chair));
        }
        // Looked up again so that the code below works on the stored record, not the local copy.
        user = users->SearchUserByUserID(message.dwUserID);
        if (!user) {
            return;
        }
    }
    const uint32_t oldTable = user->GetTableID();
    const uint32_t oldChair = user->GetChairID();
    const uint32_t oldStatus = user->GetUserStatus();
    const bool isOwn = user == users->GetSelfUser();
    const uint16_t tableCount = GetTableCount();

    // Any status from 2 to 6 is applied and marks its new table occupied. A status matching none
    // of the three branches changes nothing.
    if (status >= 2 && status <= 6) {
        users->UpdateUserStatus(message.dwUserID, table, chair, status);
        if (table < tableCount) {
            const NickNameText nickname(user);
            markTable(table, chair, true, nickname.units);
        }
        // The game option is sent only when the own user comes from having left or being free, and
        // not for a kept seat.
        if (isOwn && (oldStatus == kUserStatusLeft || oldStatus == kUserStatusFree) &&
            status != kUserStatusSeatKept) {
            sendGameOption();
        }
    } else if (status == kUserStatusFree) {
        users->UpdateUserStatus(message.dwUserID, table, chair, status);
        const NickNameText nickname(user);
        if (isOwn) {
            RecoverSocketConnect();  // the own user left his table: back to the login server
        }
        // The table the user sat at before is freed, not the one in the message.
        if (oldTable < tableCount) {
            markTable(oldTable, oldChair, false, nickname.units);
        }
    } else if (status == kUserStatusLeft) {
        users->DeleteUser(message.dwUserID);
        if (oldTable < tableCount) {
            const NickNameText nickname(user);  // the emptied record's: no name
            markTable(oldTable, oldChair, false, nickname.units);
        }
    }
}

void CSocketMission::OnSocketRequestFailure(const void* data, size_t size)
{
    log("OnSocketRequestFailure");
    // The stand-up always goes first and the NotifyEnterRoom polling stops, whoever the failure is
    // for.
    kernel()->SendRoomData(MDM_GR_USER, SUB_GR_USER_STANDUP, kStandUpRequest, sizeof(kStandUpRequest));
    unschedule(REEF_SCHEDULE_SELECTOR(CSocketMission::NotifyEnterRoom));
    char16_t text[kRoomTextUnits];
    readServerText(data, size, 4, text, kRoomTextUnits);
    // The table's own failure (refused at the sit-down, or sent away from the table): the leave
    // above ends the seat, and the table, told here, leaves with the room's text. No screen's
    // callback is set at that point.
    if (m_pGameCallback || _sitDownLink == kernel()->GetLinkSerial()) {
        m_bTableFailure = true;
        m_tableFailureText = text;
    } else if (m_pChoseTable) {
        // No table yet: the chooser's own request was refused, and the chooser says so. The player
        // stays in the room and may choose a table again.
        m_pChoseTable->RequestFailure(text);
    }
    // The enter-room callback also hears the text whenever one is set.
    if (m_pEnterRoomCallback) {
        log("m_pEnterRoomCallback->Error( ) %s,%d", "OnSocketRequestFailure", kRequestFailureTag);
        m_pEnterRoomCallback->Error(text);
    }
}

bool CSocketMission::TakeTableFailure(std::u16string& text)
{
    // Returns the kept failure once. A second call finds nothing until a new failure arrives.
    if (!m_bTableFailure) {
        return false;
    }
    m_bTableFailure = false;
    // The caller's previous text is swapped out and then discarded.
    text.swap(m_tableFailureText);
    m_tableFailureText.clear();
    return true;
}

bool CSocketMission::OnRoomGameMessage(uint16_t main, uint16_t sub, const void* data, size_t size)
{
    CClientKernel* k = kernel();
    // The own seat and the game configuration may come under either main command: the sub command
    // and the size decide.
    if (sub == SUB_S_SELF_SEAT && size == sizeof(CMD_S_SelfSeat)) {
        CMD_S_SelfSeat seat;
        std::memcpy(&seat, data, sizeof(seat));
        if (IClientUserItem* own = k->GetSelfUserItem()) {
            // The own seat is recorded with the kept-seat status.
            k->GetUserManage()->UpdateUserStatus(own->GetUserID(), seat.wTableID, seat.wChairID,
                                                 kUserStatusSeatKept);
        }
    } else if (sub == SUB_S_GAME_CONFIG && size == static_cast<size_t>(kGameConfigBytes)) {
        k->SetGameConfig(data, size);
        // Each accepted configuration is stored and then acknowledged.
        k->SendRoomData(MDM_GF_GAME, SUB_C_GAME_CONFIG_ACK);
    }
    // Kept messages go first: a message that arrives before they are handed over waits behind them.
    if (!m_pGameCallback || !m_keptGameMessages.empty()) {
        keepGameMessage(main, sub, data, size);
        return true;
    }
    return m_pGameCallback->Callback(main, sub, data, static_cast<int>(size));
}

void CSocketMission::keepGameMessage(uint16_t main, uint16_t sub, const void* data, size_t size)
{
    const uint32_t link = kernel()->GetLinkSerial();
    // The backlog belongs to one link. A message on a new link discards what was kept on the old
    // one.
    if (m_keptGameMessages.empty() || _keptGameLink != link) {
        m_keptGameMessages.clear();
        _keptGameLink = link;
    }
    // Once kKeptGameMessages are held, later messages are dropped without a log.
    if (m_keptGameMessages.size() >= kKeptGameMessages) {
        return;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The payload is copied, since the caller's buffer is not kept.
    m_keptGameMessages.push_back({main, sub, std::vector<uint8_t>(bytes, bytes + size)});
}

void CSocketMission::SetGameSocketCallback(SocketCallback* callback)
{
    m_pGameCallback = callback;
    // Clearing the callback discards the backlog. A new callback gets it on the next scheduled
    // tick, not inline.
    if (!callback) {
        m_keptGameMessages.clear();
    } else if (!m_keptGameMessages.empty()) {
        schedule(REEF_SCHEDULE_SELECTOR(CSocketMission::DeliverKeptGameMessages), 0.0f, _deliverKeptLink);
    }
}

void CSocketMission::DeliverKeptGameMessages(float delta)
{
    (void)delta;
    const auto self = REEF_SCHEDULE_SELECTOR(CSocketMission::DeliverKeptGameMessages);
    // Unscheduled first, so the delivery runs once.
    unschedule(self);
    std::vector<KeptGameMessage> kept;
    // The backlog is taken whole, so messages that arrive during delivery go to the callback
    // directly.
    kept.swap(m_keptGameMessages);
    if (_keptGameLink != kernel()->GetLinkSerial()) {
        return;  // they came on a link that is gone
    }
    for (const KeptGameMessage& message : kept) {
        // A callback cleared during delivery drops the messages not yet delivered.
        if (!m_pGameCallback) {
            return;
        }
        m_pGameCallback->Callback(message.main, message.sub, message.data.data(), static_cast<int>(message.data.size()));
    }
}

void CSocketMission::SendSitDown(uint16_t table, uint16_t chair, CMDCallback* callback)
{
    CClientKernel* k = kernel();
    // Out of the room nothing of the sit-down goes, and no table follows a tap on a chair.
    if (!k->MaySendRoomRecord(MDM_GR_USER, SUB_GR_USER_SITDOWN)) {
        return;
    }
    CMD_GR_UserSitDown request{};
    request.wTableID = table;
    request.wChairID = chair;
    m_bTableFailure = false;
    m_tableFailureText.clear();
    // A request failure on this link is then treated as the table's own failure.
    _sitDownLink = k->GetLinkSerial();
    k->SendRoomData(MDM_GR_USER, SUB_GR_USER_SITDOWN, &request, sizeof(request));
    sendUserRule();
    sendGameOption();
    // The callback is called right away and then cleared. It does not wait for the room's answer.
    m_pEnterRoomCallback = callback;
    if (m_pEnterRoomCallback) {
        m_pEnterRoomCallback->Callback();
        m_pEnterRoomCallback = nullptr;
    }
}

void CSocketMission::SendTableInfoRequest(uint16_t firstTable)
{
    // Requests table information starting at firstTable.
    const CMD_GR_TableInfo request{0xFFFF, 0, firstTable};
    kernel()->SendRoomData(MDM_GR_USER, SUB_GR_TABLE_INFO, &request, sizeof(request));
}

}  // namespace reef
