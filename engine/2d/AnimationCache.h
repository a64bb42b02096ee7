// The process-wide store of frame animations by name.
#pragma once

#include <string>

#include "2d/Animation.h"
#include "base/Map.h"
#include "base/Ref.h"

namespace reef {


class AnimationCache : public Ref {
public:
    static AnimationCache* getInstance();
    static void destroyInstance();

    ~AnimationCache() override = default;

    // Replaces (and releases) an animation stored under the same name.
    void addAnimation(Animation* animation, const std::string& name);
    // Null when nothing is stored under the name.
    Animation* getAnimation(const std::string& name) const;

protected:
    AnimationCache() = default;

    Map<std::string, Animation*> _animations;
};

}  // namespace reef
