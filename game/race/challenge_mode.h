// The drone-target challenge.
#pragma once

// Per logic tick while the challenge is active.
void UpdateChallengeMode();
