// Pictures and animations of the fish game's sheets: sprites on named frames, animations made from
// numbered frames or taken from the animation cache that the game scene fills. A missing animation
// leaves the picture as it is (callers get null and run nothing); a missing frame gives an empty
// sprite and a log line naming it, so that a gap in the pack shows without ending the game.
#pragma once

#include <string>

namespace reef {
class Animation;
class ActionInterval;
class Sprite;
}  // namespace reef

class SheetFrames {
public:
    // A sprite on the frame `name`; an empty sprite (logged) when the frame is not in the cache.
    static reef::Sprite* sprite(const std::string& name);
    // The frames `format` with n = first..last (a "%d" in the name) that are in the sprite-frame
    // cache, `delay` seconds each; null when none is.
    static reef::Animation* fromFrames(const char* format, int first, int last, float delay);
    // The animation cached under `name`, or null.
    static reef::Animation* named(const std::string& name);
    // The animation run forever, or null when it is null.
    static reef::ActionInterval* forever(reef::Animation* animation);
    // The name `format` with n put in for its "%d".
    static std::string frameName(const char* format, int n);
};
