// One fish of the fish scene: its look by kind, its twelve movement modes, its hit circles, its
// on-screen test, its death and reuse, its score pop and its death voice. It decides nothing about
// the game; the fish manager creates, places and steps it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "2d/Sprite.h"
#include "base/Types.h"
#include "math/Vec2.h"

namespace reef {
class Action;
class Node;
}  // namespace reef

class BaseFish : public reef::Sprite {
public:
    // Movement modes.
    enum MoveMode {
        kMovePath = 0,
        kMoveSteered = 1,
        kMoveWander = 2,
        kMoveFrozen = 3,
        kMoveBounce = 4,
        kMoveCarried = 5,
        kMoveOrbit = 6,
        kMoveArcRoute = 7,
        kMoveStraight = 8,
        kMoveBraking = 9,
        kMoveFigure = 10,
        kMoveBand = 11,
    };
    enum LifeState { kAlive = 0, kDying = 1, kDead = 2 };

    static constexpr int kFreezeUpdates = 200;
    static constexpr float kRadiansToDegrees = 57.29578f;
    static constexpr float kStartSpeed = 80.0f;  // points per second of a fresh path
    static constexpr float kDefaultTurnRate = 0.005f;
    static constexpr float kDeathSeconds = 0.5f;
    static constexpr int kFigureFinished = -2;  // `stage` of a figure route that has ended

    // A fish of `kind` on its creation frame; null when that frame is missing.
    static BaseFish* create(int kind);
    // A bonus game's starter fish, codes 33..36; null when its frame is missing.
    static BaseFish* createStarter(int code);
    // A plain fish for the manager's pool, set up later with initWithKind.
    static BaseFish* createPooled();

    ~BaseFish() override;

    // The look of `kind`, then resetState; also how a pooled fish is reused.
    bool initWithKind(int kind);
    bool initStarter(int code);
    void resetState();

    void update(float dt) override;

    void setPath(const reef::Vec2& start, const std::vector<reef::Vec2>& points, float step);
    void restartPath();
    void setTarget(const reef::Vec2& point);
    void setStart(float x, float y);
    void setStart(const reef::Vec2& point);
    void setWander();

    // True when `point` lies within a hit circle grown by `extra`.
    bool hitTest(const reef::Vec2& point, float extra);
    // Whether `node` (the fish itself, or another node) is on the screen, with this fish's margin.
    bool isOnScreen(const reef::Node* node) const;

    void playHit(int hitKind);
    void die(int deathKind);
    void onDieEnd();
    void removeNow();
    void showScore(int scoreKind, int score, float rotation, reef::Node* parent);
    void playDeathSound();

    // A point 100 points or more inside the screen's edges, from the game's random source.
    static reef::Vec2 randomScreenPoint();
    // The effect index (into the game's effect list) of a fish's death voice, advancing the shared
    // voice counters; -1 for no sound.
    static int deathSoundIndex(int kind, int multiple);
    static void resetSharedCounters();
    // Angle toward `to` from `from`, in the fish's heading convention.
    static float headingToward(const reef::Vec2& from, const reef::Vec2& to);

    // Frame and animation numbers of a kind (see the look table): the creation frame, the frame
    // after setup and the swim animation (-1 none); and the death animation number.
    static int creationFrameNumber(int kind);
    static int setupFrameNumber(int kind);
    static int swimAnimationNumber(int kind);
    static int deathAnimationNumber(int kind);
    static bool isTintedRed(int kind);
    static bool isSpecialKind(int kind) { return kind >= 17 && kind <= 21; }

    // --- state (plain members, read and written by the manager and the scene) -----------------
    int kind = 0;
    int multiple = 0;
    int fishId = 0;
    int lifeState = kAlive;
    float hitRadius = 0.0f;
    int hitCount = 0;
    std::vector<reef::Vec2> hitCentres;
    reef::Vec2 pathPos;
    reef::Vec2 target;
    reef::Vec2 direction;
    float heading = 0.0f;
    float targetHeading = 0.0f;
    float turnSpeed = 0.0f;
    float speed = 0.0f;
    float baseSpeed = 0.0f;
    float baseTurnStep = 0.0f;
    reef::Vec2 startPos;
    int moveMode = kMovePath;
    int resumeMode = kMovePath;
    int waypointIndex = 0;
    std::vector<reef::Vec2> waypoints;
    float turnStep = 0.0f;
    int steerCounter = 0;
    int steerPeriod = 0;
    int alignedFrames = 0;
    float freezeFrames = 0.0f;
    float bounceTop = 0.0f;
    float bounceBottom = 0.0f;
    float bounceAngle = 0.0f;
    float orbitAngle = 0.0f;
    reef::Vec2 orbitCentre;
    float orbitRadius = 0.0f;
    int stage = 0;
    float arcAngle = 0.0f;
    int variant = -1;
    int pathDone = 0;
    reef::Vec2 anchor;
    uint8_t reaccelerate = 0;
    float turnRate = kDefaultTurnRate;
    int badgeBlink = 0;
    uint8_t scoreShown = 0;
    uint8_t pooled = 0;
    float offscreenTime = 0.0f;
    float fleeSpeed = 0.0f;
    float hitSpeed = 0.0f;
    int hitMultiple = 0;
    uint8_t reported = 0;
    reef::Sprite* fireSprite = nullptr;
    reef::Sprite* radianceSprite = nullptr;
    reef::Sprite* badgeSprite = nullptr;
    reef::Action* injuredAction = nullptr;

private:
    // The steps of the movement modes.
    void stepPath(float dt);
    void stepSteered(float dt);
    void stepWander(float dt);
    void stepFrozen();
    void stepBounce(float dt);
    void stepOrbit();
    void stepArcRoute(float dt);
    void stepStraight(float dt);
    void stepBraking(float dt);
    void stepFigure();
    void stepBand(float dt);
    void placeAndRotate();
    // Moves `pathPos` toward `point` by speed x dt.
    void approach(const reef::Vec2& point, float dt);
    void placeOnArc(float rotation, float cx, float cy, float radius, float degrees);

    void setupSpecialChildren();
    void dropSpecialChildren();
    void runSwimAnimation(int number);
    void setInjuredAction(reef::Action* action);
};
