/*
 * Sets up, flies, rebounds and ends the pooled bullet sprites. create makes a free bullet once on
 * the plain frame. initWithKind reuses it for each shot: look, tint, scale, flight animation, hit
 * radius, flying state and scheduled updates. update moves a flying bullet one step and arms it
 * after a few updates. playEnd switches it to ending, runs an end animation, then marks it free
 * and hides it, so the cannon can take the same bullet again. The rebound margins live in a shared
 * array; move narrows it whenever a triple shot flies, and resetEdgeMargins restores it.
 */
#include "game/CBullet.h"

#include <cmath>
#include <new>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Animate.h"
#include "2d/SpriteFrameCache.h"
#include "base/Log.h"
#include "game/FishGameGlobals.h"
#include "game/SheetFrames.h"
#include "handle/PlatformConstants.h"

const float BulletHitRadii[kBulletVisualKinds] = {7, 8, 8, 10, 10, 11, 12, 13, 15, 19, 22};

namespace {

// This untouched copy of the first margins is what resetEdgeMargins copies back into
// BulletEdgeMargins.
constexpr int kFirstEdgeMargins[kBulletVisualKinds] = {15, 17, 19, 24, 25, 27, 29, 30, 50, 48, 70};
// Kinds 0 to 7 grow by 0.1 per kind; the laser, special and sunflower kinds have their own scales.
constexpr float kScales[kBulletVisualKinds] = {0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.2f, 1.3f, 0.7f, 1.0f, 1.0f};
// The triple shot's side bullets (visual kind 4) and the laser rebound this close to the edges
// once a triple shot has flown.
constexpr int kTripleSideKind = 4;
constexpr int kNarrowMargin = 25;
constexpr float kDegreesToRadians = 3.14159265f / 180.0f;
constexpr float kHalfTurnAndMore = 540.0f;  // degrees: a reflection at a horizontal edge
constexpr float kFullTurn = 360.0f;
constexpr float kSpecialFrameSeconds = 0.05f;
constexpr float kNetShownSeconds = 0.3f;  // the last net picture stays after the bullet is free
constexpr int kTintedKindsUpTo = 8;

constexpr char kPlainFrame[] = "bullet0 (1).png";

}  // namespace

// This array is writable and shared by every bullet; move changes two of its entries.
int BulletEdgeMargins[kBulletVisualKinds] = {15, 17, 19, 24, 25, 27, 29, 30, 50, 48, 70};

void CBullet::resetEdgeMargins()
{
    for (int v = 0; v < kBulletVisualKinds; ++v) {
        BulletEdgeMargins[v] = kFirstEdgeMargins[v];
    }
}

CBullet* CBullet::create()
{
    auto* bullet = new (std::nothrow) CBullet();
    if (bullet == nullptr || !bullet->initWithSpriteFrameName(kPlainFrame)) {
        reef::log("CBullet: no sprite frame %s", kPlainFrame);
        delete bullet;
        return nullptr;
    }
    // A new bullet starts free, so the cannon's slot search can hand it out at once.
    bullet->m_state = kFree;
    bullet->autorelease();
    return bullet;
}

bool CBullet::initWithKind(int visualKind, int multiple, int chair, int fireKind)
{
    // The server's copy of a shot hands its fire kind on as the visual kind: only 0..10 have a
    // picture, a radius and a margin.
    if (!isVisualKind(visualKind)) {
        reef::log("CBullet: visual kind %d has no look; shot dropped", visualKind);
        return false;
    }
    // Stopping the actions cuts an end animation or a pending hide from the bullet's last flight
    // before the new look is set.
    stopAllActions();
    setSpriteFrame(kPlainFrame);
    // Kinds 0 to 8 with a valid chair take that chair's colour; the special and sunflower kinds
    // and a bad chair stay white.
    const bool tinted = visualKind <= kTintedKindsUpTo && chair >= 0 && chair < GAME_PLAYER;
    setColor(tinted ? kChairColors[chair] : reef::Color3B::WHITE);
    setScale(kScales[visualKind]);
    // The laser, special and sunflower kinds swap to their own frame and loop a flight animation.
    // Other kinds keep the plain frame, with no animation.
    switch (visualKind) {
    case kLaserKind:
        setSpriteFrame("Laser (1).png");
        if (auto* flight = SheetFrames::forever(SheetFrames::named("LaserBullet"))) {
            runAction(flight);
        }
        break;
    case kSpecialKind:
        setSpriteFrame("SuperBullet (1).png");
        if (auto* flight = SheetFrames::forever(
                SheetFrames::fromFrames("SuperBullet (%d).png", 1, 3, kSpecialFrameSeconds))) {
            runAction(flight);
        }
        break;
    case kSunflowerKind:
        setSpriteFrame("sunFlowerBullet (1).png");
        if (auto* flight = SheetFrames::forever(SheetFrames::named("SunFlowerBullet"))) {
            runAction(flight);
        }
        break;
    default:
        break;
    }
    m_shotMode = kShotModeNormal;
    // The id is cleared here; the cannon sets the real id and report chair after this call
    // returns.
    m_bulletId = 0;
    m_bArmed = false;
    m_flightFrames = 0;
    m_chair = chair;
    m_visualKind = visualKind;
    m_fireKind = fireKind;
    m_speed = kSpeed;
    m_multiple = multiple;
    m_hitRadius = BulletHitRadii[visualKind];
    m_state = kFlying;
    m_reportChair = kNoReportChair;
    scheduleUpdate();
    return true;
}

void CBullet::update(float dt)
{
    if (m_state != kFlying) {
        return;
    }
    move(m_visualKind, dt);
    // A reused bullet was hidden at the end of its last flight; it shows again on its first flying
    // update.
    setVisible(true);
    if (!m_bArmed) {
        // The post-increment reads 0, 1 and 2 on the first three updates. On the fourth, before is
        // 3, so the bullet is armed during its fourth update.
        const int before = m_flightFrames++;
        if (before >= kUnarmedUpdates) {
            m_bArmed = true;
        }
    }
}

void CBullet::move(int visualKind, float dt)
{
    if (!isVisualKind(visualKind)) {
        return;
    }
    const float r = getRotation();
    // Heading 0 points up and angles turn clockwise: rotation 90 gives d = (1, 0), straight right.
    reef::Vec2 d(std::sin(r * kDegreesToRadians), std::cos(r * kDegreesToRadians));
    // In the turned view the scene is drawn mirrored top to bottom, so the rail lies at the top of
    // the scene's coordinates.
    const float o = ownChairOnFarSide() ? kRailHeight : 0.0f;
    if (m_fireKind == kFireKindTriple) {
        BulletEdgeMargins[kTripleSideKind] = kNarrowMargin;
        BulletEdgeMargins[kLaserKind] = kNarrowMargin;
    }
    // The margin is read after the triple-shot narrowing, so a triple shot's own bullets already
    // use the narrowed margin on their first step.
    const float m = static_cast<float>(BulletEdgeMargins[visualKind]);
    const float w = ScreenSize.width;
    const float h = ScreenSize.height;
    reef::Vec2 p = getPosition();
    // One rebound per update: a corner takes the side first and the floor or ceiling next time.
    if (p.x <= m || p.x >= w - m) {
        // Clamping the position back onto the margin keeps a bullet that overshot from flipping
        // direction again on the next update.
        p.x = p.x <= m ? m : w - m;
        d.x = -d.x;
        // The reflection at a side edge is 360 - r. Rotation 30 (up and right) becomes 330 (up and
        // left).
        setRotation(kFullTurn - r);
    } else if (p.y <= kRailHeight - o + m || p.y >= h - o - m) {
        // With a screen height of 720 and a margin of 25, the own-side view rebounds below 83 or
        // above 695. The turned view rebounds below 25 or above 637.
        p.y = p.y <= kRailHeight - o + m ? kRailHeight - o + m : h - o - m;
        d.y = -d.y;
        // Rotation 30 (up and right) hitting the top gives 510, brought down to 150 (down and
        // right), so only the vertical part flips.
        float turned = kHalfTurnAndMore - r;
        if (turned > kFullTurn) {
            turned -= kFullTurn;
        }
        setRotation(turned);
    }
    // At speed 300 and dt 1/60, a bullet moves 5 points per update.
    setPosition(p + d * (m_speed * dt));
}

void CBullet::playEnd(int visualKind)
{
    // Leaving the flying state stops update from moving or arming the bullet while its end plays.
    m_state = kEnding;
    stopAllActions();
    if (visualKind == kSpecialKind) {
        // The scene shows a burst of particles where it ended.
        setFree();
        hide();
        return;
    }
    // Ordinary bullets end with the net animation and stay visible kNetShownSeconds after being
    // freed. The laser and sunflower hide right after their own end animation.
    const bool net = visualKind != kSunflowerKind && visualKind != kLaserKind;
    const char* ending = visualKind == kSunflowerKind ? "SunFlowerBulletOver"
                         : visualKind == kLaserKind   ? "LaserBulletOver"
                                                      : "Bullet";
    // The bullet is freed before the delay, so the cannon may take it for a new shot while the net
    // still shows. initWithKind then stops this sequence, pending hide included.
    auto* setFreeStep = reef::CallFunc::create([this] { setFree(); });
    auto* hideStep = reef::CallFunc::create([this] { hide(); });
    reef::FiniteTimeAction* tail =
        net ? reef::Sequence::create(setFreeStep, reef::DelayTime::create(kNetShownSeconds), hideStep, nullptr)
            : reef::Sequence::create(setFreeStep, hideStep, nullptr);
    reef::Animation* animation = SheetFrames::named(ending);
    // If the end animation cannot be found, the free and hide steps still run on their own, so the
    // bullet is never left in the ending state.
    runAction(animation != nullptr ? reef::Sequence::create(reef::Animate::create(animation), tail, nullptr) : tail);
}

void CBullet::setFree()
{
    m_state = kFree;
}

void CBullet::hide()
{
    setVisible(false);
}

reef::Vec2 CBullet::pointAlong(const reef::Vec2& point, float angle, int distance)
{
    // From (0,0), angle 90 and distance 10 give (10, 0); angle 0 gives (0, 10).
    const float a = angle * kDegreesToRadians;
    return point + reef::Vec2(std::sin(a), std::cos(a)) * static_cast<float>(distance);
}
