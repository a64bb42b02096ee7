#include "AudioTestSupport.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "audio/SimpleAudioEngine.h"

namespace audiotest {

namespace {

constexpr double kPi = 3.14159265358979323846;

std::string s_tempDir;
std::string s_fixtureDir;
std::string s_waveOutput;

// Runs before any test, so the OpenAL configuration is in place before the library first reads it.
class AudioEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        char pattern[] = "/tmp/reef_audio_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        s_tempDir = std::string(pattern) + "/";
        s_fixtureDir = s_tempDir + "fixtures/";
        s_waveOutput = s_tempDir + "output.wav";

        std::string conf = s_tempDir + "alsoft.conf";
        std::ofstream(conf) << "[general]\ndrivers = wave\n[wave]\nfile = " << s_waveOutput << "\n";
        setenv("ALSOFT_CONF", conf.c_str(), 1);
    }

    void TearDown() override
    {
        // A suite whose code under test played sound leaves the device open; closing it here joins
        // the audio library's mixing threads, so none is still running when the leak check stops
        // the process's threads at exit.
        audio::SimpleAudioEngine::end();
        std::error_code ignored;
        std::filesystem::remove_all(s_tempDir, ignored);
    }
};

const ::testing::Environment* const s_environment = ::testing::AddGlobalTestEnvironment(new AudioEnvironment);

std::vector<double> monoSamples(const std::string& path, int* sampleRate)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    std::vector<double> mono;
    if (!file) {
        return mono;
    }
    *sampleRate = info.samplerate;
    std::vector<double> frame(static_cast<size_t>(info.channels));
    while (sf_readf_double(file, frame.data(), 1) == 1) {
        double sum = 0.0;
        for (double v : frame) {
            sum += v;
        }
        mono.push_back(sum / info.channels);
    }
    sf_close(file);
    return mono;
}

}  // namespace

std::string fixture(const std::string& name)
{
    // Made on first use: most processes of the suites that take this set-up (one per test case) only
    // need the wave driver, and the generator costs a Python start each time.
    static const bool made = [] {
        std::string command = std::string("/usr/bin/python3 ") + REEF_TEST_DATA_DIR +
                              "/audio/make_fixtures.py " + s_fixtureDir;
        const bool ok = std::system(command.c_str()) == 0;
        EXPECT_TRUE(ok) << command;
        return ok;
    }();
    (void)made;
    return s_fixtureDir + name;
}

const std::string& tempDir()
{
    return s_tempDir;
}

const std::string& waveOutputPath()
{
    return s_waveOutput;
}

WaveAnalysis analyseWave(const std::string& path)
{
    WaveAnalysis result;
    std::vector<double> mono = monoSamples(path, &result.sampleRate);
    if (result.sampleRate == 0) {
        return result;
    }
    result.readable = true;
    result.frames = static_cast<long long>(mono.size());
    double sum = 0.0;
    for (double v : mono) {
        sum += v * v;
    }
    result.rms = mono.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(mono.size()));
    return result;
}

double toneLevel(const std::string& path, double frequency)
{
    int rate = 0;
    std::vector<double> mono = monoSamples(path, &rate);
    if (rate == 0 || mono.empty()) {
        return 0.0;
    }
    // The loudest stretch of one second (or the whole file when shorter).
    size_t window = std::min(mono.size(), static_cast<size_t>(rate));
    size_t best = 0;
    double bestEnergy = -1.0;
    size_t step = static_cast<size_t>(rate) / 10;
    for (size_t start = 0; start + window <= mono.size(); start += step) {
        double energy = 0.0;
        for (size_t i = start; i < start + window; ++i) {
            energy += mono[i] * mono[i];
        }
        if (energy > bestEnergy) {
            bestEnergy = energy;
            best = start;
        }
    }
    double coefficient = 2.0 * std::cos(2.0 * kPi * frequency / rate);
    double s1 = 0.0;
    double s2 = 0.0;
    for (size_t i = best; i < best + window; ++i) {
        double s0 = mono[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    return 2.0 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(window);
}

bool writeMp3Tone(const std::string& path, int sampleRate, int frames, double frequency)
{
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        return false;
    }
    std::vector<short> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        samples[static_cast<size_t>(i)] =
            static_cast<short>(std::lround(16000.0 * std::sin(2.0 * kPi * frequency * i / sampleRate)));
    }
    bool ok = sf_writef_short(file, samples.data(), frames) == frames;
    return sf_close(file) == 0 && ok;
}

}  // namespace audiotest
