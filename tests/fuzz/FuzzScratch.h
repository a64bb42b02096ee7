// A private scratch folder for one fuzz process: the XDG data, config and cache homes point into it
// before the file utilities first run, so the engine's writable folders lie inside it too. Files the
// targets write go here and are removed when the process ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// The scratch root, ending in "/"; made on first use.
const std::string& scratchRoot();
// Writes bytes to a file of the scratch root (creating nothing else) and returns its full path.
std::string writeScratchFile(const std::string& name, const uint8_t* data, size_t size);
// Removes a tree without following links.
void removeTree(const std::string& path);

}  // namespace fuzz
