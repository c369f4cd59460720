// The title screen: the first panel, its text fading in on black while it
// runs the start-up chores one per run (scene reset, default record times
// from the built-in ghosts, the save file's load) and then waits three
// seconds before leading on.
#pragma once

#include <cstdint>

#include "frontend/panels.h"

extern const PanelDescriptor TitlePanel;

// Retrace ticks the title waits once its chores are done.
inline constexpr uint32_t kTitleWait = 180;

struct TitleState {
    uint32_t startHeld;
    int32_t alpha;
    uint32_t startTime;
    uint32_t step;
};
extern TitleState g_Title;

// The default record time a built-in ghost of that many ticks gives, 0 for a
// negative time.
int32_t DefaultRecordTime(int32_t ghostTicks);
