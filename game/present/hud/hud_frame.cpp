// The frame renderer's HUD entries: each view's bike, camera and place
// handed to its driver.
#include <algorithm>

#include "data/view_layouts.h"
#include "present/hud/hud_captions.h"
#include "present/hud/hud_drivers.h"
#include "present/hud/hud_layout.h"
#include "race/bike_record.h"
#include "race/cameras.h"

namespace {

// The HUD rectangles of the split views; the layout record must outlive the
// driver call, so each view keeps its own.
HudRect g_viewRects[kMaxViewLayouts];

BikeRecord* BikeOfView(int32_t view)
{
    BikeRecord* bike = g_ViewCameras[view].followedBike;
    return bike != nullptr ? bike : &g_Bikes[std::clamp(view, 0, kMaxBikes - 1)];
}

HudView ViewOf(int32_t view)
{
    const ViewLayout& l = g_ViewLayouts[view];
    return {l.x, l.y, l.width, l.height};
}

HudRect* RectOf(int32_t view, const int32_t* box)
{
    HudRect& r = g_viewRects[view];
    r = {box[0], box[1], box[2], box[3], 0, 0};
    return &r;
}

}  // namespace

void DrawHudForOneView()
{
    const HudView v = ViewOf(0);
    DrawHudOnePlayer(BikeOfView(0), &v, &g_ViewCameras[0]);
}

void DrawHudForHalfView(int32_t view, int32_t* box, int32_t orientation)
{
    if (view < 0 || view >= kMaxViewLayouts)
        return;
    const HudView v = ViewOf(view);
    DrawHudTwoPlayer(BikeOfView(view), &v, &g_ViewCameras[view], 1.0f, RectOf(view, box), orientation);
}

void DrawHudForQuarterView(int32_t view, int32_t* box)
{
    if (view < 0 || view >= kMaxViewLayouts)
        return;
    const HudView v = ViewOf(view);
    DrawHudMultiPlayer(BikeOfView(view), &v, &g_ViewCameras[view], 1.0f, RectOf(view, box));
}
