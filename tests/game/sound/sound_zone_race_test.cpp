// A race on a course whose object stream places sound zones: the zone round
// the grid reaches the sample layer as a looping voice with a gain, while
// the zone heard only over the middle of the lap stays silent on the grid.
#include <gtest/gtest.h>

#include "common/random.h"
#include "frontend/game_data.h"
#include "race/game_message.h"
#include "race/race_setup.h"
#include "race/rider_dynamics.h"
#include "sound/sound_calls.h"
#include "tests/game/sound/sound_layer_fixture.h"
#include "tools/testdata/race_thread_driver.h"

namespace {

constexpr int32_t kGridZoneWav = 19;  // selector 2 of the zone table
constexpr int32_t kLapZoneWav = 87;   // the lap-window form's sound

using SoundZoneRace = SoundLayerTest;

// The voice playing `wav`, or -1.
int VoiceOf(int32_t wav)
{
    for (int v = 0; v < g_VoiceCount && v < kMaxVoices; ++v)
        if (g_Voices.wav[v] == wav)
            return v;
    return -1;
}

TEST_F(SoundZoneRace, TheZoneRoundTheGridIsHeardAndTheLapZoneIsNot)
{
    constexpr int32_t kTrack = 5;
    Start(testdata::BuildDataSet());
    ASSERT_TRUE(StartRaceThreadForTest());
    g_GameMode = 0;
    g_SelectedTrack = kTrack;
    g_TrackVariant = 0;
    g_GameData.bikeCount = 2;
    g_HumanCount = 1;
    g_RaceLaps = 1;
    g_RaceCheatFlags = 0;
    SendRaceMessage(kMsgSetUp);
    ASSERT_EQ(g_RaceSetupFailed, 0);
    g_RandomState = RandomState{0x1234, 0x5678};
    SetSfxVolume(0x10000);
    for (int32_t tick = 0; tick < 60; ++tick) {
        SendRaceMessage(tick % 2 == 0 ? kMsgTickBeforeFrame : kMsgLogicTick);
        Pass();
    }
    const int grid = VoiceOf(kGridZoneWav);
    ASSERT_GE(grid, 0) << "no voice plays the grid's zone";
    const host::SampleSettings settings = host::SampleSettingsOf(g_Voices.handle[grid]);
    EXPECT_GT(settings.volume, 0);
    EXPECT_EQ(settings.loopCount, 0) << "a zone's sample loops";
    EXPECT_LT(VoiceOf(kLapZoneWav), 0);
}

}  // namespace
