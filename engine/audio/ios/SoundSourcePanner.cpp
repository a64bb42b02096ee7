/*
 * Sweeps a sound source's left-right position for the shared property modifier: the value it reads
 * and writes is the source's x coordinate through pan, and the stop hook stops the source.
 */
#include "audio/ios/SoundSourcePanner.h"

#include <new>

#include "audio/ios/SoundSource.h"

namespace audio {
namespace ios {

SoundSourcePanner* SoundSourcePanner::create(SoundSource* target, int interpolationType, float startValue, float endValue)
{
    auto* modifier = new (std::nothrow) SoundSourcePanner();
    if (modifier && modifier->init(target, interpolationType, startValue, endValue)) {
        return modifier;
    }
    delete modifier;
    return nullptr;
}

SoundSource* SoundSourcePanner::typedTarget() const
{
    return static_cast<SoundSource*>(_target);
}

// With no target each hook does nothing, and the getter answers 0.
void SoundSourcePanner::_setTargetProperty(float value)
{
    if (_target) {
        typedTarget()->setPan(value);
    }
}

float SoundSourcePanner::_getTargetProperty()
{
    return _target ? typedTarget()->pan() : 0.0f;
}

void SoundSourcePanner::_stopTarget()
{
    if (_target) {
        typedTarget()->stop();
    }
}

}  // namespace ios
}  // namespace audio
