// The mute and enable switches that every audio object passes on when a group or the app asks.
#pragma once

namespace audio {
namespace ios {

class AudioInterruptProtocol {
public:
    virtual ~AudioInterruptProtocol() = default;
    virtual bool mute() const = 0;
    virtual void setMute(bool muteValue) = 0;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabledValue) = 0;
};

}  // namespace ios
}  // namespace audio
