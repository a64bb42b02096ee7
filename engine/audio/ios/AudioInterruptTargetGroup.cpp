/*
 * Keeps a list of interrupt targets and pushes each change of mute or enabled to all of them,
 * retaining those that are reference-counted for as long as they stay in the list. Targets that
 * are not Ref objects are held by raw pointer only, so their owners must remove them before
 * destroying them.
 */
#include "audio/ios/AudioInterruptTargetGroup.h"

#include <algorithm>
#include <new>

namespace audio {
namespace ios {

namespace {
// Expected number of targets; room for them is made once.
constexpr size_t kInitialChildCapacity = 32;

// dynamic_cast finds the Ref base whatever the target's concrete class; targets without one are
// neither retained nor released.
void retainTarget(AudioInterruptProtocol* target)
{
    if (auto* ref = dynamic_cast<reef::Ref*>(target)) {
        ref->retain();
    }
}

void releaseTarget(AudioInterruptProtocol* target)
{
    if (auto* ref = dynamic_cast<reef::Ref*>(target)) {
        ref->release();
    }
}
}  // namespace

AudioInterruptTargetGroup* AudioInterruptTargetGroup::create()
{
    return new (std::nothrow) AudioInterruptTargetGroup();
}

AudioInterruptTargetGroup::AudioInterruptTargetGroup()
{
    _children.reserve(kInitialChildCapacity);
}

AudioInterruptTargetGroup::~AudioInterruptTargetGroup()
{
    for (AudioInterruptProtocol* child : _children) {
        releaseTarget(child);
    }
}

void AudioInterruptTargetGroup::addAudioInterruptTarget(AudioInterruptProtocol* target)
{
    if (!target) {
        return;
    }
    target->setMute(_mute);
    target->setEnabled(_enabled);
    // No duplicate check: adding a target twice lists and retains it twice, and one remove then
    // drops a single entry.
    retainTarget(target);
    _children.push_back(target);
}

void AudioInterruptTargetGroup::removeAudioInterruptTarget(AudioInterruptProtocol* target)
{
    auto found = std::find(_children.begin(), _children.end(), target);
    // An unknown target is ignored and not released.
    if (found == _children.end()) {
        return;
    }
    _children.erase(found);
    releaseTarget(target);
}

void AudioInterruptTargetGroup::setMute(bool muteValue)
{
    if (muteValue == _mute) {
        return;
    }
    _mute = muteValue;
    // A copy, so that a target that changes the group cannot disturb the walk.
    std::vector<AudioInterruptProtocol*> children = _children;
    for (AudioInterruptProtocol* child : children) {
        child->setMute(muteValue);
    }
}

void AudioInterruptTargetGroup::setEnabled(bool enabledValue)
{
    if (enabledValue == _enabled) {
        return;
    }
    _enabled = enabledValue;
    std::vector<AudioInterruptProtocol*> children = _children;
    for (AudioInterruptProtocol* child : children) {
        child->setEnabled(enabledValue);
    }
}

}  // namespace ios
}  // namespace audio
