// The mission's common parts and the login server's conversation.
#include "handle/SocketMission.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/Log.h"
#include "base/Scheduler.h"
#include "handle/BankMessages.h"
#include "handle/ClientKernel.h"
#include "handle/ClientPlazz.h"
#include "handle/SecureZero.h"
#include "handle/ServerText.h"
#include "handle/TextEncoding.h"

namespace {

// The login server when no setting names another: the platform's server address.
const char kDefaultLoginHost[] = "127.0.0.1";

// Fixed texts of the game, in GBK.
const char kTextPleaseUpgrade[] = "\xc7\xeb\xc9\xfd\xbc\xb6";  // "please upgrade"
const char kTextAccountAbnormal[] =                        // "account abnormal, call customer service."
    "\xd5\xca\xba\xc5\xd2\xec\xb3\xa3\xa3\xac\xc7\xeb\xc1\xaa\xcf\xb5\xbf\xcd\xb7\xfe\xa1\xa3";

// Units of the buffers that the fixed texts are converted into (NUL included).
constexpr size_t kServerTextUnits = 128;
// The logon failure's text follows a u32 code.
constexpr size_t kLogonFailureTextOffset = 4;
// u2waex converts at most this many GBK bytes.
constexpr size_t kFixedTextBytes = 63;

// Numbers written into the list-finish log lines: this one when the list end arrives, the next one
// when it goes on to be reported.
const int kListFinishArrivedTag = 521;
const int kListFinishReportedTag = 527;

CClientKernel* kernel()
{
    return CClientKernel::getInstance();
}

// An environment value that is set and non-empty wins; otherwise the built-in host is used.
std::string loginHost()
{
    const char* host = std::getenv(reef::CSocketMission::kLoginHostVariable);
    return host && *host ? host : kDefaultLoginHost;
}

// The whole text must parse as a decimal port from 1 to 65535. For example, "9400" gives 9400,
// while "9400x", "0" or "70000" are logged and give kLoginPort.
uint16_t loginPort()
{
    const char* text = std::getenv(reef::CSocketMission::kLoginPortVariable);
    if (text && *text) {
        char* end = nullptr;
        const long port = std::strtol(text, &end, 10);
        if (end && *end == '\0' && port > 0 && port <= 0xFFFF) {
            return static_cast<uint16_t>(port);
        }
        reef::log("CreateConnect: ignoring %s=%s", reef::CSocketMission::kLoginPortVariable, text);
    }
    return reef::CSocketMission::kLoginPort;
}

// A fixed GBK text as the NUL-terminated UTF-16 a callback takes.
void fixedText(const char* gbk, char16_t (&out)[kServerTextUnits])
{
    // The length is capped before conversion, so a longer fixed text is cut to its first
    // kFixedTextBytes bytes.
    u2waex(gbk, std::min(std::strlen(gbk), kFixedTextBytes), out, sizeof(out));
}

}  // namespace

// A plain exchange sort: each position is compared with every later one and swapped through a
// temporary record whenever greater holds. With keys 3,1,2, the first pass gives 1,3,2 and the
// second gives 1,2,3. Records that compare equal may change order, and fewer than two records
// leave the array untouched.
void CustomSort(void* records, size_t recordSize, size_t count, bool (*greater)(const void*, const void*))
{
    if (!records || recordSize == 0 || count < 2) {
        return;
    }
    auto* base = static_cast<uint8_t*>(records);
    std::vector<uint8_t> temp(recordSize);
    for (size_t i = 0; i + 1 < count; ++i) {
        for (size_t j = i + 1; j < count; ++j) {
            uint8_t* a = base + i * recordSize;
            uint8_t* b = base + j * recordSize;
            if (greater(a, b)) {
                std::memcpy(temp.data(), a, recordSize);
                std::memcpy(a, b, recordSize);
                std::memcpy(b, temp.data(), recordSize);
            }
        }
    }
}

namespace reef {

CSocketMission::CSocketMission() = default;

// Takes every scheduled step of this object off the scheduler so that none can run on it after
// destruction.
CSocketMission::~CSocketMission()
{
    if (Scheduler* scheduler = CClientKernel::GetScheduler()) {
        scheduler->unscheduleAllForTarget(this);
    }
}

// --- scheduling -------------------------------------------------------------------------------

void CSocketMission::schedule(SEL_SCHEDULE step, float interval, uint32_t& boundLink)
{
    // The link serial is noted before scheduling so that the step can later tell, through
    // stillOnLink, whether the link it was meant for has been replaced.
    boundLink = kernel()->GetLinkSerial();
    if (Scheduler* scheduler = CClientKernel::GetScheduler()) {
        // A step scheduled again counts its interval from now: the scheduler would keep the time
        // already run for the earlier link, and a wait on the new link would end that much early.
        scheduler->unschedule(step, this);
        scheduler->schedule(step, this, interval, false);
    }
}

void CSocketMission::unschedule(SEL_SCHEDULE step)
{
    if (Scheduler* scheduler = CClientKernel::GetScheduler()) {
        scheduler->unschedule(step, this);
    }
}

// For example, a step bound to serial 7 finds serial 8 once a new link has started; it removes
// itself and returns false so that it never acts on the new link.
bool CSocketMission::stillOnLink(SEL_SCHEDULE step, uint32_t boundLink)
{
    if (kernel()->GetLinkSerial() == boundLink) {
        return true;
    }
    unschedule(step);
    return false;
}

// --- callbacks --------------------------------------------------------------------------------

void CSocketMission::dropCallback(CMDCallback* callback)
{
    if (!callback) {
        return;
    }
    // One object may be registered for login, room entry and the bank at once, so each matching
    // field is cleared.
    for (CMDCallback** field : {&m_pLoginCallback, &m_pEnterRoomCallback, &m_pBankCallback}) {
        if (*field == callback) {
            *field = nullptr;
        }
    }
}

// With no callback registered, the error text is dropped.
void CSocketMission::reportError(CMDCallback* const& callback, const char16_t* text)
{
    if (callback) {
        callback->Error(text);
    }
}

uint32_t CSocketMission::ownUserId32()
{
    IClientUserItem* self = kernel()->GetSelfUserItem();
    // Gives 0 when the kernel has no self user item yet.
    return self ? static_cast<uint32_t>(self->GetUserID()) : 0;
}

// --- login server -----------------------------------------------------------------------------

bool CSocketMission::CreateConnect()
{
    // Room state is cleared first, so a room logon still waiting cannot outlive the move back to
    // the login server.
    CClientKernel* k = kernel();
    k->SetInRoom(false);
    m_bRoomLogonPending = false;
    const std::string host = loginHost();
    if (!startLink(host, loginPort(), true)) {
        // The resolver is polled only to choose the log line: a failed look-up and a failed
        // connect are logged differently.
        if (_resolver.poll() == HostResolver::Status::Failed) {
            log("gethostbyname error for host:%s\n", host.c_str());
        } else {
            log("CreateConnect fail\n");
        }
        return false;
    }
    // When the look-up is still pending, success is logged later by ConnectResolved, not here.
    if (!_resolving) {
        log("CreateConnect scuess\n");
    }
    return true;
}

// The earlier look-up, its polling step and the kernel link are all ended before the new host is
// started. The switch covers the three outcomes: a host answered at once connects immediately; a
// pending one stores the port and target and polls every step; any other status fails.
bool CSocketMission::startLink(const std::string& host, uint16_t port, bool toLogin)
{
    // A link still connecting (to a room or the login server) or a look-up still running would
    // otherwise go on under the new one, out of step with the in-room flag.
    _resolving = false;
    _resolver.cancel();
    unschedule(REEF_SCHEDULE_SELECTOR(CSocketMission::ConnectResolved));
    kernel()->EndLink();

    _resolver.start(host);
    std::string address;
    switch (_resolver.poll(&address)) {
    case HostResolver::Status::Resolved:
        return kernel()->GetSocketEngine()->Connect(address.c_str(), port);
    case HostResolver::Status::Pending:
        _resolving = true;
        _resolvingForLogin = toLogin;
        _resolvePort = port;
        schedule(REEF_SCHEDULE_SELECTOR(CSocketMission::ConnectResolved), 0.0f, _resolveLink);
        return true;
    default:
        return false;
    }
}

// Runs every step while a look-up is pending. If the link has changed, the look-up is cancelled;
// otherwise the step waits until the resolver settles, stops itself, and connects only when the
// host was resolved.
void CSocketMission::ConnectResolved(float delta)
{
    (void)delta;
    const auto self = REEF_SCHEDULE_SELECTOR(CSocketMission::ConnectResolved);
    if (!stillOnLink(self, _resolveLink)) {
        _resolving = false;
        _resolver.cancel();
        return;
    }
    std::string address;
    const HostResolver::Status status = _resolver.poll(&address);
    if (status == HostResolver::Status::Pending) {
        return;
    }
    unschedule(self);
    _resolving = false;
    const bool started =
        status == HostResolver::Status::Resolved && kernel()->GetSocketEngine()->Connect(address.c_str(), _resolvePort);
    if (status != HostResolver::Status::Resolved) {
        log("gethostbyname error for host:%s\n", _resolver.host().c_str());
    } else if (_resolvingForLogin) {
        log("%s", started ? "CreateConnect scuess\n" : "CreateConnect fail\n");
    }
    _resolver.cancel();
}

// Copies fixed-size password and account fields from the plaza object, so its buffers must be at
// least that large. The request is wiped once it has been handed to the kernel.
void CSocketMission::sendMobileLogon()
{
    ClientPlazz* plazz = ClientPlazz::getInstance();
    CMD_MB_LogonMobile request{};
    request.wVersionTag = kLogonVersionTag;
    request.dwPlazaVersion = kPlazaVersion;
    request.cbDeviceType = 0;
    std::memcpy(request.szPassword, plazz->GetPassword(), sizeof(request.szPassword));
    std::memcpy(request.szAccounts, plazz->GetAccounts(), sizeof(request.szAccounts));
    kernel()->SendSocketData(MDM_MB_LOGON, SUB_MB_LOGON_MOBILE, &request, sizeof(request));
    secureZero(&request, sizeof(request));
}

// Clearing m_bRecoverLogin lets the coming list finish reach this callback. The server count is
// reset to 0 until a new list arrives.
void CSocketMission::SendSocketLogin(CMDCallback* callback)
{
    if (!callback) {
        m_pLoginCallback = nullptr;
        return;
    }
    m_bRecoverLogin = false;
    // A logon the player sends is never a registration's, even when a refused registration came
    // before it.
    m_bJustRegistered = false;
    m_pLoginCallback = callback;
    log("SendSocketLogin");
    sendMobileLogon();
    kernel()->SetServerCount(0);
}

// Any null field stays zero-filled in the request. The callback and m_bJustRegistered are set
// after sending; the flag makes the next logon success schedule a fresh logon.
void CSocketMission::SendRegister(const void* account, const void* password, const void* bankPassword,
                                  const void* name, const char16_t* idCard, CMDCallback* callback)
{
    (void)idCard;
    kernel()->SetServerCount(0);
    CMD_MB_Register request{};
    request.wVersionTag = 0;
    request.dwPlazaVersion = kPlazaVersion;
    request.cbKind = kRegisterKind;
    if (password) {
        std::memcpy(request.szLogonPass, password, sizeof(request.szLogonPass));
    }
    if (bankPassword) {
        std::memcpy(request.szInsurePass, bankPassword, sizeof(request.szInsurePass));
    }
    if (account) {
        std::memcpy(request.szAccounts, account, sizeof(request.szAccounts));
    }
    if (name) {
        std::memcpy(request.szNickName, name, sizeof(request.szNickName));
    }
    kernel()->SendSocketData(MDM_MB_LOGON, SUB_MB_REGISTER, &request, sizeof(request));
    // The typed passwords must not linger in memory once they are on their way.
    secureZero(&request, sizeof(request));
    m_pLoginCallback = callback;
    m_bJustRegistered = true;
}

// m_bRecoverLogin keeps the list finish of the silent logon from calling the login callback.
// Readiness is checked every kRecoverLoginInterval seconds.
void CSocketMission::RecoverSocketConnect()
{
    if (CreateConnect()) {
        log("CSocketMission::RecoverSocketConnect scuess");
        m_bRecoverLogin = true;
        schedule(REEF_SCHEDULE_SELECTOR(CSocketMission::RecoverLoginConnect), kRecoverLoginInterval,
                 _recoverLoginLink);
    } else {
        log("CSocketMission::RecoverSocketConnect fail");
    }
}

// Stays scheduled while the socket is not yet connected and sends the logon once, on the first
// step that finds it connected.
void CSocketMission::RecoverLoginConnect(float delta)
{
    (void)delta;
    const auto self = REEF_SCHEDULE_SELECTOR(CSocketMission::RecoverLoginConnect);
    if (!stillOnLink(self, _recoverLoginLink)) {
        return;
    }
    if (!kernel()->GetSocketEngine()->IsConnected()) {
        log("CSocketMission::RecoverLoginConnect fail!");
        return;
    }
    unschedule(self);
    if (!ClientPlazz::getInstance()->HasLoginInfo()) {
        // Logged out: an empty logon would only earn a failure that no screen asked for.
        log("CSocketMission::RecoverLoginConnect: no account stored, no logon");
        return;
    }
    sendMobileLogon();
}

// Runs kRegisterReloginDelay seconds after a registration's logon succeeds. m_bRecoverLogin is
// cleared right after reconnecting, so the new logon's list finish is reported to the login
// callback like a normal logon.
void CSocketMission::RecoverAfterRegister(float delta)
{
    (void)delta;
    const auto self = REEF_SCHEDULE_SELECTOR(CSocketMission::RecoverAfterRegister);
    if (!stillOnLink(self, _registerLink)) {
        return;
    }
    unschedule(self);
    RecoverSocketConnect();
    m_bRecoverLogin = false;
}

// Every login-server message counts as handled, including unknown ones; only the bank branch can
// return false.
bool CSocketMission::OnPlazaMessage(uint16_t main, uint16_t sub, const void* data, size_t size)
{
    switch (main) {
    case MDM_GP_LOGON:
    case MDM_MB_LOGON:
        switch (sub) {
        case SUB_MB_LOGON_SUCCESS:
            log("SUB_MB_LOGON_SUCCESS");
            onLogonSuccess(data, size);
            return true;
        case SUB_MB_LOGON_FAILURE: {
            log("SUB_MB_LOGON_FAILURE");
            // A refusal is the registration's reply too: no logon of it is awaited any more.
            m_bJustRegistered = false;
            // The text starts after the 4-byte failure code and is read within the payload bounds;
            // a payload shorter than that gives an empty text.
            reportError(m_pLoginCallback, readServerText(data, size, kLogonFailureTextOffset).c_str());
            return true;
        }
        case SUB_GP_LOGON_FINISH:
            log("SUB_GP_LOGON_FINISH");
            return true;
        case SUB_GP_UPDATE_NOTIFY: {
            log("SUB_GP_UPDATE_NOTIFY");
            char16_t text[kServerTextUnits];
            fixedText(kTextPleaseUpgrade, text);
            reportError(m_pLoginCallback, text);
            return true;
        }
        default:
            return true;
        }
    case MDM_MB_SERVER_LIST:
        switch (sub) {
        case SUB_MB_LIST_KIND:
            log("SUB_MB_LIST_KIND");
            return true;
        case SUB_MB_LIST_SERVER:
            log("SUB_MB_LIST_SERVER");
            onServerList(data, size);
            return true;
        case SUB_MB_LIST_FINISH:
            onListFinish();
            return true;
        default:
            return true;
        }
    case MDM_GP_USER_SERVICE:
        return onPlazaInsure(sub, data, size);
    default:
        return true;
    }
}

// A payload shorter than the record is only logged. The record is copied into a local so that the
// fields are read without alignment assumptions. An existing self user item is updated in place;
// otherwise a new one is filled and activated.
void CSocketMission::onLogonSuccess(const void* data, size_t size)
{
    if (size < sizeof(tagMobileLogonSuccess)) {
        log("SUB_MB_LOGON_SUCCESS: %zu bytes, too short", size);
        return;
    }
    tagMobileLogonSuccess reply;
    std::memcpy(&reply, data, sizeof(reply));

    CUserManage* users = kernel()->GetUserManage();
    UserInfo fresh;
    auto* own = static_cast<UserInfo*>(kernel()->GetSelfUserItem());
    UserInfo* target = own ? own : &fresh;
    target->SetNickName(reply.szNickName, sizeof(reply.szNickName));
    target->userId = reply.dwUserID;
    target->gameId = reply.dwGameID;
    target->extraValue = reply.dwExtraValue;
    target->userByte1 = reply.cbUserByte1;
    target->score = reply.lScore;
    if (!own) {
        users->ActiveUser(&fresh);
    }
    users->SetSelfUserID(reply.dwUserID);

    // After a registration, m_bRegisterRelogin makes onListFinish ignore this link's list end, and
    // a fresh logon follows after kRegisterReloginDelay.
    if (m_bJustRegistered) {
        m_bJustRegistered = false;
        m_bRegisterRelogin = true;
        schedule(REEF_SCHEDULE_SELECTOR(CSocketMission::RecoverAfterRegister), kRegisterReloginDelay,
                 _registerLink);
    } else {
        m_bJustRegistered = false;
    }
}

// Both records are copied out because entries in the byte array may be unaligned. Returning first
// > second makes CustomSort order entries by ascending wSortID: for example, IDs 5,2 are swapped
// to 2,5.
bool CSocketMission::CompareServerSort(const void* a, const void* b)
{
    tagServerListItem first;
    tagServerListItem second;
    std::memcpy(&first, a, sizeof(first));
    std::memcpy(&second, b, sizeof(second));
    return first.wSortID > second.wSortID;
}

// The count is capped at kServerListCapacity and a trailing partial record is ignored. For
// example, a payload of 3 records plus 5 bytes gives 3 entries. Slots past the count keep whatever
// they held before.
void CSocketMission::onServerList(const void* data, size_t size)
{
    const size_t count = std::min<size_t>(size / sizeof(tagServerListItem), kServerListCapacity);
    if (count > 0) {
        std::memcpy(m_ServerList, data, count * sizeof(tagServerListItem));
    }
    kernel()->SetServerCount(static_cast<int>(count));
    CustomSort(m_ServerList, sizeof(tagServerListItem), count, &CSocketMission::CompareServerSort);
}

// The index is checked against the capacity, not against the kernel's server count.
const tagServerListItem* CSocketMission::GetServerListItem(int index) const
{
    if (index < 0 || index >= kServerListCapacity) {
        return nullptr;
    }
    return reinterpret_cast<const tagServerListItem*>(m_ServerList[index]);
}

// The list end is reported only for a logon the player sent. The registration's own logon is
// consumed silently, and so is a silent recovery. Then a self user with a score of 0 or more
// triggers the callback, and a missing user or a negative score gives the account-abnormal error.
void CSocketMission::onListFinish()
{
    log("SUB_MB_LIST_FINISH %d", kListFinishArrivedTag);
    if (m_bRegisterRelogin) {
        m_bRegisterRelogin = false;
        return;
    }
    log("SUB_MB_LIST_FINISH %d", kListFinishReportedTag);
    if (m_bRecoverLogin) {
        return;
    }
    IClientUserItem* own = kernel()->GetSelfUserItem();
    if (own && own->GetUserScore() >= 0) {
        if (m_pLoginCallback) {
            m_pLoginCallback->Callback();
        }
        return;
    }
    char16_t text[kServerTextUnits];
    fixedText(kTextAccountAbnormal, text);
    reportError(m_pLoginCallback, text);
}

}  // namespace reef
