/*
 * Points the file utilities at the test asset pack, whose folder comes from a build-time macro.
 * useAssetPack returns false when the pack's Resources folder is absent, and leaves the
 * environment and file utilities unchanged in that case.
 */
#include "support/AssetPack.h"

#include <stdlib.h>

#include <filesystem>

#include "platform/FileUtils.h"
#include "platform/linux/LinuxPaths.h"

namespace reef {
namespace test {

std::string assetPackDir()
{
    return REEF_ASSET_PACK_DIR;
}

const std::vector<std::string>& gameSearchPaths()
{
    static const std::vector<std::string> paths = {
        "assets/tarpo/game",  "assets/tarpo/ui",     "assets/tarpo/partcle",
        "assets/tarpo/scene", "assets/tarpo/effect", "assets/tarpo/music",
    };
    return paths;
}

bool useAssetPack()
{
    const std::string resources = assetPackDir() + "/Resources";
    std::error_code error;
    if (!std::filesystem::is_directory(resources, error)) {
        return false;
    }
    setenv(LinuxPaths::kResourceDirEnv, resources.c_str(), 1);
    // Destroyed only after setenv, so the instance that getInstance makes next is created after
    // the new resource folder is set.
    FileUtils::destroyInstance();
    FileUtils* files = FileUtils::getInstance();
    if (files == nullptr) {
        return false;
    }
    files->setSearchPaths(gameSearchPaths());
    files->clearMissingFilenames();
    return true;
}

}  // namespace test
}  // namespace reef
