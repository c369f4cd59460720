// A race set up and run through the race thread on the fixed clock with its
// sound captured to a WAV file: the countdown's beeps stand out where the
// start sequence plays them, and the engines are heard once the race runs.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "common/random.h"
#include "console/console_memory_setup.h"
#include "console/os/os_services.h"
#include "console/tasker/Tasker.h"
#include "data/arena.h"
#include "data/rom_image.h"
#include "frontend/game_data.h"
#include "host/wav_format.h"
#include "race/game_message.h"
#include "race/race_setup.h"
#include "race/rider_dynamics.h"
#include "sound/pc_sound.h"
#include "sound/sound_calls.h"
#include "tests/game/sound/sound_layer_fixture.h"
#include "tests/host/captured_sound.h"
#include "tools/testdata/race_thread_driver.h"

namespace {

constexpr int32_t kTicks = 800;      // past the go, one tick per 15 ms pass
constexpr int32_t kFirstBeep = 480;  // the countdown's first tick: 600 Hz
constexpr int32_t kLastBeep = 660;   // its last: 800 Hz, the go
constexpr double kTickMs = 15.0;

void Send(int32_t code)
{
    SendRaceMessage(code);
}

class RaceCapture : public SoundLayerTest {
protected:
    std::vector<float> RunRace()
    {
        std::string path = testing::TempDir() + "quarnel-race-" + std::to_string(getpid()) + ".wav";
        setenv("QUARNEL_AUDIO", path.c_str(), 1);
        Start(testdata::BuildDataSet());
        EXPECT_TRUE(StartRaceThreadForTest());

        g_GameMode = 0;
        g_SelectedTrack = 0;
        g_TrackVariant = 0;
        g_GameData.bikeCount = 4;
        g_HumanCount = 1;
        g_RaceLaps = 1;
        g_RaceCheatFlags = 0;
        Send(kMsgSetUp);
        EXPECT_EQ(g_RaceSetupFailed, 0);
        g_RandomState = RandomState{0x1234, 0x5678};
        SetSfxVolume(0x10000);
        SetSpeechVolume(0x10000);
        for (int32_t tick = 0; tick < kTicks; ++tick) {
            if (tick % 2 == 0) {
                Send(kMsgTickBeforeFrame);
                Send(kMsgRender);
            } else {
                Send(kMsgLogicTick);
            }
            Pass();
        }
        TermPCSound();
        CapturedSound sound = ReadCapture(path);
        std::remove(path.c_str());
        rate_ = sound.rate;
        return sound.s;
    }

    // The stretch of `ms` milliseconds from tick `tick`.
    std::vector<float> At(const std::vector<float>& s, double tick, double ms) const
    {
        auto a = static_cast<size_t>(tick * kTickMs * rate_ / 1000.0);
        auto b = a + static_cast<size_t>(ms * rate_ / 1000.0);
        if (b > s.size())
            return {};
        return {s.begin() + static_cast<ptrdiff_t>(a), s.begin() + static_cast<ptrdiff_t>(b)};
    }

    uint32_t rate_ = 0;
};

TEST_F(RaceCapture, TheCountdownBeepsAndTheEnginesAreHeard)
{
    std::vector<float> s = RunRace();
    ASSERT_GT(rate_, 0u);
    ASSERT_GE(s.size(), static_cast<size_t>(kTicks * kTickMs * rate_ / 1000.0) - rate_ / 10);

    // Each beep raises its own pitch far above what was heard just before.
    std::vector<float> firstBefore = At(s, kFirstBeep - 12, 120), firstBeep = At(s, kFirstBeep + 2, 120);
    EXPECT_GT(Power(firstBeep, 600, rate_), 10 * Power(firstBefore, 600, rate_) + 1.0);
    std::vector<float> lastBefore = At(s, kLastBeep - 12, 120), lastBeep = At(s, kLastBeep + 2, 120);
    EXPECT_GT(Power(lastBeep, 800, rate_), 10 * Power(lastBefore, 800, rate_) + 1.0);

    // The engines idle on the grid and rise once the race runs: heard over
    // the grid's sound zone once the riders have reached racing speed.
    double grid = Rms(At(s, 100, 500)), running = Rms(At(s, kLastBeep + 80, 500));
    EXPECT_GT(grid, 50.0);
    EXPECT_GT(running, 1.2 * grid);
}

}  // namespace
