// A scripted stretch of game sound on the fixed clock, captured to a WAV
// file and checked by its content: which sound is heard when, and that the
// capture repeats exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "common/vector_math.h"
#include "data/view_layouts.h"
#include "host/wav_format.h"
#include "race/bike_record.h"
#include "sound/announcer.h"
#include "sound/engine_sounds.h"
#include "sound/pc_sound.h"
#include "sound/sound_calls.h"
#include "tests/game/sound/race_listeners.h"
#include "tests/game/sound/sound_layer_fixture.h"
#include "tests/host/captured_sound.h"

namespace {

constexpr int kPassMs = 15;
constexpr int kCountdown = 21;
constexpr int kBlast = 63;
constexpr int kFirstLine = 106;  // its first note is 550 Hz in the test data

class Capture : public SoundLayerTest {
protected:
    std::vector<uint8_t> Run(const std::string& name)
    {
        std::string path = testing::TempDir() + "quarnel-" + std::to_string(getpid()) + "-" + name;
        setenv("QUARNEL_AUDIO", path.c_str(), 1);
        Start(testdata::BuildDataSet());
        PlayScript();
        TermPCSound();
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        std::remove(path.c_str());
        return bytes;
    }

    // 0 ms the countdown beep; 600 to 1200 ms one bike's engine at speed;
    // 1500 ms a blast; 2100 ms an announcer line; the end at 2700 ms.
    static void PlayScript()
    {
        SetUpOneBike();
        SetSfxVolume(0x10000);
        SetSpeechVolume(0x10000);
        ResetAnnouncer();
        for (int pass = 0; pass < 180; ++pass) {
            int ms = pass * kPassMs;
            if (ms == 0)
                SoundPlay(kCountdown, 1.0f, 0x10000, 64, 0);
            if (ms == 600)
                InitEngineSounds(0);
            if (ms >= 600 && ms < 1200)
                UpdateEngineSounds();
            if (ms == 1200)
                StopEngineSounds();
            if (ms == 1500)
                SoundPlay(kBlast, 1.0f, 0x10000, 64, 0);
            if (ms == 2100)
                QueueAnnouncer(kFirstLine, -1);
            UpdateAnnouncer();
            Pass();
        }
    }

    static void SetUpOneBike()
    {
        PlaceBikesAndViews(1, 1);
        g_ScreenLayout = kLayoutOneViewWithInset;
        g_Bikes[0].speed = 100.0f;
        g_Bikes[0].throttle = 1;
    }
};

// How far the strongest of a spread of frequencies stands above their mean:
// large for a tone, small for noise.
double Peakiness(const std::vector<float>& w, uint32_t rate)
{
    double top = 0, sum = 0;
    int n = 0;
    for (double hz = 100; hz < 4000; hz += 150, ++n) {
        double p = Power(w, hz, rate);
        top = std::max(top, p);
        sum += p;
    }
    return top / (sum / n);
}

TEST_F(Capture, TheCaptureShowsEachSoundWhereItWasPlayed)
{
    CapturedSound a = DecodeCapture(Run("capture.wav"));
    ASSERT_EQ(a.rate, 22050u);
    EXPECT_EQ(a.s.size(), 180u * kPassMs * 22050 / 1000);  // every pass of the clock, no more

    std::vector<float> beep = a.Window(5, 140);
    EXPECT_GT(Rms(beep), 1000.0);
    EXPECT_GT(Power(beep, 1000, a.rate), 100 * Power(beep, 700, a.rate));
    EXPECT_GT(Power(beep, 1000, a.rate), 100 * Power(beep, 1400, a.rate));
    EXPECT_EQ(Rms(a.Window(200, 600)), 0.0);  // the beep is over and nothing else plays

    std::vector<float> engine = a.Window(700, 1190);
    EXPECT_GT(Rms(engine), 200.0);
    EXPECT_EQ(Rms(a.Window(1220, 1500)), 0.0);  // the engine stopped

    std::vector<float> blast = a.Window(1510, 1700);
    EXPECT_GT(Rms(blast), 500.0);
    EXPECT_LT(Peakiness(blast, a.rate), 8.0);
    EXPECT_GT(Peakiness(beep, a.rate), 15.0);

    // The line starts on the tick it was queued, heard from the next drain.
    std::vector<float> note = a.Window(2125, 2170);
    EXPECT_GT(Rms(note), 1000.0);
    EXPECT_GT(Power(note, 550, a.rate), 20 * Power(note, 800, a.rate));
    EXPECT_EQ(Rms(a.Window(2380, 2700)), 0.0);
}

TEST_F(Capture, AFixedClockRunRepeatsExactly)
{
    std::vector<uint8_t> first = Run("first.wav");
    std::vector<uint8_t> second = Run("second.wav");
    ASSERT_GT(first.size(), 44u);
    EXPECT_EQ(first, second);
}

}  // namespace
