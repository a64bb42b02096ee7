// A property modifier that fades the sound engine's master gain; at the end it stops every sound when asked to.
#pragma once

#include "audio/ios/PropertyModifier.h"

namespace audio {
namespace ios {

class SoundEngine;

class SoundEngineFader : public PropertyModifier {
public:
    // Owned by the caller (release when done); null when out of memory.
    static SoundEngineFader* create(SoundEngine* target, int interpolationType, float startValue, float endValue);

protected:
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;

private:
    SoundEngineFader() = default;
    SoundEngine* typedTarget() const;
};

}  // namespace ios
}  // namespace audio
