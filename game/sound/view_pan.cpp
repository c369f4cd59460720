#include "sound/view_pan.h"

#include "data/view_layouts.h"

const int8_t ViewPanOffset[kPanLayouts][kPanViews] = {
    {0, 0, 0, 0},      {-12, 12, 0, 0}, {-24, 24, 0, 0},  {-24, 24, -16, 16},
    {-24, 24, -16, 0}, {0, -24, 24, 0}, {-24, 24, 16, 0},
};

int32_t ViewPanOffsetOf(int32_t view)
{
    // mended: the layout and the view index were used unchecked, so a stray
    // player number or listener read outside the table.
    if (g_ScreenLayout < 0 || g_ScreenLayout >= kPanLayouts || view < 0 || view >= kPanViews)
        return 0;
    return ViewPanOffset[g_ScreenLayout][view];
}
