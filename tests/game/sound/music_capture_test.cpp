// The music of the disc's track files heard in the captured sound output:
// the state machine's requests carried out by the CD layer each frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "host/millisecond_clock.h"
#include "sound/cd_audio.h"
#include "sound/music.h"
#include "sound/pc_sound.h"
#include "tests/game/sound/sound_layer_fixture.h"
#include "tests/host/captured_sound.h"
#include "tools/testdata/music_tracks.h"

namespace {

constexpr int kCapturePassMs = 15;

class MusicCapture : public SoundLayerTest {
protected:
    // One main-loop pass as far as music goes: the game manager's step,
    // the frame's CD update, the clock.
    static void Passes(int n)
    {
        for (int i = 0; i < n; ++i) {
            UpdateMusic();
            UpdateCDAudio();
            UpdatePCSound();
            host::ClockPass();
        }
    }
    static int PassesOf(int ms) { return ms / kCapturePassMs; }
};

// Tune 8 plays track 4 at once (no fades); at half the music volume it is
// half as loud; its end is followed by the track again from its start; a
// stop fades it out and leaves silence.
TEST_F(MusicCapture, TheRequestedTuneIsHeardAtItsVolumeReplayedAndStopped)
{
    const std::string path = testing::TempDir() + "quarnel-music-" + std::to_string(getpid()) + ".wav";
    setenv("QUARNEL_AUDIO", path.c_str(), 1);
    Start(testdata::BuildDataSet());
    FindCDAuxDevice();
    OpenCDAudio();
    SetMusicFadeRates(0, 0);
    SetMusicVolume(0x10000);
    constexpr int kTune = 8;
    const int track = CdTrackTable[kTune + 1];
    ASSERT_EQ(track, 4);
    RequestMusic(kTune);
    Passes(PassesOf(1000));  // 0 to 1 s at full volume
    SetMusicVolume(0x8000);
    Passes(PassesOf(2500));  // 1 to 3.5 s at half, across the replay at 3 s
    SetMusicVolume(0x10000);
    StopMusic();
    Passes(PassesOf(1000));  // 3.5 to 4.5 s: stopped
    TermPCSound();
    CapturedSound a = ReadCapture(path);
    std::remove(path.c_str());

    ASSERT_EQ(a.rate, 22050u);
    std::vector<float> full = a.Window(540, 980), half = a.Window(1540, 1980);
    EXPECT_EQ(StrongestTrack(full, a.rate), track);
    EXPECT_GT(Rms(full), 3000.0);
    EXPECT_NEAR(Rms(half) / Rms(full), 0.5, 0.05);
    // The replay: the tune's first note again after the end of the file.
    std::vector<float> again = a.Window(3060, 3480);
    EXPECT_EQ(StrongestTrack(again, a.rate), track);
    EXPECT_NEAR(Rms(again), Rms(half), 0.1 * Rms(half));
    EXPECT_EQ(Rms(a.Window(3560, 4500)), 0.0);
}

}  // namespace
