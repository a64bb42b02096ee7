/*
 * Holds the single animation cache, created on the first getInstance and released by
 * destroyInstance; the next getInstance after that builds a fresh, empty cache.
 */
#include "2d/AnimationCache.h"

#include <new>

#include "2d/Animation.h"

namespace reef {

namespace {

AnimationCache* s_sharedAnimationCache = nullptr;

}  // namespace

AnimationCache* AnimationCache::getInstance()
{
    if (s_sharedAnimationCache == nullptr) {
        s_sharedAnimationCache = new (std::nothrow) AnimationCache();
    }
    return s_sharedAnimationCache;
}

void AnimationCache::destroyInstance()
{
    if (s_sharedAnimationCache != nullptr) {
        s_sharedAnimationCache->release();
        s_sharedAnimationCache = nullptr;
    }
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name)
{
    // A null animation is ignored, so nothing is stored under the name.
    if (animation != nullptr) {
        _animations.insert(name, animation);
    }
}

Animation* AnimationCache::getAnimation(const std::string& name) const { return _animations.at(name); }

}  // namespace reef
