// One bonus game beside a chair's cannon: a free game that only shows a banner, or an item game
// (crabs, starfish, shells, jellyfish) whose item fish the player shoots. Each plays an intro, runs
// its items and marks itself finished by its own rules on the game clock; the scene pays its total.
#pragma once

#include <cstdint>
#include <new>

#include "2d/Layer.h"
#include "base/Macros.h"
#include "base/Vector.h"
#include "game/BaseFish.h"
#include "math/Vec2.h"

namespace reef {
class Sprite;
}

class CSmallGame : public reef::Layer {
public:
    enum Type { kFreeGame = 0, kCrabs = 1, kStarfish = 2, kShells = 3, kJellyfish = 4, kTypeCount = 5 };
    // An item's lifeState here: in play, gone (caught, off the screen or retired), waiting to appear.
    static constexpr int kItemInPlay = 0;
    static constexpr int kItemGone = 1;
    static constexpr int kItemWaiting = 2;
    // Most items a game takes (the start message's arrays), and most jellyfish laid out.
    static constexpr int kMaxItems = 20;
    static constexpr int kMaxJellyfish = 10;
    // Intro lengths in game-clock milliseconds; "at least" for types 0, 3 and 4, "more than" for 1, 2.
    static constexpr int64_t kFreeIntroMs = 3330;
    static constexpr int64_t kCrabIntroMs = 3500;
    static constexpr int64_t kStarfishIntroMs = 3330;
    static constexpr int64_t kShellIntroMs = 5001;
    static constexpr int64_t kJellyfishIntroMs = 6001;
    // A crab appears every time more than this has passed since the last one.
    static constexpr int64_t kCrabRevealMs = 2659;
    // Starfish and shell games end by themselves at this age.
    static constexpr int64_t kTimedEndMs = 33331;
    // Jellyfish still in play at this age are retired; the game ends 200 frames after the last one.
    static constexpr int64_t kJellyfishRetireMs = 150000;
    static constexpr int kJellyfishDoneFrames = 200;
    // Crabs circle the cannon at this many degrees per second.
    static constexpr float kCrabDegreesPerSecond = 12.0f;
    static constexpr float kCircleRadius = 200.0f;

    REEF_CREATE_FUNC(CSmallGame)
    ~CSmallGame() override;

    bool init() override;
    // Builds the game; false (and nothing built) for a type outside 0..4. The count is clamped to
    // 0..20 and the jellyfish game lays out at most 10 items; `ids` and `multiples` hold `count`.
    bool setup(int type, const reef::Vec2& center, int angle, int chair, int count, const int32_t* ids, int itemKind,
               const int32_t* multiples);
    void update(float dt) override;
    // Every item visible and in play.
    void revealItems();
    // The score pop-up over a caught item, in `parent` at z-order 1.
    void showItemScore(const reef::Vec2& position, int amount, float rotation, reef::Node* parent);
    void removeNode(reef::Node* node);

    // Picture slots.
    enum Picture { kIntroPicture = 0, kTitlePicture = 1, kSignPicture = 2, kSecondSignPicture = 3, kPictureSlots = 4 };

    int m_type = -1;
    reef::Vector<BaseFish*> m_items;
    reef::Vec2 m_center;
    bool m_bFinished = false;
    int32_t m_totalScore = 0;
    int m_chair = 0;
    int m_nextItem = 0;
    int m_doneFrames = 0;
    reef::Sprite* m_pictures[kPictureSlots] = {};
    int m_angle = 0;
    int64_t m_now = 0;
    int64_t m_startTime = 0;
    int64_t m_lastReveal = 0;
    bool m_bIntro = true;
    int64_t m_elapsed = 0;
    int m_hitChair = -1;

private:
    // The point d above the centre as this game's view shows it (below for a turned game).
    reef::Vec2 above(float d) const;
    reef::Vec2 onCircle(float degrees) const;
    reef::Sprite* addPicture(Picture slot, const char* frameName, const reef::Vec2& at);
    BaseFish* addItem(int itemKind, int32_t id, int32_t multiple);
    void endIntro();
    void runCrabs(float dt);
    void runStarfish();
    void runShells();
    void runJellyfish();
    bool anyItemInPlay() const;
    void removePicture(Picture slot);
};
