// Reads armature data files (XML, JSON or binary, by extension) into the data registry, each file at
// most once until it is removed.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>

#include "armature/DataInfo.h"
#include "armature/MovementBoneData.h"
#include "base/Ref.h"

namespace armature {

class DataReaderHelper : public reef::Ref {
public:
    static DataReaderHelper* getInstance();
    // Forgets every loaded file and ends the reader.
    static void purge();

    // Reads one data file unless it was read already.
    void addDataFromFile(const std::string& filePath);
    // Lets the file be read again.
    void removeConfigFile(const std::string& filePath);

    static void addDataFromXmlText(const std::string& content, DataInfo* dataInfo);
    static void addDataFromJsonText(const std::string& content, DataInfo* dataInfo);
    static void addDataFromBinaryBuffer(const unsigned char* bytes, size_t size, DataInfo* dataInfo);

    // Skew unwrapping of a finished track, from the last pair of keys backwards: a key is moved by a
    // whole turn when the step to the next key exceeds half a turn, so tweens take the short way.
    static void unwrapSkews(MovementBoneData* track);
    // Appends a copy of the last key at the track's duration (nothing for an empty track).
    static void appendClosingKey(MovementBoneData* track);
    // A frame count read from a file, clamped into the int range.
    static int clampFrames(double frames);

    // Whether a path taken from a data file stays below the file's folder (no root, no "..").
    static bool isSafeRelativePath(const std::string& path);

private:
    DataReaderHelper() = default;

    std::mutex _readMutex;
};

}  // namespace armature
