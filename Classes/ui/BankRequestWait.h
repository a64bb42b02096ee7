// The wait of a bank dialog for the answer to its request: it runs from the send, ends with the
// answer, and after kReplySeconds without one it gives up. An answer that comes after that is late:
// the dialog still takes its figures but says nothing more, the time-out's message having been its
// word on that request.
#pragma once

class BankRequestWait {
public:
    static constexpr float kReplySeconds = 10.0f;
    // What the dialog says when the time is up.
    static constexpr const char16_t* kNoAnswerText = u"银行没有响应,请稍后再试";

    // A request went out: the wait starts over, and nothing is late any more.
    void start();
    // One frame of `dt` seconds; true on the frame the wait runs out (it is over then).
    bool step(float dt);
    // An answer came; true when it is late, that is the wait had run out before it.
    bool answered();

    bool isWaiting() const { return m_waiting; }
    bool isLate() const { return m_timedOut; }

private:
    bool m_waiting = false;
    bool m_timedOut = false;
    float m_elapsed = 0.0f;
};
