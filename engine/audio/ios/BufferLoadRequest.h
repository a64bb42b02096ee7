// One sound to load in the background: the file and the sound id it goes to.
#pragma once

#include <string>

#include "base/Ref.h"

namespace audio {
namespace ios {

class BufferLoadRequest : public reef::Ref {
public:
    // Owned by the caller (release when done); null when out of memory.
    static BufferLoadRequest* create(int soundId, const std::string& filePath);

    const std::string& filePath() const { return _filePath; }
    int soundId() const { return _soundId; }

private:
    BufferLoadRequest(int soundId, const std::string& filePath) : _filePath(filePath), _soundId(soundId) {}

    std::string _filePath;
    int _soundId;
};

}  // namespace ios
}  // namespace audio
