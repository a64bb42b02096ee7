// The money request a player has out: one at a time, across every pay channel and the bank. The
// pay screens, the pay client, the wallet's SDK bridge and the bank dialogs ask it before anything
// that moves money goes out, and tell it what became of the request:
//   sent       the request went out and its answer is awaited;
//   not known  the request left the client and no usable answer came (none in time, a 5xx, a page
//              that is not the answer, a dropped link): it may have been carried out.
// A definite answer (settled, or a refusal) frees it. "Not known" ends only on evidence about that
// very request: an order list that lists the order (any order list when the order was never named),
// the request's own late answer, or bank figures asked for after it. A new link, a look-up, a screen
// left or a restart do not end it: the record lives in the user defaults, and a request that was
// still awaited when the app ended is not known at the next launch. A payment's outcome that came
// while no pay screen could show it is kept as well, until a pay screen has shown it.
// Main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

class MoneyInFlight {
public:
    enum class Kind { None = 0, WalletPayment, CardOrder, OtherPayment, BankDeposit, BankWithdrawal, BankTransfer };
    enum class State { Free = 0, Sent, NotKnown };
    // A payment outcome kept for the next pay screen.
    enum class Outcome { None = 0, Success, Waiting, Failure };

    // The user-defaults key the record is kept under.
    static constexpr const char* kDefaultsKey = "MoneyInFlight";

    // The record, read from the user defaults on first use.
    static MoneyInFlight* getInstance();
    // Drops the record in memory (tests); the next getInstance reads the user defaults again, as a
    // new launch of the app does.
    static void destroyInstance();

    // The state now: a request that was sent with a bound (awaitUntil) and is still unanswered
    // past it reads as not known from then on.
    State state();
    // True while a request is sent or not known: nothing else that moves money may go.
    bool isOut() { return state() != State::Free; }
    bool isNotKnown() { return state() == State::NotKnown; }
    Kind kind() const { return m_kind; }
    bool isBank() const { return m_kind >= Kind::BankDeposit; }
    bool isPayment() const { return m_kind != Kind::None && !isBank(); }
    int channel() const { return m_channel; }
    // The order's numbers (payments, once the service named them) and its amount (fen for payments).
    const std::string& orderNo() const { return m_orderNo; }
    const std::string& tradeNo() const { return m_tradeNo; }
    int64_t amount() const { return m_amount; }

    // A request went out: it is the one awaited now. Whatever the record held before is replaced.
    void sent(Kind kind, int channel, int64_t amount);
    // The pay service named the payment's order and its amount.
    void named(const std::string& orderNo, const std::string& tradeNo, int64_t amount);
    // The request stays sent for this many seconds at most (finite, positive); then it is not known.
    void awaitFor(double seconds);
    // No usable answer came after the request left: it may have been carried out.
    void notKnown();
    // A definite answer came, or evidence about the request: nothing is out any more. The order's
    // numbers stay until the next request, for the outcome kept with them.
    void ended();
    // The bank was asked for its figures while a bank request is out; figures that answer that
    // question are evidence about the request.
    void figuresAsked();
    // Bank figures came: they end a bank request asked about since it was sent. True when they did.
    bool figuresCame();

    // A payment's outcome that no pay screen showed (the pay way and the failure's text with it).
    void keepOutcome(Outcome outcome, const std::string& payWay, const std::string& failText);
    Outcome keptOutcome() const { return m_outcome; }
    const std::string& keptPayWay() const { return m_payWay; }
    const std::string& keptFailText() const { return m_failText; }
    // A pay screen showed the kept outcome.
    void outcomeShown();

private:
    MoneyInFlight() = default;
    void load();
    void save() const;

    Kind m_kind = Kind::None;
    State m_state = State::Free;
    int m_channel = 0;
    int64_t m_amount = 0;
    std::string m_orderNo;
    std::string m_tradeNo;
    bool m_figuresAsked = false;
    Outcome m_outcome = Outcome::None;
    std::string m_payWay;
    std::string m_failText;
    // Past this a sent request is not known (none: no bound); it does not outlive the launch.
    bool m_bounded = false;
    std::chrono::steady_clock::time_point m_deadline;
};
