/*
 * Gives each sound file one engine sound id and frees it again on release. All managers share one
 * queue, which runs background batch loads. Foreground lookups go through bufferForFile and
 * releaseBufferForFile. Background batches go to the queue, and waitForAsynchronousLoads drains
 * it.
 */
#include "audio/ios/BufferManager.h"

#include <mutex>
#include <new>

#include "audio/ios/AsynchBufferLoader.h"
#include "audio/ios/SoundEngine.h"
#include "audio/linux/OperationQueue.h"

namespace audio {
namespace ios {

namespace {
// Expected number of distinct sound files; the map is sized for it once.
constexpr size_t kInitialLoadedCapacity = 64;

// The queue is function-local and static, so it is built on first use and shared by every manager
// and both static methods.
standin::OperationQueue& loadQueue()
{
    static standin::OperationQueue queue;
    return queue;
}
}  // namespace

BufferManager* BufferManager::create(SoundEngine* engine)
{
    return new (std::nothrow) BufferManager(engine);
}

BufferManager::BufferManager(SoundEngine* engine) : _soundEngine(engine)
{
    _loadedBuffers.reserve(kInitialLoadedCapacity);
}

int BufferManager::bufferForFile(const std::string& filePath, bool create)
{
    auto found = _loadedBuffers.find(filePath);
    if (found != _loadedBuffers.end()) {
        return found->second;
    }
    if (!create || !_soundEngine) {
        return -1;
    }
    int soundId;
    // Freed ids are taken from the back. For example, with ids 0 to 2 handed out and 1 then 2
    // released, the next two new files get 2 and then 1 before id 3 is used.
    if (!_freedBuffers.empty()) {
        soundId = _freedBuffers.back();
        _freedBuffers.pop_back();
    } else {
        soundId = _nextBufferId++;
    }
    if (_soundEngine->loadBuffer(soundId, filePath)) {
        _loadedBuffers[filePath] = soundId;
        return soundId;
    }
    // A failed load returns its id to the free list, so the next request reuses it instead of
    // advancing _nextBufferId.
    _freedBuffers.push_back(soundId);
    return -1;
}

void BufferManager::releaseBufferForFile(const std::string& filePath)
{
    auto found = _loadedBuffers.find(filePath);
    if (found == _loadedBuffers.end()) {
        return;
    }
    int soundId = found->second;
    if (_soundEngine) {
        _soundEngine->unloadBuffer(soundId);
    }
    // The id is pushed after the map entry is erased, so the file is unknown before its id can be
    // reused.
    _loadedBuffers.erase(found);
    _freedBuffers.push_back(soundId);
}

void BufferManager::loadBuffersAsynchronously(SoundEngine* engine,
                                              const std::vector<BufferLoadRequest*>& loadRequests)
{
    if (!engine) {
        return;
    }
    // The engine's recursive load mutex is held while the progress is reset and the loader is
    // queued.
    std::lock_guard<std::recursive_mutex> lock(engine->bufferLoadMutex());
    engine->setAsynchLoadProgress(0.0f);
    AsynchBufferLoader* loader = AsynchBufferLoader::create(loadRequests, engine);
    if (!loader) {
        return;
    }
    loadQueue().addOperation(loader);
    loader->release();  // the queue holds it now
}

void BufferManager::waitForAsynchronousLoads()
{
    loadQueue().waitUntilAllOperationsAreFinished();
}

}  // namespace ios
}  // namespace audio
