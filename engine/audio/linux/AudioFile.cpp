/*
 * Opens a sound file through libsndfile and describes its samples as a stream description: linear
 * PCM codings get bits, signedness, byte order and frame size, and every other coding is marked as
 * other. readBytes then copies raw stored bytes, whole frames only, within the byte count fixed at
 * open.
 */
#include "audio/linux/AudioFile.h"

#include <sndfile.h>
#include <sys/stat.h>

#include "base/Log.h"

namespace audio {
namespace standin {

namespace {

// Bits per sample and signedness of the linear PCM codings; 0 bits for every other coding.
struct PcmCoding {
    uint32_t bits;
    uint32_t flags;
};

PcmCoding pcmCodingOf(int format)
{
    // Only the coding bits of the format are looked at, not the container type.
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_U8:
        return {8, 0};
    case SF_FORMAT_PCM_S8:
        return {8, kAudioFormatFlagIsSignedInteger};
    case SF_FORMAT_PCM_16:
        return {16, kAudioFormatFlagIsSignedInteger};
    case SF_FORMAT_PCM_24:
        return {24, kAudioFormatFlagIsSignedInteger};
    case SF_FORMAT_PCM_32:
        return {32, kAudioFormatFlagIsSignedInteger};
    case SF_FORMAT_FLOAT:
        return {32, kAudioFormatFlagIsFloat};
    case SF_FORMAT_DOUBLE:
        return {64, kAudioFormatFlagIsFloat};
    default:
        return {0, 0};
    }
}

bool hostIsBigEndian()
{
    return __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;
}

}  // namespace

std::unique_ptr<AudioFile> AudioFile::open(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        return nullptr;
    }
    std::unique_ptr<AudioFile> audioFile(new AudioFile());
    audioFile->_file = file;

    AudioStreamDescription& d = audioFile->_format;
    d.sampleRate = info.samplerate;
    d.channelsPerFrame = info.channels > 0 ? static_cast<uint32_t>(info.channels) : 0;
    PcmCoding coding = pcmCodingOf(info.format);
    // Files of another coding still open, so the caller can see the format and refuse it;
    // readBytes answers 0 for them.
    if (coding.bits == 0 || d.channelsPerFrame == 0) {
        d.formatId = kAudioFormatOther;
        return audioFile;
    }
    d.formatId = kAudioFormatLinearPCM;
    d.formatFlags = coding.flags | kAudioFormatFlagIsPacked;
    // The stored byte order: the library says whether raw bytes differ from the host's order.
    bool swapped = sf_command(file, SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) == SF_TRUE;
    // Raw bytes that need swapping on a little-endian host, or need none on a big-endian one, are
    // stored big-endian; 8-bit samples have no byte order.
    if (coding.bits > 8 && swapped != hostIsBigEndian()) {
        d.formatFlags |= kAudioFormatFlagIsBigEndian;
    }
    d.bitsPerChannel = coding.bits;
    // For 16-bit stereo this is 16 / 8 * 2 = 4 bytes per frame.
    d.bytesPerFrame = coding.bits / 8 * d.channelsPerFrame;
    d.bytesPerPacket = d.bytesPerFrame;
    d.framesPerPacket = 1;

    // The byte count comes from the header's chunk sizes; a header that claims more sample data
    // than the file holds is not trusted, and the file then reports no audio data.
    uint64_t frames = info.frames > 0 ? static_cast<uint64_t>(info.frames) : 0;
    uint64_t byteCount = frames * d.bytesPerFrame;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || byteCount > static_cast<uint64_t>(st.st_size)) {
        reef::log("AudioFile: %s claims %llu bytes of audio in a file of %lld bytes", path.c_str(),
                  static_cast<unsigned long long>(byteCount), static_cast<long long>(st.st_size));
        byteCount = 0;
    }
    audioFile->_byteCount = byteCount;
    return audioFile;
}

AudioFile::~AudioFile()
{
    if (_file) {
        sf_close(_file);
    }
}

uint32_t AudioFile::readBytes(uint64_t offset, uint32_t count, void* out)
{
    const uint32_t frameBytes = _format.bytesPerFrame;
    if (_format.formatId != kAudioFormatLinearPCM || frameBytes == 0 || !out || offset % frameBytes != 0 ||
        offset >= _byteCount) {
        return 0;
    }
    // The seek is in frames, so an offset of 8 with 4-byte frames starts at frame 2.
    if (sf_seek(_file, static_cast<sf_count_t>(offset / frameBytes), SEEK_SET) < 0) {
        return 0;
    }
    uint64_t available = _byteCount - offset;
    uint64_t wanted = count < available ? count : available;
    // Only whole frames are asked for: 10 bytes wanted with 4-byte frames reads 8.
    wanted -= wanted % frameBytes;
    sf_count_t got = sf_read_raw(_file, out, static_cast<sf_count_t>(wanted));
    if (got <= 0) {
        return 0;
    }
    // Trimmed again in case the library returns a partial frame.
    return static_cast<uint32_t>(got - got % frameBytes);
}

}  // namespace standin
}  // namespace audio
