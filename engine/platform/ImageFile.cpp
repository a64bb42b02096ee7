// The file entry points of Image: the only part of it that needs the file utilities.
#include "platform/Image.h"

#include "base/Data.h"
#include "platform/AssetScrambler.h"
#include "platform/FileUtils.h"

namespace reef {

// Resolves path through the file utilities first; _filePath keeps the resolved path even when
// loading then fails.
bool Image::initWithImageFile(const std::string& path)
{
    FileUtils* files = FileUtils::getInstance();
    if (!files) {
        return false;
    }
    _filePath = files->fullPathForFilename(path);
    return initWithFileBytes(_filePath);
}

// Takes fullpath as already resolved and stores it unchanged, without calling fullPathForFilename.
bool Image::initWithImageFileThreadSafe(const std::string& fullpath)
{
    _filePath = fullpath;
    return initWithFileBytes(fullpath);
}

bool Image::initWithFileBytes(const std::string& fullPath)
{
    FileUtils* files = FileUtils::getInstance();
    if (!files || fullPath.empty()) {
        return false;
    }
    Data data = files->getDataFromFile(fullPath);
    if (data.isNull()) {
        return false;
    }
    // The path alone decides: a scrambled asset is unscrambled in place in the loaded bytes,
    // before initWithImageData sees them.
    if (AssetScrambler::isScrambledPath(fullPath)) {
        AssetScrambler::unscramble(data.getBytes(), static_cast<size_t>(data.getSize()));
    }
    return initWithImageData(data.getBytes(), data.getSize());
}

}  // namespace reef
