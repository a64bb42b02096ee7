// A property modifier that fades a sound source's gain; at the end it stops the source when asked to.
#pragma once

#include "audio/ios/PropertyModifier.h"

namespace audio {
namespace ios {

class SoundSource;

class SoundSourceFader : public PropertyModifier {
public:
    // Owned by the caller (release when done); null when out of memory.
    static SoundSourceFader* create(SoundSource* target, int interpolationType, float startValue, float endValue);

protected:
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;

private:
    SoundSourceFader() = default;
    SoundSource* typedTarget() const;
};

}  // namespace ios
}  // namespace audio
