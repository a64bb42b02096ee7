// The background change of the game scene: a wave with a boat sweeps across the screen and
// uncovers the next sea picture while a looping wave sound plays.
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/ActionMove.h"
#include "2d/Animate.h"
#include "2d/Sprite.h"
#include "audio/SimpleAudioEngine.h"
#include "base/Log.h"
#include "game/CGameScene.h"
#include "game/FishGameGlobals.h"
#include "game/SheetFrames.h"
#include "handle/GameAssetConstants.h"

using reef::Vec2;

namespace {

// Tag 0 is the picture on screen and tag 1 the one being uncovered. finishBackground turns tag 1
// into tag 0 once the change ends, and the catch display shakes whatever holds tag 0.
constexpr int kCurrentTag = 0;
constexpr int kIncomingTag = 1;
constexpr int kWaveTag = 100;
constexpr int kWaveZOrder = 0;
constexpr int kLastPicture = 4;  // higher indices show picture 0
constexpr int kSlideStartX = 1440;
constexpr float kWidth = 1280.0f;
constexpr float kHeight = 720.0f;
constexpr float kWaveSeconds = 10.0f;
constexpr float kFrameSeconds = 0.1f;
constexpr int kWaveEffect = 17;  // "effect/wave.mp3"
// The old picture is cut this far behind the wave's centre.
constexpr int kCutLeftToRight = 1150;
constexpr int kCutRightToLeft = 130;
// The right-to-left cut waits until the wave's x reaches 131, so the kept width x - 130 is at
// least one point. At x 131 it is 1; at the starting x 1444 it is 1314.
constexpr int kCutFromX = 131;
// Both waves travel 2508 points (1444 to -1064, or -164 to 2344) in kWaveSeconds, about 251 points
// a second.
const Vec2 kWaveStartRightToLeft(1444, 360);
const Vec2 kWaveEndRightToLeft(-1064, 360);
const Vec2 kWaveStartLeftToRight(-164, 360);
const Vec2 kWaveEndLeftToRight(2344, 360);
const Vec2 kBoatPosition(640, 360);

// The sprite starts on frame 1 of `format` and loops frames 1 to 5 at kFrameSeconds each; when the
// loop cannot be built it stays on frame 1.
reef::Sprite* animatedSprite(const char* format)
{
    reef::Sprite* sprite = SheetFrames::sprite(SheetFrames::frameName(format, 1));
    if (auto* run = SheetFrames::forever(SheetFrames::fromFrames(format, 1, 5, kFrameSeconds))) {
        sprite->runAction(run);
    }
    return sprite;
}

}  // namespace

// Each call stacks the new picture one z-order below the last. An incoming picture therefore lies
// behind the current one and shows through wherever slideBackground has cut the current one away.
// Indices outside 0..4 show picture 0, e.g. 7 shows bg0.
void CGameScene::setBackground(int index, int tag)
{
    const int picture = index > kLastPicture || index < 0 ? 0 : index;
    const std::string file = std::string(kAssetPrefix) + SheetFrames::frameName("scene/bg%d.start", picture);
    reef::Sprite* bg = reef::Sprite::create(file);
    if (bg == nullptr) {
        reef::log("CGameScene: no background %s", file.c_str());
        // A stand-in that keeps the change going but draws nothing (a picture-less sprite with a
        // texture rectangle would cover the sea in white).
        bg = reef::Sprite::create();
        bg->setVisible(false);
    }
    bg->setAnchorPoint(Vec2::ZERO);
    bg->setPosition(Vec2::ZERO);
    addChild(bg, m_bgZOrder, tag);
    if (SceneSlideDirection != 0) {
        // The starting slide x is 1440 for a nonzero direction and -1440 otherwise;
        // slideBackground overwrites it with the wave's x.
        m_bgSlideX = kSlideStartX;
        bg->setTextureRect(reef::Rect(0, 0, kWidth, kHeight));
    } else {
        m_bgSlideX = -kSlideStartX;
        bg->setTextureRect(reef::Rect(kWidth, 0, -kWidth, kHeight));
        bg->setPosition(Vec2(kWidth, 0));
    }
    --m_bgZOrder;
}

// A nonzero direction runs the wave right to left; the left-to-right wave is turned half a circle.
// When its move ends the wave removes itself with its boat, and slideBackground, finding no child
// tagged kWaveTag, reports the slide done.
void CGameScene::showWaves(int direction)
{
    const bool rightToLeft = direction != 0;
    reef::Sprite* wave = animatedSprite("wave_%d.png");
    wave->setPosition(rightToLeft ? kWaveStartRightToLeft : kWaveStartLeftToRight);
    if (!rightToLeft) {
        wave->setRotation(180.0f);
    }
    addChild(wave, kWaveZOrder, kWaveTag);
    wave->runAction(reef::Sequence::create(
        reef::MoveTo::create(kWaveSeconds, rightToLeft ? kWaveEndRightToLeft : kWaveEndLeftToRight),
        reef::CallFunc::create([wave] {
            wave->stopAllActions();
            wave->removeAllChildren();
            wave->removeFromParent();
        }),
        nullptr));
    reef::Sprite* boat = animatedSprite("Boat_%d.png");
    boat->setPosition(kBoatPosition);
    // The boat is the wave's child, so it rides along at (640, 360) in the wave's own coordinates.
    wave->addChild(boat);
}

// The slide counts as running exactly while a wave node exists; stepBackgroundSwitch waits on
// m_bBgSlideDone, so the change ends on the first call after the wave has gone.
void CGameScene::slideBackground()
{
    reef::Node* wave = getChildByTag(kWaveTag);
    if (wave == nullptr) {
        m_bBgSlideDone = true;
        return;
    }
    m_bBgSlideDone = false;
    m_bgSlideX = static_cast<int32_t>(wave->getPositionX());
    auto* current = dynamic_cast<reef::Sprite*>(getChildByTag(kCurrentTag));
    if (current == nullptr) {
        return;
    }
    const float x = static_cast<float>(m_bgSlideX);
    if (SceneSlideDirection != 0) {
        // Example: with the wave at x 800 the old picture keeps its left 670 points, from 0 to
        // 670.
        if (m_bgSlideX >= kCutFromX) {
            current->setTextureRect(reef::Rect(0, 0, x - kCutRightToLeft, kHeight));
            current->setPosition(Vec2::ZERO);
        }
    } else {
        // Here the kept width is the wave's x less 1150, e.g. 350 with the wave at x 1500, placed
        // at the right edge x 1280.
        current->setTextureRect(reef::Rect(kWidth, 0, x - kCutLeftToRight, kHeight));
        current->setPosition(Vec2(kWidth, 0));
    }
}

// BackgroundSwitchState 0 starts the change (incoming picture, wave, looping sound) and moves to
// 1. State 1 ends it once the slide is done and moves to -1; any other value does nothing.
void CGameScene::stepBackgroundSwitch()
{
    if (BackgroundSwitchState == 0) {
        setBackground(SceneIndex, kIncomingTag);
        showWaves(SceneSlideDirection);
        // The sound loops, so its id is kept for stopEffect when the change ends.
        m_waveSoundId = audio::SimpleAudioEngine::getInstance()->playEffect(kEffectFiles[kWaveEffect].c_str(), true,
                                                                            1.0f, 0.0f, 1.0f);
        BackgroundSwitchState = 1;
        reef::log("CGameScene: background change to picture %d begins", SceneIndex);
    } else if (BackgroundSwitchState == 1 && m_bBgSlideDone) {
        finishBackground();
        BackgroundSwitchState = -1;
        reef::log("CGameScene: background change ends");
        audio::SimpleAudioEngine::getInstance()->stopEffect(m_waveSoundId);
    }
}

void CGameScene::finishBackground()
{
    // The old picture is removed with cleanup; the incoming one then takes tag 0, which the next
    // change cuts.
    if (auto* current = dynamic_cast<reef::Sprite*>(getChildByTag(kCurrentTag))) {
        current->setTextureRect(reef::Rect(0, 0, kWidth, kHeight));
        removeChild(current, true);
    }
    if (reef::Node* incoming = getChildByTag(kIncomingTag)) {
        incoming->setTag(kCurrentTag);
    }
}
