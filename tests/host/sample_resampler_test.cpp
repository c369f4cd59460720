// Converting a voice's samples to the output's rate (no audio device needed).
#include "host/sample_resampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "tools/testdata/wav_file.h"

namespace {

// A mono 16-bit file of `frames` frames of a sine of `hertz` at `rate`.
std::vector<uint8_t> SineFile(uint32_t rate, uint32_t frames, double hertz)
{
    std::vector<int16_t> samples;
    for (uint32_t i = 0; i < frames; ++i)
        samples.push_back(static_cast<int16_t>(std::lround(std::sin(2 * M_PI * hertz * i / rate) * 20000)));
    return testdata::BuildWav16(rate, 1, samples);
}

// Everything the voice gives, pulled in device-sized blocks until it ends
// (at most `limit` frames).
std::vector<int16_t> PlayOut(host::VoiceResampler& voice, const host::WavInfo& wav, int32_t rate,
                             int32_t loops, uint32_t outputRate, size_t limit = 1000000)
{
    std::vector<int16_t> out;
    int16_t block[1024];
    while (out.size() < limit) {
        int got = voice.Pull(wav, rate, loops, outputRate, block, 1024);
        out.insert(out.end(), block, block + got);
        if (got < 1024)
            break;
    }
    return out;
}

int Crossings(const std::vector<int16_t>& samples)
{
    int n = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        n += (samples[i - 1] < 0) != (samples[i] < 0);
    return n;
}

host::WavInfo Parse(const std::vector<uint8_t>& file)
{
    host::WavInfo wav;
    EXPECT_TRUE(host::ParseWav(file.data(), file.size(), &wav, nullptr));
    return wav;
}

// Half a second of 441 Hz at each rate: the output lasts half a second at
// the output's rate and keeps the tone's pitch.
TEST(SampleResampler, AnyRateKeepsItsLengthAndPitch)
{
    constexpr uint32_t kOutput = 44100;
    for (uint32_t rate : {8000u, 11025u, 22050u, 44100u, 48000u}) {
        SCOPED_TRACE(rate);
        std::vector<uint8_t> file = SineFile(rate, rate / 2, 441);
        host::WavInfo wav = Parse(file);
        host::VoiceResampler voice;
        std::vector<int16_t> out = PlayOut(voice, wav, static_cast<int32_t>(rate), 1, kOutput);
        EXPECT_NEAR(static_cast<double>(out.size()), kOutput / 2.0, kOutput * 0.01);
        // 441 Hz crosses zero 441 times in half a second.
        EXPECT_NEAR(Crossings(out), 441, 4);
    }
}

// However its input falls into the stream's blocks, a voice is heard whole:
// its output is what its frames and loops are worth at the output's rate.
TEST(SampleResampler, ShortVoicesAreHeardWhole)
{
    struct Case {
        uint32_t frames;
        int32_t loops, rate;
    } cases[] = {{256, 2, 8000}, {512, 1, 8000}, {1024, 1, 44100}, {100, 3, 11025}, {2048, 2, 48000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames, " << c.loops << " loops at " << c.rate);
        std::vector<uint8_t> file = SineFile(static_cast<uint32_t>(c.rate), c.frames, 300);
        host::WavInfo wav = Parse(file);
        host::VoiceResampler voice;
        double worth = static_cast<double>(c.frames) * c.loops * 22050 / c.rate;
        EXPECT_NEAR(static_cast<double>(PlayOut(voice, wav, c.rate, c.loops, 22050).size()), worth, 2.0);
    }
}

// Upsampled, the wave is filtered between the source's samples rather than
// held: no step between output samples comes near a step of the source.
TEST(SampleResampler, UpsamplingIsSmoothNotHeld)
{
    std::vector<uint8_t> file = SineFile(11025, 5000, 300);
    host::WavInfo wav = Parse(file);
    int sourceStep = 0;
    for (uint32_t i = 1; i < wav.frames; ++i)
        sourceStep = std::max(sourceStep, std::abs(host::MonoSample(wav, i) - host::MonoSample(wav, i - 1)));
    host::VoiceResampler voice;
    std::vector<int16_t> out = PlayOut(voice, wav, 11025, 1, 44100);
    ASSERT_GT(out.size(), 16000u);
    int outputStep = 0;
    for (size_t i = 100; i + 100 < out.size(); ++i)
        outputStep = std::max(outputStep, std::abs(out[i] - out[i - 1]));
    EXPECT_LT(outputStep, sourceStep / 2) << "a held (nearest) sample repeats the source's whole step";
}

// Loops lengthen the voice; a count of 0 and a rate of 0 never end it;
// starting again replays it from its start.
TEST(SampleResampler, LoopsSilenceAndRestarting)
{
    std::vector<uint8_t> file = SineFile(22050, 2205, 441);
    host::WavInfo wav = Parse(file);
    host::VoiceResampler voice;
    size_t once = PlayOut(voice, wav, 22050, 1, 22050).size();
    EXPECT_NEAR(static_cast<double>(once), 2205, 30);
    voice.Restart();
    EXPECT_NEAR(static_cast<double>(PlayOut(voice, wav, 22050, 3, 22050).size()), 3 * 2205, 60);

    voice.Restart();
    EXPECT_EQ(PlayOut(voice, wav, 22050, 0, 22050, 100000).size(), 100352u) << "loops for ever";
    voice.Restart();
    std::vector<int16_t> silent = PlayOut(voice, wav, 0, 1, 22050, 8192);
    EXPECT_EQ(silent.size(), 8192u);
    EXPECT_EQ(std::count(silent.begin(), silent.end(), 0), 8192);

    // A new rate carries on where the voice is: half the rate for the rest
    // of the file makes the rest last twice as long.
    voice.Restart();
    int16_t block[1024];
    ASSERT_EQ(voice.Pull(wav, 22050, 1, 22050, block, 1024), 1024);
    size_t rest = PlayOut(voice, wav, 11025, 1, 22050).size();
    EXPECT_NEAR(static_cast<double>(rest), 2 * (2205 - 1024), 60);
}

}  // namespace
