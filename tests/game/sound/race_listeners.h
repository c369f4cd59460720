// Bikes and views for the sounds to hear: the human bikes first, each with
// a view looking at it from 100 units behind, then computer bikes; bike k
// stands at z = 100 (k + 1) with a profile of bike choice 0.
#pragma once

#include "common/vector_math.h"
#include "frontend/game_data.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_world.h"

inline ProfileRecord g_TestProfiles[4];
// A bike's model (its first word set) and a rider character's (0 there).
inline BikeModelRoot g_TestBikeModel = [] {
    BikeModelRoot root{};
    root.displayLists[0] = 1;
    return root;
}();
inline BikeModelRoot g_TestCharacterModel{};

inline void PlaceBikesAndViews(int players, int bikes)
{
    g_NumPlayers = players;
    g_NumBikes = bikes;
    g_NumViews = players;
    for (int k = 0; k < kMaxBikes; ++k) {
        BikeRecord& b = g_Bikes[k];
        b = BikeRecord{};
        b.model = &g_TestBikeModel;
        b.raceState = k < players ? kRaceStateHuman : kRaceStateComputer;
        Set3(b.position, 0, 0, 100.0f * static_cast<float>(k + 1));
    }
    for (int k = 0; k < players; ++k) {
        g_TestProfiles[k] = ProfileRecord{};
        g_RacerProfiles[k] = &g_TestProfiles[k];
        ViewCamera& c = g_ViewCameras[k];
        c = ViewCamera{};
        Copy3(g_Bikes[k].position, c.target);
        Set3(c.eye, 0, 0, c.target[2] - 100.0f);
        Set3(c.up, 0, 1, 0);
        c.followedBike = &g_Bikes[k];
        g_Bikes[k].camera = &c;
    }
}
