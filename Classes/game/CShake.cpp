/*
 * A timed action that shakes a node. startWithTarget records the node's position, every update
 * moves it to a fresh random offset from that spot, and stop puts it back. clone and reverse build
 * new shakes with the same duration.
 */
#include "game/CShake.h"

#include <new>

#include "2d/Node.h"
#include "game/GameRandom.h"

namespace {

constexpr float kRandomRange = 2147483648.0f;  // 2^31: the random source's values are below it

// A fraction in [0, 1) from the game's random source.
float randomFraction()
{
    return static_cast<float>(GameRandom::next()) / kRandomRange;
}

}  // namespace

CShake* CShake::create(float duration, float strength)
{
    return create(duration, strength, strength);
}

CShake* CShake::create(float duration, float strengthX, float strengthY)
{
    auto* shake = new (std::nothrow) CShake();
    if (shake == nullptr) {
        return nullptr;
    }
    if (shake->initWithDuration(duration)) {
        shake->m_strengthX = strengthX;
        shake->m_strengthY = strengthY;
    }
    shake->autorelease();
    return shake;
}

CShake* CShake::clone() const
{
    return create(getDuration(), m_strengthX, m_strengthY);
}

CShake* CShake::reverse() const
{
    return create(getDuration(), -m_strengthX, -m_strengthY);
}

void CShake::startWithTarget(reef::Node* target)
{
    reef::ActionInterval::startWithTarget(target);
    m_initialX = target->getPositionX();
    m_initialY = target->getPositionY();
}

void CShake::update(float)
{
    if (_target == nullptr) {
        return;
    }
    // 2·s·f − s maps f in [0, 1) to [−s, s): with strength 10, f = 0.25 gives an offset of −5 and
    // f = 0.9 gives 8.
    const float x = m_initialX + 2.0f * m_strengthX * randomFraction() - m_strengthX;
    const float y = m_initialY + 2.0f * m_strengthY * randomFraction() - m_strengthY;
    _target->setPosition(x, y);
}

void CShake::stop()
{
    if (_target != nullptr) {
        _target->setPosition(m_initialX, m_initialY);
    }
    reef::ActionInterval::stop();
}
