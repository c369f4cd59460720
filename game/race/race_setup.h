// Race set-up: turns the front end's selection into a race.
//
// Set-up runs on the race thread in a fixed order, because later steps read
// what earlier ones leave: the track number before the banks, the riders'
// models before the track objects, the geometry before the start line, the
// bikes before their cameras. A loader that fails ends the set-up: the
// failure is reported with the track and the file, no bike is left in the
// race and the race ends at its first tick, so the front end takes over
// again instead of running a half-loaded race.
#pragma once

#include <cstdint>

// 1: riders start from the track's placed records, with no start sequence.
extern int32_t g_PlacedStartMode;
// 1 in the drone-target challenge.
extern int32_t g_ChallengeActive;
// The route of the course variant: 1 << (variant mod 3); track data marks
// what exists on each route with these bits.
extern uint32_t g_RouteMask;
// 1 on a mirrored course (variants 3 to 5): track data is flipped in x.
extern int32_t g_MirrorTrack;
// 1 when the last set-up failed and its race was abandoned.
extern int32_t g_RaceSetupFailed;

inline constexpr int kModelCacheEntries = 22;
// The track-bank entry of the branch records the computer riders weigh at
// forks (after the track's lights).
inline constexpr uint32_t kBranchTableEntry = 12;

// Sets a race up; called by the race thread on set-up.
void RaceSetup();
