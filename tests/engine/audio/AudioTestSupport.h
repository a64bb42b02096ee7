// Shared set-up of the audio tests: OpenAL Soft runs on its "wave" driver writing into a temporary
// file (no sound card needed), and the sound fixtures are made once per test process, on first use.
#pragma once

#include <string>

namespace audiotest {

// Full path of a fixture made by tests/data/audio/make_fixtures.py (all of them made on the first call).
std::string fixture(const std::string& name);
// The process's own temporary folder, ending in "/".
const std::string& tempDir();
// Where the wave driver writes what the device played; complete once the device has closed.
const std::string& waveOutputPath();

// What a finished wave file holds: its length and the tone strength at a frequency.
struct WaveAnalysis {
    bool readable = false;
    long long frames = 0;
    int sampleRate = 0;
    double rms = 0.0;  // over every frame, channels mixed to mono
};
WaveAnalysis analyseWave(const std::string& path);
// Relative strength (0..1) of one frequency in the mono mix of a file, from a Goertzel filter over
// its loudest second; a pure tone at that frequency gives about its amplitude.
double toneLevel(const std::string& path, double frequency);

// Makes an MP3 file of a 16-bit mono sine tone through the sound-file library's encoder.
bool writeMp3Tone(const std::string& path, int sampleRate, int frames, double frequency);

}  // namespace audiotest
