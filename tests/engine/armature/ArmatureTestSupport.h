// Shared helpers of the armature tests: fixture files written at test time into a scratch folder,
// a writer of the binary armature format from a JSON tree, and a reset of the armature registry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace armature {
namespace test {

// A fresh folder for this test process (ends with "/").
const std::string& scratchDir();
// Writes the bytes to scratchDir() + name and returns the full path.
std::string writeFile(const std::string& name, const std::string& bytes);

// The binary armature file holding the same tree as the JSON text; zlib-compressed when asked.
// Booleans become the texts "1" and "0"; an object with a "displayType" member carries its "name"
// member as its own value text (armature displays are named that way in this format).
std::vector<uint8_t> binaryFromJson(const std::string& jsonText, bool compressed);
std::string toString(const std::vector<uint8_t>& bytes);

// Tolerance of the float fields compared after reading or computing them.
constexpr float kTolerance = 1e-4f;

// Destroys the registry and its reader so that every test starts empty.
void resetRegistry();

}  // namespace test
}  // namespace armature
