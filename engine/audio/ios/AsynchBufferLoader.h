// The background operation that loads a batch of sounds into the sound engine, moving its load
// progress from 0 to 1 and posting "kAudioNotice_AsynchLoadComplete" on its own thread at the end.
#pragma once

#include <vector>

#include "audio/linux/Operation.h"

namespace audio {
namespace ios {

class BufferLoadRequest;
class SoundEngine;

class AsynchBufferLoader : public standin::Operation {
public:
    // Retains the requests and the engine on the calling thread. Null when out of memory.
    static AsynchBufferLoader* create(const std::vector<BufferLoadRequest*>& loadRequests, SoundEngine* engine);
    ~AsynchBufferLoader() override;

    void main() override;

private:
    AsynchBufferLoader(const std::vector<BufferLoadRequest*>& loadRequests, SoundEngine* engine);

    std::vector<BufferLoadRequest*> _loadRequests;
    SoundEngine* _soundEngine;
};

}  // namespace ios
}  // namespace audio
