// The legacy user-defaults XML file, as the store finds it on first use: values are read (and moved
// into the store) and deleted through the store, then the store is dropped and its file removed.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/UserDefault.h"
#include "platform/linux/LinuxPaths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    reef::UserDefault* defaults = reef::UserDefault::getInstance();
    const std::string& legacy = reef::UserDefault::getXMLFilePath();
    FILE* out = std::fopen(legacy.c_str(), "wb");
    if (out == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    defaults->getStringForKey("account");
    defaults->getIntegerForKey("volume", 3);
    defaults->getFloatForKey("scale", 1.0f);
    defaults->deleteValueForKey("password");
    defaults->setStringForKey("name", "fuzz");

    reef::UserDefault::destroyInstance();
    std::remove(legacy.c_str());
    std::remove((reef::LinuxPaths::configDirectory() + reef::UserDefault::kStoreFileName).c_str());
    return 0;
}
