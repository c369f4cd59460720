#include "race/race_setup.h"

int32_t g_PlacedStartMode = 0;
int32_t g_ChallengeActive = 0;
uint32_t g_RouteMask = 1;
int32_t g_MirrorTrack = 0;

// stand-in: loading and placing come with the race set-up.
void RaceSetup()
{
}
