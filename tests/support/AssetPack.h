// The built placeholder asset pack for tests: where it is, the game's six search folders, and the
// switch that points the file utilities at it. Test folders get it with
// reef_test_uses_asset_pack(${REEF_TEST_TARGET}) in their tests.cmake.
#pragma once

#include <string>
#include <vector>

namespace reef {
namespace test {

// The pack's folder in the build tree (holding Resources/, world-http/ and index.tsv).
std::string assetPackDir();
// The asset search folders the game sets at launch, in its order.
const std::vector<std::string>& gameSearchPaths();
// Makes the pack's Resources/ the resource folder, rebuilds the file utilities and gives them the
// game's search folders, with an empty missing-name list; false when the pack is not there.
bool useAssetPack();

}  // namespace test
}  // namespace reef
