// The on-screen views of a race: where each view lies on the 320 × 240
// design screen for the chosen screen layout.
#pragma once

#include <cstdint>

struct ViewLayout {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    float halfWidth;
    float halfHeight;
    float centreX;  // x + half width
    float centreY;  // y + half height
};

inline constexpr int kMaxViewLayouts = 4;
inline constexpr int kScreenLayouts = 7;

enum ScreenLayout : int32_t {
    kLayoutOneViewWithInset = 0,
    kLayoutStackedHalves = 1,
    kLayoutSideBySideHalves = 2,
    kLayoutFourQuarters = 3,
    kLayoutThreeQuarters = 4,
    kLayoutTopHalfTwoQuarters = 5,
    kLayoutLeftHalfTwoQuarters = 6,
};

// The screen layout, 0..6 (race set-up writes it).
extern int32_t g_ScreenLayout;
extern ViewLayout g_ViewLayouts[kMaxViewLayouts];

// Fills g_ViewLayouts for g_ScreenLayout; views the layout does not use are
// left as they are.
void SetViewLayout();
