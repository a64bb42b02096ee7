#include "audio/ios/AsynchInitialiser.h"

#include "audio/ios/AudioManager.h"

namespace audio {
namespace ios {

void AsynchInitialiser::main()
{
    AudioManager::sharedManager();
}

}  // namespace ios
}  // namespace audio
