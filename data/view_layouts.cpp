/*
 * Turns the chosen screen layout into view rectangles. SetViewLayout looks g_ScreenLayout up in a
 * constant table of up to four design-screen rectangles per layout. It copies each rectangle the
 * layout uses into g_ViewLayouts, along with its half sizes and centre, so g_ScreenLayout must be
 * set before the call.
 */
#include "data/view_layouts.h"

#include "console/debug_print.h"

int32_t g_ScreenLayout = kLayoutOneViewWithInset;
ViewLayout g_ViewLayouts[kMaxViewLayouts];

namespace {

struct Rect {
    int32_t x, y, width, height;
};

struct LayoutViews {
    int count;
    Rect views[kMaxViewLayouts];
};

// Indexed by the ScreenLayout numbers 0..6. The count says how many of the four slots a layout
// fills, and the unused slots stay zero.
constexpr LayoutViews kLayouts[kScreenLayouts] = {
    {2, {{0, 0, 320, 240}, {121, 192, 76, 36}}},  // the second view is the inset
    {2, {{0, 0, 320, 120}, {0, 120, 320, 120}}},
    {2, {{0, 0, 160, 240}, {160, 0, 160, 240}}},
    {4, {{0, 0, 160, 120}, {160, 0, 160, 120}, {0, 120, 160, 120}, {160, 120, 160, 120}}},
    {3, {{0, 0, 160, 120}, {160, 0, 160, 120}, {0, 120, 160, 120}}},
    {3, {{0, 0, 320, 120}, {0, 120, 160, 120}, {160, 120, 160, 120}}},
    {3, {{0, 0, 160, 240}, {160, 0, 160, 120}, {160, 120, 160, 120}}},
};

}  // namespace

void SetViewLayout()
{
    // mended: a layout number outside the table read past it.
    if (g_ScreenLayout < 0 || g_ScreenLayout >= kScreenLayouts) {
        // An out-of-range layout leaves every entry of g_ViewLayouts unchanged.
        DebugPrintf("SetViewLayout: no screen layout %d\n", g_ScreenLayout);
        return;
    }
    const LayoutViews& layout = kLayouts[g_ScreenLayout];
    for (int v = 0; v < layout.count; ++v) {
        const Rect& r = layout.views[v];
        ViewLayout& view = g_ViewLayouts[v];
        view.x = r.x;
        view.y = r.y;
        view.width = r.width;
        view.height = r.height;
        // For example, the inset of layout 0, {121, 192, 76, 36}, gives half sizes 38 and 18 and
        // centre (159, 210).
        view.halfWidth = static_cast<float>(r.width) / 2;
        view.halfHeight = static_cast<float>(r.height) / 2;
        view.centreX = static_cast<float>(r.x) + view.halfWidth;
        view.centreY = static_cast<float>(r.y) + view.halfHeight;
    }
}
