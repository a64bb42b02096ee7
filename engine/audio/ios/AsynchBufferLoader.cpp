/*
 * Runs on the operation queue's thread: main loads each request's sound in turn through the sound
 * engine and publishes progress after every buffer, then posts the completion notice. The
 * constructor's retains and the destructor's releases pair up, so requests and engine outlive the
 * caller's references.
 */
#include "audio/ios/AsynchBufferLoader.h"

#include <new>

#include "audio/ios/AudioNotices.h"
#include "audio/ios/BufferLoadRequest.h"
#include "audio/ios/SoundEngine.h"
#include "audio/linux/NotificationCenter.h"

namespace audio {
namespace ios {

AsynchBufferLoader* AsynchBufferLoader::create(const std::vector<BufferLoadRequest*>& loadRequests,
                                               SoundEngine* engine)
{
    return new (std::nothrow) AsynchBufferLoader(loadRequests, engine);
}

AsynchBufferLoader::AsynchBufferLoader(const std::vector<BufferLoadRequest*>& loadRequests, SoundEngine* engine)
    : _loadRequests(loadRequests), _soundEngine(engine)
{
    for (BufferLoadRequest* request : _loadRequests) {
        request->retain();
    }
    _soundEngine->retain();
}

AsynchBufferLoader::~AsynchBufferLoader()
{
    for (BufferLoadRequest* request : _loadRequests) {
        request->release();
    }
    _soundEngine->release();
}

void AsynchBufferLoader::main()
{
    _soundEngine->setAsynchLoadProgress(0.0f);
    const size_t count = _loadRequests.size();
    float progress = 0.0f;
    for (BufferLoadRequest* request : _loadRequests) {
        _soundEngine->loadBuffer(request->soundId(), request->filePath());
        // Each load adds an equal share: with four requests progress reads 0.25, 0.5, 0.75 and 1.
        progress += 1.0f / static_cast<float>(count);
        _soundEngine->setAsynchLoadProgress(progress);
    }
    // Set exactly to 1 because summed float shares may fall short, and for an empty batch where
    // the loop never runs.
    _soundEngine->setAsynchLoadProgress(1.0f);
    standin::NotificationCenter::defaultCenter()->postNotification(kAudioNoticeAsynchLoadComplete);
}

}  // namespace ios
}  // namespace audio
