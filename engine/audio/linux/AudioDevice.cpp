/*
 * Shares one default OpenAL device among all users through a reference count guarded by one mutex:
 * acquire opens on first use, release closes on the last, and pausing acts on whatever device is
 * open.
 */
#include "audio/linux/AudioDevice.h"

#include <AL/alext.h>

#include <mutex>

#include "base/Log.h"

namespace audio {
namespace standin {

namespace {
std::mutex s_deviceMutex;
ALCdevice* s_device = nullptr;
int s_users = 0;
}  // namespace

ALCdevice* AudioDevice::acquire()
{
    std::lock_guard<std::mutex> lock(s_deviceMutex);
    if (!s_device) {
        s_device = alcOpenDevice(nullptr);
        if (!s_device) {
            reef::log("AudioDevice: no default OpenAL device, audio stays silent");
            return nullptr;
        }
    }
    ++s_users;
    return s_device;
}

void AudioDevice::release(ALCdevice* device)
{
    if (!device) {
        return;
    }
    std::lock_guard<std::mutex> lock(s_deviceMutex);
    // A device that is not the shared one, or a release with no use left, is ignored so the count
    // never goes negative.
    if (device != s_device || s_users <= 0) {
        return;
    }
    if (--s_users == 0) {
        if (!alcCloseDevice(s_device)) {
            reef::log("AudioDevice: the OpenAL device still had contexts when it was closed");
        }
        s_device = nullptr;
    }
}

void AudioDevice::setOutputPaused(bool paused)
{
    std::lock_guard<std::mutex> lock(s_deviceMutex);
    if (!s_device) {
        return;
    }
    const char* name = paused ? "alcDevicePauseSOFT" : "alcDeviceResumeSOFT";
    if (!alcIsExtensionPresent(s_device, "ALC_SOFT_pause_device")) {
        return;
    }
    // Both pause and resume take just the device, so one pointer type serves either name.
    auto proc = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(s_device, name));
    if (proc) {
        proc(s_device);
    }
}

}  // namespace standin
}  // namespace audio
