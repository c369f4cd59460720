// Elements whose drawing comes with later work; each does the least its
// driver needs (nothing).
#include "present/hud/hud_elements.h"

// stand-in: panels, gauges, icon and tokens come with the gauge work.
void DrawHudPanels()
{
}

// stand-in: panels, gauges, icon and tokens come with the gauge work.
void DrawWeaponGauge(BikeRecord*)
{
}

// stand-in: the weapon icons come with the weapons.
void DrawHeldWeaponIcon(BikeRecord*, ViewCamera*)
{
}

// stand-in: panels, gauges, icon and tokens come with the gauge work.
void DrawHudTokens(BikeRecord*)
{
}

// stand-in: the rival and track indicators come later.
void DrawProgressLadder(BikeRecord*)
{
}

// stand-in: the rival and track indicators come later.
void DrawRadar(BikeRecord*)
{
}

// stand-in: the rival and track indicators come later.
void DrawRivalMarkers(BikeRecord*, ViewCamera*)
{
}

// stand-in: the rival and track indicators come later.
void DrawTrackAheadIndicator(const HudView*, ViewCamera*, BikeRecord*, int32_t, int32_t, float)
{
}

// stand-in: the captions come with the caption work.
void DrawWrongWayWarning(BikeRecord*, int32_t, int32_t)
{
}

// stand-in: the captions come with the caption work.
void DrawFinishCaption(const HudView*)
{
}

// stand-in: the captions come with the caption work.
void DrawScoreCaption(int32_t, int32_t)
{
}

// stand-in: the corner badge comes with the gauge work.
void DrawHudBadge()
{
}
