/*
 * Turns a sound path into a file path: absolute paths pass through, and others are looked up among
 * the bundle's resources.
 */
#include "audio/ios/AudioUtilities.h"

#include "platform/linux/LinuxPaths.h"

namespace audio {
namespace ios {

std::string AudioUtilities::fullPathFromRelativePath(const std::string& relPath)
{
    if (!relPath.empty() && relPath[0] == '/') {
        return relPath;
    }
    std::string directory;
    std::string file = relPath;
    size_t slash = relPath.find_last_of('/');
    // For example, "sfx/hit.wav" is looked up as "hit.wav" in "sfx". A bare name is looked up with
    // an empty folder.
    if (slash != std::string::npos) {
        directory = relPath.substr(0, slash);
        file = relPath.substr(slash + 1);
    }
    std::string found = reef::LinuxPaths::pathForResource(file, directory);
    return found.empty() ? relPath : found;
}

}  // namespace ios
}  // namespace audio
