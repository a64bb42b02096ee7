// Reads the stored sample bytes of an uncompressed sound file (WAV and the other containers the
// sound-file library knows) exactly as they lie in the file, with a description of their layout.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio/linux/AudioStreamDescription.h"

struct sf_private_tag;

namespace audio {
namespace standin {

class AudioFile {
public:
    // Null when the file is missing or its header is not one the library accepts.
    static std::unique_ptr<AudioFile> open(const std::string& path);
    ~AudioFile();

    // Linear PCM files report their bits, signedness and byte order; other codings report
    // kAudioFormatOther with zero sizes.
    const AudioStreamDescription& dataFormat() const { return _format; }
    // Bytes of audio data: frames x bytes per frame, never more than the file holds (0 when the
    // header claims more sample data than the file has).
    uint64_t audioDataByteCount() const { return _byteCount; }
    // Copies up to count bytes of audio data, starting at byte offset (a whole number of frames),
    // into out; answers the number of bytes copied (whole frames only).
    uint32_t readBytes(uint64_t offset, uint32_t count, void* out);

private:
    AudioFile() = default;

    sf_private_tag* _file = nullptr;
    AudioStreamDescription _format;
    uint64_t _byteCount = 0;
};

}  // namespace standin
}  // namespace audio
