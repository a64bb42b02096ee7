// Armature files in the three formats the registry reads: byte 0 picks XML, JSON or binary, the rest
// is the file. The registry is emptied after every run.
#include <cstddef>
#include <cstdint>
#include <string>

#include "armature/ArmatureDataManager.h"
#include "armature/BinaryArmatureReader.h"
#include "armature/DataInfo.h"
#include "armature/JsonArmatureReader.h"
#include "armature/XmlArmatureReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    armature::DataInfo info;
    info.filename = "fuzz/armature";
    info.baseFilePath = "fuzz/";
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
    case 0:
        armature::XmlArmatureReader::read(text, &info);
        break;
    case 1:
        armature::JsonArmatureReader::read(text, &info);
        break;
    default:
        armature::BinaryArmatureReader::read(data + 1, size - 1, &info);
        break;
    }
    armature::ArmatureDataManager::destroyInstance();
    return 0;
}
