// The layout of a stream of audio samples as the sound-file readers report it: rate, coding, flags
// and the sizes of frames, packets and channels.
#pragma once

#include <cstdint>

namespace audio {
namespace standin {

// Four-character codes of the codings the readers name.
constexpr uint32_t kAudioFormatLinearPCM = 0x6C70636D;   // 'lpcm'
constexpr uint32_t kAudioFormatMPEGLayer3 = 0x2E6D7033;  // '.mp3'
constexpr uint32_t kAudioFormatOther = 0x3F3F3F3F;       // '????': anything else the library reads

// Bits of AudioStreamDescription::formatFlags.
constexpr uint32_t kAudioFormatFlagIsFloat = 1u << 0;
constexpr uint32_t kAudioFormatFlagIsBigEndian = 1u << 1;
constexpr uint32_t kAudioFormatFlagIsSignedInteger = 1u << 2;
constexpr uint32_t kAudioFormatFlagIsPacked = 1u << 3;

struct AudioStreamDescription {
    double sampleRate = 0.0;
    uint32_t formatId = 0;
    uint32_t formatFlags = 0;
    uint32_t bytesPerPacket = 0;
    uint32_t framesPerPacket = 0;
    uint32_t bytesPerFrame = 0;
    uint32_t channelsPerFrame = 0;
    uint32_t bitsPerChannel = 0;
};

}  // namespace standin
}  // namespace audio
