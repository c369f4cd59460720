// The millisecond clock of the multimedia services (timeGetTime), the one
// clock the game's frame time, retrace pacing and CD timing read.
//
// It counts from the start of the process. With QUARNEL_CLOCK=fixed it does
// not follow real time at all: it starts at 0 and advances exactly 15 ms
// each time the main loop begins a pass (host::ClockPass), so a run repeats
// bit for bit whatever the machine's speed.
#pragma once

#include "host/win32_types.h"

DWORD timeGetTime();

namespace host {

enum class ClockMode { Real, Fixed };

inline constexpr DWORD kFixedClockStep = 15;

// The mode QUARNEL_CLOCK asks for; read on first use.
ClockMode CurrentClockMode();

// Called by the main loop at the start of every pass.
void ClockPass();

// Sets the mode (tests); a fixed clock starts again from 0.
void SetClockMode(ClockMode mode);

}  // namespace host
