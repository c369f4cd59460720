// Sample playback: start-up, the per-pass request queue and shut-down.
#pragma once

// Once at start, after the data image: the request queue, the sound system,
// up to 12 sample handles and the wave table.
void InitPCSound();
// Once per main-loop pass: carries out the requests the game made.
void UpdatePCSound();
// At shut-down: every sample ends and the sound system stops.
void TermPCSound();
