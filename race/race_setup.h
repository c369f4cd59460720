// Race set-up: turns the front end's selection into a race.
#pragma once

#include <cstdint>

// 1: riders start from the track's placed records, with no start sequence.
extern int32_t g_PlacedStartMode;
// 1 in the drone-target challenge.
extern int32_t g_ChallengeActive;
// 1 << (course variant mod 3): the route the race takes where the track forks.
extern uint32_t g_RouteMask;
// 1 on the mirrored variants (3 to 5): placements negate x.
extern int32_t g_MirrorTrack;

// Sets a race up; called by the race thread on set-up.
void RaceSetup();
