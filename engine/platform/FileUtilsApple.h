// The platform's file utilities: the resource folder stands in for the app bundle, the documents
// folder is the writable path, and property lists are read and written through the platform reader.
#pragma once

#include "platform/FileUtils.h"

namespace reef {

class FileUtilsApple : public FileUtils {
public:
    FileUtilsApple();

    std::string getWritablePath() const override;

    ValueMap getValueMapFromFile(const std::string& filename) override;
    ValueMap getValueMapFromData(const char* filedata, int filesize) override;
    bool writeToFile(const ValueMap& dict, const std::string& fullPath) override;
    ValueVector getValueVectorFromFile(const std::string& filename) override;

protected:
    bool isFileExistInternal(const std::string& filePath) const override;
    std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                   const std::string& filename) const override;
};

}  // namespace reef
