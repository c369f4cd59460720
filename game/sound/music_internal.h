// The music state machine's record, for its own file and tests.
#pragma once

#include <cstdint>

struct MusicMachine {
    int32_t state;          // MusicState; 5 and above do nothing
    int32_t requestedTune;  // -1 = none
    int32_t volume;         // 16.16
    int32_t level;          // 0..0x10000, the fade position
    int32_t fadeOutStep;
    int32_t fadeInStep;
    int32_t changed;       // the CD volume must be worked out again
    int32_t appliedScale;  // the duck factor last applied
};

extern MusicMachine g_Music;
