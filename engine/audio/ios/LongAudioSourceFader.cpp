/*
 * Adapts the generic property modifier to a long-audio source. It reads and writes the source's
 * volume, and its stop hook pauses the source.
 */
#include "audio/ios/LongAudioSourceFader.h"

#include <new>

#include "audio/ios/LongAudioSource.h"

namespace audio {
namespace ios {

LongAudioSourceFader* LongAudioSourceFader::create(LongAudioSource* target, int interpolationType, float startValue, float endValue)
{
    auto* modifier = new (std::nothrow) LongAudioSourceFader();
    if (modifier && modifier->init(target, interpolationType, startValue, endValue)) {
        return modifier;
    }
    // A failed init deletes the half-made fader, so callers only ever get a ready fader or null.
    delete modifier;
    return nullptr;
}

LongAudioSource* LongAudioSourceFader::typedTarget() const
{
    return static_cast<LongAudioSource*>(_target);
}

void LongAudioSourceFader::_setTargetProperty(float value)
{
    if (_target) {
        // Going through setVolume keeps a muted source silent during a fade.
        typedTarget()->setVolume(value);
    }
}

float LongAudioSourceFader::_getTargetProperty()
{
    return _target ? typedTarget()->volume() : 0.0f;
}

void LongAudioSourceFader::_stopTarget()
{
    if (_target) {
        // Pausing rather than stopping leaves the source able to resume after a fade-out.
        typedTarget()->pause();
    }
}

}  // namespace ios
}  // namespace audio
