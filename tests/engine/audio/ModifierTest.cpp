/*
 * Tests the pieces that change audio settings over time or pass switches on. FloatInterpolator
 * maps a position 0..1 to a value between a start and an end along a chosen curve. Faders and the
 * panner hold such an interpolator and apply it to a sound source's gain or pan, or the engine's
 * master gain, each time modify is called with a position. AudioInterruptTargetGroup fans mute and
 * enable changes out to the targets it holds and keeps a reference on each.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "AudioTestSupport.h"
#include "audio/ios/AudioInterruptTargetGroup.h"
#include "audio/ios/FloatInterpolator.h"
#include "audio/ios/SoundEngine.h"
#include "audio/ios/SoundEngineFader.h"
#include "audio/ios/SoundSource.h"
#include "audio/ios/SoundSourceFader.h"
#include "audio/ios/SoundSourcePanner.h"
#include "base/AutoreleasePool.h"

using namespace audio::ios;

TEST(FloatInterpolator, CurvesGiveTheirValuesOverTime)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int type;
        float start;
        float end;
        float t;
        float expected;
    } cases[] = {
        {kInterpolationLinear, 0.0f, 1.0f, 0.25f, 0.25f},
        {kInterpolationLinear, 2.0f, 4.0f, 0.5f, 3.0f},
        {kInterpolationSmooth, 0.0f, 1.0f, 0.5f, 0.5f},
        {kInterpolationSmooth, 0.0f, 1.0f, 0.25f, 0.15625f},
        {kInterpolationExponential, 0.0f, 1.0f, 0.0f, 0.0f},
        {kInterpolationExponential, 0.0f, 1.0f, 0.5f, 0.03025f},
        {kInterpolationExponential, 0.0f, 1.0f, 0.9f, 0.499f},
        {kInterpolationExponential, 0.0f, 1.0f, 1.0f, 1.0f},
        {kInterpolationExponential, 1.0f, 0.0f, 0.1f, 0.5f},
        {kInterpolationLinear, 0.0f, 1.0f, 1.5f, 1.0f},
        {kInterpolationSmooth, 0.0f, 1.0f, nan, 1.0f},
        {7, 0.0f, 1.0f, 0.5f, 0.0f},
    };
    // Out-of-range positions clamp: 1.5 gives the end value, NaN gives 1.0, and the unknown type 7
    // gives 0.0.
    for (const Case& c : cases) {
        FloatInterpolator* interpolator = FloatInterpolator::create(c.type, c.start, c.end);
        EXPECT_NEAR(interpolator->interpolate(c.t), c.expected, 1e-6)
            << "type " << c.type << " from " << c.start << " to " << c.end << " at " << c.t;
        interpolator->release();
    }
}

TEST(PropertyModifier, FaderMovesTheGainAndStopsTheSourceAtTheEnd)
{
    SoundEngine* engine = SoundEngine::create();
    ASSERT_TRUE(engine->loadBuffer(0, audiotest::fixture("tone_16_mono.wav")));
    SoundSource* source = engine->soundSourceForSound(0, 0);
    ASSERT_NE(source, nullptr);
    source->setLooping(true);
    ASSERT_TRUE(source->play());

    SoundSourceFader* fader = SoundSourceFader::create(source, kInterpolationLinear, 1.0f, 0.0f);
    ASSERT_NE(fader, nullptr);
    // Clearing the autorelease pool checks that the fader's own reference keeps the source alive.
    reef::PoolManager::getInstance()->getCurrentPool()->clear();  // the fader keeps the source
    EXPECT_EQ(fader->endValue(), 0.0f);
    fader->setStopTargetWhenComplete(true);
    // Linear 1 to 0 at 0.25 gives 1 − 0.25 = 0.75.
    fader->modify(0.25f);
    EXPECT_FLOAT_EQ(source->gain(), 0.75f);
    EXPECT_TRUE(source->isPlaying());
    fader->setEndValue(0.2f);
    EXPECT_EQ(fader->endValue(), 0.2f);
    // With the end moved to 0.2, 0.5 gives 1 + (0.2 − 1) × 0.5 = 0.6.
    fader->modify(0.5f);
    EXPECT_FLOAT_EQ(source->gain(), 0.6f);
    fader->modify(1.0f);
    EXPECT_FLOAT_EQ(source->gain(), 0.2f);
    // Reaching position 1 with stop-when-complete set stops the looping source.
    EXPECT_FALSE(source->isPlaying());

    SoundSourcePanner* panner = SoundSourcePanner::create(source, kInterpolationLinear, -1.0f, 1.0f);
    panner->modify(0.75f);
    // Linear −1 to 1 at 0.75 gives −1 + 2 × 0.75 = 0.5.
    EXPECT_FLOAT_EQ(source->pan(), 0.5f);
    panner->release();
    fader->release();

    SoundEngineFader* engineFader = SoundEngineFader::create(engine, kInterpolationSmooth, 1.0f, 0.0f);
    engineFader->modify(0.5f);
    // The smooth curve's midpoint is 0.5 whichever way it runs.
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.5f);
    engineFader->release();
    engine->release();
}

namespace {

// Records every switch it is given.
class RecordingTarget : public reef::Ref, public AudioInterruptProtocol {
public:
    // The getters return the last value set and record nothing, so only the set calls show in the
    // lists.
    bool mute() const override { return _mute; }
    void setMute(bool value) override
    {
        _mute = value;
        muteCalls.push_back(value);
    }
    bool enabled() const override { return _enabled; }
    void setEnabled(bool value) override
    {
        _enabled = value;
        enabledCalls.push_back(value);
    }
    std::vector<bool> muteCalls;
    std::vector<bool> enabledCalls;

private:
    bool _mute = false;
    bool _enabled = true;
};

}  // namespace

TEST(AudioInterruptTargetGroup, PassesOnlyChangesToEveryChild)
{
    AudioInterruptTargetGroup* group = AudioInterruptTargetGroup::create();
    auto* a = new RecordingTarget();
    auto* b = new RecordingTarget();
    group->addAudioInterruptTarget(a);
    group->addAudioInterruptTarget(b);
    // Newcomers get the group's values.
    EXPECT_EQ(a->muteCalls, std::vector<bool>{false});
    // One reference held by the test and one taken by the group.
    EXPECT_EQ(a->getReferenceCount(), 2u);

    group->setMute(true);
    group->setMute(true);
    group->setMute(false);
    // The repeated setMute(true) does not reach the children, so each list records only changes.
    EXPECT_EQ(a->muteCalls, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(b->muteCalls, (std::vector<bool>{false, true, false}));

    group->removeAudioInterruptTarget(b);
    // Removal drops the group's reference and leaves b out of the setEnabled(false) that follows.
    EXPECT_EQ(b->getReferenceCount(), 1u);
    group->setEnabled(false);
    EXPECT_EQ(a->enabledCalls, (std::vector<bool>{true, false}));
    EXPECT_EQ(b->enabledCalls, std::vector<bool>{true});

    // Groups nest, and a group added to a muted group is muted.
    AudioInterruptTargetGroup* inner = AudioInterruptTargetGroup::create();
    auto* c = new RecordingTarget();
    inner->addAudioInterruptTarget(c);
    group->setMute(true);
    group->addAudioInterruptTarget(inner);
    // The inner group takes the outer group's muted and disabled values and passes them on to c.
    EXPECT_TRUE(c->mute());
    EXPECT_FALSE(c->enabled());

    group->release();
    inner->release();
    a->release();
    b->release();
    c->release();
}
