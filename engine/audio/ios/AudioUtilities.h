// Resolves a relative sound path against the app bundle (the resource folder on this platform).
#pragma once

#include <string>

namespace audio {
namespace ios {

class AudioUtilities {
public:
    // An absolute path as given; otherwise the bundle's copy of the file (the last component looked
    // up in the folder named by the others) when the bundle holds it, else the path unchanged.
    static std::string fullPathFromRelativePath(const std::string& relPath);
};

}  // namespace ios
}  // namespace audio
