/*
 * Fades the whole mix for the shared property modifier by writing the sound engine's master gain,
 * and its stop hook stops every sound the engine plays.
 */
#include "audio/ios/SoundEngineFader.h"

#include <new>

#include "audio/ios/SoundEngine.h"

namespace audio {
namespace ios {

SoundEngineFader* SoundEngineFader::create(SoundEngine* target, int interpolationType, float startValue, float endValue)
{
    // Allocation failure and a failed init both answer null.
    auto* modifier = new (std::nothrow) SoundEngineFader();
    if (modifier && modifier->init(target, interpolationType, startValue, endValue)) {
        return modifier;
    }
    delete modifier;
    return nullptr;
}

SoundEngine* SoundEngineFader::typedTarget() const
{
    return static_cast<SoundEngine*>(_target);
}

// Does nothing without a target, and the getter then answers 0.
void SoundEngineFader::_setTargetProperty(float value)
{
    if (_target) {
        typedTarget()->setMasterGain(value);
    }
}

float SoundEngineFader::_getTargetProperty()
{
    return _target ? typedTarget()->masterGain() : 0.0f;
}

void SoundEngineFader::_stopTarget()
{
    if (_target) {
        typedTarget()->stopAllSounds();
    }
}

}  // namespace ios
}  // namespace audio
