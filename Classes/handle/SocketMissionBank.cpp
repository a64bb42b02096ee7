// The mission's bank conversation: requests to whichever server the link goes to, replies from the
// login server (main 3) and from a room (main 5).
#include <algorithm>
#include <iterator>
#include <string>
#include <cstring>

#include "base/Log.h"
#include "handle/BankMessages.h"
#include "handle/ClientKernel.h"
#include "handle/MoneyInFlight.h"
#include "handle/SecureZero.h"
#include "handle/ServerText.h"
#include "handle/SocketMission.h"
#include "handle/TextEncoding.h"

namespace {

// "withdraw tax:%d - transfer tax:%d - minimum transfer:%d", GBK.
const char kRateFormat[] =
    "\xc8\xa1\xbf\xee\xcb\xb0\xc2\xca\x3a\x25\x64\x20\x2d\x20\xd7\xaa\xd5\xcb\xcb\xb0\xc2\xca\x3a\x25\x64"
    "\x20\x2d\x20\xd7\xee\xb5\xcd\xd7\xaa\xd5\xcb\x3a\x25\x64";

// Room-side rate text is formatted into a buffer of this many UTF-16 units; the login-server side
// uses twice as many.
constexpr size_t kServerTextUnits = 128;
// The rate line: UTF-8 bytes formatted, and the UTF-16 text handed on, on each server.
constexpr size_t kPlazaRateBytes = 128;
constexpr size_t kRoomRateBytes = 64;

// Every kernel call in this file goes through the same process-wide instance.
CClientKernel* kernel()
{
    return CClientKernel::getInstance();
}

// The rate line as NUL-terminated UTF-16 in `out` (units), from a UTF-8 buffer of `rateBytes`.
void formatRate(size_t rateBytes, int withdrawTax, int transferTax, int64_t minimumTransfer, char16_t* out,
                size_t outUnits)
{
    // The format comes from a converted text, so its three "%d" are filled here rather than by a
    // printf of a format that is not a literal.
    const std::string format = reef::CSocketMission::FormatBankRateText();
    // The minimum transfer keeps only its low 32 bits, read as a signed int. For example, 100000
    // prints as 100000.
    const int values[] = {withdrawTax, transferTax, static_cast<int32_t>(static_cast<uint32_t>(minimumTransfer))};
    // Each "%d" takes the next of the three values in order. A fourth "%d" would be copied as
    // written. For example, "a:%d b:%d" with 5 and 7 gives "a:5 b:7".
    std::string text;
    size_t next = 0;
    for (size_t at = 0; at < format.size(); ++at) {
        if (format.compare(at, 2, "%d") == 0 && next < std::size(values)) {
            text += std::to_string(values[next++]);
            // Skips the 'd' of the "%d" just replaced.
            ++at;
        } else {
            text += format[at];
        }
    }
    // Cut to the buffer, its terminator included.
    char utf8[kPlazaRateBytes] = {};
    // The text is cut to rateBytes - 1 bytes. The buffer is zero-filled, so a NUL always follows.
    // With rateBytes 64, a 70-byte line keeps 63 bytes.
    std::memcpy(utf8, text.data(), std::min(text.size(), rateBytes - 1));
    // The text alone, not the buffer's trailing zeros, into a room one unit short of the buffer, so
    // that it stays NUL-terminated whatever it converts to.
    size_t inputLeft = strnlen(utf8, rateBytes);
    // The last output unit is zeroed first, and the conversion gets room only for the units before
    // it, so that unit is never written.
    size_t room = sizeof(char16_t) * (outUnits - 1);
    out[outUnits - 1] = 0;
    if (convertCharset("utf-8", "UCS-2LE//IGNORE", utf8, inputLeft, reinterpret_cast<char*>(out), room) != 0) {
        reef::log("utf2wa error!");
    }
}

}  // namespace

namespace reef {

// Returns the GBK rate format after a2u. formatRate then fills its three "%d" itself.
std::string CSocketMission::FormatBankRateText()
{
    return a2u(kRateFormat);
}

void CSocketMission::SetBankCallback(CMDCallback* callback)
{
    // A null callback is ignored and the current one stays, so this setter cannot clear it.
    if (callback) {
        m_pBankCallback = callback;
    }
}

void CSocketMission::SendBankQueryInfo()
{
    // Only the own user id is sent. The in-flight record learns that figures were asked for only
    // if the send went out.
    const CMD_GP_QueryInsureInfo request{ownUserId32()};
    if (sendBankRequest(SUB_GP_QUERY_INSURE_INFO, &request, sizeof(request))) {
        // Its figures tell what became of a deposit, withdrawal or transfer still out.
        MoneyInFlight::getInstance()->figuresAsked();
    }
}

void CSocketMission::SendBankDeposit(int64_t amount)
{
    CMD_GP_UserSaveScore request{};
    request.dwUserID = ownUserId32();
    request.lSaveScore = amount;
    if (sendBankRequest(SUB_GP_USER_SAVE_SCORE, &request, sizeof(request))) {
        // The record is opened only after a successful send, so a failed send leaves no deposit
        // awaiting an answer.
        MoneyInFlight::getInstance()->sent(MoneyInFlight::Kind::BankDeposit, 0, amount);
    }
}

void CSocketMission::SendBankWithdraw(int64_t amount, const void* passwordDigest)
{
    CMD_GP_UserTakeScore request{};
    request.dwUserID = ownUserId32();
    request.lTakeScore = amount;
    // A null digest leaves the password field zeroed. A non-null one must point to at least the
    // field's size in bytes, since exactly that many are copied.
    if (passwordDigest) {
        std::memcpy(request.szPassword, passwordDigest, sizeof(request.szPassword));
    }
    if (sendBankRequest(SUB_GP_USER_TAKE_SCORE, &request, sizeof(request))) {
        MoneyInFlight::getInstance()->sent(MoneyInFlight::Kind::BankWithdrawal, 0, amount);
    }
    // The request copy that held the digest is wiped whether or not the send succeeded.
    secureZero(&request, sizeof(request));
}

void CSocketMission::SendModifyBankPassword(const void* oldDigest, const void* newDigest)
{
    CMD_GP_ModifyInsurePass request{};
    request.dwUserID = ownUserId32();
    if (newDigest) {
        std::memcpy(request.szDesPassword, newDigest, sizeof(request.szDesPassword));
    }
    if (oldDigest) {
        std::memcpy(request.szScrPassword, oldDigest, sizeof(request.szScrPassword));
    }
    // No gold moves, so nothing is recorded in flight. The request still counts as an answer owed.
    sendBankRequest(SUB_GP_MODIFY_INSURE_PASS, &request, sizeof(request));
    secureZero(&request, sizeof(request));
}

void CSocketMission::SendQueryTransferUser(const void* gameIdText, CMDCallbackEx* callback)
{
    // Replaces the look-up callback even with null. SUB_GP_QUERY_USER_INFO_RESULT is handed to
    // whatever is set when it arrives.
    m_pBankCallbackEx = callback;
    CMD_GP_QueryUserInfoRequest request{};
    if (gameIdText) {
        std::memcpy(request.szGameID, gameIdText, sizeof(request.szGameID));
    }
    // Unlike the other requests, this one carries no own user id, only the game id text.
    sendBankRequest(SUB_GP_QUERY_USER_INFO_REQUEST, &request, sizeof(request));
}

void CSocketMission::SendBankTransfer(int64_t amount, const void* passwordDigest, const void* gameIdText,
                                      const void* nickName)
{
    CMD_GP_UserTransferScore request{};
    request.dwUserID = ownUserId32();
    request.lTransferScore = amount;
    if (passwordDigest) {
        std::memcpy(request.szPassword, passwordDigest, sizeof(request.szPassword));
    }
    if (gameIdText) {
        std::memcpy(request.szGameID, gameIdText, sizeof(request.szGameID));
    }
    if (nickName) {
        std::memcpy(request.szNickName, nickName, sizeof(request.szNickName));
    }
    if (sendBankRequest(SUB_GP_USER_TRANSFER_SCORE, &request, sizeof(request))) {
        MoneyInFlight::getInstance()->sent(MoneyInFlight::Kind::BankTransfer, 0, amount);
    }
    secureZero(&request, sizeof(request));
}

// Every bank request goes through here. The owed-answer count grows only when the send succeeds,
// and only for the link it went out on.
bool CSocketMission::sendBankRequest(uint16_t sub, const void* data, size_t size)
{
    CClientKernel* k = kernel();
    if (!k->SendSocketData(MDM_GP_USER_SERVICE, sub, data, size)) {
        return false;
    }
    // The count belongs to one link. For example, two requests on link 7 leave 2 owed. After a new
    // link, one request leaves 1 owed, not 3.
    if (m_bankOwedLink != k->GetLinkSerial()) {
        m_bankOwedLink = k->GetLinkSerial();
        m_bankAnswersOwed = 0;
    }
    ++m_bankAnswersOwed;
    return true;
}

void CSocketMission::bankRequestAnswered(bool refused)
{
    // Bank answers name no request: a success with figures is the one gold-moving request's (only
    // one is ever out), and a refusal is its answer only while it is awaited; a refusal after it
    // was given up on may be a look-up's. Only figures asked for since then end "not known".
    MoneyInFlight* money = MoneyInFlight::getInstance();
    // Nothing changes when no bank move is tracked, or when a refusal arrives after the record has
    // left the Sent state.
    if (!money->isBank() || (refused && money->state() != MoneyInFlight::State::Sent)) {
        return;
    }
    // Reached for a success, or for a refusal while the move is still Sent.
    money->ended();
}

void CSocketMission::bankAnswered()
{
    // An answer that arrives after the link changed does not touch the new link's count, and the
    // count never goes below zero.
    if (m_bankOwedLink == kernel()->GetLinkSerial() && m_bankAnswersOwed > 0) {
        --m_bankAnswersOwed;
    }
}

uint32_t CSocketMission::BankAnswersOwed() const
{
    // A count left over from an earlier link reads as zero.
    return m_bankOwedLink == kernel()->GetLinkSerial() ? m_bankAnswersOwed : 0;
}

// With no own user, or an empty record, nothing changes.
void CSocketMission::updateOwnScoreAndBank(int64_t score, int64_t insure)
{
    IClientUserItem* own = kernel()->GetSelfUserItem();
    if (!own || own->IsEmpty()) {
        return;
    }
    // UpdateUserScore takes a whole score record, so the game counts and extra value are copied
    // from the current record to keep them. Fields not set here stay zero.
    tagUserScore record{};
    record.lScore = score;
    record.lInsure = insure;
    record.dwGameCount[0] = static_cast<uint32_t>(own->GetGameCount1());
    record.dwGameCount[1] = static_cast<uint32_t>(own->GetGameCount2());
    record.dwGameCount[2] = static_cast<uint32_t>(own->GetGameCount3());
    record.dwGameCount[3] = static_cast<uint32_t>(own->GetGameCount4());
    record.dwExtraValue = static_cast<uint32_t>(own->GetUserExtraValue());
    kernel()->GetUserManage()->UpdateUserScore(own->GetUserID(), record);
}

bool CSocketMission::onPlazaInsure(uint16_t sub, const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    // This first pass only counts answers: these six kinds settle an owed request. Record lists
    // and their done markers do not.
    switch (sub) {
    case SUB_GP_USER_INSURE_INFO:
    case SUB_GP_USER_INSURE_SUCCESS:
    case SUB_GP_USER_INSURE_FAILURE:
    case SUB_GP_QUERY_USER_INFO_RESULT:
    case SUB_GP_OPERATE_SUCCESS:
    case SUB_GP_OPERATE_FAILURE:
        bankAnswered();
        break;
    default:
        break;
    }
    switch (sub) {
    case SUB_GP_USER_INSURE_INFO: {
        // A short payload is dropped silently, though it has already been counted as answered.
        if (size < sizeof(CMD_GP_UserInsureInfo)) {
            return true;
        }
        log("MDM_GP_USER_SERVICE SUB_GP_USER_INSURE_INFO");
        CMD_GP_UserInsureInfo info;
        std::memcpy(&info, bytes, sizeof(info));
        updateOwnScoreAndBank(info.lUserScore, info.lUserInsure);
        // The figures are applied before the move is marked settled, and before any screen is
        // told.
        MoneyInFlight::getInstance()->figuresCame();
        // A 256-unit buffer, filled from at most 127 UTF-8 bytes.
        char16_t rate[kServerTextUnits * 2];
        formatRate(kPlazaRateBytes, info.wRevenueTake, info.wRevenueTransfer, info.lTransferPrerequisite, rate,
                   std::size(rate));
        if (m_pBankCallback) {
            m_pBankCallback->Callback();
        }
        // The formatted rate line is handed to reportError after the callback has run.
        reportError(m_pBankCallback, rate);
        // The info and failure answers here end with RecoverSocketConnect. A success does not.
        RecoverSocketConnect();
        return true;
    }
    case SUB_GP_USER_INSURE_SUCCESS: {
        if (size < sizeof(CMD_GP_UserInsureSuccess)) {
            return true;
        }
        log("MDM_GP_USER_SERVICE SUB_GP_USER_INSURE_SUCCESS");
        CMD_GP_UserInsureSuccess success;
        std::memcpy(&success, bytes, sizeof(success));
        updateOwnScoreAndBank(success.lUserScore, success.lUserInsure);
        // A success carries the new figures, so it settles the move as answered rather than
        // refused.
        bankRequestAnswered(false);
        if (m_pBankCallback) {
            m_pBankCallback->Callback();
        }
        return true;
    }
    case SUB_GP_USER_INSURE_FAILURE:
        log("%s", "BANK-->FAILURE-->-->");
        bankRequestAnswered(true);
        // The converted text lives until reportError returns.
        reportError(m_pBankCallback, readServerText(data, size, kPlazaTextOffset).c_str());
        RecoverSocketConnect();
        return true;
    case SUB_GP_QUERY_USER_INFO_RESULT:
        // The raw payload goes to the look-up callback unchecked for size. It does not settle any
        // money move.
        if (m_pBankCallbackEx) {
            m_pBankCallbackEx->Callback(data, size);
        }
        return true;
    case SUB_GP_RECHARGE_RECORD: {
        size_t dropped = 0;
        // Records are taken in whole fixed-size chunks, and any trailing partial chunk is ignored.
        // For a payload of two and a half records, two are pushed.
        for (size_t at = 0; at + kRechargeRecordBytes <= size; at += kRechargeRecordBytes) {
            // Each record the cache refuses adds one to the dropped count.
            dropped += kernel()->PushMessageCacheA(bytes + at, kRechargeRecordBytes) ? 0 : 1;
        }
        if (dropped > 0) {
            log("SUB_GP_RECHARGE_RECORD: message cache A full, %zu records dropped", dropped);
        }
        return true;
    }
    case SUB_GP_EXCHANGE_RECORD: {
        size_t dropped = 0;
        for (size_t at = 0; at + kExchangeRecordBytes <= size; at += kExchangeRecordBytes) {
            dropped += kernel()->PushMessageCacheB(bytes + at, kExchangeRecordBytes) ? 0 : 1;
        }
        if (dropped > 0) {
            log("SUB_GP_EXCHANGE_RECORD: message cache B full, %zu records dropped", dropped);
        }
        return true;
    }
    case SUB_GP_RECHARGE_RECORD_DONE:
    // Both done markers only wake the bank callback. They neither count as an answer nor recover
    // the connection.
    case SUB_GP_EXCHANGE_RECORD_DONE:
        log("SUB_GP_SEND_USER_RECHARGE_RECORD_DONE");
        if (m_pBankCallback) {
            log("m_pBankCallback->Callback()");
            m_pBankCallback->Callback();
        }
        return true;
    case SUB_GP_OPERATE_SUCCESS: {
        // The first four bytes hold a result code, where zero is success. Any other value is
        // handled like a refusal and reads the server text.
        if (size < sizeof(uint32_t)) {
            return true;
        }
        uint32_t result;
        std::memcpy(&result, bytes, sizeof(result));
        if (result == 0) {
            if (m_pBankCallback) {
                m_pBankCallback->Callback();
            }
        } else {
            log("%s", "BANK-->FAILURE-->-->SSSSSSSS");
            bankRequestAnswered(true);
            reportError(m_pBankCallback, readServerText(data, size, kPlazaTextOffset).c_str());
        }
        RecoverSocketConnect();
        return true;
    }
    case SUB_GP_OPERATE_FAILURE:
        bankRequestAnswered(true);
        reportError(m_pBankCallback, readServerText(data, size, kPlazaTextOffset).c_str());
        RecoverSocketConnect();
        return true;
    default:
        return true;
    }
}

// Handles bank answers from a room. The own figures are written straight into the record rather
// than through UpdateUserScore, and nothing here calls RecoverSocketConnect, so the player stays
// in the room.
bool CSocketMission::OnScocketMainInsure(uint16_t sub, const void* data, size_t size)
{
    IClientUserItem* ownItem = kernel()->GetSelfUserItem();
    auto* own = static_cast<UserInfo*>(ownItem);
    // An empty own record is treated as no own user, so only the screens hear of the figures.
    if (own && own->IsEmpty()) {
        own = nullptr;
    }
    // Only these three room answers settle an owed request.
    if (sub == SUB_GR_USER_INSURE_INFO || sub == SUB_GR_USER_INSURE_SUCCESS || sub == SUB_GR_USER_INSURE_FAILURE) {
        bankAnswered();
    }
    switch (sub) {
    case SUB_GR_USER_INSURE_INFO: {
        if (size < sizeof(CMD_GR_S_UserInsureInfo)) {
            return true;
        }
        log("OnScocketMainInsure SUB_GR_USER_INSURE_INFO");
        CMD_GR_S_UserInsureInfo info;
        std::memcpy(&info, data, sizeof(info));
        if (own) {
            own->insure = info.lUserInsure;
            own->score = info.lUserScore;
        }
        // Marked even when there is no own record to update.
        MoneyInFlight::getInstance()->figuresCame();
        // 128 units, filled from at most 63 UTF-8 bytes.
        char16_t rate[kServerTextUnits];
        formatRate(kRoomRateBytes, info.wRevenueTake, info.wRevenueTransfer, info.lTransferPrerequisite, rate,
                   std::size(rate));
        if (m_pBankCallback) {
            m_pBankCallback->Callback();
        }
        reportError(m_pBankCallback, rate);
        return true;
    }
    case SUB_GR_USER_INSURE_SUCCESS: {
        if (size < sizeof(CMD_GR_S_UserInsureSuccess)) {
            return true;
        }
        log("OnScocketMainInsure SUB_GR_USER_INSURE_SUCCESS");
        CMD_GR_S_UserInsureSuccess success;
        std::memcpy(&success, data, sizeof(success));
        if (own) {
            own->score = success.lUserScore;
            own->insure = success.lUserInsure;
        }
        bankRequestAnswered(false);
        if (m_pBankCallback) {
            m_pBankCallback->Callback();
        }
        return true;
    }
    case SUB_GR_USER_INSURE_FAILURE:
        log("OnScocketMainInsure SUB_GR_USER_INSURE_FAILURE");
        // The refusal is settled even when no callback is there to show its text.
        bankRequestAnswered(true);
        if (m_pBankCallback) {
            // The room's failure text starts at a different offset from the login server's.
            m_pBankCallback->Error(readServerText(data, size, kRoomInsureTextOffset).c_str());
            log("Bank-----FAILURE------->---->");
        }
        return true;
    default:
        return true;
    }
}

}  // namespace reef
