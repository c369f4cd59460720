// The sound layer over the null output on the fixed clock: queue order and
// limits, voices, the wave table and damaged files.
#include <gtest/gtest.h>

#include "host/sample_library.h"
#include "host/wav_format.h"
#include "tests/game/sound/sound_layer_fixture.h"

namespace {

constexpr int kEngine = 0;       // looping, 22050 Hz
constexpr int kPickup = 8;       // one-shot, 22050 Hz
constexpr int kAnnouncer = 106;  // may take a voice

class PcSound : public SoundLayerTest {};

// Start loads the short data set over the null output. Every table entry must get an image, and a
// failure names the entry's path.
TEST_F(PcSound, TwelveVoicesAndTheWholeTableLoad)
{
    Start();
    EXPECT_NE(g_DigDriver, nullptr);
    EXPECT_FALSE(host::SampleOutputIsAudible());
    EXPECT_EQ(g_VoiceCount, kMaxVoices);
    for (int w = 0; w < kWavCount; ++w)
        EXPECT_NE(g_WavImage[w], nullptr) << g_WavTable[w].path;
}

// Ids count up from 1 in a fresh layer and come back from the call, but the sample is only queued.
// It plays once UpdatePCSound drains the queue, which also leaves the queue empty.
TEST_F(PcSound, IdsComeAtOnceButPlayOnlyAfterTheDrain)
{
    Start();
    uint32_t first = PCSoundPlay(kPickup, 1.0f, 0x10000, 64);
    uint32_t second = PCSoundPlay(kPickup, 1.0f, 0x10000, 64);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);
    EXPECT_EQ(PCSoundIsPlaying(first), 0u);
    // A stop queued behind its play in the same pass acts on it.
    PCSoundStop(second);
    UpdatePCSound();
    EXPECT_EQ(g_SoundQueueCount, 0);
    EXPECT_EQ(PCSoundIsPlaying(first), first);
    EXPECT_EQ(PCSoundIsPlaying(second), 0u);
}

TEST_F(PcSound, OneShotsEndOnTheClockAndLoopsRunUntilStopped)
{
    Start();
    uint32_t once = PCSoundPlay(kPickup, 1.0f, 0x10000, 64);
    uint32_t slow = PCSoundPlay(kPickup, 0.25f, 0x10000, 64);  // 64 samples at 5512 Hz: 11.6 ms
    uint32_t loop = PCSoundPlay(kEngine, 1.0f, 0x10000, 64);
    UpdatePCSound();
    // At full rate, 64 samples at 22050 Hz last about 2.9 ms. At a quarter rate they last 11.6 ms.
    // One 15 ms pass ends both.
    host::ClockPass();  // 15 ms: past both one-shots
    EXPECT_EQ(PCSoundIsPlaying(once), 0u);
    EXPECT_EQ(PCSoundIsPlaying(slow), 0u);
    // 100 passes, or 1.5 s, leave a looping sample still playing; only the stop ends it.
    Passes(100);
    EXPECT_EQ(PCSoundIsPlaying(loop), loop);
    PCSoundStop(loop);
    UpdatePCSound();
    EXPECT_EQ(PCSoundIsPlaying(loop), 0u);
}

TEST_F(PcSound, AChangeSlowsAPlayingSampleAndIgnoresAnEndedOne)
{
    testdata::DataSet set = ShortSamples();
    // 441 samples at 22050 Hz last 20 ms.
    set.files["wavs/pickup.wav"] = testdata::BuildWav(22050, 441);  // 20 ms
    Start(set);
    uint32_t id = PCSoundPlay(kPickup, 1.0f, 0x10000, 64);
    UpdatePCSound();
    // No clock pass has run yet, so the whole 20 ms remains. At half speed that becomes 40 ms.
    PCSoundChange(id, 0.5f, 0x8000, 10);  // from here 40 ms for what is left
    UpdatePCSound();
    host::SampleSettings s = host::SampleSettingsOf(g_Voices.handle[0]);
    // The rate is 22050 * 0.5. The volume is SampleVolume(0x8000), which is 12. The pan goes
    // through as given.
    EXPECT_EQ(s.rate, 11025);
    EXPECT_EQ(s.volume, 12);
    EXPECT_EQ(s.pan, 10);
    Passes(2);  // 30 ms: half-speed, so not yet over
    EXPECT_EQ(PCSoundIsPlaying(id), id);
    // 60 ms have now passed, beyond the 40 ms, so the sample has ended.
    Passes(2);
    EXPECT_EQ(PCSoundIsPlaying(id), 0u);
    PCSoundChange(id, 2.0f, 0x10000, 64);
    UpdatePCSound();
    // A change aimed at an ended id leaves the voice's last settings as they were.
    EXPECT_EQ(host::SampleSettingsOf(g_Voices.handle[0]).rate, 11025);
}

TEST_F(PcSound, VolumeReachesTheLibraryOnItsOwnScale)
{
    Start();
    struct Case {
        int32_t volume, effects, want;
    };
    // The level scales with volume times effects volume, truncated: 25 at full for both, 12 when
    // either is halved, and 50 at double volume with no upper clamp.
    const Case cases[] = {
        {0x10000, 0x10000, 25}, {0x10000, 0x8000, 12}, {0x8000, 0x10000, 12},
        {0x20000, 0x10000, 50}, {0, 0x10000, 0},
    };
    for (const Case& c : cases) {
        g_EffectsVolume = c.effects;
        EXPECT_EQ(SampleVolume(c.volume), c.want) << c.volume << " " << c.effects;
    }
}

TEST_F(PcSound, WithEveryVoiceBusyOnlyPrioritySoundsGetOne)
{
    Start();
    uint32_t busy[kMaxVoices];
    // The looping engine samples take every voice, and stay on it, before the next two requests
    // arrive.
    for (uint32_t& id : busy)
        id = PCSoundPlay(kEngine, 1.0f, 0x10000, 64);
    UpdatePCSound();
    uint32_t lost = PCSoundPlay(kPickup, 1.0f, 0x10000, 64);
    uint32_t line = PCSoundPlay(kAnnouncer, 1.0f, 0x10000, 64);
    UpdatePCSound();
    EXPECT_EQ(PCSoundIsPlaying(lost), 0u);
    // The announcer sample takes one engine's voice, which ends that engine. The pickup, with no
    // priority, gets no voice and never plays.
    EXPECT_EQ(PCSoundIsPlaying(line), line);
    int stillPlaying = 0;
    for (uint32_t id : busy)
        stillPlaying += PCSoundIsPlaying(id) != 0;
    EXPECT_EQ(stillPlaying, kMaxVoices - 1);
}

TEST_F(PcSound, StopAllThenPlayLeavesOnlyTheNewSample)
{
    Start();
    uint32_t a = PCSoundPlay(kEngine, 1.0f, 0x10000, 64);
    uint32_t b = PCSoundPlay(kEngine + 1, 1.0f, 0x10000, 64);
    UpdatePCSound();
    // After the stop-all and a later play in the same pass, only the later play is heard.
    PCSoundStopAll();
    uint32_t c = PCSoundPlay(kEngine + 2, 1.0f, 0x10000, 64);
    UpdatePCSound();
    EXPECT_EQ(PCSoundIsPlaying(a), 0u);
    EXPECT_EQ(PCSoundIsPlaying(b), 0u);
    EXPECT_EQ(PCSoundIsPlaying(c), c);
}

TEST_F(PcSound, AFullQueueDropsRequestsButStillHandsOutIds)
{
    Start();
    setenv("QUARNEL_DEBUG", "1", 1);
    testing::internal::CaptureStderr();
    // PCSoundStop queues an entry even for an id never handed out. These fill all but one entry
    // without any log.
    for (int i = 0; i < kSoundQueueSize - 1; ++i)
        PCSoundStop(999);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    testing::internal::CaptureStderr();
    uint32_t last = PCSoundPlay(kEngine, 1.0f, 0x10000, 64);  // fills the last entry
    // The id is still handed out one past the last, but the request is dropped. With debug output
    // on, the log must contain the queue message at least twice.
    uint32_t over = PCSoundPlay(kEngine, 1.0f, 0x10000, 64);  // not stored
    std::string log = testing::internal::GetCapturedStderr();
    unsetenv("QUARNEL_DEBUG");
    EXPECT_EQ(g_SoundQueueCount, kSoundQueueSize);
    EXPECT_EQ(over, last + 1);
    size_t first = log.find("out of sound queue");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(log.find("out of sound queue", first + 1), std::string::npos);
    UpdatePCSound();
    // The drain plays the request that fitted. The dropped id never gets a voice.
    EXPECT_EQ(PCSoundIsPlaying(last), last);
    EXPECT_EQ(PCSoundIsPlaying(over), 0u);
}

TEST_F(PcSound, MissingAndDamagedFilesAreNamedAndStaySilent)
{
    testdata::DataSet set = ShortSamples();
    set.files.erase("wavs/pickup.wav");
    std::vector<uint8_t> cut = testdata::BuildWav(22050, 64);
    // The file is cut to 50 bytes, so the data chunk's declared length runs past the end of the
    // file.
    cut.resize(50);  // the data chunk runs past the end
    set.files["wavs/restart.wav"] = cut;
    unsetenv("QUARNEL_DEBUG");  // a normal run says so too, once for each file
    testing::internal::CaptureStderr();
    Start(set);
    std::string log = testing::internal::GetCapturedStderr();
    // Counts each occurrence of name in the log, stepping one byte past each match.
    auto count = [&log](const std::string& name) {
        int n = 0;
        for (size_t at = log.find(name); at != std::string::npos; at = log.find(name, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("wavs/pickup.wav"), 1) << log;
    EXPECT_EQ(count("wavs/restart.wav"), 1) << log;
    // An intact file is never named in the log.
    EXPECT_EQ(count("wavs/mslockon.wav"), 0) << log;
    EXPECT_EQ(g_WavImage[kPickup], nullptr);
    uint32_t missing = PCSoundPlay(kPickup, 1.0f, 0x10000, 64);
    uint32_t damaged = PCSoundPlay(kPickup + 1, 1.0f, 0x10000, 64);
    // kWavCount is one past the last table entry.
    uint32_t outside = PCSoundPlay(kWavCount, 1.0f, 0x10000, 64);
    uint32_t good = PCSoundPlay(kPickup + 2, 1.0f, 0x10000, 64);
    UpdatePCSound();
    EXPECT_EQ(PCSoundIsPlaying(missing), 0u);
    EXPECT_EQ(PCSoundIsPlaying(damaged), 0u);
    EXPECT_EQ(PCSoundIsPlaying(outside), 0u);
    EXPECT_EQ(PCSoundIsPlaying(good), good);
    EXPECT_EQ(g_Voices.id[0], good);  // the silent ones took no voice
}

TEST_F(PcSound, WithoutADriverRequestsAreConsumedSilently)
{
    Start();
    // PCSoundPlay still returns an id here, but the drain discards the request without playing it.
    TermPCSound();  // the driver is gone, as when the format was refused
    uint32_t id = PCSoundPlay(kAnnouncer, 1.0f, 0x10000, 64);
    UpdatePCSound();
    EXPECT_EQ(g_SoundQueueCount, 0);
    EXPECT_EQ(PCSoundIsPlaying(id), 0u);
}

TEST(WavFormat, GoodAndDamagedImages)
{
    // A good image holds 33 frames of 8-bit mono at 11025 Hz. Each bad case below changes one
    // thing in it.
    std::vector<uint8_t> good = testdata::BuildWav(11025, 33);
    host::WavInfo info;
    const char* reason = nullptr;
    ASSERT_TRUE(host::ParseWav(good.data(), good.size(), &info, &reason)) << reason;
    EXPECT_EQ(info.rate, 11025u);
    EXPECT_EQ(info.frames, 33u);
    EXPECT_EQ(info.bits, 8);
    EXPECT_EQ(info.channels, 1);

    // Copies the good image and applies one edit, so each case breaks a single field.
    auto damaged = [&](auto edit) {
        std::vector<uint8_t> bytes = good;
        edit(bytes);
        return bytes;
    };
    const std::vector<std::vector<uint8_t>> bad = {
        {},
        damaged([](auto& b) { b[0] = 'X'; }),                            // not RIFF
        damaged([](auto& b) { b.resize(30); }),                          // cut inside the format chunk
        damaged([](auto& b) { b[20] = 2; }),                             // not PCM
        damaged([](auto& b) { b[22] = 6; }),                             // six channels
        damaged([](auto& b) { b[34] = 12; }),                            // 12-bit samples
        damaged([](auto& b) { b[24] = b[25] = b[26] = b[27] = 0; }),     // zero rate
        damaged([](auto& b) { b[40] = b[41] = b[42] = b[43] = 0xFF; }),  // data length past the end
        damaged([](auto& b) { b[16] = b[17] = b[18] = b[19] = 0xFF; }),  // format length past the end
        damaged([](auto& b) { b.resize(36); }),                          // no data chunk
        damaged([](auto& b) { b[40] = b[41] = b[42] = b[43] = 0; }),     // no samples
    };
    // The message names the index of the case that ParseWav accepted.
    for (size_t i = 0; i < bad.size(); ++i)
        EXPECT_FALSE(host::ParseWav(bad[i].data(), bad[i].size(), &info, &reason)) << "case " << i;
}

}  // namespace
