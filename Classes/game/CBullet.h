// One bullet of a cannon: a sprite that flies straight at a fixed speed, rebounds from the screen's
// edges and from the HUD rail, may be hit-tested from its fourth update on, and plays its end when
// the scene reports a hit. Bullets are pooled: made once per scene, set up again for every shot.
// A bullet decides nothing about scores or messages.
#pragma once

#include <cstdint>

#include "2d/Sprite.h"
#include "game/GameMessages.h"
#include "math/Vec2.h"

// Visual kinds 0..10: 0..7 the cannon's bullets, 8 the laser, 9 the special shot, 10 the sunflower.
constexpr int kBulletVisualKinds = 11;
// Hit radius by visual kind, in points.
extern const float BulletHitRadii[kBulletVisualKinds];
// Distance from the edges at which a bullet of each visual kind rebounds, in points. Process-wide:
// the first step of a triple-shot bullet narrows the laser's margin for the rest of the run.
extern int BulletEdgeMargins[kBulletVisualKinds];

class CBullet : public reef::Sprite {
public:
    enum State { kFlying = 0, kEnding = 1, kFree = 2 };

    static constexpr int kLaserKind = 8;
    static constexpr int kSpecialKind = 9;
    static constexpr int kSunflowerKind = 10;
    static constexpr float kSpeed = 300.0f;     // points per second, every bullet
    static constexpr int kUnarmedUpdates = 3;   // updates before a bullet may be hit-tested
    static constexpr float kRailHeight = 58.0f; // points of the HUD rail at the own side

    // A free bullet on the frame "bullet0 (1).png"; null when that frame cannot be shown.
    static CBullet* create();

    // Sets the bullet up for a new flight of visual kind `visualKind` (cuts off an ending still
    // running). A kind outside 0..10 is refused: false, and the bullet stays as it was.
    virtual bool initWithKind(int visualKind, int multiple, int chair, int fireKind);

    // The per-frame step: flight, rebound, shown, and armed after the third update.
    void update(float dt) override;
    // One step of flight and rebound for `visualKind`'s margin.
    void move(int visualKind, float dt);
    // Ends a bullet that hit: its end animation, then free and hidden.
    void playEnd(int visualKind);
    void setFree();
    void hide();

    // `point` moved by `distance` along the angle (degrees, 0 up, clockwise).
    static reef::Vec2 pointAlong(const reef::Vec2& point, float angle, int distance);
    static bool isVisualKind(int visualKind) { return visualKind >= 0 && visualKind < kBulletVisualKinds; }
    // Puts the rebound margins back to their first values (a new run; tests).
    static void resetEdgeMargins();

    // --- state read by the scene's hit test and set by the cannon -------------------------------
    int32_t m_chair = 0;
    float m_speed = kSpeed;
    int32_t m_multiple = 0;
    float m_hitRadius = 0.0f;
    int32_t m_state = kFree;
    int32_t m_visualKind = 0;
    int32_t m_bulletId = 0;
    uint16_t m_reportChair = kNoReportChair;
    int32_t m_fireKind = 0;
    int32_t m_shotMode = 0;
    bool m_bArmed = false;
    int32_t m_flightFrames = 0;

protected:
    CBullet() = default;
};
