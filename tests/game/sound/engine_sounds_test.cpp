// Engine layers of the heard bikes and the computer bikes' shared voices,
// read from the requests they queue.
#include <gtest/gtest.h>

#include <vector>

#include "common/vector_math.h"
#include "data/view_layouts.h"
#include "frontend/game_data.h"
#include "race/bike_record.h"
#include "race/race_setup.h"
#include "sound/engine_sounds.h"
#include "sound/engine_sounds_internal.h"
#include "sound/pc_sound_internal.h"
#include "tests/game/sound/race_listeners.h"

namespace {

class EngineSounds : public testing::Test {
protected:
    void SetUp() override
    {
        g_GameMode = 0;
        g_PlacedStartMode = 0;
        g_RaceCheatFlags = 0;
        g_ScreenLayout = kLayoutOneViewWithInset;
        PlaceBikesAndViews(1, 1);
    }

    // The requests of one update, from an empty queue.
    static std::vector<SoundRequest> Update()
    {
        g_SoundQueueCount = 0;
        UpdateEngineSounds();
        return {g_SoundQueue, g_SoundQueue + g_SoundQueueCount};
    }
};

TEST_F(EngineSounds, ABikeAtRestIdlesOnItsRunningLayers)
{
    InitEngineSounds(0);
    ASSERT_EQ(g_HeardBikeCount, 1);
    std::vector<SoundRequest> r = Update();
    ASSERT_EQ(r.size(), 4u);
    const uint32_t wavs[4] = {0, 1, 2, 5};  // bike 0's own layer is engine6
    const float pitches[4] = {0.4f, 0.2f, 0.9f, 0.15f};
    const int32_t volumes[4] = {0, 19522, 19522, 0};  // weight 0.25 is 16384, over 55000 of full
    for (int l = 0; l < 4; ++l) {
        EXPECT_EQ(r[l].op, kSoundOpPlay);
        EXPECT_EQ(r[l].wav, wavs[l]);
        EXPECT_FLOAT_EQ(r[l].pitch, pitches[l]);
        EXPECT_EQ(r[l].volume, volumes[l]) << l;
        EXPECT_EQ(r[l].pan, 64);
    }
    g_Bikes[0].throttle = 1;
    EXPECT_EQ(Update()[2].volume, 46853);  // 0.6 with the throttle on
}

TEST_F(EngineSounds, SpeedShapesTheLayers)
{
    InitEngineSounds(0);
    struct Case {
        float speed;
        int32_t idle;
        float pitch3;
    };
    const Case cases[] = {
        {16, 31744, 0.35f}, {100, 31641, 1.4f}, {148, 27955, 2.0f}, {300, 16281, 2.0f}, {512, 0, 2.0f},
    };
    for (const Case& c : cases) {
        g_Bikes[0].speed = c.speed;
        std::vector<SoundRequest> r = Update();
        EXPECT_EQ(g_EngineSlots[0].volume[0], c.idle) << c.speed;
        EXPECT_FLOAT_EQ(r[3].pitch, c.pitch3) << c.speed;
    }
    g_Bikes[0].collisionResult = 5;  // off the ground it has no idle
    Update();
    EXPECT_EQ(g_EngineSlots[0].volume[0], 0);
}

TEST_F(EngineSounds, TwoHeardPlayersAreQuieterAndFinishedBikesSilent)
{
    PlaceBikesAndViews(2, 2);
    InitEngineSounds(0);
    Update();
    EXPECT_EQ(g_EngineSlots[0].volume[1], 14745);  // 0.25 less a tenth
    EXPECT_EQ(g_EngineSlots[1].volume[2], 14745);
    g_Bikes[1].raceState = kRaceStateOut;
    std::vector<SoundRequest> r = Update();
    ASSERT_EQ(r.size(), 8u);
    for (int l = 4; l < 8; ++l) {
        EXPECT_EQ(r[l].volume, 0);
        EXPECT_NE(r[l].op, kSoundOpStop);  // it keeps playing
    }
}

TEST_F(EngineSounds, ComputerVoicesByHeardPlayers)
{
    struct Case {
        int players, bikes, mode, voices;
    };
    const Case cases[] = {
        {3, 8, 0, 1}, {4, 8, 0, 0}, {1, 8, 0, 3}, {1, 2, 0, 1}, {1, 8, 2, 0}, {1, 8, 14, 0},
    };
    for (const Case& c : cases) {
        PlaceBikesAndViews(c.players, c.bikes);
        g_GameMode = c.mode;
        InitEngineSounds(0);
        EXPECT_EQ(g_CpuEngines.count, c.voices) << c.players << " " << c.bikes << " " << c.mode;
        for (int s = 0; s < g_CpuEngines.count; ++s)
            EXPECT_EQ(g_CpuEngines.bike[s], g_HeardBikeCount + s);
    }
    g_NumPlayers = 9;  // more players than heard slots
    g_GameMode = 0;
    InitEngineSounds(0);
    EXPECT_EQ(g_HeardBikeCount, 4);
    EXPECT_EQ(g_CpuEngines.count, 0);
}

TEST_F(EngineSounds, ComputerVoicesFollowTheNearestBikes)
{
    PlaceBikesAndViews(1, 5);
    InitEngineSounds(0);                     // slots on bikes 1, 2, 3
    Set3(g_Bikes[2].position, 0, 0, 20000);  // far from the one view
    for (int t = 0; t < 8; ++t)
        Update();
    EXPECT_EQ(g_CpuEngines.bike[1], 4);  // the free slot went to the unheard near bike
    EXPECT_EQ(g_CpuEngines.fade[1], 256);
    // Bike 1 falls behind: its voice fades over 8 ticks, then bike 2, now near, takes it.
    Set3(g_Bikes[1].position, 0, 0, 25000);
    Set3(g_Bikes[2].position, 0, 0, 50);
    for (int t = 0; t < 8; ++t)
        Update();
    EXPECT_EQ(g_CpuEngines.bike[0], 1);
    EXPECT_EQ(g_CpuEngines.fade[0], 0);
    std::vector<SoundRequest> r = Update();
    EXPECT_EQ(g_CpuEngines.bike[0], 2);
    EXPECT_EQ(g_CpuEngines.fade[0], 32);
    EXPECT_EQ(r.back().wav, 7u);
}

// The computer voices go to bikes only: a rider character, however near,
// has no engine to hear.
TEST_F(EngineSounds, ComputerVoicesPassOverRiderCharacters)
{
    PlaceBikesAndViews(1, 6);
    g_Bikes[1].model = &g_TestCharacterModel;
    InitEngineSounds(0);  // slots on bikes 1, 2, 3
    for (int t = 0; t < 8; ++t)
        Update();
    EXPECT_EQ(g_CpuEngines.chosen[1], 0);
    EXPECT_EQ(g_CpuEngines.chosen[4], 1) << "the next nearest bike is heard in its place";
    EXPECT_EQ(g_CpuEngines.bike[0], 4);
    EXPECT_EQ(g_CpuEngines.fade[0], 256);
}

TEST_F(EngineSounds, CheatsMissingProfilesAndTheCutSceneMix)
{
    g_RaceCheatFlags = 0x400;
    InitEngineSounds(0);
    EXPECT_EQ(g_EngineSlots[0].wav[0], -1);
    EXPECT_EQ(g_EngineSlots[0].wav[1], 1);
    EXPECT_EQ(g_EngineSlots[0].wav[2], -1);
    EXPECT_EQ(g_EngineSlots[0].wav[3], 75);
    g_RacerProfiles[0] = nullptr;
    InitEngineSounds(0);
    EXPECT_TRUE(Update().empty());

    g_SoundQueueCount = 0;
    InitEngineSounds(1);
    ASSERT_EQ(g_SoundQueueCount, 4);
    EXPECT_EQ(g_SoundQueue[3].wav, 5u);
    EXPECT_FLOAT_EQ(g_SoundQueue[3].pitch, 0.1f);
    EXPECT_EQ(g_SoundQueue[3].volume, 0);
    SetCutsceneEngineMix(0, 1, 1, 1, 1, 0.8f, 40);
    ASSERT_EQ(g_SoundQueueCount, 8);
    for (int l = 0; l < 4; ++l) {
        EXPECT_EQ(g_SoundQueue[4 + l].op, kSoundOpChange);
        EXPECT_EQ(g_SoundQueue[4 + l].id, g_SoundQueue[l].id);
        EXPECT_EQ(g_SoundQueue[4 + l].volume, 38400);
    }
    StopEngineSounds();
    EXPECT_EQ(g_SoundQueueCount, 12);
}

}  // namespace
