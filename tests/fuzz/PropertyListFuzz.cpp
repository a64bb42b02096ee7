// Property lists as hot-updated assets bring them: XML and binary ("bplist00") bytes converted to
// the engine's values, as a map and as an array, and a converted map written back as XML.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzScratch.h"
#include "platform/FileUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    reef::FileUtils* files = reef::FileUtils::getInstance();
    const auto* bytes = reinterpret_cast<const char*>(data);
    const reef::ValueMap map = files->getValueMapFromData(bytes, static_cast<int>(size));
    const std::string path = fuzz::writeScratchFile("input.plist", data, size);
    const reef::ValueVector vector = files->getValueVectorFromFile(path);
    if (!map.empty()) {
        files->writeToFile(map, files->getWritablePath() + "written.plist");
    }
    return static_cast<int>(vector.size() & 0);
}
