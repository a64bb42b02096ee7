// Bitmap-font files (the text and the binary form) read from a file, as labels load them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "2d/BMFontConfiguration.h"
#include "FuzzScratch.h"
#include "base/AutoreleasePool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::writeScratchFile("input.fnt", data, size);
    reef::BMFontConfiguration* configuration = reef::BMFontConfiguration::create(path);
    if (configuration != nullptr) {
        configuration->getCharacterSet();
    }
    reef::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
