/*
 * Implements a fish sprite whose factory functions build it from cached sprite frames, with
 * initWithKind or initStarter setting its look and resetting its motion state. update runs once
 * per frame and dispatches on moveMode to one step function. Path, steered and wander modes move
 * pathPos and place the sprite from it, while the bounce, orbit, arc, figure and band modes move
 * the sprite directly and update copies its position back into pathPos. Frozen mode counts updates
 * and then returns to resumeMode, the last of those three modes to run. die starts a timed death
 * that ends in onDieEnd, which hides the fish and marks it pooled for reuse through initWithKind.
 */
#include "game/BaseFish.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "2d/ActionFade.h"
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Animate.h"
#include "2d/Animation.h"
#include "2d/AnimationCache.h"
#include "2d/LabelAtlas.h"
#include "2d/ScaleTo.h"
#include "2d/SpriteFrameCache.h"
#include "audio/SimpleAudioEngine.h"
#include "base/Log.h"
#include "game/FishGameGlobals.h"
#include "game/GameRandom.h"
#include "handle/GameAssetConstants.h"

using reef::Vec2;

namespace {

constexpr float kDegreesToRadians = 3.14159265f / 180.0f;
constexpr float kArrivalDistance = 30.0f;       // points: a waypoint counts as reached
constexpr float kSlowDownDistance = 60.0f;      // points: mode 2 brakes this close to its point
constexpr int kWanderBrakeTicks = 49;           // shared updates between two brakings of mode 2
constexpr float kWanderBrake = 0.8f;
constexpr float kWanderMinSpeed = 1.0f;
// stepWander checks the counter before incrementing it, so a fish first moves on the 60th
// consecutive update with its heading on target.
constexpr int kAlignedUpdatesBeforeSwimming = 59;
constexpr float kHeadingSnap = 0.01f;           // radians: mode 0 takes the target heading
constexpr float kOrbitStep = 0.4f;              // degrees per update of mode 6
constexpr float kBrakingDistance = 900.0f;      // points from the anchor where mode 9 brakes
constexpr float kBrakingStep = 2.0f;            // speed change per update of mode 9
constexpr float kBrakingTopSpeed = 200.0f;
constexpr float kRailHeight = 58.0f;            // the HUD rail in the turned view
constexpr float kBandLow = 258.0f;
constexpr float kBandTopGap = 200.0f;
constexpr int kBadgeShownUntil = 19;
// The blink counter runs 0..39 and the badge shows for 1..19, so it is visible for 19 of every 40
// updates.
constexpr int kBadgeCycle = 40;
constexpr float kKind17Margin = 50.0f;
constexpr float kKind9HitShift = 50.0f;
constexpr int kScreenInset = 100;
constexpr float kScoreCellWidth = 38.0f;
constexpr float kScoreCellHeight = 48.0f;
constexpr float kScorePopSeconds = 0.25f;
constexpr float kSmallScoreScale = 0.6f;
// Score kinds 0..6 get a label grown only to kSmallScoreScale.
constexpr int kSmallScoreKinds = 7;
constexpr int kScoreZOrder = 2;
constexpr float kFrameDelay = 0.1f;
constexpr float kStarFishFadeSeconds = 3.0f;
constexpr float kRadianceScale = 2.5f;
constexpr int kRadianceZOrder = -1;
constexpr int kSeaKinds = 23;  // kinds repeat with this period in the look tables

const reef::Color3B kRed(200, 0, 30);

// Shared by every fish: the wander tick of mode 2 and the two voice counters.
int wanderTick = 0;
constexpr int kGirlVoiceFirst = 18, kGirlVoiceLast = 19;  // entries 18..20
constexpr int kManVoiceFirst = 21, kManVoiceLast = 27;    // entries 21..28
// Each counter holds the last voice returned, and deathSoundIndex advances it before returning, so
// girl voices come out 19, 20, 18, 19… and man voices 22…28, 21, 22….
int girlVoice = kGirlVoiceFirst;
int manVoice = kManVoiceFirst;

// A name with a number in it: prefix, the number in decimal, suffix.
std::string numbered(const char* prefix, int number, const char* suffix = "")
{
    // For example numbered("fish", 5, "_1.png") gives "fish5_1.png".
    return prefix + std::to_string(number) + suffix;
}

Vec2 unitToward(const Vec2& from, const Vec2& to)
{
    const Vec2 d = to - from;
    const float length = d.length();
    // A zero-length offset gives the zero vector, so a fish already at its point stays put instead
    // of dividing by zero.
    return length > 0.0f ? d / length : Vec2();
}

Vec2 headingVector(float heading)
{
    // The inverse of headingToward: for a heading from headingToward(a, b), this is the unit
    // vector from a to b.
    return Vec2(std::cos(heading), -std::sin(heading));
}

float sinDeg(float degrees)
{
    return std::sin(degrees * kDegreesToRadians);
}

float cosDeg(float degrees)
{
    return std::cos(degrees * kDegreesToRadians);
}

// An animation of the frames prefix + n + ".png", n = first..last, that exist, or null.
reef::Animation* framesAnimation(const char* prefix, int first, int last)
{
    reef::Vector<reef::SpriteFrame*> frames;
    // Missing frames are skipped rather than fatal, so gaps in the numbering just shorten the
    // animation.
    for (int i = first; i <= last; ++i) {
        if (auto* frame = reef::SpriteFrameCache::getInstance()->getSpriteFrameByName(numbered(prefix, i, ".png"))) {
            frames.pushBack(frame);
        }
    }
    return frames.empty() ? nullptr : reef::Animation::createWithSpriteFrames(frames, kFrameDelay);
}

reef::Animation* namedAnimation(const std::string& name)
{
    // Returns null when the name is not in the animation cache; every caller here checks for that.
    return reef::AnimationCache::getInstance()->getAnimation(name);
}

}  // namespace

// --- creation ---------------------------------------------------------------------------------

BaseFish* BaseFish::create(int fishKind)
{
    // The first frame must exist for creation to succeed: kind -1 uses tm0.png and other kinds use
    // creationFrameNumber, e.g. kind 25 gives 25 % 23 = 2, so fish2_1.png.
    auto* fish = new (std::nothrow) BaseFish();
    const int number = creationFrameNumber(fishKind);
    const std::string frame = fishKind == -1 ? numbered("tm", 0, ".png") : numbered("fish", number, "_1.png");
    if (!fish || !fish->initWithSpriteFrameName(frame)) {
        reef::log("BaseFish: no frame %s for kind %d", frame.c_str(), fishKind);
        delete fish;
        return nullptr;
    }
    fish->autorelease();
    // initWithKind runs after the frame is set and may swap to the setup frame of the kind.
    fish->initWithKind(fishKind);
    return fish;
}

BaseFish* BaseFish::createStarter(int code)
{
    static const char* const kFrames[] = {"CrabsStart_1.png", "StarFishStart_1.png", "ShellsStart_1.png",
                                          "JellyFishStart_1.png"};
    constexpr int kFirstCode = 33;
    // Only codes 33..36 are accepted; code − 33 indexes kFrames.
    if (code < kFirstCode || code >= kFirstCode + 4) {
        reef::log("BaseFish: no starter fish %d", code);
        return nullptr;
    }
    auto* fish = new (std::nothrow) BaseFish();
    if (!fish || !fish->initWithSpriteFrameName(kFrames[code - kFirstCode])) {
        reef::log("BaseFish: no frame %s", kFrames[code - kFirstCode]);
        delete fish;
        return nullptr;
    }
    fish->autorelease();
    fish->initStarter(code);
    return fish;
}

BaseFish* BaseFish::createPooled()
{
    auto* fish = new (std::nothrow) BaseFish();
    // The fish gets its kind and motion state only when initWithKind is called on it later.
    if (!fish || !fish->initWithSpriteFrameName("fish0_1.png")) {
        reef::log("BaseFish: no frame fish0_1.png for the pool");
        delete fish;
        return nullptr;
    }
    fish->autorelease();
    return fish;
}

BaseFish::~BaseFish()
{
    // Releases the reference taken in setInjuredAction.
    REEF_SAFE_RELEASE(injuredAction);
}

// --- look ---------------------------------------------------------------------------------------

int BaseFish::creationFrameNumber(int k)
{
    // Some kinds borrow another kind's frame at creation: 11 uses 10, 13 uses 14 and 32 uses 9.
    // Kinds 23 and above fold into 0..22, e.g. 30 gives 7.
    if (k == 11) {
        return 10;
    }
    if (k == 13) {
        return 14;
    }
    if (k == 32) {
        return 9;
    }
    if ((k >= 0 && k <= 10) || k == 12 || (k >= 14 && k <= 22)) {
        return k;
    }
    return k % kSeaKinds;
}

// Differs from creationFrameNumber for 11 and 32, which keep their own frame numbers here.
int BaseFish::setupFrameNumber(int k)
{
    if (k == 13) {
        return 14;
    }
    if ((k >= 0 && k <= 12) || (k >= 14 && k <= 22) || k == 32) {
        return k;
    }
    return k % kSeaKinds;
}

int BaseFish::swimAnimationNumber(int k)
{
    // Kind -1 and special kinds get no looping swim; runSwimAnimation ignores -1.
    if (k == -1 || isSpecialKind(k)) {
        return -1;
    }
    return setupFrameNumber(k);
}

int BaseFish::deathAnimationNumber(int k)
{
    // Kind 32 has its own death animation; other kinds fold by 23, so 23 and 0 both use fishDie0.
    return k == 32 ? 32 : k % kSeaKinds;
}

bool BaseFish::isTintedRed(int k)
{
    return k == 13 || (k >= 23 && k <= 31);
}

void BaseFish::runSwimAnimation(int number)
{
    if (number < 0) {
        return;
    }
    // Looks up fishBath<n> in the animation cache; nothing runs if it is missing.
    if (reef::Animation* swim = namedAnimation(numbered("fishBath", number))) {
        runAction(reef::RepeatForever::create(reef::Animate::create(swim)));
    }
}

bool BaseFish::initWithKind(int fishKind)
{
    kind = fishKind;
    // Clears children and actions from a previous life first, so a reused fish carries over no
    // special extras and no old swim or death animation.
    dropSpecialChildren();
    stopAllActions();
    setVisible(true);
    pooled = 0;
    if (kind != -1) {
        if (auto* frame = reef::SpriteFrameCache::getInstance()->getSpriteFrameByName(
                numbered("fish", setupFrameNumber(kind), "_1.png"))) {
            setSpriteFrame(frame);
        }
    }
    runSwimAnimation(swimAnimationNumber(kind));
    // Colour, scale, rotation and flip are all set explicitly, because a reused fish may still
    // hold the values of an earlier kind.
    setColor(isTintedRed(kind) ? kRed : reef::Color3B::WHITE);
    setScale(1.0f);
    setRotation(0.0f);
    setFlippedX(false);
    if (isSpecialKind(kind)) {
        setupSpecialChildren();
    }
    // resetState runs last, so motion starts from defaults whatever the previous use left.
    resetState();
    return true;
}

void BaseFish::setupSpecialChildren()
{
    // Kind 17 uses the first set of frames and a scale of 1.8; any other special kind uses the
    // second set and 1.4.
    const bool first = kind == 17;
    const float fishScale = first ? 1.8f : 1.4f;
    auto* cache = reef::SpriteFrameCache::getInstance();

    // Each child is created only if its frame is cached, so missing art leaves that pointer null
    // instead of failing.
    if (cache->getSpriteFrameByName(first ? "fish17_act1.png" : "fish18_act1.png")) {
        fireSprite = reef::Sprite::createWithSpriteFrameName(first ? "fish17_act1.png" : "fish18_act1.png");
        fireSprite->setPosition(first ? Vec2(112.5f, 112.5f) : Vec2(98.0f, 102.5f));
        if (reef::Animation* fire = namedAnimation(first ? "HGS_fire_0" : "HGS_fire_1")) {
            fireSprite->runAction(reef::RepeatForever::create(reef::Animate::create(fire)));
        }
        addChild(fireSprite);
    }
    if (reef::Animation* injured = namedAnimation(first ? "HGS_Injured_0" : "HGS_Injured_1")) {
        // The injured action is retained so playHit can run it again after it finishes; it plays
        // once now.
        setInjuredAction(reef::Animate::create(injured));
        runAction(injuredAction);
    }
    if (cache->getSpriteFrameByName("Radiance_0.png")) {
        radianceSprite = reef::Sprite::createWithSpriteFrameName("Radiance_0.png");
        radianceSprite->setPosition(Vec2(112.5f, 112.5f));
        radianceSprite->setScale(kRadianceScale);
        if (reef::Animation* radiance = namedAnimation("HGS_Radiance")) {
            radianceSprite->runAction(reef::RepeatForever::create(reef::Animate::create(radiance)));
        }
        // The radiance is drawn behind the fish (z −1) and scaled 2.5, on top of the fish scale
        // applied below.
        addChild(radianceSprite, kRadianceZOrder);
    }
    // The badge frame number is the kind minus 17, e.g. kind 18 gives HGS_font_1.png.
    const std::string badge = numbered("HGS_font_", kind - 17, ".png");
    if (cache->getSpriteFrameByName(badge)) {
        badgeSprite = reef::Sprite::createWithSpriteFrameName(badge);
        const float badgeY = first ? 112.0f : 100.0f;
        if (ownChairOnFarSide()) {
            badgeSprite->setFlippedX(true);
            badgeSprite->setPosition(Vec2(90.0f, badgeY));
        } else {
            badgeSprite->setPosition(Vec2(first ? 112.0f : 100.0f, badgeY));
        }
        addChild(badgeSprite);
    }
    // The scale is applied last, after the children are placed, and the children scale with the
    // fish.
    setScale(fishScale);
}

void BaseFish::dropSpecialChildren()
{
    // The pointers are nulled, so a second call and update's badge check both skip sprites that
    // were already removed.
    for (reef::Sprite** child : {&fireSprite, &radianceSprite, &badgeSprite}) {
        if (*child) {
            (*child)->stopAllActions();
            (*child)->removeFromParent();
            *child = nullptr;
        }
    }
}

void BaseFish::setInjuredAction(reef::Action* action)
{
    // Retaining before releasing keeps the action alive when the current action is passed in
    // again.
    REEF_SAFE_RETAIN(action);
    REEF_SAFE_RELEASE(injuredAction);
    injuredAction = action;
}

bool BaseFish::initStarter(int code)
{
    kind = code;
    reef::Animation* animation = nullptr;
    // Code 35 gets no animation here.
    switch (code) {
    case 33:
        animation = framesAnimation("CrabsStart_", 1, 13);
        break;
    case 34:
        animation = framesAnimation("StarFishStart_", 1, 11);
        break;
    case 36:
        animation = framesAnimation("JellyFishStart_", 1, 20);
        break;
    default:
        break;
    }
    if (animation) {
        auto* forward = reef::Animate::create(animation);
        // The starfish loops forward only; the crab and the jellyfish play forward, then reversed,
        // as a ping-pong.
        if (code == 34) {
            runAction(reef::RepeatForever::create(forward));
        } else {
            runAction(reef::RepeatForever::create(reef::Sequence::create(forward, forward->reverse(), nullptr)));
        }
    }
    if (code == 34) {
        // The starfish also fades: a 3 s hold, a 3 s fade to opaque, a 3 s hold and a 3 s fade
        // out, for a 12 s cycle.
        runAction(reef::RepeatForever::create(reef::Sequence::create(
            reef::DelayTime::create(kStarFishFadeSeconds), reef::FadeTo::create(kStarFishFadeSeconds, 255),
            reef::DelayTime::create(kStarFishFadeSeconds), reef::FadeTo::create(kStarFishFadeSeconds, 0), nullptr)));
    }
    resetState();
    // resetState chooses path mode, so this −1 after it is what keeps update from moving a
    // starter.
    moveMode = -1;
    return true;
}

void BaseFish::resetState()
{
    // startPos, pathPos, target, direction, anchor and multiple are not touched here and keep
    // their previous values.
    lifeState = kAlive;
    hitRadius = 0.0f;
    hitCount = 0;
    heading = targetHeading = 0.0f;
    turnSpeed = speed = baseSpeed = baseTurnStep = 0.0f;
    moveMode = resumeMode = kMovePath;
    waypointIndex = 0;
    waypoints.clear();
    turnStep = 0.0f;
    steerCounter = steerPeriod = alignedFrames = 0;
    freezeFrames = 0.0f;
    bounceTop = bounceBottom = bounceAngle = 0.0f;
    orbitAngle = orbitRadius = 0.0f;
    orbitCentre = Vec2();
    stage = 0;
    arcAngle = 0.0f;
    variant = -1;
    pathDone = 0;
    reaccelerate = 0;
    turnRate = kDefaultTurnRate;
    badgeBlink = 0;
    scoreShown = 0;
    pooled = 0;
    offscreenTime = 0.0f;
    fleeSpeed = hitSpeed = 0.0f;
    hitMultiple = 0;
    reported = 0;
}

// --- paths --------------------------------------------------------------------------------------

float BaseFish::headingToward(const Vec2& from, const Vec2& to)
{
    // The angle is negated so it matches clockwise sprite rotation: from (0,0) to (0,10), atan2
    // gives π/2, the heading is −π/2, and the sprite rotation is −90°.
    return -std::atan2(to.y - from.y, to.x - from.x);
}

void BaseFish::setPath(const Vec2& start, const std::vector<Vec2>& points, float step)
{
    // An empty path is refused and leaves the fish unchanged; stepSteered indexes waypoints and
    // needs at least one.
    if (points.empty()) {
        reef::log("BaseFish::setPath: a path needs a point");
        return;
    }
    startPos = start;
    waypoints = points;
    target = points.front();
    turnStep = step;
    moveMode = kMoveSteered;
    restartPath();
}

void BaseFish::restartPath()
{
    // Restarts at startPos aimed straight at the current target, so no turning is needed at first.
    // Steer counters at 0 let stepSteered turn on its very first update.
    waypointIndex = 0;
    pathPos = startPos;
    direction = unitToward(pathPos, target);
    heading = targetHeading = headingToward(pathPos, target);
    speed = turnSpeed = kStartSpeed;
    steerCounter = steerPeriod = 0;
    placeAndRotate();
}

void BaseFish::setTarget(const Vec2& point)
{
    // Replaces the target without touching waypoints; restartPath also sends the fish back to
    // startPos.
    target = point;
    restartPath();
}

void BaseFish::setStart(float x, float y)
{
    setStart(Vec2(x, y));
}

void BaseFish::setStart(const Vec2& point)
{
    startPos = point;
    restartPath();
}

void BaseFish::setWander()
{
    // Only the mode changes: the current target and speeds stay, and baseSpeed and baseTurnStep
    // take effect at the first arrival.
    moveMode = kMoveWander;
}

Vec2 BaseFish::randomScreenPoint()
{
    // For a non-negative draw and a width of 1280, spanX is 1180 − 99 = 1081, so x runs from 100
    // to 1180.
    const int spanX = static_cast<int>(ScreenSize.width - kScreenInset) - (kScreenInset - 1);
    const int spanY = static_cast<int>(ScreenSize.height - kScreenInset) - (kScreenInset - 1);
    const int x = kScreenInset + GameRandom::next() % spanX;
    const int y = kScreenInset + GameRandom::next() % spanY;
    return Vec2(static_cast<float>(x), static_cast<float>(y));
}

// --- per frame ----------------------------------------------------------------------------------

void BaseFish::update(float dt)
{
    // Red kinds are re-tinted every update; other kinds are reset to white except while frozen.
    if (isTintedRed(kind)) {
        setColor(kRed);
    } else if (moveMode != kMoveFrozen) {
        setColor(reef::Color3B::WHITE);
    }
    if (isSpecialKind(kind)) {
        badgeBlink += 1;
        if (badgeBlink >= kBadgeCycle) {
            badgeBlink = 0;
        }
        if (badgeSprite) {
            badgeSprite->setVisible(badgeBlink >= 1 && badgeBlink <= kBadgeShownUntil);
        }
    }
    // Path, steered and wander modes record themselves in resumeMode, which stepFrozen returns to.
    // The directly-moved modes copy the sprite position into pathPos so hitTest and approach see
    // it.
    switch (moveMode) {
    case kMovePath:
        stepPath(dt);
        resumeMode = kMovePath;
        break;
    case kMoveSteered:
        stepSteered(dt);
        resumeMode = kMoveSteered;
        break;
    case kMoveWander:
        stepWander(dt);
        resumeMode = kMoveWander;
        break;
    case kMoveFrozen:
        stepFrozen();
        break;
    case kMoveBounce:
        stepBounce(dt);
        pathPos = getPosition();
        break;
    case kMoveCarried:
        pathPos = getPosition();
        break;
    case kMoveOrbit:
        stepOrbit();
        pathPos = getPosition();
        break;
    case kMoveArcRoute:
        stepArcRoute(dt);
        pathPos = getPosition();
        break;
    case kMoveStraight:
        stepStraight(dt);
        break;
    case kMoveBraking:
        stepBraking(dt);
        break;
    case kMoveFigure:
        stepFigure();
        pathPos = getPosition();
        break;
    case kMoveBand:
        stepBand(dt);
        pathPos = getPosition();
        break;
    default:
        break;  // starter fish and anything else: no movement
    }
}

void BaseFish::placeAndRotate()
{
    setPosition(pathPos);
    // Headings are stored in radians; the sprite rotation is in degrees.
    setRotation(heading * kRadiansToDegrees);
}

void BaseFish::approach(const Vec2& point, float dt)
{
    // Moves speed·dt toward the point and can overshoot it when the point is less than one step
    // away.
    pathPos = pathPos + unitToward(pathPos, point) * (speed * dt);
}

void BaseFish::stepPath(float dt)
{
    if (pathPos.distance(target) > kArrivalDistance) {
        direction = headingVector(heading);
        // Exact equality is reached through the snap below; only then does the fish swim straight
        // at the target.
        if (heading == targetHeading) {
            approach(target, dt);
        } else {
            // Turns by turnRate per update, not scaled by dt, while drifting along the old heading
            // at turnSpeed; the target heading is then recomputed from the new position.
            heading += heading < targetHeading ? turnRate : -turnRate;
            if (std::fabs(targetHeading - heading) <= kHeadingSnap) {
                heading = targetHeading;
            }
            pathPos = pathPos + direction * (turnSpeed * dt);
            targetHeading = headingToward(pathPos, target);
        }
    } else {
        // Past the last waypoint the target stays the same and remains within 30 points, so the
        // fish stops moving in this mode while waypointIndex keeps counting.
        waypointIndex += 1;
        if (waypointIndex >= 0 && static_cast<size_t>(waypointIndex) < waypoints.size()) {
            target = waypoints[static_cast<size_t>(waypointIndex)];
        }
        targetHeading = headingToward(pathPos, target);
    }
    placeAndRotate();
}

void BaseFish::stepSteered(float dt)
{
    steerCounter += 1;
    const int last = static_cast<int>(waypoints.size()) - 1;
    // Turns by turnStep only every steerPeriod updates and only before the last waypoint; from
    // then on the heading is fixed.
    if (waypointIndex < last && steerCounter >= steerPeriod) {
        const float toward = headingToward(pathPos, target);
        if (heading > toward) {
            heading -= turnStep;
        } else if (heading < toward) {
            heading += turnStep;
        }
        // Snapping within one step keeps the heading from oscillating around the direction toward
        // the target.
        if (std::fabs(heading - toward) <= turnStep) {
            heading = toward;
        }
        steerCounter = 0;
    }
    const Vec2 v = headingVector(heading);
    const float stepLength = speed * dt;
    // A waypoint counts as reached within one step length, e.g. speed 120 at dt 1/30 gives 4
    // points. The fish lands exactly on intermediate waypoints, but passes the last one and keeps
    // swimming on its heading.
    if (pathPos.distance(target) > stepLength || waypointIndex > last) {
        pathPos = pathPos + v * stepLength;
    } else {
        waypointIndex = std::min(waypointIndex + 1, last);
        if (waypointIndex == last) {
            pathPos = pathPos + v * stepLength;
        } else {
            pathPos = target;
        }
        target = waypoints[static_cast<size_t>(waypointIndex)];
    }
    placeAndRotate();
}

void BaseFish::stepWander(float dt)
{
    // wanderTick is shared by every fish, so how often one fish brakes depends on how many others
    // are updating.
    wanderTick += 1;
    const float distance = pathPos.distance(target);
    if (distance > kArrivalDistance) {
        // Within 60 points the fish brakes by 0.8 at most once per 50 shared ticks, and its speed
        // never drops below 1.
        if (distance <= kSlowDownDistance && wanderTick > kWanderBrakeTicks) {
            wanderTick = 0;
            speed *= kWanderBrake;
        }
        if (speed <= kWanderMinSpeed) {
            speed = kWanderMinSpeed;
        }
        if (heading != targetHeading) {
            heading += heading < targetHeading ? turnStep : -turnStep;
            // The snap tolerance here is two turn steps.
            if (std::fabs(targetHeading - heading) <= 2.0f * turnStep) {
                heading = targetHeading;
            }
        }
    } else {
        // On arrival the fish takes the next waypoint, or a random screen point once the waypoints
        // run out. Speed and turn step return to their base values, and the swim direction is
        // fixed toward the new target.
        alignedFrames = 0;
        waypointIndex += 1;
        target = waypointIndex >= 0 && static_cast<size_t>(waypointIndex) < waypoints.size()
                     ? waypoints[static_cast<size_t>(waypointIndex)]
                     : randomScreenPoint();
        targetHeading = headingToward(pathPos, target);
        speed = baseSpeed;
        direction = unitToward(pathPos, target);
        turnStep = baseTurnStep;
    }
    // The fish moves only after its heading has matched for 59 earlier updates, and it moves along
    // direction, not along heading.
    if (heading == targetHeading) {
        const int before = alignedFrames;
        alignedFrames += 1;
        if (before >= kAlignedUpdatesBeforeSwimming) {
            pathPos = pathPos + direction * (speed * dt);
        }
    }
    placeAndRotate();
}

void BaseFish::stepFrozen()
{
    // Counts updates, not seconds.
    freezeFrames += 1.0f;
    if (freezeFrames >= static_cast<float>(kFreezeUpdates)) {
        freezeFrames = 0.0f;
        setColor(reef::Color3B::WHITE);
        moveMode = resumeMode;
    }
}

void BaseFish::stepBounce(float dt)
{
    // The angle is measured from +y, so the velocity is (sin, cos).
    Vec2 v(sinDeg(bounceAngle), cosDeg(bounceAngle));
    Vec2 position = getPosition();
    auto reflect = [&](float line) {
        position.y = line;
        v.y = -v.y;
        // Mirrors the angle so only the y motion flips: 30° becomes 510°, wrapped to 150°, where
        // sin stays 0.5 and cos turns negative.
        bounceAngle = 540.0f - bounceAngle;
        if (bounceAngle > 360.0f) {
            bounceAngle -= 360.0f;
        }
    };
    if (position.y <= bounceBottom) {
        reflect(bounceBottom);
        // The sprite rotation changes only at a bounce.
        setRotation(bounceAngle - 90.0f);
    } else if (position.y >= bounceTop) {
        reflect(bounceTop);
        setRotation(bounceAngle > 180.0f ? -bounceAngle : 180.0f - bounceAngle);
    }
    setPosition(position + v * (speed * dt));
}

void BaseFish::stepOrbit()
{
    const bool turned = ownChairOnFarSide();
    // In the turned view the orbit runs the other way and its angle is offset by 180°.
    orbitAngle += turned ? -kOrbitStep : kOrbitStep;
    setRotation(orbitAngle);
    const float a = orbitAngle - (turned ? 180.0f : 0.0f);
    setPosition(Vec2(orbitCentre.x + orbitRadius * sinDeg(a), orbitCentre.y + orbitRadius * cosDeg(a)));
}

void BaseFish::placeOnArc(float rotation, float cx, float cy, float radius, float degrees)
{
    setRotation(rotation);
    // The angle goes clockwise from +y: 0° puts the fish one radius above the centre, and 90° puts
    // it one radius to the right.
    setPosition(Vec2(cx + radius * sinDeg(degrees), cy + radius * cosDeg(degrees)));
}

void BaseFish::stepArcRoute(float dt)
{
    float& a = arcAngle;
    const float x = getPosition().x;
    // Stage 0 either runs one of variants 5..10 forever, or swims to the target and picks an entry
    // angle. Stages 1..3 follow arcs until an x or angle limit, and stage 4 swims horizontally off
    // screen. Every case returns, so no stage falls through.
    switch (stage) {
    case 0:
        switch (variant) {
        case 5:
            a += 0.7f;
            placeOnArc(a, 0.0f, 720.0f, 580.0f, a);
            return;
        case 6:
            a += 8.0f;
            setRotation(90.0f);
            setPosition(Vec2(640.0f, 720.0f - a));
            return;
        case 7:
            a -= 0.7f;
            placeOnArc(a - 180.0f, 1280.0f, 720.0f, 580.0f, a);
            return;
        case 8:
            a -= 0.7f;
            placeOnArc(a - 450.0f, 0.0f, 0.0f, 580.0f, a - 270.0f);
            return;
        case 9:
            a += 8.0f;
            setRotation(-90.0f);
            setPosition(Vec2(640.0f, a));
            return;
        case 10:
            a += 0.7f;
            placeOnArc(a + 270.0f, 1280.0f, 0.0f, 580.0f, a + 270.0f);
            return;
        default:
            if (pathPos.distance(target) <= kArrivalDistance) {
                stage = 1;
                // Entry angle by variant: 1 gives −35, 2 gives 35, 3 gives 215, and any other
                // gives 144.
                a = variant == 1 ? -35.0f : variant == 2 ? 35.0f : variant == 3 ? 215.0f : 144.0f;
            } else {
                approach(target, dt);
                setPosition(pathPos);
            }
            return;
        }
    case 1:
        switch (variant) {
        case 1:
            if (x >= 950.0f) {
                stage = 2, a = 22.0f;
            } else {
                a += 0.7f;
                placeOnArc(a, 640.0f, 0.0f, 600.0f, a);
            }
            return;
        case 2:
            if (x <= 330.0f) {
                stage = 2, a = -22.0f;
            } else {
                a -= 0.7f;
                placeOnArc(a - 180.0f, 640.0f, 0.0f, 600.0f, a);
            }
            return;
        case 3:
            if (x >= 980.0f) {
                stage = 2, a = 142.0f;
            } else {
                a -= 0.8f;
                placeOnArc(a - 180.0f, 640.0f, 720.0f, 596.0f, a);
            }
            return;
        case 4:
            if (x <= 330.0f) {
                stage = 2, a = 208.0f;
            } else {
                a += 0.7f;
                placeOnArc(a, 640.0f, 720.0f, 596.0f, a);
            }
            return;
        default:
            return;
        }
    case 2:
        switch (variant) {
        case 1:
            if (a > 150.0f) {
                stage = 3, a = 147.0f;
            } else {
                a += 2.6f;
                placeOnArc(a, 890.0f, 360.0f, 160.0f, a);
            }
            return;
        case 2:
            if (a < -150.0f) {
                stage = 3, a = -147.0f;
            } else {
                a -= 2.6f;
                placeOnArc(a - 180.0f, 390.0f, 360.0f, 160.0f, a);
            }
            return;
        case 3:
            if (a < 35.0f) {
                stage = 3, a = 34.0f;
            } else {
                a -= 2.6f;
                placeOnArc(a - 180.0f, 890.0f, 360.0f, 160.0f, a);
            }
            return;
        case 4:
            if (a > 320.0f) {
                stage = 3, a = -35.0f;
            } else {
                a += 2.6f;
                placeOnArc(a, 390.0f, 360.0f, 160.0f, a);
            }
            return;
        default:
            return;
        }
    case 3:
        switch (variant) {
        case 1:
            if (x <= 300.0f) {
                stage = 4;
            } else {
                a += 0.8f;
                placeOnArc(a, 640.0f, 720.0f, 596.0f, a);
            }
            return;
        case 2:
            if (x >= 960.0f) {
                stage = 4;
            } else {
                a -= 0.8f;
                placeOnArc(a - 180.0f, 640.0f, 720.0f, 596.0f, a);
            }
            return;
        case 3:
            if (x <= 330.0f) {
                stage = 4;
            } else {
                a -= 0.7f;
                placeOnArc(a - 180.0f, 640.0f, 0.0f, 600.0f, a);
            }
            return;
        case 4:
            if (x >= 980.0f) {
                stage = 4;
            } else {
                a += 0.7f;
                placeOnArc(a, 640.0f, 0.0f, 600.0f, a);
            }
            return;
        default:
            return;
        }
    case 4: {
        // Variants 1 and 3 exit toward x −200 facing left; others exit toward x 1480. The current
        // y is kept.
        const bool left = variant == 1 || variant == 3;
        approach(Vec2(left ? -200.0f : 1480.0f, getPosition().y), dt);
        setRotation(left ? -180.0f : 0.0f);
        setPosition(pathPos);
        return;
    }
    default:
        return;
    }
}

void BaseFish::stepStraight(float dt)
{
    // The heading never changes, so the fish swims in a straight line.
    direction = headingVector(heading);
    pathPos = pathPos + direction * (speed * dt);
    placeAndRotate();
}

void BaseFish::stepBraking(float dt)
{
    // Only kind 3 changes speed. Once 900 points from anchor it loses 2 per update, e.g. 200 to 0
    // in 100 updates; then reaccelerate latches and it gains 2 per update back to 200.
    if (kind == 3) {
        if (reaccelerate) {
            if (speed < kBrakingTopSpeed) {
                speed += kBrakingStep;
            }
        } else if (anchor.distance(pathPos) >= kBrakingDistance) {
            speed -= kBrakingStep;
            if (speed <= 0.0f) {
                speed = 0.0f;
                reaccelerate = 1;
            }
        }
    }
    stepPath(dt);
}

void BaseFish::stepFigure()
{
    float& a = arcAngle;
    // Variant 0 runs stages 4, 0, 3, 5 and then finishes; variant 1 runs 5, 2, 1, 4 and then
    // finishes. A stage whose limit belongs to the other variant keeps circling. Big arcs (radius
    // 300) advance 1° per update, small ones (130) advance 2°.
    switch (stage) {
    case 0:
        a -= 1.0f;
        placeOnArc(a - 180.0f, 390.0f, 580.0f, 300.0f, a);
        if (a <= -233.0f && variant == 0) {
            stage = 3, a = 307.0f;
        }
        return;
    case 1:
        a -= 1.0f;
        placeOnArc(a - 180.0f, 410.0f, 220.0f, 300.0f, a);
        if (a <= -428.0f && variant == 1) {
            stage = 4, a = 114.0f;
        }
        return;
    case 2:
        a += 1.0f;
        placeOnArc(a, 890.0f, 580.0f, 300.0f, a);
        if (a >= 233.0f && variant == 1) {
            stage = 1, a = -308.0f;
        }
        return;
    case 3:
        a += 1.0f;
        placeOnArc(a, 870.0f, 220.0f, 300.0f, a);
        if (a >= 428.0f && variant == 0) {
            stage = 5, a = -111.0f;
        }
        return;
    case 4:
        a += 2.0f;
        placeOnArc(a, 10.0f, 380.0f, 130.0f, a);
        if (a >= 64.0f && variant == 0) {
            stage = 0, a = -118.0f;
        } else if (a >= 270.0f && variant == 1) {
            // pathDone reports the finish, and the default case then stops all movement.
            stage = kFigureFinished, pathDone = 1;
        }
        return;
    case 5:
        a -= 2.0f;
        placeOnArc(a - 180.0f, 1270.0f, 380.0f, 130.0f, a);
        if (a <= -64.0f && variant == 1) {
            stage = 2, a = 118.0f;
        } else if (a <= -270.0f && variant == 0) {
            stage = kFigureFinished, pathDone = 1;
        }
        return;
    default:
        return;
    }
}

void BaseFish::stepBand(float dt)
{
    // The band drops by 58 in the turned view: a screen height of 720 gives y 258..520, or
    // 200..462 when turned.
    const float o = ownChairOnFarSide() ? kRailHeight : 0.0f;
    const float low = kBandLow - o;
    const float high = ScreenSize.height - kBandTopGap - o;
    const float r = getRotation();
    // The direction comes from the clockwise rotation in degrees, hence the negated angle.
    Vec2 v(cosDeg(-r), sinDeg(-r));
    Vec2 position = getPosition();
    if (position.y <= low || position.y >= high) {
        // The fish is clamped to the limit, its vertical motion is reflected, and its rotation is
        // mirrored to match.
        position.y = position.y <= low ? low : high;
        v.y = -v.y;
        setRotation(-r);
    }
    setPosition(position + v * (speed * dt));
}

// --- hits and screen ----------------------------------------------------------------------------

bool BaseFish::hitTest(const Vec2& point, float extra)
{
    // A fish with no hit circles is never hit.
    if (hitCount <= 0) {
        return false;
    }
    // hitCentres keeps the most recently computed centres; it grows but never shrinks.
    if (hitCentres.size() < static_cast<size_t>(hitCount)) {
        hitCentres.resize(static_cast<size_t>(hitCount));
    }
    const Vec2 u = headingVector(heading);
    for (int i = 0; i < hitCount; ++i) {
        // Centres are spread along the heading, two radii apart: with hitCount 3 the offsets are
        // +2r, 0 and −2r.
        Vec2 centre = pathPos + u * (static_cast<float>(hitCount - 2 * i - 1) * hitRadius);
        if (kind == 9) {
            centre = centre + u * kKind9HitShift;
        }
        hitCentres[static_cast<size_t>(i)] = centre;
        // Returns on the first hit, so later entries keep their values from an earlier call.
        if (centre.distance(point) <= hitRadius + extra) {
            return true;
        }
    }
    return false;
}

bool BaseFish::isOnScreen(const reef::Node* node) const
{
    if (!node) {
        return false;
    }
    // With a screen width of 1280 and a node width of 100, x must lie in (−50, 1330); kind 17
    // widens this by 50 on every side.
    const float m = kind == 17 ? kKind17Margin : 0.0f;
    const Vec2& p = node->getPosition();
    const reef::Size& size = node->getContentSize();
    const float halfW = size.width / 2.0f, halfH = size.height / 2.0f;
    return -(m + halfW) < p.x && p.x < ScreenSize.width + halfW + m && -(m + halfH) < p.y &&
           p.y < ScreenSize.height + halfH + m;
}

void BaseFish::playHit(int hitKind)
{
    // The injured action is replayed only after its previous run has finished, so repeated hits
    // don't restart it.
    if (isSpecialKind(hitKind) && injuredAction && injuredAction->isDone()) {
        runAction(injuredAction);
    }
}

// --- death --------------------------------------------------------------------------------------

void BaseFish::die(int deathKind)
{
    // Only the first call acts; calls made while dying or dead return at once.
    if (lifeState != kAlive) {
        return;
    }
    lifeState = kDying;
    stopAllActions();
    if (isSpecialKind(kind)) {
        dropSpecialChildren();
    } else if (reef::Animation* death = namedAnimation(numbered("fishDie", deathAnimationNumber(deathKind)))) {
        runAction(reef::RepeatForever::create(reef::Animate::create(death)));
    }
    // Any stopAllActions before the delay ends, such as removeNow, cancels onDieEnd.
    runAction(reef::Sequence::create(reef::DelayTime::create(kDeathSeconds),
                                     reef::CallFunc::create([this] { onDieEnd(); }), nullptr));
}

void BaseFish::onDieEnd()
{
    stopAllActions();
    setVisible(false);
    // pooled is set here and cleared by initWithKind and resetState.
    pooled = 1;
    lifeState = kDead;
}

void BaseFish::removeNow()
{
    // Unlike die, this plays no death animation and leaves lifeState unchanged.
    stopAllActions();
    removeFromParent();
}

void BaseFish::showScore(int scoreKind, int score, float rotation, reef::Node* parent)
{
    // scoreShown is set even when there is no parent and no label is shown.
    scoreShown = 1;
    if (!parent) {
        return;
    }
    auto* label = reef::LabelAtlas::create(std::to_string(score), std::string(kAssetPrefix) + "number/fishScoreNum.start",
                                           static_cast<int>(kScoreCellWidth), static_cast<int>(kScoreCellHeight), '0');
    if (!label) {
        reef::log("BaseFish::showScore: no digit map number/fishScoreNum.start");
        return;
    }
    // The label grows from nothing to its size over 0.25 s, holds for 0.25 s, then removes itself.
    label->setScale(0.0f);
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    Vec2 position = getPosition();
    // In the turned view the position is mirrored vertically, e.g. y 100 becomes 620 at a height
    // of 720, and the label is turned 180°.
    if (ownChairOnFarSide()) {
        position.y = ScreenSize.height - position.y;
        rotation -= 180.0f;
    }
    label->setRotation(rotation);
    label->setPosition(position);
    parent->addChild(label, kScoreZOrder);
    const float grown = scoreKind < kSmallScoreKinds ? kSmallScoreScale : 1.0f;
    label->runAction(reef::Sequence::create(reef::ScaleTo::create(kScorePopSeconds, grown),
                                            reef::DelayTime::create(kScorePopSeconds),
                                            reef::CallFuncN::create([](reef::Node* n) { n->removeFromParent(); }),
                                            nullptr));
}

int BaseFish::deathSoundIndex(int fishKind, int fishMultiple)
{
    constexpr int kBatSound = 8, kBlastSound = 1, kSunflowerSound = 16;
    constexpr int kVoiceMultiple = 100;
    // Checked in this order: kinds 9 and 12, kind 15, special kinds, kind 22, then a multiple of
    // 100 or more. Anything else gives −1 and plays no sound.
    if (fishKind == 9 || fishKind == 12) {
        return kBatSound;
    }
    if (fishKind == 15) {
        girlVoice = girlVoice > kGirlVoiceLast ? kGirlVoiceFirst : girlVoice + 1;
        return girlVoice;
    }
    if (isSpecialKind(fishKind)) {
        return kBlastSound;
    }
    if (fishKind == 22) {
        return kSunflowerSound;
    }
    if (fishMultiple >= kVoiceMultiple) {
        manVoice = manVoice > kManVoiceLast ? kManVoiceFirst : manVoice + 1;
        return manVoice;
    }
    return -1;
}

void BaseFish::resetSharedCounters()
{
    // Restores the file-level state shared by every fish.
    wanderTick = 0;
    girlVoice = kGirlVoiceFirst;
    manVoice = kManVoiceFirst;
}

void BaseFish::playDeathSound()
{
    const int index = deathSoundIndex(kind, multiple);
    // The range check skips −1 and any index outside the effect table.
    if (index >= 0 && index < kEffectFileCount) {
        audio::SimpleAudioEngine::getInstance()->playEffect(kEffectFiles[index].c_str(), false, 1.0f, 0.0f, 1.0f);
    }
}
