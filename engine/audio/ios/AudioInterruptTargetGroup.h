// Passes the mute and enable switches on to any number of audio objects (engines, sources,
// managers, other groups), giving each newcomer the group's current values.
#pragma once

#include <vector>

#include "audio/ios/AudioInterruptProtocol.h"
#include "base/Ref.h"

namespace audio {
namespace ios {

class AudioInterruptTargetGroup : public reef::Ref, public AudioInterruptProtocol {
public:
    // Owned by the caller (release when done); null when out of memory.
    static AudioInterruptTargetGroup* create();
    ~AudioInterruptTargetGroup() override;

    // Gives the target the group's mute and enabled values, then keeps it (retained when it is a
    // reference-counted object).
    void addAudioInterruptTarget(AudioInterruptProtocol* target);
    // Removes that very object.
    void removeAudioInterruptTarget(AudioInterruptProtocol* target);

    // A changed value is stored, then passed to every target in order; the same value does nothing.
    bool mute() const override { return _mute; }
    void setMute(bool muteValue) override;
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabledValue) override;

private:
    AudioInterruptTargetGroup();

    bool _mute = false;
    bool _enabled = true;
    std::vector<AudioInterruptProtocol*> _children;
};

}  // namespace ios
}  // namespace audio
