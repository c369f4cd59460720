// Which HUD elements a view shows, and where.
//
// Each HUD driver computes g_HudLayout for its view first; every element then
// reads it (and g_HudFade) instead of taking parameters, so the record is only
// valid until that driver returns. Positions are on the 320 × 240 design
// screen.
#pragma once

#include <cstdint>

struct BikeRecord;

// The caller fills left..bottom; ComputeHudLayout sets the halves.
struct HudRect {
    int32_t left, right, top, bottom;
    int32_t halfWidth, halfHeight;
};

// A view's place on the design screen.
struct HudView {
    int32_t x, y, width, height;
};

enum HudKind : int32_t {
    kHudOneView = 0,
    kHudUpperHalf = 1,  // a half of a two-view layout
    kHudLowerHalf = 2,
    kHudQuarter = 3,  // a view of a three- or four-view layout
};

struct HudLayout {
    int32_t kind;
    uint32_t visible;
    uint32_t showPosition;
    uint32_t showLap;
    uint32_t positionLarge;
    uint32_t lapLabel;
    uint32_t badge;
    uint32_t lapFlash;
    uint32_t recordFlash;
    uint32_t boost;
    uint32_t finished;
    uint32_t ladderPanel;
    uint32_t speedNumber;
    uint32_t smallSpeed;
    uint32_t tokens;
    uint32_t speedGauge;
    uint32_t energyGauges;
    uint32_t timeTrial;
    uint32_t scoreMode;
    int32_t position;
    int32_t positionMark;
    int32_t lap;
    int32_t speed;
    int32_t flashAlpha;
    HudRect* rect;
    int32_t tokenLayout;
    int32_t shownRecord;
    int32_t record;
    int32_t score;
    int32_t bestScore;
    float scaleX, scaleY;
    float iconScale;
    int32_t iconX, iconY;
};

extern HudLayout g_HudLayout;

// Overall HUD opacity 0..255 used by every element; the frame renderer
// writes it before the drivers run.
extern uint32_t g_HudFade;

bool HudBikeIsComputerDriven(const BikeRecord* bike);
// The bike's 1-based finishing place, riders blown up before their last
// line left out (0 while not in the finish order, or when so blown up), and
// the g_FrameCounter of its finish.
int32_t HudFinishingPlace(const BikeRecord* bike);
int32_t HudFinishTick(const BikeRecord* bike);

void ComputeHudLayout(BikeRecord* bike, const HudView* view, HudRect* rect, int32_t kind, HudLayout* out);
