// The game's sound calls over the sample layer: ids, refusals and levels.
#include <gtest/gtest.h>

#include "frontend/game_data.h"
#include "host/sample_library.h"
#include "sound/music_internal.h"
#include "sound/pc_sound.h"
#include "sound/sound_calls.h"
#include "tests/game/sound/sound_layer_fixture.h"

namespace {

constexpr int kEngine = 0;  // looping

class SoundCalls : public SoundLayerTest {};

TEST_F(SoundCalls, ANewIdReportsNotPlayingUntilTheNextDrain)
{
    Start();
    // A start that is accepted returns a non-zero id. It reads as not playing until the drain has
    // taken it.
    uint32_t id = SoundPlay(kEngine, 1.0f, 0x10000, 64, 99);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(SoundIsPlaying(id), 0u);
    UpdatePCSound();
    EXPECT_EQ(SoundIsPlaying(id), id);
    SoundStop(id);
    EXPECT_EQ(SoundIsPlaying(id), id);  // the stop waits for the drain as well
    UpdatePCSound();
    EXPECT_EQ(SoundIsPlaying(id), 0u);
}

TEST_F(SoundCalls, OutsideIdsAndDeadHandlesAreRefused)
{
    Start();
    // An index of -1 and one past the table are both refused with 0, and nothing is queued.
    EXPECT_EQ(SoundPlay(-1, 1.0f, 0x10000, 64, 0), 0u);
    EXPECT_EQ(SoundPlay(kWavCount, 1.0f, 0x10000, 64, 0), 0u);
    // Id 0 and ids never handed out are ignored: no change or stop for them reaches the queue.
    EXPECT_EQ(SoundIsPlaying(0), 0u);
    SoundChange(0, 1.0f, 0x10000, 64, 0);
    SoundStop(0);
    SoundStop(12345);  // never handed out
    EXPECT_EQ(g_SoundQueueCount, 0);

    // A stopped sample's id, used after its voice went to another sound,
    // leaves that sound alone.
    uint32_t old = SoundPlay(kEngine, 1.0f, 0x10000, 64, 0);
    UpdatePCSound();
    SoundStop(old);
    uint32_t now = SoundPlay(kEngine + 1, 1.0f, 0x10000, 64, 0);
    UpdatePCSound();
    // The new sound has reused voice 0, freed by the old one's stop.
    ASSERT_EQ(g_Voices.id[0], now);
    // This change would halve the rate and mute the voice. The checks below show that voice 0
    // keeps 22050 Hz and level 25.
    SoundChange(old, 0.5f, 0, 0, 0);
    SoundStop(old);
    UpdatePCSound();
    EXPECT_EQ(SoundIsPlaying(now), now);
    host::SampleSettings s = host::SampleSettingsOf(g_Voices.handle[0]);
    EXPECT_EQ(s.rate, 22050);
    EXPECT_EQ(s.volume, 25);
}

TEST_F(SoundCalls, EffectsLevelActsOnStartsAndChangesOnly)
{
    Start();
    uint32_t before = SoundPlay(kEngine, 1.0f, 0x10000, 64, 0);
    UpdatePCSound();
    // A new effects level is applied only when a volume is computed. New starts and changes use
    // it, but voices already playing keep their level.
    SetSfxVolume(0);
    uint32_t after = SoundPlay(kEngine + 1, 1.0f, 0x10000, 64, 0);
    UpdatePCSound();
    EXPECT_EQ(host::SampleSettingsOf(g_Voices.handle[0]).volume, 25);  // untouched until changed
    EXPECT_EQ(host::SampleSettingsOf(g_Voices.handle[1]).volume, 0);
    EXPECT_EQ(SoundIsPlaying(after), after);  // silent, but it plays
    SoundChange(before, 1.0f, 0x10000, 64, 0);
    UpdatePCSound();
    // The change recomputes voice 0's level at the new effects level of 0.
    EXPECT_EQ(host::SampleSettingsOf(g_Voices.handle[0]).volume, 0);
}

TEST(SoundLevels, TheSavedLevelsAreAppliedWithATwoSecondMusicFade)
{
    // The levels are given in the order effects, music, speech.
    g_VolumeLevels = {0x4000, 0x8000, 0};
    ApplySavedSoundLevels();
    EXPECT_EQ(g_EffectsVolume, 0x4000);
    EXPECT_EQ(g_Music.volume, 0x8000);
    EXPECT_EQ(g_SpeechVolume, 0);
    // The fade-out takes 120 steps of 0x10000 / 120 = 546. The fade-in step is a whole 0x10000, so
    // fading in takes a single step.
    EXPECT_EQ(g_Music.fadeOutStep, 0x10000 / 120);
    EXPECT_EQ(g_Music.fadeInStep, 0x10000);
}

}  // namespace
