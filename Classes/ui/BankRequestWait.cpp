/*
 * Times the wait for a bank reply: start arms it, step adds frame time, and answered ends it and
 * reports whether the time-out came first.
 */
#include "ui/BankRequestWait.h"

void BankRequestWait::start(bool movesGold)
{
    m_waiting = true;
    m_movesGold = movesGold;
    m_timedOut = false;
    m_elapsed = 0.0f;
}

bool BankRequestWait::step(float dt)
{
    if (!m_waiting) {
        return false;
    }
    m_elapsed += dt;
    if (m_elapsed <= kReplySeconds) {
        return false;
    }
    m_waiting = false;
    m_timedOut = true;
    return true;
}

bool BankRequestWait::answered()
{
    m_waiting = false;
    return m_timedOut;
}
