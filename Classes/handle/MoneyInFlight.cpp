/*
 * Keeps every player's money request record in memory and stores them all in the user defaults as
 * one JSON object. MoneyRecords is created and loaded on first use, maps a player id to that
 * player's record, and creates records on demand. Each MoneyInFlight method that changes a record
 * calls save(), which rewrites the whole object and leaves out records with nothing to keep. Data
 * that cannot be read is not dropped: it becomes a hold on its player, or on the next player to
 * log in.
 */
#include "handle/MoneyInFlight.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>

#include "base/JsonReader.h"
#include "base/Log.h"
#include "handle/ClientKernel.h"
#include "handle/IClientUserItem.h"
#include "handle/RangedSetting.h"
#include "platform/UserDefault.h"

// Every player's record, read from the user defaults once and written back whole on each change.
// The stored value is an object with one member per player, named by the player's id in decimal.
class MoneyRecords {
public:
    // load() runs once per instance, so after drop() the next call reads the defaults again.
    static MoneyRecords& get()
    {
        if (!s_records) {
            s_records = std::make_unique<MoneyRecords>();
            s_records->load();
        }
        return *s_records;
    }
    // Any record pointer handed out before this call no longer points to a live record.
    static void drop() { s_records.reset(); }

    MoneyInFlight* of(uint64_t player)
    {
        // A player not seen before gets a fresh record holding only the id: Free, with no kind and
        // no outcome.
        std::unique_ptr<MoneyInFlight>& record = m_records[player];
        if (!record) {
            record.reset(new MoneyInFlight(player));
        }
        return record.get();
    }
    // The player logged in now takes a hold no stored record could be tied to.
    MoneyInFlight* current()
    {
        IClientUserItem* self = CClientKernel::getInstance()->GetSelfUserItem();
        const uint64_t player = self != nullptr ? self->GetUserID() : 0;
        MoneyInFlight* record = of(player);
        // Player 0 never takes the unclaimed hold, so requests made before any login do not use it
        // up. Saving right away replaces the stored "unclaimed" member with this player's
        // unreadable flag.
        if (m_unclaimed && player != 0) {
            m_unclaimed = false;
            record->m_unreadable = true;
            reef::log("money in flight: a stored record that could not be read holds the player logged in now");
            save();
        }
        return record;
    }
    MoneyInFlight* walletPaymentOf(const std::string& tradeNo)
    {
        // Free records never match, and neither does an empty trade number. When several records
        // match, the one with the lowest player id wins, following map order.
        for (auto& entry : m_records) {
            MoneyInFlight* record = entry.second.get();
            if (record->m_kind == MoneyInFlight::Kind::WalletPayment && record->m_state != MoneyInFlight::State::Free &&
                !tradeNo.empty() && record->m_tradeNo == tradeNo) {
                return record;
            }
        }
        return nullptr;
    }
    void save() const;

private:
    void load();
    // One player's stored record; false when it cannot be read.
    static bool read(const rapidjson::Value& value, MoneyInFlight* record);

    static std::unique_ptr<MoneyRecords> s_records;
    std::map<uint64_t, std::unique_ptr<MoneyInFlight>> m_records;
    // A stored record that could not be read and names no player: the next player to log in holds it.
    bool m_unclaimed = false;
};

std::unique_ptr<MoneyRecords> MoneyRecords::s_records;

namespace {

// The stored members of a record.
constexpr const char* kKindMember = "kind";
constexpr const char* kStateMember = "state";
constexpr const char* kUnreadableMember = "unreadable";
constexpr const char* kChannelMember = "channel";
constexpr const char* kAmountMember = "amount";
constexpr const char* kOrderNoMember = "order_no";
constexpr const char* kTradeNoMember = "trade_no";
constexpr const char* kSentAtMember = "sent_at";
constexpr const char* kListedStatusMember = "listed_status";
constexpr const char* kVerifyingMember = "verifying";
constexpr const char* kFiguresAskedMember = "figures_asked";
constexpr const char* kOutcomeMember = "outcome";
constexpr const char* kPayWayMember = "pay_way";
constexpr const char* kFailTextMember = "fail_text";
constexpr const char* kKeptOrderNoMember = "kept_order_no";
constexpr const char* kKeptAmountMember = "kept_amount";
constexpr const char* kKeptFromWalletMember = "kept_from_wallet";
// The member a hold that names no player is written under (no player id is spelt so).
constexpr const char* kUnclaimedMember = "unclaimed";

// Only whole numbers from 0 to last are accepted; this relies on the enum's values running on from
// 0. With State, a stored 3 fails because NotKnown is 2.
template <typename Enum>
bool readEnum(const rapidjson::Value& object, const char* name, Enum last, Enum* out)
{
    auto member = object.FindMember(name);
    if (member == object.MemberEnd() || !member->value.IsInt() || member->value.GetInt() < 0 ||
        member->value.GetInt() > static_cast<int>(last)) {
        return false;
    }
    *out = static_cast<Enum>(member->value.GetInt());
    return true;
}

std::string readText(const rapidjson::Value& object, const char* name)
{
    auto member = object.FindMember(name);
    return member != object.MemberEnd() && member->value.IsString() ? member->value.GetString() : std::string();
}

// A member that is missing or is not a 64-bit integer, such as 1.5, gives the fallback.
int64_t readNumber(const rapidjson::Value& object, const char* name, int64_t fallback = 0)
{
    auto member = object.FindMember(name);
    return member != object.MemberEnd() && member->value.IsInt64() ? member->value.GetInt64() : fallback;
}

bool readFlag(const rapidjson::Value& object, const char* name)
{
    auto member = object.FindMember(name);
    return member != object.MemberEnd() && member->value.IsBool() && member->value.GetBool();
}

// A player's id as the stored member names it: decimal digits with no sign or leading zero, within
// 64 bits (0 is the record of requests made before any login).
bool readPlayer(const std::string& text, uint64_t* player)
{
    // Examples: "0" passes, while "007", "-1", "+5" and "" fail. A number past 64 bits sets
    // ERANGE, so errno is cleared first.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
        (text[0] == '0' && text.size() > 1)) {
        return false;
    }
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (errno == ERANGE) {
        return false;
    }
    *player = value;
    return true;
}

}  // namespace

bool MoneyRecords::read(const rapidjson::Value& value, MoneyInFlight* record)
{
    using Kind = MoneyInFlight::Kind;
    using State = MoneyInFlight::State;
    Kind kind = Kind::None;
    State state = State::Free;
    using Outcome = MoneyInFlight::Outcome;
    Outcome outcome = Outcome::None;
    // A record saved as unreadable is read as failing again, so its hold lasts across launches.
    // The outcome member may be missing, but when present it must be in range.
    if (!value.IsObject() || readFlag(value, kUnreadableMember) ||
        !readEnum(value, kKindMember, Kind::BankTransfer, &kind) ||
        !readEnum(value, kStateMember, State::NotKnown, &state) ||
        (value.HasMember(kOutcomeMember) && !readEnum(value, kOutcomeMember, Outcome::GivenUp, &outcome))) {
        return false;
    }
    // A request out with no kind says nothing about what may have moved; one without the date it
    // went could be neither placed among the orders made since nor given up past its bound.
    if (state != State::Free && (kind == Kind::None || readNumber(value, kSentAtMember) <= 0)) {
        return false;
    }
    record->m_kind = kind;
    // The launch that awaited the answer is over: it will never reach this one.
    record->m_state = state == State::Sent ? State::NotKnown : state;
    // Missing members fall back to 0 or empty, and the listed status falls back to kNotListed.
    record->m_channel = static_cast<int>(readNumber(value, kChannelMember));
    record->m_amount = readNumber(value, kAmountMember);
    record->m_orderNo = readText(value, kOrderNoMember);
    record->m_tradeNo = readText(value, kTradeNoMember);
    record->m_sentAt = static_cast<time_t>(readNumber(value, kSentAtMember));
    record->m_listedStatus = static_cast<int>(readNumber(value, kListedStatusMember, MoneyInFlight::kNotListed));
    record->m_verifying = readFlag(value, kVerifyingMember);
    record->m_figuresAsked = readFlag(value, kFiguresAskedMember);
    record->m_outcome = outcome;
    record->m_payWay = readText(value, kPayWayMember);
    record->m_failText = readText(value, kFailTextMember);
    record->m_keptOrderNo = readText(value, kKeptOrderNoMember);
    record->m_keptAmount = readNumber(value, kKeptAmountMember);
    record->m_keptFromWallet = readFlag(value, kKeptFromWalletMember);
    return true;
}

void MoneyRecords::load()
{
    reef::UserDefault* defaults = reef::UserDefault::getInstance();
    // With no defaults or no stored text, nothing is held.
    const std::string text = defaults ? defaults->getStringForKey(MoneyInFlight::kDefaultsKey, "") : std::string();
    if (text.empty()) {
        return;
    }
    rapidjson::Document document;
    // Here no player can be named at all, so only the unclaimed hold is set.
    if (!reef::JsonReader::parse(text, &document) || !document.IsObject()) {
        // Whatever wrote it, money may have been in flight: the next player holds it until known.
        reef::log("money in flight: the stored record cannot be read; the next player's money is held until "
                  "their order list or bank figures come");
        m_unclaimed = true;
        return;
    }
    for (auto member = document.MemberBegin(); member != document.MemberEnd(); ++member) {
        uint64_t player = 0;
        // The stored "unclaimed" member also fails this check and so sets the hold again; its
        // value is not looked at.
        if (!readPlayer(std::string(member->name.GetString(), member->name.GetStringLength()), &player)) {
            reef::log("money in flight: a stored record names no player; the next player's money is held");
            m_unclaimed = true;
            continue;
        }
        MoneyInFlight* record = of(player);
        if (!read(member->value, record)) {
            reef::log("money in flight: a player's stored record cannot be read; their money is held until their "
                      "order list or bank figures come");
            *record = MoneyInFlight(player);
            record->m_unreadable = true;
        } else if (record->m_state != MoneyInFlight::State::Free) {
            reef::log("money in flight: a request of an earlier launch is not known yet");
        }
    }
}

// Bound and deadline are not written, so a request still Sent is stored as Sent, and read() turns
// it into NotKnown at the next launch.
void MoneyRecords::save() const
{
    reef::UserDefault* defaults = reef::UserDefault::getInstance();
    if (!defaults) {
        return;
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    auto text = [&writer](const char* name, const std::string& value) {
        writer.Key(name);
        writer.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
    };
    auto number = [&writer](const char* name, int64_t value) {
        writer.Key(name);
        writer.Int64(value);
    };
    auto flag = [&writer](const char* name, bool value) {
        writer.Key(name);
        writer.Bool(value);
    };
    bool any = false;
    writer.StartObject();
    // An unclaimed hold is written under a name readPlayer() rejects, so loading marks it
    // unclaimed again.
    if (m_unclaimed) {
        writer.Key(kUnclaimedMember);
        writer.Bool(true);
        any = true;
    }
    for (const auto& entry : m_records) {
        const MoneyInFlight& record = *entry.second;
        if (record.isEmpty()) {
            continue;
        }
        any = true;
        // std::to_string writes plain decimal with no sign or leading zero, the only form
        // readPlayer() takes back.
        const std::string player = std::to_string(entry.first);
        writer.Key(player.c_str(), static_cast<rapidjson::SizeType>(player.size()));
        writer.StartObject();
        // An unreadable record stores only its flag, since its other fields mean nothing.
        if (record.m_unreadable) {
            flag(kUnreadableMember, true);
            writer.EndObject();
            continue;
        }
        number(kKindMember, static_cast<int>(record.m_kind));
        number(kStateMember, static_cast<int>(record.m_state));
        number(kChannelMember, record.m_channel);
        number(kAmountMember, record.m_amount);
        text(kOrderNoMember, record.m_orderNo);
        text(kTradeNoMember, record.m_tradeNo);
        number(kSentAtMember, static_cast<int64_t>(record.m_sentAt));
        number(kListedStatusMember, record.m_listedStatus);
        flag(kVerifyingMember, record.m_verifying);
        flag(kFiguresAskedMember, record.m_figuresAsked);
        number(kOutcomeMember, static_cast<int>(record.m_outcome));
        text(kPayWayMember, record.m_payWay);
        text(kFailTextMember, record.m_failText);
        text(kKeptOrderNoMember, record.m_keptOrderNo);
        number(kKeptAmountMember, record.m_keptAmount);
        flag(kKeptFromWalletMember, record.m_keptFromWallet);
        writer.EndObject();
    }
    writer.EndObject();
    // With nothing to keep, the key is removed rather than left holding an empty object.
    if (!any) {
        defaults->deleteValueForKey(MoneyInFlight::kDefaultsKey);
        return;
    }
    defaults->setStringForKey(MoneyInFlight::kDefaultsKey, std::string(buffer.GetString(), buffer.GetSize()));
}

double MoneyInFlight::awaitSecondsFrom(double seconds)
{
    return RangedSetting::from(seconds, kDefaultAwaitSeconds, kMinAwaitSeconds, kMaxAwaitSeconds);
}

MoneyInFlight* MoneyInFlight::getInstance()
{
    // Going through current() lets the first player to log in take the unclaimed hold.
    return MoneyRecords::get().current();
}

MoneyInFlight* MoneyInFlight::of(uint64_t player)
{
    return MoneyRecords::get().of(player);
}

MoneyInFlight* MoneyInFlight::walletPaymentOf(const std::string& tradeNo)
{
    return MoneyRecords::get().walletPaymentOf(tradeNo);
}

void MoneyInFlight::destroyInstance()
{
    MoneyRecords::drop();
}

void MoneyInFlight::saveAll()
{
    MoneyRecords::get().save();
}

bool MoneyInFlight::isEmpty() const
{
    // ended() keeps the kind, so a record that ever sent a request stays stored even when Free.
    return !m_unreadable && m_kind == Kind::None && m_outcome == Outcome::None;
}

MoneyInFlight::State MoneyInFlight::state()
{
    // The deadline is checked only when the state is asked for; notKnown() then stores the change
    // and clears the bound so it fires once.
    if (m_state == State::Sent && m_bounded && std::chrono::steady_clock::now() >= m_deadline) {
        reef::log("money in flight: no answer within its bound; its outcome is not known");
        notKnown();
    }
    // An unreadable hold reads as NotKnown whatever m_state says.
    return m_unreadable ? State::NotKnown : m_state;
}

// The kept outcome fields are left alone. The bound is cleared, so awaitFor() must come after this
// call.
void MoneyInFlight::sent(Kind kind, int channel, int64_t amount)
{
    m_kind = kind;
    m_state = State::Sent;
    m_channel = channel;
    m_amount = amount;
    m_orderNo.clear();
    m_tradeNo.clear();
    m_sentAt = std::time(nullptr);
    m_listedStatus = kNotListed;
    m_verifying = false;
    m_figuresAsked = false;
    m_bounded = false;
    save();
}

void MoneyInFlight::named(const std::string& orderNo, const std::string& tradeNo, int64_t amount)
{
    m_orderNo = orderNo;
    m_tradeNo = tradeNo;
    m_amount = amount;
    save();
}

// Nothing is saved, because the deadline lives only for this launch. A bound set while the state
// is not Sent has no effect in state().
void MoneyInFlight::awaitFor(double seconds)
{
    m_bounded = true;
    using Clock = std::chrono::steady_clock;
    m_deadline = Clock::now() +
                 std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(awaitSecondsFrom(seconds)));
}

void MoneyInFlight::notKnown()
{
    m_state = State::NotKnown;
    m_bounded = false;
    save();
}

// The flag is set before notKnown() so its single save includes it.
void MoneyInFlight::beingVerified()
{
    m_verifying = true;
    notKnown();
}

// Kind, channel, amount and order numbers remain, so they are still there after the request is
// freed.
void MoneyInFlight::ended()
{
    m_state = State::Free;
    m_bounded = false;
    m_figuresAsked = false;
    m_listedStatus = kNotListed;
    m_verifying = false;
    save();
}

void MoneyInFlight::listedAs(int status)
{
    m_listedStatus = status;
    save();
}

// save() then writes the full record in place of the bare flag.
bool MoneyInFlight::unreadableEnded()
{
    if (!m_unreadable) {
        return false;
    }
    reef::log("money in flight: an order list or bank figures of the player came; the hold of a record that "
              "could not be read ends");
    m_unreadable = false;
    save();
    return true;
}

void MoneyInFlight::figuresAsked()
{
    // Marked once per request; sent() clears it for the next request.
    if (isBank() && m_state != State::Free && !m_figuresAsked) {
        m_figuresAsked = true;
        save();
    }
}

bool MoneyInFlight::figuresCame()
{
    // The unreadable hold ends first in every case. An unreadable record's kind is None after its
    // reset, so it returns through the first branch.
    const bool unreadable = unreadableEnded();
    if (!isBank() || m_state == State::Free || !m_figuresAsked) {
        return unreadable;
    }
    reef::log("money in flight: the bank's figures came after the request; it is no longer out");
    ended();
    return true;
}

void MoneyInFlight::keepOutcome(Outcome outcome, const std::string& payWay, const std::string& failText)
{
    m_outcome = outcome;
    m_payWay = payWay;
    m_failText = failText;
    // Order and amount are copied now, so a later sent() clearing m_orderNo leaves the kept ones
    // intact.
    m_keptOrderNo = m_orderNo;
    m_keptAmount = m_amount;
    m_keptFromWallet = m_kind == Kind::WalletPayment;
    save();
}

void MoneyInFlight::outcomeShown()
{
    // Once the outcome is None and no request or hold is left, the next save drops this player's
    // record.
    m_outcome = Outcome::None;
    m_payWay.clear();
    m_failText.clear();
    m_keptOrderNo.clear();
    m_keptAmount = 0;
    m_keptFromWallet = false;
    save();
}
