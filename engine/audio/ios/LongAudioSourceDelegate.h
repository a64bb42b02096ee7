// What a long-audio source tells its delegate: its sound finished, or it loaded another file.
#pragma once

namespace audio {
namespace ios {

class LongAudioSource;

class LongAudioSourceDelegate {
public:
    virtual ~LongAudioSourceDelegate() = default;
    virtual void audioSourceDidFinishPlaying(LongAudioSource* /*audioSource*/) {}
    virtual void audioSourceFileDidChange(LongAudioSource* /*audioSource*/) {}
};

}  // namespace ios
}  // namespace audio
