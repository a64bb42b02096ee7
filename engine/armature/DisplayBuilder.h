// Builds the node of each display kind for a bone and keeps it in step with the bone every frame.
#pragma once

#include <string>

namespace armature {

class Bone;
class DecorativeDisplay;
class Skin;

class DisplayBuilder {
public:
    // By the display kind: sprite, armature or particle; other kinds build nothing.
    static void createDisplay(Bone* bone, DecorativeDisplay* decoDisplay);
    static void createSpriteDisplay(Bone* bone, DecorativeDisplay* decoDisplay);
    static void initSpriteDisplay(Bone* bone, DecorativeDisplay* decoDisplay, const std::string& displayName,
                                  Skin* skin);
    static void createArmatureDisplay(Bone* bone, DecorativeDisplay* decoDisplay);
    static void createParticleDisplay(Bone* bone, DecorativeDisplay* decoDisplay);
    static void updateDisplay(Bone* bone, float dt, bool dirty);
};

}  // namespace armature
