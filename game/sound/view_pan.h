// Where each view sits in the stereo field on a split screen, by screen
// layout (the race's g_ScreenLayout) and view: a pan offset from centre.
#pragma once

#include <cstdint>

inline constexpr int kPanLayouts = 7;
inline constexpr int kPanViews = 4;
extern const int8_t ViewPanOffset[kPanLayouts][kPanViews];

// The offset of a view in the current screen layout; 0 for a layout or a
// view outside the table.
int32_t ViewPanOffsetOf(int32_t view);
