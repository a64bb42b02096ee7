/*
 * Thin helpers over the sprite-frame and animation caches. They make a named sprite with an empty
 * fallback, build numbered frame names from a "%d" pattern, make animations from the frames that
 * exist, and wrap an animation to repeat forever.
 */
#include "game/SheetFrames.h"


#include "2d/Animate.h"
#include "2d/Animation.h"
#include "2d/AnimationCache.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/Log.h"

namespace {

constexpr char kNumberMark[] = "%d";

}  // namespace

reef::Sprite* SheetFrames::sprite(const std::string& name)
{
    if (reef::Sprite* made = reef::Sprite::createWithSpriteFrameName(name)) {
        return made;
    }
    reef::log("SheetFrames: no sprite frame %s", name.c_str());
    return reef::Sprite::create();
}

std::string SheetFrames::frameName(const char* format, int n)
{
    std::string name(format);
    // Only the first "%d" is replaced, its two characters by the decimal n: "fish_%d.png" with 7
    // gives "fish_7.png". A format without one comes back unchanged.
    const size_t at = name.find(kNumberMark);
    if (at != std::string::npos) {
        name.replace(at, sizeof(kNumberMark) - 1, std::to_string(n));
    }
    return name;
}

reef::Animation* SheetFrames::fromFrames(const char* format, int first, int last, float delay)
{
    reef::Vector<reef::SpriteFrame*> frames;
    // Missing numbers are skipped rather than ending the loop; first greater than last yields no
    // frames, and so null.
    for (int n = first; n <= last; ++n) {
        if (auto* frame = reef::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName(format, n))) {
            frames.pushBack(frame);
        }
    }
    return frames.empty() ? nullptr : reef::Animation::createWithSpriteFrames(frames, delay);
}

reef::Animation* SheetFrames::named(const std::string& name)
{
    return reef::AnimationCache::getInstance()->getAnimation(name);
}

reef::ActionInterval* SheetFrames::forever(reef::Animation* animation)
{
    if (animation == nullptr) {
        return nullptr;
    }
    return reef::RepeatForever::create(reef::Animate::create(animation));
}
