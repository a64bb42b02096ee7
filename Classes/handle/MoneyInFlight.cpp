#include "handle/MoneyInFlight.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "base/JsonReader.h"
#include "base/Log.h"
#include "platform/UserDefault.h"

namespace {

MoneyInFlight* s_record = nullptr;

// The stored members.
constexpr const char* kKindMember = "kind";
constexpr const char* kStateMember = "state";
constexpr const char* kChannelMember = "channel";
constexpr const char* kAmountMember = "amount";
constexpr const char* kOrderNoMember = "order_no";
constexpr const char* kTradeNoMember = "trade_no";
constexpr const char* kFiguresAskedMember = "figures_asked";
constexpr const char* kOutcomeMember = "outcome";
constexpr const char* kPayWayMember = "pay_way";
constexpr const char* kFailTextMember = "fail_text";

template <typename Enum>
bool readEnum(const rapidjson::Document& document, const char* name, Enum last, Enum* out)
{
    auto member = document.FindMember(name);
    if (member == document.MemberEnd() || !member->value.IsInt() || member->value.GetInt() < 0 ||
        member->value.GetInt() > static_cast<int>(last)) {
        return false;
    }
    *out = static_cast<Enum>(member->value.GetInt());
    return true;
}

std::string readText(const rapidjson::Document& document, const char* name)
{
    auto member = document.FindMember(name);
    return member != document.MemberEnd() && member->value.IsString() ? member->value.GetString() : std::string();
}

}  // namespace

MoneyInFlight* MoneyInFlight::getInstance()
{
    if (!s_record) {
        s_record = new MoneyInFlight();
        s_record->load();
    }
    return s_record;
}

void MoneyInFlight::destroyInstance()
{
    delete s_record;
    s_record = nullptr;
}

MoneyInFlight::State MoneyInFlight::state()
{
    if (m_state == State::Sent && m_bounded && std::chrono::steady_clock::now() >= m_deadline) {
        reef::log("money in flight: no answer within its bound; its outcome is not known");
        notKnown();
    }
    return m_state;
}

void MoneyInFlight::sent(Kind kind, int channel, int64_t amount)
{
    m_kind = kind;
    m_state = State::Sent;
    m_channel = channel;
    m_amount = amount;
    m_orderNo.clear();
    m_tradeNo.clear();
    m_figuresAsked = false;
    m_outcome = Outcome::None;
    m_payWay.clear();
    m_failText.clear();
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

void MoneyInFlight::awaitFor(double seconds)
{
    m_bounded = true;
    using Clock = std::chrono::steady_clock;
    m_deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

void MoneyInFlight::notKnown()
{
    m_state = State::NotKnown;
    m_bounded = false;
    save();
}

void MoneyInFlight::ended()
{
    m_state = State::Free;
    m_bounded = false;
    m_figuresAsked = false;
    save();
}

void MoneyInFlight::figuresAsked()
{
    if (isBank() && m_state != State::Free && !m_figuresAsked) {
        m_figuresAsked = true;
        save();
    }
}

bool MoneyInFlight::figuresCame()
{
    if (!isBank() || m_state == State::Free || !m_figuresAsked) {
        return false;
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
    save();
}

void MoneyInFlight::outcomeShown()
{
    m_outcome = Outcome::None;
    m_payWay.clear();
    m_failText.clear();
    save();
}

void MoneyInFlight::load()
{
    reef::UserDefault* defaults = reef::UserDefault::getInstance();
    const std::string text = defaults ? defaults->getStringForKey(kDefaultsKey, "") : std::string();
    if (text.empty()) {
        return;
    }
    rapidjson::Document document;
    Kind kind = Kind::None;
    State state = State::Free;
    if (!reef::JsonReader::parse(text, &document) || !document.IsObject() ||
        !readEnum(document, kKindMember, Kind::BankTransfer, &kind) ||
        !readEnum(document, kStateMember, State::NotKnown, &state)) {
        // Whatever wrote it, it says nothing reliable about money in flight.
        reef::log("money in flight: the stored record cannot be read; dropped");
        return;
    }
    m_kind = kind;
    // The launch that awaited the answer is over: it will never reach this one.
    m_state = state == State::Sent ? State::NotKnown : state;
    auto number = [&document](const char* name) {
        auto member = document.FindMember(name);
        return member != document.MemberEnd() && member->value.IsInt64() ? member->value.GetInt64() : int64_t{0};
    };
    m_channel = static_cast<int>(number(kChannelMember));
    m_amount = number(kAmountMember);
    m_orderNo = readText(document, kOrderNoMember);
    m_tradeNo = readText(document, kTradeNoMember);
    auto asked = document.FindMember(kFiguresAskedMember);
    m_figuresAsked = asked != document.MemberEnd() && asked->value.IsBool() && asked->value.GetBool();
    if (!readEnum(document, kOutcomeMember, Outcome::Failure, &m_outcome)) {
        m_outcome = Outcome::None;
    }
    m_payWay = readText(document, kPayWayMember);
    m_failText = readText(document, kFailTextMember);
    if (m_state != State::Free) {
        reef::log("money in flight: a request of an earlier launch is not known yet");
    }
}

void MoneyInFlight::save() const
{
    reef::UserDefault* defaults = reef::UserDefault::getInstance();
    if (!defaults) {
        return;
    }
    if (m_kind == Kind::None) {
        defaults->deleteValueForKey(kDefaultsKey);
        return;
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    auto text = [&writer](const char* name, const std::string& value) {
        writer.Key(name);
        writer.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
    };
    writer.StartObject();
    writer.Key(kKindMember);
    writer.Int(static_cast<int>(m_kind));
    writer.Key(kStateMember);
    writer.Int(static_cast<int>(m_state));
    writer.Key(kChannelMember);
    writer.Int(m_channel);
    writer.Key(kAmountMember);
    writer.Int64(m_amount);
    text(kOrderNoMember, m_orderNo);
    text(kTradeNoMember, m_tradeNo);
    writer.Key(kFiguresAskedMember);
    writer.Bool(m_figuresAsked);
    writer.Key(kOutcomeMember);
    writer.Int(static_cast<int>(m_outcome));
    text(kPayWayMember, m_payWay);
    text(kFailTextMember, m_failText);
    writer.EndObject();
    defaults->setStringForKey(kDefaultsKey, std::string(buffer.GetString(), buffer.GetSize()));
}
