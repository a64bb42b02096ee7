// Names of the notifications the audio classes post through the default notification centre.
#pragma once

namespace audio {
namespace ios {

// An effect failed to start because no OpenAL context was current (after an interruption).
constexpr const char* kAudioNoticeBadAlContext = "kAudioNotice_BadAlContext";
// The shared audio manager was created.
constexpr const char* kAudioNoticeAudioManagerInitialised = "kAudioNotice_AudioManagerInitialised";
// A batch of sounds finished loading in the background (posted on the background thread).
constexpr const char* kAudioNoticeAsynchLoadComplete = "kAudioNotice_AsynchLoadComplete";

// Application state changes that the audio manager can follow.
constexpr const char* kApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
constexpr const char* kApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
constexpr const char* kApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";

}  // namespace ios
}  // namespace audio
