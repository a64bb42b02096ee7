// The one default OpenAL output device of the process, shared by the effects engine and the music
// players so that everything is mixed into the same output and the device closes with its last user.
#pragma once

#include <AL/alc.h>

namespace audio {
namespace standin {

class AudioDevice {
public:
    // Opens the default device on the first call and counts every further user; null when no
    // device can be opened (no sound card), in which case nothing is counted.
    static ALCdevice* acquire();
    // Gives back one use of a device returned by acquire; the last use closes it. Null is ignored.
    static void release(ALCdevice* device);
    // Holds or restarts the mixing of everything on the open device, as the platform silences all
    // of an app's audio during an interruption. Nothing when no device is open.
    static void setOutputPaused(bool paused);
};

}  // namespace standin
}  // namespace audio
