// Race set-up: turns the front end's selection into a race.
#pragma once

#include <cstdint>

// 1: riders start from the track's placed records, with no start sequence.
extern int32_t g_PlacedStartMode;
// 1 in the drone-target challenge.
extern int32_t g_ChallengeActive;

// Sets a race up; called by the race thread on set-up.
void RaceSetup();
