#include "race/challenge_mode.h"

// stand-in: the targets come with the challenge mode.
void UpdateChallengeMode()
{
}

void InitChallengeMode()
{
}

void PlaceChallengeTargets()
{
}
