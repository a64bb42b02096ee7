/*
 * Builds a short win celebration around a point and removes it again after a fixed number of
 * updates. create runs init, which clears the showing flag and frame count and schedules updates.
 * show adds five parts under fixed tags, sets the showing flag and plays the fanfare. update
 * counts frames only while the flag is set. When the count reaches kShownUpdates, it finds the
 * parts again by their tags, removes them, and then removes the tray itself.
 */
#include "game/CAwardTray.h"

#include <new>
#include <string>

#include "2d/ActionInterval.h"
#include "2d/ActionRotate.h"
#include "2d/LabelAtlas.h"
#include "2d/Sprite.h"
#include "audio/SimpleAudioEngine.h"
#include "base/Log.h"
#include "game/SheetFrames.h"
#include "handle/GameAssetConstants.h"

namespace {

// Only the back plate and the colour circle are drawn at this scale; the stars, the front plate
// and the amount keep their own sizes.
constexpr float kPlateScale = 2.0f;
constexpr float kTurnSeconds = 1.0f;
constexpr float kFullTurn = 360.0f;
constexpr float kFrameSeconds = 0.1f;
constexpr float kStarsOffset = 30.0f;   // points from the point, toward the table's middle
constexpr float kAmountOffset = 58.0f;  // points from the point, toward the cannon
constexpr float kAmountScale = 0.9f;
constexpr int kDigitCellWidth = 38;
constexpr int kDigitCellHeight = 48;
constexpr int kAwardsEffect = 0;  // "effect/Awards.mp3"
constexpr int kPartZOrder = 0;

}  // namespace

CAwardTray* CAwardTray::create()
{
    // A failed allocation gives null, and deleting null does nothing. A failed init deletes the
    // tray here, because it has not been handed to autorelease yet.
    auto* tray = new (std::nothrow) CAwardTray();
    if (tray != nullptr && tray->init()) {
        tray->autorelease();
        return tray;
    }
    delete tray;
    return nullptr;
}

bool CAwardTray::init()
{
    if (!reef::Layer::init()) {
        return false;
    }
    // Until show sets the flag, update returns at once, so a tray that is never shown stays idle.
    m_bShowing = false;
    m_frames = 0;
    scheduleUpdate();
    return true;
}

void CAwardTray::show(int32_t amount, const reef::Vec2& point, int32_t rotation)
{
    // Only the stars, the front plate and the amount take the seat's rotation; the back plate
    // spins and the circle animates without it.
    const float r = static_cast<float>(rotation);
    // A cannon of rotation 0 sits at the bottom: the amount goes below the point, the stars above.
    const float toward = rotation == 0 ? 1.0f : -1.0f;

    reef::Sprite* back = SheetFrames::sprite("CongratulationBack0.png");
    back->setScale(kPlateScale);
    back->setPosition(point);
    // The plate turns a full circle every second with no end; update must stop this action before
    // it removes the plate.
    back->runAction(reef::RepeatForever::create(reef::RotateBy::create(kTurnSeconds, kFullTurn)));
    addChild(back, kPartZOrder, kBackPlateTag);

    reef::Sprite* circle = SheetFrames::sprite("ColorCircle (1).png");
    circle->setScale(kPlateScale);
    circle->setPosition(point);
    // The frame animation is attached only when it could be built; otherwise the circle stays on
    // its first frame.
    if (auto* turning = SheetFrames::forever(SheetFrames::fromFrames("ColorCircle (%d).png", 1, 5, kFrameSeconds))) {
        circle->runAction(turning);
    }
    addChild(circle, kPartZOrder, kColorCircleTag);

    reef::Sprite* stars = SheetFrames::sprite("ColorCircle (1).png");
    stars->setRotation(r);
    stars->setPosition(point.x, point.y + toward * kStarsOffset);
    if (auto* twinkle =
            SheetFrames::forever(SheetFrames::fromFrames("CongratulationStar%d.png", 0, 2, kFrameSeconds))) {
        stars->runAction(twinkle);
    }
    addChild(stars, kPartZOrder, kStarsTag);

    reef::Sprite* front = SheetFrames::sprite("CongratulationBack1.png");
    front->setRotation(r);
    front->setPosition(point);
    addChild(front, kPartZOrder, kFrontPlateTag);

    const std::string digits = std::string(kAssetPrefix) + "number/fishScoreNum.start";
    reef::LabelAtlas* label =
        reef::LabelAtlas::create(std::to_string(amount), digits, kDigitCellWidth, kDigitCellHeight, '0');
    // The empty fallback label still receives the setters and the tag below, so update can find
    // and remove it like a real label.
    if (label == nullptr) {
        reef::log("CAwardTray: no digits %s", digits.c_str());
        label = reef::LabelAtlas::create();
    }
    label->setRotation(r);
    label->setScale(kAmountScale);
    label->setAnchorPoint(reef::Vec2(0.5f, 0.5f));
    // For point (600,100), rotation 180 gives toward -1: the amount lands at (600,158) and the
    // stars at (600,70). Rotation 0 gives the amount at (600,42) and the stars at (600,130).
    label->setPosition(point.x, point.y - toward * kAmountOffset);
    addChild(label, kPartZOrder, kAmountTag);

    m_bShowing = true;
    // The fanfare plays once, not looped.
    audio::SimpleAudioEngine::getInstance()->playEffect(kEffectFiles[kAwardsEffect].c_str(), false, 1.0f, 0.0f,
                                                       1.0f);
}

void CAwardTray::update(float)
{
    if (!m_bShowing) {
        return;
    }
    ++m_frames;
    // The first update after show makes m_frames 1, so the 60th update is the first to pass this
    // check and take the tray down.
    if (m_frames < kShownUpdates) {
        return;
    }
    // Tags 300 to 303 are consecutive and cover the back plate, circle, stars and front plate.
    // Their endless actions are stopped before each part leaves.
    for (int tag = kBackPlateTag; tag <= kFrontPlateTag; ++tag) {
        if (reef::Node* part = getChildByTag(tag)) {
            part->stopAllActions();
            part->removeFromParentAndCleanup(true);
        }
    }
    // The amount label runs no actions, so it is only detached.
    if (reef::Node* amount = getChildByTag(kAmountTag)) {
        amount->removeFromParent();
    }
    // The last step: removing the tray ends its updates and may release it.
    removeFromParentAndCleanup(true);
}
