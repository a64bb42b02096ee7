// Where the app's folders live on Linux: the read-only resource folder that stands in for the app
// bundle, and the writable documents, caches and settings folders under the user's XDG folders.
#pragma once

#include <string>

namespace reef {

class LinuxPaths {
public:
    // Overrides the resource folder (tests and tools); otherwise "Resources/" beside the executable.
    static constexpr const char* kResourceDirEnv = "REEF_RESOURCE_DIR";
    // Name of the app's own folder inside each XDG folder.
    static constexpr const char* kAppFolderName = "reef2d";

    // The resource folder, ending in "/".
    static std::string resourceDirectory();
    // The writable documents folder ($XDG_DATA_HOME/reef2d/Documents/), created on demand; ends in "/".
    static std::string documentsDirectory();
    // The caches folder ($XDG_CACHE_HOME/reef2d/), created on demand; ends in "/".
    static std::string cachesDirectory();
    // The settings folder ($XDG_CONFIG_HOME/reef2d/), created on demand, owner-only; ends in "/".
    static std::string configDirectory();

    // The full path of a resource in the resource folder (directory relative to the resource root,
    // may be empty), or the empty string when nothing exists there.
    static std::string pathForResource(const std::string& filename, const std::string& directory);
    // True when something (file or directory) exists at the absolute path.
    static bool fileExistsAtPath(const std::string& path);

    // Creates every missing level of an absolute directory path with the given mode; true when it
    // exists afterwards.
    static bool makeDirectories(const std::string& path, unsigned mode);
};

}  // namespace reef
