/*
 * Runs one round of a bonus game (free game, crabs, starfish, shells or jellyfish) as a layer
 * centred on a given point, turned when the angle is non-zero. setup lays out per-type pictures in
 * the m_pictures slots and prize items in m_items, each with a lifeState of waiting, in play or
 * gone, then schedules update. update reads GameClock in milliseconds, ends the intro once the
 * type's intro time has passed, then runs that type's step, which sets m_bFinished for other code
 * to read. showItemScore pops a score label onto a given parent.
 */
#include "game/CSmallGame.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/ActionMove.h"
#include "2d/Animate.h"
#include "2d/Animation.h"
#include "2d/LabelAtlas.h"
#include "2d/ScaleTo.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "audio/SimpleAudioEngine.h"
#include "base/Log.h"
#include "game/FishGameGlobals.h"
#include "game/GameClock.h"
#include "handle/GameAssetConstants.h"

using reef::Vec2;

namespace {

constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;
constexpr int kTurnedAngle = 180;
constexpr float kIntroAbove = 200.0f;
constexpr float kTitleBelow = 100.0f;
constexpr float kFreeSignAbove = 120.0f;
constexpr float kTitleMoveSeconds = 1.0f;
constexpr float kTitleWaitSeconds = 2.0f;
constexpr float kCrabIntroFrameSeconds = 0.2f;
constexpr float kRunFrameSeconds = 0.1f;
constexpr float kStarfishBlinkSeconds = 0.05f;
constexpr float kCrabStartAngle = 288.0f;
constexpr float kTurnedCrabStartOffset = 72.0f;
constexpr float kStarfishStep = 24.0f;
constexpr float kStarfishFirstAngle = 310.0f;
constexpr float kTurnedStarfishFirstAngle = 50.0f;
constexpr float kSignAngle = 288.0f;
constexpr float kTurnedSecondSignAngle = 72.0f;
constexpr float kShellSpacing = 120.0f;
constexpr float kJellyfishDrift = 300.0f;
constexpr float kJellyfishDriftSeconds = 120.0f;
constexpr int kItemZOrder = -1;
constexpr int kScoreZOrder = 1;
constexpr float kScoreScale = 0.8f;
constexpr float kScoreGrowSeconds = 0.5f;
constexpr float kScoreHoldSeconds = 1.0f;
constexpr int kScoreCellWidth = 38;
constexpr int kScoreCellHeight = 48;
constexpr int kSmallGameSound = 15;  // "effect/SmallGame.mp3" in the effect list

// Per jellyfish: angle offset in degrees and distance from the centre.
constexpr float kJellyfishLayout[CSmallGame::kMaxJellyfish][2] = {
    {370, 198}, {360, 192}, {356, 188}, {366, 184}, {363, 178},
    {356, 166}, {372, 170}, {366, 150}, {356, 154}, {361, 160},
};

// A numbered frame sequence: the frames `prefix` + n + `suffix` for n from `first` to `last`.
struct FrameRun {
    const char* prefix;
    int first;
    int last;
    const char* suffix;
};

// Frames missing from the cache are skipped, and nullptr comes back when none are found;
// {"CrabsReady", 0, 4, ".png"} asks for CrabsReady0.png through CrabsReady4.png, five frames.
reef::Animation* framesAnimation(const FrameRun& run, float delay)
{
    reef::Vector<reef::SpriteFrame*> frames;
    for (int i = run.first; i <= run.last; ++i) {
        const std::string name = run.prefix + std::to_string(i) + run.suffix;
        if (auto* frame = reef::SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
            frames.pushBack(frame);
        }
    }
    return frames.empty() ? nullptr : reef::Animation::createWithSpriteFrames(frames, delay);
}

// Plays the frames once and then removes the picture.
void playOnceAndRemove(reef::Sprite* picture, const FrameRun& run, float delay)
{
    reef::Animation* animation = framesAnimation(run, delay);
    // A missing sprite or an empty frame run leaves nothing to play, and any sprite stays as it
    // is.
    if (picture == nullptr || animation == nullptr) {
        return;
    }
    // The closing callback removes the sprite from its parent once the last frame has shown.
    picture->runAction(reef::Sequence::create(reef::Animate::create(animation),
                                              reef::CallFuncN::create([](reef::Node* n) { n->removeFromParent(); }),
                                              nullptr));
}

}  // namespace

CSmallGame::~CSmallGame()
{
    // Each item is detached from its parent before the list is emptied.
    for (BaseFish* item : m_items) {
        item->removeFromParent();
    }
    m_items.clear();
}

bool CSmallGame::init()
{
    if (!reef::Layer::init()) {
        return false;
    }
    // -1 lies outside every game type, so update does nothing for it until setup stores a real
    // one.
    m_type = -1;
    m_bFinished = false;
    m_totalScore = 0;
    m_bIntro = true;
    m_hitChair = -1;
    return true;
}

Vec2 CSmallGame::above(float d) const
{
    // Moves d along y: an unturned layout adds d, and any non-zero angle subtracts it; a negative
    // d, as for the titles, goes the opposite way.
    return Vec2(m_center.x, m_angle == 0 ? m_center.y + d : m_center.y - d);
}

Vec2 CSmallGame::onCircle(float degrees) const
{
    // Degrees count clockwise from straight up, since x takes the sine and y the cosine: 0 gives
    // (cx, cy + R) and 90 gives (cx + R, cy).
    const float radians = degrees * kDegreesToRadians;
    return Vec2(m_center.x + kCircleRadius * std::sin(radians), m_center.y + kCircleRadius * std::cos(radians));
}

reef::Sprite* CSmallGame::addPicture(Picture slot, const char* frameName, const Vec2& at)
{
    reef::Sprite* picture = reef::Sprite::createWithSpriteFrameName(frameName);
    if (picture == nullptr) {
        reef::log("CSmallGame: no frame %s", frameName);
        // The slot is left unchanged, and callers null-check the result.
        return nullptr;
    }
    picture->setPosition(at);
    // Pictures take the layout's angle, so a 180-degree layout draws them upside down.
    picture->setRotation(static_cast<float>(m_angle));
    addChild(picture, 0);
    m_pictures[slot] = picture;
    return picture;
}

BaseFish* CSmallGame::addItem(int itemKind, int32_t id, int32_t multiple)
{
    BaseFish* item = BaseFish::createStarter(itemKind);
    if (item == nullptr) {
        return nullptr;
    }
    item->fishId = id;
    item->multiple = multiple;
    item->setRotation(static_cast<float>(m_angle));
    // z -1 keeps items behind the pictures, which are added at z 0.
    addChild(item, kItemZOrder);
    m_items.pushBack(item);
    return item;
}

bool CSmallGame::setup(int type, const Vec2& center, int angle, int chair, int count, const int32_t* ids,
                       int itemKind, const int32_t* multiples)
{
    // Accepted types are the contiguous range from kFreeGame up to, but not including, kTypeCount.
    if (type < kFreeGame || type >= kTypeCount) {
        reef::log("CSmallGame: type %d is no bonus game", type);
        return false;
    }
    // Missing arrays force zero items so the loops never read them; otherwise count is held to
    // 0..kMaxItems.
    count = (ids == nullptr || multiples == nullptr) ? 0 : std::clamp(count, 0, kMaxItems);
    m_type = type;
    m_center = center;
    m_angle = angle;
    m_chair = chair;
    m_hitChair = chair;
    // Any non-zero angle counts as turned for the layouts, while runCrabs reverses direction only
    // for exactly 180.
    const bool turned = m_angle != 0;

    switch (type) {
    case kFreeGame:
        addPicture(kIntroPicture, "FreeGameReady0.png", above(kIntroAbove));
        addPicture(kTitlePicture, "FreeGameReady1.png", above(kIntroAbove));
        addPicture(kSignPicture, "FreeGameReady2.png", above(kFreeSignAbove));
        // The free game has no items, whatever count was passed.
        count = 0;
        break;
    case kCrabs: {
        playOnceAndRemove(addPicture(kIntroPicture, "CrabsReady0.png", above(kIntroAbove)), {"CrabsReady", 0, 4, ".png"},
                          kCrabIntroFrameSeconds);
        if (reef::Sprite* title = addPicture(kTitlePicture, "CrabsTitle.png", above(-kTitleBelow))) {
            title->runAction(reef::MoveTo::create(kTitleMoveSeconds, above(kIntroAbove)));
        }
        // Unturned crabs start at 288 degrees; turned ones start at the angle plus 72, so 180
        // gives 252.
        const float start = turned ? static_cast<float>(m_angle) + kTurnedCrabStartOffset : kCrabStartAngle;
        if (reef::Sprite* sign = addPicture(kSignPicture, "SmallGameSign0.png", onCircle(start))) {
            sign->setVisible(false);
        }
        for (int i = 0; i < count; ++i) {
            if (BaseFish* item = addItem(itemKind, ids[i], multiples[i])) {
                item->orbitAngle = start;
                item->setRotation(start);
                item->setPosition(onCircle(start));
                item->setVisible(false);
                // All crabs wait hidden at the same start point; runCrabs releases them one at a
                // time.
                item->lifeState = kItemWaiting;
            }
        }
        break;
    }
    case kStarfish: {
        addPicture(kIntroPicture, "StarFishReady (1).png", above(kIntroAbove));
        reef::Sprite* blink = addPicture(kTitlePicture, "StarFishReady (2).png", above(kIntroAbove));
        addPicture(kSignPicture, "StarFishReady (4).png", above(kIntroAbove));
        // The title blinks between frames 2 and 3, playing forward then backward, forever.
        if (reef::Animation* frames = framesAnimation({"StarFishReady (", 2, 3, ").png"}, kStarfishBlinkSeconds)) {
            if (blink != nullptr) {
                auto* forward = reef::Animate::create(frames);
                blink->runAction(
                    reef::RepeatForever::create(reef::Sequence::create(forward, forward->reverse(), nullptr)));
            }
        }
        for (int j = 0; j < count; ++j) {
            if (BaseFish* item = addItem(itemKind, ids[j], multiples[j])) {
                // Starfish are spaced 24 degrees apart: unturned at 310, 334, 358 and 382 (that
                // is, 22); at angle 180 at 230, 206, 182 and so on, going the other way.
                const float b = static_cast<float>(m_angle) +
                                (turned ? kTurnedStarfishFirstAngle - kStarfishStep * static_cast<float>(j)
                                        : kStarfishFirstAngle + kStarfishStep * static_cast<float>(j));
                item->setPosition(onCircle(b));
                // Starfish start fully transparent yet already in play; runStarfish's timed end
                // looks for any still at opacity 0.
                item->setOpacity(0);
                item->lifeState = kItemInPlay;
            }
        }
        // Unturned, the sign sits at 288 degrees; at angle 180 it sits at 72 + 180 = 252.
        const float signAngle = (turned ? kTurnedSecondSignAngle : kSignAngle) + static_cast<float>(m_angle);
        if (reef::Sprite* sign = addPicture(kSecondSignPicture, "SmallGameSign2.png", onCircle(signAngle))) {
            sign->setVisible(false);
        }
        break;
    }
    case kShells: {
        playOnceAndRemove(addPicture(kIntroPicture, "ShellsReady_1.png", above(kIntroAbove)), {"ShellsReady_", 1, 19, ".png"},
                          kRunFrameSeconds);
        for (int j = 0; j < count; ++j) {
            if (BaseFish* item = addItem(itemKind, ids[j], multiples[j])) {
                const float step = kShellSpacing * static_cast<float>(j);
                // Shells form a row 120 points apart, 200 above the centre: unturned, shell 0 sits
                // at cx - 120, shell 1 at cx and shell 2 at cx + 120; turned, the row runs right
                // to left, 200 below.
                item->setPosition(turned ? Vec2(m_center.x + kShellSpacing - step, m_center.y - kIntroAbove)
                                         : Vec2(m_center.x - kShellSpacing + step, m_center.y + kIntroAbove));
                item->setVisible(false);
                // Shells stay hidden and gone through the intro; endIntro's revealItems puts every
                // one in play at once.
                item->lifeState = kItemGone;
            }
        }
        if (reef::Sprite* title = addPicture(kTitlePicture, "ShellsTitle.png", above(-kTitleBelow))) {
            title->runAction(reef::Sequence::create(reef::DelayTime::create(kTitleWaitSeconds),
                                                    reef::MoveTo::create(kTitleMoveSeconds, above(kIntroAbove)),
                                                    nullptr));
        }
        if (reef::Sprite* sign =
                addPicture(kSignPicture, "SmallGameSign3.png", onCircle(static_cast<float>(m_angle) + kSignAngle))) {
            sign->setVisible(false);
        }
        break;
    }
    case kJellyfish: {
        playOnceAndRemove(addPicture(kIntroPicture, "JellyFishReady_1.png", above(kIntroAbove)),
                          {"JellyFishReady_", 1, 7, ".png"}, kRunFrameSeconds);
        if (reef::Sprite* title = addPicture(kTitlePicture, "JellyFishTitle.png", above(-kTitleBelow))) {
            title->runAction(reef::Sequence::create(reef::DelayTime::create(kTitleWaitSeconds),
                                                    reef::MoveTo::create(kTitleMoveSeconds, above(kIntroAbove)),
                                                    nullptr));
        }
        if (reef::Sprite* sign =
                addPicture(kSignPicture, "SmallGameSign4.png", onCircle(static_cast<float>(m_angle) + kSignAngle))) {
            sign->setVisible(false);
        }
        // There is one layout row per jellyfish, so extra items are dropped.
        count = std::min(count, kMaxJellyfish);
        for (int j = 0; j < count; ++j) {
            if (BaseFish* item = addItem(itemKind, ids[j], multiples[j])) {
                const float radians = (kJellyfishLayout[j][0] + static_cast<float>(m_angle)) * kDegreesToRadians;
                const float r = kJellyfishLayout[j][1];
                // Row 0 at angle 0: 370 degrees acts as 10, so with r = 198 the jellyfish sits
                // about 34 right of and 195 above the centre.
                item->setPosition(Vec2(m_center.x + r * std::sin(radians), m_center.y + r * std::cos(radians)));
                item->runAction(
                    reef::MoveBy::create(kJellyfishDriftSeconds, Vec2(0.0f, turned ? kJellyfishDrift : -kJellyfishDrift)));
                item->setVisible(false);
                item->lifeState = kItemInPlay;
            }
        }
        break;
    }
    default:
        break;
    }

    // m_lastReveal starts at now, so the first crab release waits a full kCrabRevealMs.
    scheduleUpdate();
    m_now = GameClock::nowMs();
    m_startTime = m_now;
    m_lastReveal = m_now;
    if (auto* audio = audio::SimpleAudioEngine::getInstance()) {
        audio->playEffect(kEffectFiles[kSmallGameSound].c_str(), false, 1.0f, 0.0f, 1.0f);
    }
    return true;
}

void CSmallGame::removePicture(Picture slot)
{
    // The picture's actions are stopped before it is removed, and the slot is nulled, so a second
    // call for the same slot does nothing.
    if (m_pictures[slot] != nullptr) {
        m_pictures[slot]->stopAllActions();
        m_pictures[slot]->removeFromParent();
        m_pictures[slot] = nullptr;
    }
}

void CSmallGame::endIntro()
{
    // Cleared first, so update runs the type's step from this frame on.
    m_bIntro = false;
    switch (m_type) {
    // The free game drops all its pictures and has no step of its own.
    case kFreeGame:
        removePicture(kIntroPicture);
        removePicture(kTitlePicture);
        removePicture(kSignPicture);
        break;
    // Starfish swap the intro pictures for the second sign; their items are already in play.
    case kStarfish:
        removePicture(kIntroPicture);
        removePicture(kTitlePicture);
        removePicture(kSignPicture);
        if (m_pictures[kSecondSignPicture] != nullptr) {
            m_pictures[kSecondSignPicture]->setVisible(true);
        }
        break;
    // Crabs, shells and jellyfish drop only the title and show the sign; crab items stay hidden
    // for runCrabs to release.
    default:
        removePicture(kTitlePicture);
        if (m_pictures[kSignPicture] != nullptr) {
            m_pictures[kSignPicture]->setVisible(true);
        }
        if (m_type == kShells) {
            revealItems();
        } else if (m_type == kJellyfish) {
            for (BaseFish* item : m_items) {
                if (item->lifeState == kItemInPlay) {
                    item->setVisible(true);
                }
            }
        }
        break;
    }
}

void CSmallGame::update(float dt)
{
    m_now = GameClock::nowMs();
    // Elapsed time is measured from setup, in milliseconds.
    m_elapsed = m_now - m_startTime;
    if (m_bIntro) {
        bool ends = false;
        switch (m_type) {
        case kFreeGame:
            ends = m_elapsed >= kFreeIntroMs;
            break;
        case kCrabs:
            ends = m_elapsed > kCrabIntroMs;
            break;
        case kStarfish:
            ends = m_elapsed > kStarfishIntroMs;
            break;
        case kShells:
            ends = m_elapsed >= kShellIntroMs;
            break;
        case kJellyfish:
            ends = m_elapsed >= kJellyfishIntroMs;
            break;
        default:
            // Any other m_type, including -1, does nothing.
            return;
        }
        if (!ends) {
            return;
        }
        // The type's step below runs in the same frame the intro ends.
        endIntro();
    }
    switch (m_type) {
    case kCrabs:
        runCrabs(dt);
        break;
    case kStarfish:
        runStarfish();
        break;
    case kShells:
        runShells();
        break;
    case kJellyfish:
        runJellyfish();
        break;
    default:
        break;  // the free game ends only when its free shots are used up
    }
}

bool CSmallGame::anyItemInPlay() const
{
    // True while at least one item is in play; false for an empty list.
    return std::any_of(m_items.begin(), m_items.end(),
                       [](const BaseFish* item) { return item->lifeState == kItemInPlay; });
}

void CSmallGame::runCrabs(float dt)
{
    // Every kCrabRevealMs one waiting crab is put in play, in list order. Once all have been
    // released, the game finishes at the first such tick with none left in play.
    if (m_now - m_lastReveal > kCrabRevealMs) {
        m_lastReveal = m_now;
        if (m_nextItem >= 0 && m_nextItem < static_cast<int>(m_items.size())) {
            BaseFish* item = m_items.at(static_cast<ssize_t>(m_nextItem));
            item->lifeState = kItemInPlay;
            item->setVisible(true);
            ++m_nextItem;
        } else if (!anyItemInPlay()) {
            m_bFinished = true;
        }
    }
    // The step is kCrabDegreesPerSecond times dt, so the orbit speed is per second; it is negated
    // only when the angle is exactly 180.
    const float step = (m_angle == kTurnedAngle ? -kCrabDegreesPerSecond : kCrabDegreesPerSecond) * dt;
    for (BaseFish* item : m_items) {
        if (item->lifeState != kItemInPlay) {
            continue;
        }
        item->orbitAngle += step;
        item->setRotation(item->orbitAngle);
        item->setPosition(onCircle(item->orbitAngle));
        // A crab that has left the screen is retired for good.
        if (!item->isOnScreen(item)) {
            item->lifeState = kItemGone;
            item->setVisible(false);
        }
    }
}

void CSmallGame::runStarfish()
{
    // The round ends when no starfish is in play, or after kTimedEndMs while any starfish still
    // has opacity 0.
    if (!anyItemInPlay()) {
        m_bFinished = true;
    } else if (m_elapsed >= kTimedEndMs &&
               std::any_of(m_items.begin(), m_items.end(), [](const BaseFish* item) { return item->getOpacity() == 0; })) {
        m_bFinished = true;
    }
    if (m_bFinished) {
        // Starfish still in play are hidden but keep their state.
        for (BaseFish* item : m_items) {
            if (item->lifeState == kItemInPlay) {
                item->setVisible(false);
            }
        }
    }
}

void CSmallGame::runShells()
{
    // Shells end when none is in play or once kTimedEndMs has passed.
    if (!anyItemInPlay() || m_elapsed >= kTimedEndMs) {
        m_bFinished = true;
    }
}

void CSmallGame::runJellyfish()
{
    // Past kJellyfishRetireMs every remaining jellyfish is retired at once.
    if (m_elapsed > kJellyfishRetireMs) {
        for (BaseFish* item : m_items) {
            if (item->lifeState == kItemInPlay) {
                item->lifeState = kItemGone;
                item->setVisible(false);
            }
        }
    }
    if (!anyItemInPlay()) {
        // The round ends only after kJellyfishDoneFrames update calls with none in play; the
        // counter is never reset.
        ++m_doneFrames;
        if (m_doneFrames >= kJellyfishDoneFrames) {
            m_bFinished = true;
        }
    }
}

void CSmallGame::revealItems()
{
    for (BaseFish* item : m_items) {
        item->setVisible(true);
        item->lifeState = kItemInPlay;
    }
}

void CSmallGame::showItemScore(const Vec2& position, int amount, float rotation, reef::Node* parent)
{
    if (parent == nullptr) {
        return;
    }
    auto* label = reef::LabelAtlas::create(std::to_string(amount), std::string(kAssetPrefix) + "number/fishScoreNum.start",
                                           kScoreCellWidth, kScoreCellHeight, '0');
    if (label == nullptr) {
        reef::log("CSmallGame::showItemScore: no digit map number/fishScoreNum.start");
        return;
    }
    // Starting at scale 0, the label grows to 0.8 over 0.5 s, holds for 1 s, and then removeNode
    // takes it away.
    label->setScale(0.0f);
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    Vec2 at = position;
    // For a chair on the far side the point is mirrored top to bottom and the label is turned half
    // round: on a screen 720 high, y 100 becomes 620.
    if (ownChairOnFarSide()) {
        at.y = ScreenSize.height - at.y;
        rotation -= 180.0f;
    }
    label->setRotation(rotation);
    label->setPosition(at);
    parent->addChild(label, kScoreZOrder);
    label->runAction(reef::Sequence::create(reef::ScaleTo::create(kScoreGrowSeconds, kScoreScale),
                                            reef::DelayTime::create(kScoreHoldSeconds),
                                            reef::CallFuncN::create(this, REEF_CALLFUNCN_SELECTOR(CSmallGame::removeNode)),
                                            nullptr));
}

void CSmallGame::removeNode(reef::Node* node)
{
    // This ends the score label's sequence; a null node is ignored.
    if (node != nullptr) {
        node->removeFromParent();
    }
}
