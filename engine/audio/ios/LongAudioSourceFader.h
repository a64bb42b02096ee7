// A property modifier that fades a long-audio source's volume; at the end it pauses the source when asked to.
#pragma once

#include "audio/ios/PropertyModifier.h"

namespace audio {
namespace ios {

class LongAudioSource;

class LongAudioSourceFader : public PropertyModifier {
public:
    // Owned by the caller (release when done); null when out of memory.
    static LongAudioSourceFader* create(LongAudioSource* target, int interpolationType, float startValue, float endValue);

protected:
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;

private:
    LongAudioSourceFader() = default;
    LongAudioSource* typedTarget() const;
};

}  // namespace ios
}  // namespace audio
