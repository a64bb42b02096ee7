/*
 * Allocates load requests without throwing, so a failed allocation comes back as null.
 */
#include "audio/ios/BufferLoadRequest.h"

#include <new>

namespace audio {
namespace ios {

BufferLoadRequest* BufferLoadRequest::create(int soundId, const std::string& filePath)
{
    return new (std::nothrow) BufferLoadRequest(soundId, filePath);
}

}  // namespace ios
}  // namespace audio
