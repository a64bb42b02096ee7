// The money request a player has out: one at a time per player, across every pay channel and the
// bank. The pay screens, the pay client, the wallet's SDK bridge and the bank dialogs ask the record
// of the player logged in before anything that moves money goes out, and tell it what became of
// the request:
//   sent       the request went out and its answer is awaited;
//   not known  the request left the client and no usable answer came (none in time, a 5xx, a page
//              that is not the answer, a dropped link): it may have been carried out.
// A definite answer (settled, or a refusal) frees it. "Not known" ends only on evidence about that
// very request: its own late answer, an order list of its player that lists its order in a final
// state (or gives it up past its bound), or bank figures of its player asked for after it. A new
// link, a look-up, a screen left, another player or a restart do not end it: every player's record
// lives in the user defaults, and a request that was still awaited when the app ended is not known
// at the next launch. A stored record that cannot be read holds its player (or, when it names none,
// the next player to log in) as not known, of any kind, until that player's next order list or
// bank figures; so does a record of a request out that does not say when the request went (nothing
// of it could ever be given up or placed among the orders made since). A payment's outcome that
// came while no pay screen of its player could show it is kept, with its own order, until a pay
// screen of that player has shown it.
// Main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>

class MoneyInFlight {
public:
    enum class Kind { None = 0, WalletPayment, CardOrder, OtherPayment, BankDeposit, BankWithdrawal, BankTransfer };
    enum class State { Free = 0, Sent, NotKnown };
    // A payment outcome kept for the next pay screen (GivenUp: the order stayed unpaid past its
    // bound and is no longer waited for).
    enum class Outcome { None = 0, Success, Waiting, Failure, GivenUp };

    // The user-defaults key every player's record is kept under.
    static constexpr const char* kDefaultsKey = "MoneyInFlight";
    // A sent request's bound (awaitFor), read as the SDK result setting is: zero, negative or not a
    // number gives the default; anything else is clamped to a second .. a day.
    static constexpr double kDefaultAwaitSeconds = 120.0;
    static constexpr double kMinAwaitSeconds = 1.0;
    static constexpr double kMaxAwaitSeconds = 86400.0;
    static double awaitSecondsFrom(double seconds);

    // The record of the player logged in now (the kernel's own user; player 0 before any login),
    // every record read from the user defaults on first use.
    static MoneyInFlight* getInstance();
    // The record of this player, whoever is logged in now.
    static MoneyInFlight* of(uint64_t player);
    // The wallet payment of this trade number that is out, whichever player's; null when none.
    static MoneyInFlight* walletPaymentOf(const std::string& tradeNo);
    // Drops every record in memory (tests); the next call reads the user defaults again, as a new
    // launch of the app does.
    static void destroyInstance();

    uint64_t player() const { return m_player; }
    // The state now: a request that was sent with a bound (awaitFor) and is still unanswered past
    // it reads as not known from then on; a hold for a record that could not be read is not known.
    State state();
    // True while a request is sent or not known: nothing else that moves money may go.
    bool isOut() { return state() != State::Free; }
    bool isNotKnown() { return state() == State::NotKnown; }
    // True while the hold stands for a stored record that could not be read (its kind unknown).
    bool isUnreadable() const { return m_unreadable; }
    Kind kind() const { return m_kind; }
    bool isBank() const { return m_kind >= Kind::BankDeposit; }
    bool isPayment() const { return m_kind != Kind::None && !isBank(); }
    int channel() const { return m_channel; }
    // The order's numbers (payments, once the service named them) and its amount (fen for payments).
    const std::string& orderNo() const { return m_orderNo; }
    const std::string& tradeNo() const { return m_tradeNo; }
    int64_t amount() const { return m_amount; }
    // When the request went out (wall clock, seconds since the epoch; 0: not known).
    time_t sentAt() const { return m_sentAt; }
    // The state the order records last listed this not-known payment's order in (kNotListed: none).
    static constexpr int kNotListed = -1;
    int listedStatus() const { return m_listedStatus; }
    // True while the card cashier's answer was that the order is being verified (it may still be
    // charged): the request stays out, as not known, until its order is listed final or given up.
    bool isBeingVerified() const { return m_verifying; }

    // A request went out: it is the one awaited now. The request this record held before is replaced
    // (a kept outcome stays, with its own order).
    void sent(Kind kind, int channel, int64_t amount);
    // The pay service named the payment's order and its amount.
    void named(const std::string& orderNo, const std::string& tradeNo, int64_t amount);
    // The request stays sent for this many seconds at most (clamped as awaitSecondsFrom); then it is
    // not known.
    void awaitFor(double seconds);
    // No usable answer came after the request left: it may have been carried out.
    void notKnown();
    // The cashier answered that the order is being verified: it is out, as not known, from now on.
    void beingVerified();
    // A definite answer came, or evidence about the request: nothing is out any more.
    void ended();
    // The order records list the not-known payment's order in a state that is not final.
    void listedAs(int status);
    // An order list or bank figures of this player came: a hold for a record that could not be read
    // ends. True when there was one.
    bool unreadableEnded();
    // The bank was asked for its figures while a bank request is out; figures that answer that
    // question are evidence about the request.
    void figuresAsked();
    // Bank figures of this player came: they end a bank request asked about since it was sent, and a
    // hold for a record that could not be read. True when they ended something.
    bool figuresCame();

    // A payment's outcome that no pay screen showed (the pay way and the failure's text with it); the
    // request's order, amount and channel kind are kept with it.
    void keepOutcome(Outcome outcome, const std::string& payWay, const std::string& failText);
    Outcome keptOutcome() const { return m_outcome; }
    const std::string& keptPayWay() const { return m_payWay; }
    const std::string& keptFailText() const { return m_failText; }
    const std::string& keptOrderNo() const { return m_keptOrderNo; }
    int64_t keptAmount() const { return m_keptAmount; }
    bool keptFromWallet() const { return m_keptFromWallet; }
    // A pay screen showed the kept outcome.
    void outcomeShown();

private:
    explicit MoneyInFlight(uint64_t player) : m_player(player) {}
    // Nothing to keep: no request, no outcome, no hold.
    bool isEmpty() const;
    // Writes every player's record to the user defaults.
    static void saveAll();
    void save() const { saveAll(); }

    uint64_t m_player = 0;
    Kind m_kind = Kind::None;
    State m_state = State::Free;
    bool m_unreadable = false;
    int m_channel = 0;
    int64_t m_amount = 0;
    std::string m_orderNo;
    std::string m_tradeNo;
    time_t m_sentAt = 0;
    int m_listedStatus = kNotListed;
    bool m_verifying = false;
    bool m_figuresAsked = false;
    Outcome m_outcome = Outcome::None;
    std::string m_payWay;
    std::string m_failText;
    std::string m_keptOrderNo;
    int64_t m_keptAmount = 0;
    bool m_keptFromWallet = false;
    // Past this a sent request is not known (none: no bound); it does not outlive the launch.
    bool m_bounded = false;
    std::chrono::steady_clock::time_point m_deadline;

    friend class MoneyRecords;
};
