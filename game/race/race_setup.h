// Race set-up: turns the front end's selection into a race.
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

// Sets a race up; called by the race thread on set-up.
void RaceSetup();
