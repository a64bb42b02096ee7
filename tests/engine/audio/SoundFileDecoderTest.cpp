#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "AudioTestSupport.h"
#include "audio/ios/SoundFileDecoder.h"

using namespace audio::ios;

namespace {

struct Decoded {
    void* data = nullptr;
    uint32_t size = 0;
    uint32_t format = 0;
    uint32_t frequency = 0;
    ~Decoded() { free(data); }
};

void decode(const std::string& path, Decoded* out)
{
    out->data = DecodeSoundFile(path, &out->size, &out->format, &out->frequency);
}

}  // namespace

TEST(SoundFileDecoder, StoredPcmLayoutsGiveTheirFormatAndEveryByte)
{
    struct Case {
        const char* file;
        uint32_t format;
        uint32_t size;  // 4410 frames at 22050 Hz
    } cases[] = {
        {"tone_8_mono.wav", kFormatMono8, 4410},
        {"tone_8_stereo.wav", kFormatStereo8, 8820},
        {"tone_16_mono.wav", kFormatMono16, 8820},
        {"tone_16_stereo.wav", kFormatStereo16, 17640},
        // Capital extension and no extension both read stored PCM: 8-bit stays 8-bit.
        {"CAPITALS.WAV", kFormatMono8, 4410},
        {"noextension", kFormatStereo8, 8820},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Decoded d;
        decode(audiotest::fixture(c.file), &d);
        ASSERT_NE(d.data, nullptr);
        EXPECT_EQ(d.format, c.format);
        EXPECT_EQ(d.size, c.size);
        EXPECT_EQ(d.frequency, 22050u);
    }
}

TEST(SoundFileDecoder, EightBitSamplesAreTheStoredUnsignedBytes)
{
    Decoded d;
    decode(audiotest::fixture("tone_8_mono.wav"), &d);
    ASSERT_NE(d.data, nullptr);
    auto* bytes = static_cast<const unsigned char*>(d.data);
    // sin(0) is the midpoint; a quarter period of 440 Hz at 22050 Hz is about 12.5 samples on.
    EXPECT_EQ(bytes[0], 128);
    EXPECT_GT(bytes[12], 180);
}

TEST(SoundFileDecoder, OtherExtensionsDecodeToSixteenBits)
{
    // The same 8-bit WAV under another extension goes through the decoder, which widens it.
    std::string copy = audiotest::tempDir() + "tone8.snd";
    std::filesystem::copy_file(audiotest::fixture("tone_8_mono.wav"), copy);
    Decoded d;
    decode(copy, &d);
    ASSERT_NE(d.data, nullptr);
    EXPECT_EQ(d.format, kFormatMono16);
    EXPECT_EQ(d.size, 8820u);
    EXPECT_EQ(d.frequency, 22050u);
}

TEST(SoundFileDecoder, ShortMp3DecodesToItsSampleCount)
{
    const int rate = 44100;
    const int frames = 22050;
    std::string mp3 = audiotest::tempDir() + "effect.mp3";
    ASSERT_TRUE(audiotest::writeMp3Tone(mp3, rate, frames, 440.0));
    Decoded d;
    decode(mp3, &d);
    ASSERT_NE(d.data, nullptr);
    EXPECT_EQ(d.format, kFormatMono16);
    EXPECT_EQ(d.frequency, static_cast<uint32_t>(rate));
    EXPECT_EQ(d.size, static_cast<uint32_t>(frames * 2));
}

TEST(SoundFileDecoder, RefusesWhatItCannotHandOnSafely)
{
    const char* refused[] = {
        "tone_24.wav",     // 24-bit samples
        "bigendian",       // big-endian 16-bit samples (read as stored PCM: no extension)
        "cut_header.wav",  // header cut inside the format chunk
        "garbage.wav",     // no sound file at all
        "missing.wav",     // no file
    };
    for (const char* file : refused) {
        SCOPED_TRACE(file);
        Decoded d;
        decode(audiotest::fixture(file), &d);
        EXPECT_EQ(d.data, nullptr);
        EXPECT_EQ(d.size, 0u);
    }
}

TEST(SoundFileDecoder, ChunkSizeBeyondTheFileNeverReadsPastIt)
{
    // The data chunk claims a million bytes; the file holds 100 of them, and only those are read.
    Decoded d;
    decode(audiotest::fixture("lying_size.wav"), &d);
    ASSERT_NE(d.data, nullptr);
    EXPECT_EQ(d.size, 100u);
    EXPECT_EQ(d.format, kFormatMono16);
}
