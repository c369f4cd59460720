#include "race/challenge_mode.h"

// The targets come with the challenge mode.
void UpdateChallengeMode()
{
}

void InitChallengeMode()
{
}

void PlaceChallengeTargets()
{
}
