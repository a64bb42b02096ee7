/*
 * Opens a file through libsndfile, records its rate, channel count and frame length, and decodes
 * it into 16-bit signed frames. A caller must first have setClientDataFormat accept exactly the
 * layout the decoder produces; read refuses to work before that and then fills the caller's buffer
 * frame by frame.
 */
#include "audio/linux/ExtAudioFile.h"

#include <sndfile.h>

#include <climits>

namespace audio {
namespace standin {

namespace {
constexpr uint32_t kClientBitsPerChannel = 16;
constexpr uint32_t kClientBytesPerSample = 2;
}  // namespace

std::unique_ptr<ExtAudioFile> ExtAudioFile::open(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        return nullptr;
    }
    std::unique_ptr<ExtAudioFile> ext(new ExtAudioFile());
    ext->_file = file;
    AudioStreamDescription& d = ext->_fileFormat;
    d.sampleRate = info.samplerate;
    // A non-positive channel count is stored as 0. setClientDataFormat then rejects every format,
    // so read never runs on such a file.
    d.channelsPerFrame = info.channels > 0 ? static_cast<uint32_t>(info.channels) : 0;
    d.framesPerPacket = 1;
    // Only MPEG files are named as such; every other coding the library reads is reported as
    // linear PCM.
    if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG) {
        d.formatId = kAudioFormatMPEGLayer3;
    } else {
        d.formatId = kAudioFormatLinearPCM;
    }
    // A negative frame count from the library becomes 0.
    ext->_frames = info.frames > 0 ? info.frames : 0;
    return ext;
}

ExtAudioFile::~ExtAudioFile()
{
    if (_file) {
        sf_close(_file);
    }
}

bool ExtAudioFile::setClientDataFormat(const AudioStreamDescription& f)
{
    const uint32_t channels = _fileFormat.channelsPerFrame;
    const uint32_t frameBytes = kClientBytesPerSample * channels;
    // Every field must match exactly. For example, a stereo file accepts only 16 bits, 2 channels,
    // the file's rate, and 4 bytes per frame and per packet.
    bool accepted = f.formatId == kAudioFormatLinearPCM &&
                    f.formatFlags == (kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked) &&
                    f.bitsPerChannel == kClientBitsPerChannel && f.channelsPerFrame == channels && channels > 0 &&
                    f.sampleRate == _fileFormat.sampleRate && f.framesPerPacket == 1 &&
                    f.bytesPerFrame == frameBytes && f.bytesPerPacket == frameBytes;
    _clientFormatSet = accepted;
    return accepted;
}

bool ExtAudioFile::read(uint32_t* ioFrames, void* buffer, uint32_t bufferBytes)
{
    if (!ioFrames) {
        return false;
    }
    uint32_t wanted = *ioFrames;
    *ioFrames = 0;
    // Passing this check needs an accepted client format, which required channels > 0, so
    // frameBytes below is never zero.
    if (!_clientFormatSet || !buffer) {
        return false;
    }
    const uint32_t frameBytes = kClientBytesPerSample * _fileFormat.channelsPerFrame;
    // Limits the request to whole frames that fit. For example, stereo uses 4 bytes per frame, so
    // 1000 bytes hold at most 250 frames.
    uint32_t fit = bufferBytes / frameBytes;
    if (wanted > fit) {
        wanted = fit;
    }
    auto* out = static_cast<short*>(buffer);
    uint32_t done = 0;
    // Short reads are repeated until the request is met or the library returns nothing more, as it
    // does at the end of the file.
    while (done < wanted) {
        sf_count_t got = sf_readf_short(_file, out + static_cast<size_t>(done) * _fileFormat.channelsPerFrame,
                                        static_cast<sf_count_t>(wanted - done));
        if (got <= 0) {
            break;
        }
        done += static_cast<uint32_t>(got);
    }
    *ioFrames = done;
    // Reaching the end early is not an error. Success depends only on the library's error state,
    // and *ioFrames says how much arrived.
    return sf_error(_file) == SF_ERR_NO_ERROR;
}

}  // namespace standin
}  // namespace audio
