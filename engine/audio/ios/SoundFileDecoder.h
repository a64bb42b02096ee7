// Decodes a whole sound file into PCM for an OpenAL buffer: WAV (and files without an extension)
// as stored 8- or 16-bit linear PCM, everything else (the game's MP3 files) as 16-bit samples.
#pragma once

#include <cstdint>
#include <string>

namespace audio {
namespace ios {

// OpenAL formats of the decoded data.
constexpr uint32_t kFormatMono8 = 0x1100;
constexpr uint32_t kFormatMono16 = 0x1101;
constexpr uint32_t kFormatStereo8 = 0x1102;
constexpr uint32_t kFormatStereo16 = 0x1103;

// Chooses the decoder by the path's extension: none or "wav" (any case) reads stored PCM,
// every other extension decodes. Answers a block from malloc that the caller frees, or null;
// the out values are set only on success.
void* DecodeSoundFile(const std::string& path, uint32_t* outSize, uint32_t* outFormat,
                      uint32_t* outFrequency);
// Stored little-endian linear PCM of 8 or 16 bits and at most 2 channels; null otherwise.
void* DecodeWithAudioFile(const std::string& path, uint32_t* outSize, uint32_t* outFormat,
                          uint32_t* outFrequency);
// Any coding the decoder reads, as 16-bit samples of at most 2 channels; null otherwise.
void* DecodeWithExtAudioFile(const std::string& path, uint32_t* outSize, uint32_t* outFormat,
                             uint32_t* outFrequency);

}  // namespace ios
}  // namespace audio
