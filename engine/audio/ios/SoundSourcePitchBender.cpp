/*
 * Bends a sound source's pitch for the shared property modifier: the modifier's interpolated value
 * is written through setPitch, read back through pitch, and the stop hook halts the source.
 */
#include "audio/ios/SoundSourcePitchBender.h"

#include <new>

#include "audio/ios/SoundSource.h"

namespace audio {
namespace ios {

SoundSourcePitchBender* SoundSourcePitchBender::create(SoundSource* target, int interpolationType, float startValue, float endValue)
{
    // Allocation failure and a failed init both answer null; in the latter case the half-built
    // modifier is deleted.
    auto* modifier = new (std::nothrow) SoundSourcePitchBender();
    if (modifier && modifier->init(target, interpolationType, startValue, endValue)) {
        return modifier;
    }
    delete modifier;
    return nullptr;
}

SoundSource* SoundSourcePitchBender::typedTarget() const
{
    return static_cast<SoundSource*>(_target);
}

void SoundSourcePitchBender::_setTargetProperty(float value)
{
    if (_target) {
        typedTarget()->setPitch(value);
    }
}

float SoundSourcePitchBender::_getTargetProperty()
{
    return _target ? typedTarget()->pitch() : 0.0f;
}

void SoundSourcePitchBender::_stopTarget()
{
    if (_target) {
        typedTarget()->stop();
    }
}

}  // namespace ios
}  // namespace audio
