// Writes short placeholder sounds, in the format the file name's extension asks for (".mp3",
// ".wav", ".ogg"), through libsndfile: a sine tone (or silence) of a given length, or a sound
// made elsewhere (the pack's music loops) re-encoded from a 16-bit WAV file.
#pragma once

#include <string>

namespace reefassets {

class ToneWriter {
public:
    // Mono samples per second of every written sound.
    static constexpr int kSampleRate = 22050;
    // Peak of the tone as a fraction of full scale: loud enough to measure, far from clipping.
    static constexpr double kAmplitude = 0.5;
    // The longest sound the tool writes: placeholders stay short.
    static constexpr int kMaxMilliseconds = 60000;

    // Writes `milliseconds` of a tone at `frequencyHz` (0 writes silence) to `path`; false, with the
    // reason in `error`, when the extension is unknown, the arguments are out of range or the
    // file cannot be written.
    static bool write(const std::string& path, double frequencyHz, int milliseconds, std::string& error);

    // Writes the sound of the WAV file `inputPath` (mono, kSampleRate, at most kMaxMilliseconds)
    // to `outputPath` in the format its name asks for, sample for sample; false, with the reason
    // in `error`, when the input cannot be read or is not such a sound, or the output fails.
    static bool encode(const std::string& inputPath, const std::string& outputPath, std::string& error);

    // The libsndfile major format for a file name's extension, or 0 when none fits.
    static int formatForPath(const std::string& path);
};

}  // namespace reefassets
