// Maps sound files to sound ids of the sound engine: loads a file on first use, hands out ids in
// increasing order and reuses given-back ids first (last given back, first reused). Main thread only.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"

namespace audio {
namespace ios {

class BufferLoadRequest;
class SoundEngine;

class BufferManager : public reef::Ref {
public:
    // Null when out of memory. The engine is not retained: it outlives the manager.
    static BufferManager* create(SoundEngine* engine);

    // The sound id of the file: its id when loaded; otherwise -1 without create, or the file is
    // loaded now into a reused or new id (-1 when that fails, and the id is given back).
    int bufferForFile(const std::string& filePath, bool create);
    // Unloads the file and gives its id back; nothing for a file that is not loaded.
    void releaseBufferForFile(const std::string& filePath);

    // Starts loading the requests on a background thread and returns at once; the engine's load
    // progress goes from 0 to 1 and "kAudioNotice_AsynchLoadComplete" is posted on that thread.
    static void loadBuffersAsynchronously(SoundEngine* engine, const std::vector<BufferLoadRequest*>& loadRequests);
    // Blocks until every background load started so far is done (before the engine goes away).
    static void waitForAsynchronousLoads();

    int nextBufferId() const { return _nextBufferId; }

private:
    explicit BufferManager(SoundEngine* engine);

    // Path to sound id.
    std::unordered_map<std::string, int> _loadedBuffers;
    // Ids given back, reused last-in first-out.
    std::vector<int> _freedBuffers;
    SoundEngine* _soundEngine;
    int _nextBufferId = 0;
};

}  // namespace ios
}  // namespace audio
