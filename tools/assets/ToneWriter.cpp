/*
 * Writes test tones and re-encodes short sounds as mono 16-bit samples through libsndfile, picking
 * the format from the file name's ending. write checks the name, length and frequency before
 * building a faded sine wave. encode checks that the input is mono, at the tool's rate and within
 * the maximum length. Both then hand their samples to writeSamples.
 */
#include "ToneWriter.h"

#include <sndfile.h>

#include <cmath>
#include <vector>

namespace reefassets {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kShortScale = 32767.0;
// Each end of a tone fades over this many milliseconds, so that it starts and stops without a click.
constexpr int kFadeMilliseconds = 10;

bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Writes mono samples at the tool's rate to `path` in the libsndfile `format`.
bool writeSamples(const std::string& path, int format, const std::vector<short>& samples, std::string& error)
{
    SF_INFO info{};
    info.samplerate = ToneWriter::kSampleRate;
    info.channels = 1;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        // With no file handle, sf_strerror(nullptr) reports why the open failed.
        error = sf_strerror(nullptr);
        return false;
    }
    const sf_count_t frames = static_cast<sf_count_t>(samples.size());
    const bool written = sf_writef_short(file, samples.data(), frames) == frames;
    if (!written) {
        error = sf_strerror(file);
    }
    // The file is closed even after a failed write, and the write error is kept over the close
    // error.
    const bool closed = sf_close(file) == 0;
    if (written && !closed) {
        error = "closing the file failed";
    }
    return written && closed;
}

}  // namespace

int ToneWriter::formatForPath(const std::string& path)
{
    if (endsWith(path, ".mp3")) {
        return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    }
    if (endsWith(path, ".wav")) {
        return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    }
    if (endsWith(path, ".ogg")) {
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    }
    // 0 marks an unknown ending. Endings are matched case-sensitively, so a name ending in .WAV
    // gets no format.
    return 0;
}

bool ToneWriter::write(const std::string& path, double frequencyHz, int milliseconds, std::string& error)
{
    const int format = formatForPath(path);
    if (format == 0) {
        error = "no sound format for the name " + path;
        return false;
    }
    if (milliseconds <= 0 || milliseconds > kMaxMilliseconds) {
        error = "length out of range (1.." + std::to_string(kMaxMilliseconds) + " ms)";
        return false;
    }
    // The negated test also rejects NaN. Frequencies at or above half the sample rate would alias.
    if (!(frequencyHz >= 0.0) || frequencyHz >= kSampleRate / 2.0) {
        error = "frequency out of range (0 to below half the sample rate)";
        return false;
    }
    // Multiplied as long long before dividing, so the product cannot overflow int. At a rate R,
    // 250 ms gives R / 4 frames, rounded down.
    const int frames = static_cast<int>(static_cast<long long>(kSampleRate) * milliseconds / 1000);
    const int fadeFrames = kSampleRate * kFadeMilliseconds / 1000;
    std::vector<short> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        double envelope = 1.0;
        // The envelope ramps linearly up over the first fadeFrames samples and down over the last
        // ones. The rising ramp wins where both apply, so a tone shorter than two fades starts its
        // fall late, and one shorter than a single fade never falls.
        if (i < fadeFrames) {
            envelope = static_cast<double>(i) / fadeFrames;
        } else if (frames - i < fadeFrames) {
            envelope = static_cast<double>(frames - i) / fadeFrames;
        }
        const double value = kAmplitude * envelope * std::sin(2.0 * kPi * frequencyHz * i / kSampleRate);
        // Rounded to the nearest step of a 16-bit scale whose full value is 32767.
        samples[static_cast<size_t>(i)] = static_cast<short>(std::lround(kShortScale * value));
    }

    return writeSamples(path, format, samples, error);
}

bool ToneWriter::encode(const std::string& inputPath, const std::string& outputPath, std::string& error)
{
    const int format = formatForPath(outputPath);
    if (format == 0) {
        error = "no sound format for the name " + outputPath;
        return false;
    }
    SF_INFO info{};
    SNDFILE* input = sf_open(inputPath.c_str(), SFM_READ, &info);
    if (!input) {
        error = "cannot read " + inputPath + ": " + sf_strerror(nullptr);
        return false;
    }
    // The same length limit that write enforces, expressed in frames.
    const sf_count_t maxFrames = static_cast<sf_count_t>(kSampleRate) * kMaxMilliseconds / 1000;
    if (info.channels != 1 || info.samplerate != kSampleRate || info.frames <= 0 || info.frames > maxFrames) {
        sf_close(input);
        error = inputPath + " is not a mono sound at " + std::to_string(kSampleRate) + " Hz of 1.." +
                std::to_string(kMaxMilliseconds) + " ms";
        return false;
    }
    std::vector<short> samples(static_cast<size_t>(info.frames));
    // Read in one call; a short count is treated as a failure.
    const bool read = sf_readf_short(input, samples.data(), info.frames) == info.frames;
    sf_close(input);
    if (!read) {
        error = "reading " + inputPath + " stopped early";
        return false;
    }
    return writeSamples(outputPath, format, samples, error);
}

}  // namespace reefassets
