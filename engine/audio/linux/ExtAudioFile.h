// Decodes any sound file the sound-file library reads (MP3 through mpg123, WAV and others) into
// 16-bit signed little-endian frames of the file's own rate and channel count.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio/linux/AudioStreamDescription.h"

struct sf_private_tag;

namespace audio {
namespace standin {

class ExtAudioFile {
public:
    // Null when the file is missing or cannot be decoded.
    static std::unique_ptr<ExtAudioFile> open(const std::string& path);
    ~ExtAudioFile();

    // The coding of the file itself.
    const AudioStreamDescription& fileDataFormat() const { return _fileFormat; }
    // Chooses the layout read() produces. Only what the decoder offers is accepted: packed signed
    // 16-bit integers at the file's rate and channel count; false for anything else.
    bool setClientDataFormat(const AudioStreamDescription& format);
    // Length of the file in frames as the decoder counts them.
    int64_t fileLengthFrames() const { return _frames; }
    // Reads up to *ioFrames frames from the current position into buffer, never writing more than
    // bufferBytes; *ioFrames becomes the number of frames read. False on a decoding error or when no
    // client format was set.
    bool read(uint32_t* ioFrames, void* buffer, uint32_t bufferBytes);

private:
    ExtAudioFile() = default;

    sf_private_tag* _file = nullptr;
    AudioStreamDescription _fileFormat;
    bool _clientFormatSet = false;
    int64_t _frames = 0;
};

}  // namespace standin
}  // namespace audio
