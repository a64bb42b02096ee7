// An action that jiggles a node around where it stood when the action started, jumping to a new
// random offset within the strength on each axis every step, and puts it back when it stops.
#pragma once

#include "2d/ActionInterval.h"

class CShake : public reef::ActionInterval {
public:
    // The same strength, in points, on both axes.
    static CShake* create(float duration, float strength);
    static CShake* create(float duration, float strengthX, float strengthY);

    CShake* clone() const override;
    // Negated strengths: the same square, so it jiggles just the same.
    CShake* reverse() const override;
    void startWithTarget(reef::Node* target) override;
    void stop() override;
    // The time is not used: every step jumps to a fresh offset.
    void update(float time) override;

    float m_initialX = 0.0f;
    float m_initialY = 0.0f;
    float m_strengthX = 0.0f;
    float m_strengthY = 0.0f;

protected:
    CShake() = default;
};
