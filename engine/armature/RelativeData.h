// What one armature data file registered: its sprite-frame lists and the names it added, in order.
#pragma once

#include <string>
#include <vector>

namespace armature {

struct RelativeData {
    std::vector<std::string> plistFiles;
    std::vector<std::string> armatures;
    std::vector<std::string> animations;
    std::vector<std::string> textures;
};

}  // namespace armature
