#include "present/hud/hud_readouts.h"

#include "tests/game/present/hud/hud_fixture.h"

namespace {

using HudReadoutsTest = HudFixture;

// The one-view HUD's rectangle: the screen inset 22 sideways and 16 top and
// bottom.
constexpr HudRect kOneView = {22, 298, 16, 224, 138, 104};

// A race's last lap flashes beside the badge and nowhere else; in time
// trial, once the record flash is over, a copy glides from there onto the
// record's place. The large lap and place digits stand at the upper left
// (left + 1 and left + 35, top + 15): no time is drawn over them unless a
// copy is gliding, and the gliding copy keeps to its glide.
TEST_F(HudReadoutsTest, LastLapFlashGlidesOnlyInTimeTrial)
{
    struct Case {
        const char* what;
        int32_t timeTrial, slideOn;
        float slideX;
        int timesAtGlide;  // times starting where the copy would be
    };
    const Case cases[] = {
        {"race, no glide", 0, 0, 0.0f, 0},
        {"time trial, glide over (the record alone)", 1, 0, 0.0f, 1},
        {"time trial, gliding", 1, 1, 160.0f, 1},
    };
    HudRect rect = kOneView;
    for (const Case& c : cases) {
        Rewind();
        g_HudLayout = {};
        g_HudLayout.rect = &rect;
        g_HudLayout.badge = 1;
        g_HudLayout.lapFlash = 1;
        g_HudLayout.flashAlpha = 255;
        g_HudLayout.timeTrial = c.timeTrial;
        g_HudSlide = {c.slideOn, c.slideX, 0.0f};
        g_Bikes[0].lastLapTime = 1212;  // 0:20.20
        DrawHudTimes(&g_Bikes[0]);
        int overDigits = 0, gliding = 0;
        const int32_t glideX = rect.left + static_cast<int32_t>(c.slideX * 7.0f / 8.0f);
        for (const WrittenRect& r : Rects()) {
            if (r.x == glideX && r.y == rect.top + 14)
                ++gliding;
            // The record and the ghost difference are drawn at (left,
            // top + 14) and (left, top + 28) in time trial by design.
            if (c.timeTrial && r.x >= rect.left && r.x < rect.left + 41)
                continue;
            if (r.x < rect.left + 70 && r.y >= rect.top + 14 && r.y < rect.top + 33)
                ++overDigits;
        }
        EXPECT_EQ(overDigits, 0) << c.what << ": a time drawn over the lap and place digits";
        EXPECT_EQ(gliding, c.timesAtGlide) << c.what;
    }
}

}  // namespace
