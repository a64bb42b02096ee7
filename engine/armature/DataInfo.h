// The state of one armature file read: where it came from and the versions and scale it declares.
#pragma once

#include <string>

namespace armature {

struct DataInfo {
    // Multiplier for positions read from JSON and binary files.
    float contentScale = 1.0f;
    // The path as passed to the registry: the key of what the file registered.
    std::string filename;
    // The path up to and including its last '/', or "".
    std::string baseFilePath;
    float xmlVersion = 0.0f;
    // Version of the armature being read (JSON and binary files).
    float dataVersion = 0.0f;
};

}  // namespace armature
