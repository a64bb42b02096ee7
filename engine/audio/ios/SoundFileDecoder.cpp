/*
 * Reads a whole sound file into one malloc'd block of PCM, along with the OpenAL format and rate
 * that describe it. DecodeSoundFile picks the reader by extension: stored PCM goes through
 * AudioFile untouched, and other files go through ExtAudioFile converted to 16-bit signed samples.
 * Both readers check channels and rate before allocating, cap the size at the largest signed
 * 32-bit count OpenAL accepts, and zero the block first.
 */
#include "audio/ios/SoundFileDecoder.h"

#include <strings.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "audio/linux/AudioFile.h"
#include "audio/linux/ExtAudioFile.h"
#include "base/Log.h"

namespace audio {
namespace ios {

using standin::AudioFile;
using standin::AudioStreamDescription;
using standin::ExtAudioFile;

namespace {

constexpr uint32_t kMaxChannels = 2;
constexpr uint32_t kClientBitsPerChannel = 16;
// OpenAL takes buffer sizes as a signed 32-bit count.
constexpr uint64_t kMaxPcmBytes = INT32_MAX;

// The extension of the last path component, without the dot; empty when there is none.
std::string extensionOf(const std::string& path)
{
    // The dot must come after the last slash, so "sounds.v2/beep" has no extension while
    // "a/beep.WAV" gives "WAV".
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return std::string();
    }
    return path.substr(dot + 1);
}

uint32_t frequencyOf(double sampleRate)
{
    // Written as a negated test so that NaN also fails; rates below 1 Hz or above the 32-bit range
    // answer 0, which callers treat as unusable, and 44100.7 truncates to 44100.
    if (!(sampleRate >= 1.0) || sampleRate > UINT32_MAX) {
        return 0;
    }
    return static_cast<uint32_t>(sampleRate);
}

}  // namespace

void* DecodeSoundFile(const std::string& path, uint32_t* outSize, uint32_t* outFormat,
                                        uint32_t* outFrequency)
{
    std::string extension = extensionOf(path);
    // strcasecmp makes "WAV" and "Wav" take the stored-PCM path too.
    if (extension.empty() || strcasecmp(extension.c_str(), "wav") == 0) {
        return DecodeWithAudioFile(path, outSize, outFormat, outFrequency);
    }
    return DecodeWithExtAudioFile(path, outSize, outFormat, outFrequency);
}

void* DecodeWithAudioFile(const std::string& path, uint32_t* outSize, uint32_t* outFormat,
                                            uint32_t* outFrequency)
{
    std::unique_ptr<AudioFile> file = AudioFile::open(path);
    if (!file) {
        reef::log("SoundFileDecoder: cannot open %s", path.c_str());
        return nullptr;
    }
    const AudioStreamDescription& format = file->dataFormat();
    // Only what OpenAL can take as stored passes: little-endian integer PCM of 8 or 16 bits in one
    // or two channels; 24-bit, float or big-endian data is refused rather than converted.
    bool accepted = format.channelsPerFrame >= 1 && format.channelsPerFrame <= kMaxChannels &&
                    format.formatId == standin::kAudioFormatLinearPCM &&
                    (format.formatFlags & standin::kAudioFormatFlagIsBigEndian) == 0 &&
                    (format.bitsPerChannel == 8 || format.bitsPerChannel == 16);
    uint32_t frequency = frequencyOf(format.sampleRate);
    if (!accepted || frequency == 0) {
        reef::log("SoundFileDecoder: %s is not 8- or 16-bit little-endian PCM of one or two channels",
                  path.c_str());
        return nullptr;
    }
    uint64_t byteCount = file->audioDataByteCount();
    // Zero bytes also covers a header that claimed more data than the file holds, which AudioFile
    // reports as none.
    if (byteCount == 0 || byteCount > kMaxPcmBytes) {
        reef::log("SoundFileDecoder: %s has no usable audio data", path.c_str());
        return nullptr;
    }
    void* data = malloc(static_cast<size_t>(byteCount));
    if (!data) {
        return nullptr;
    }
    memset(data, 0, static_cast<size_t>(byteCount));
    uint32_t read = file->readBytes(0, static_cast<uint32_t>(byteCount), data);
    // A short read is kept at its real length. The format adds 2 for two channels and 1 for 16
    // bits to the mono 8-bit code, so 16-bit stereo gives 0x1100 + 2 + 1 = 0x1103.
    if (read == 0) {
        free(data);
        return nullptr;
    }
    *outSize = read;
    *outFormat = kFormatMono8 + (format.channelsPerFrame > 1 ? 2 : 0) + (format.bitsPerChannel == 16 ? 1 : 0);
    *outFrequency = frequency;
    return data;
}

void* DecodeWithExtAudioFile(const std::string& path, uint32_t* outSize, uint32_t* outFormat,
                                               uint32_t* outFrequency)
{
    std::unique_ptr<ExtAudioFile> file = ExtAudioFile::open(path);
    if (!file) {
        reef::log("SoundFileDecoder: cannot open %s", path.c_str());
        return nullptr;
    }
    const AudioStreamDescription& fileFormat = file->fileDataFormat();
    const uint32_t channels = fileFormat.channelsPerFrame;
    uint32_t frequency = frequencyOf(fileFormat.sampleRate);
    if (channels < 1 || channels > kMaxChannels || frequency == 0) {
        reef::log("SoundFileDecoder: %s has an unsupported channel count or rate", path.c_str());
        return nullptr;
    }
    // Asks the decoder for packed signed 16-bit samples at the file's own rate and channel count,
    // 2 bytes per channel, so a stereo frame is 4 bytes.
    AudioStreamDescription client;
    client.sampleRate = fileFormat.sampleRate;
    client.formatId = standin::kAudioFormatLinearPCM;
    client.formatFlags = standin::kAudioFormatFlagIsSignedInteger | standin::kAudioFormatFlagIsPacked;
    client.bitsPerChannel = kClientBitsPerChannel;
    client.channelsPerFrame = channels;
    client.framesPerPacket = 1;
    client.bytesPerFrame = 2 * channels;
    client.bytesPerPacket = 2 * channels;
    if (!file->setClientDataFormat(client)) {
        return nullptr;
    }
    // The length in frames comes from the file; a size that would not fit the 32-bit count is
    // refused rather than cut, so the read below can never be larger than the block.
    int64_t frames = file->fileLengthFrames();
    uint64_t size = frames > 0 ? static_cast<uint64_t>(frames) * client.bytesPerFrame : 0;
    if (size == 0 || size > kMaxPcmBytes) {
        reef::log("SoundFileDecoder: %s has no usable length", path.c_str());
        return nullptr;
    }
    void* data = malloc(static_cast<size_t>(size));
    if (!data) {
        return nullptr;
    }
    memset(data, 0, static_cast<size_t>(size));
    // The frame count goes in as the number wanted, and the byte size bounds what may be written.
    uint32_t read = static_cast<uint32_t>(frames);
    if (!file->read(&read, data, static_cast<uint32_t>(size))) {
        free(data);
        return nullptr;
    }
    *outSize = static_cast<uint32_t>(size);
    *outFormat = channels == 1 ? kFormatMono16 : kFormatStereo16;
    *outFrequency = frequency;
    return data;
}

}  // namespace ios
}  // namespace audio
