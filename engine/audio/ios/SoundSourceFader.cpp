/*
 * Fades a sound source's gain by serving as the target of the shared property modifier: it reads
 * and writes the gain through the handle and stops the source when the modifier ends with a stop.
 */
#include "audio/ios/SoundSourceFader.h"

#include <new>

#include "audio/ios/SoundSource.h"

namespace audio {
namespace ios {

SoundSourceFader* SoundSourceFader::create(SoundSource* target, int interpolationType, float startValue, float endValue)
{
    auto* modifier = new (std::nothrow) SoundSourceFader();
    if (modifier && modifier->init(target, interpolationType, startValue, endValue)) {
        return modifier;
    }
    // Reached when init fails; deleting null is harmless.
    delete modifier;
    return nullptr;
}

SoundSource* SoundSourceFader::typedTarget() const
{
    return static_cast<SoundSource*>(_target);
}

void SoundSourceFader::_setTargetProperty(float value)
{
    if (_target) {
        typedTarget()->setGain(value);
    }
}

float SoundSourceFader::_getTargetProperty()
{
    return _target ? typedTarget()->gain() : 0.0f;
}

void SoundSourceFader::_stopTarget()
{
    if (_target) {
        typedTarget()->stop();
    }
}

}  // namespace ios
}  // namespace audio
