// The wait of a bank dialog for the answer to its request: it runs from the send, ends with the
// answer, and after kReplySeconds without one it gives up. An answer that comes after that is late:
// the dialog still takes its figures but says nothing more, the time-out's message having been its
// word on that request. A request that moves gold and gets no answer in time may still have been
// carried out: its time-out says that the result is not known yet, not that it failed.
#pragma once

class BankRequestWait {
public:
    static constexpr float kReplySeconds = 10.0f;
    // What the dialog says when the time is up for a request that moves no gold.
    static constexpr const char16_t* kNoAnswerText = u"银行没有响应,请稍后再试";
    // What it says when the time is up for a deposit, withdrawal or transfer, and when one is asked
    // for while an earlier bank answer is still owed: the bank's figures, which the bank button asks
    // for when it opens the bank, show what became of it.
    static constexpr const char16_t* kUnknownOutcomeText = u"银行没有响应,结果未知,请重新打开银行查看余额";

    // A request went out (`movesGold`: a deposit, withdrawal or transfer): the wait starts over, and
    // nothing is late any more.
    void start(bool movesGold = false);
    // One frame of `dt` seconds; true on the frame the wait runs out (it is over then).
    bool step(float dt);
    // An answer came; true when it is late, that is the wait had run out before it.
    bool answered();
    // The time-out's message for the request waited for.
    const char16_t* noAnswerText() const { return m_movesGold ? kUnknownOutcomeText : kNoAnswerText; }

    bool isWaiting() const { return m_waiting; }
    bool movesGold() const { return m_movesGold; }
    bool isLate() const { return m_timedOut; }

private:
    bool m_waiting = false;
    bool m_timedOut = false;
    bool m_movesGold = false;
    float m_elapsed = 0.0f;
};
