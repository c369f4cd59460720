/*
 * Draws one bike's race HUD readouts from the per-frame g_HudLayout: label images, the energy
 * bars, the large lap, position, score and speed digits, and the small-digit lap, record and ghost
 * times. Each function binds its own atlas and sets its primitive colour and presets before
 * drawing. Each ends with a white or faded-white primitive colour for the next caller. Positions
 * are design pixels relative to the layout's rectangle, except the score digits, which sit at
 * fixed screen positions. g_HudSlide carries the time-trial glide of the last lap time from frame
 * to frame.
 */
#include "present/hud/hud_readouts.h"

#include <algorithm>

#include "present/frame/game_frame.h"
#include "present/hud/hud_images.h"
#include "present/hud/hud_layout.h"
#include "present/hud/hud_primitives.h"
#include "race/bike_record.h"
#include "race/ghost.h"
#include "race/race_thread.h"
#include "race/rider_dynamics.h"
#include "race/viewports.h"
#include "render/gbi_builders.h"

// on is non-zero while the glide runs; x and y are the offset still to cover before the copy
// reaches the record's place.
HudSlide g_HudSlide;

namespace {

constexpr int32_t kLabelPosition = 0;
constexpr int32_t kLabelLap = 1;
constexpr int32_t kLabelEnergy = 6;
constexpr int32_t kLabelSecond = 7;
constexpr int32_t kLabelCorner = 8;
// Glyph 10 of the small and large atlases. It is drawn between lap and lap count, between position
// and bike count, and beside the score.
constexpr int32_t kGlyphSeparator = 10;

uint32_t FillCorner(int32_t design, float scale)
{
    // Scales a design coordinate to screen pixels, clamps it at 0 and converts it to 10.2. Design
    // -3 gives 0; design 20 at scale 1.5 gives 480.
    const auto px = static_cast<int32_t>(static_cast<float>(design) * scale);
    return static_cast<uint32_t>(std::max(px, 0)) * 4;
}

// A plain bar. The PC renderer does not draw fill rectangles, so these bars
// exist only as words in the list.
void PlainBar(int32_t x0, int32_t y0, float x1, int32_t y1)
{
    AppendGbi(dl::PipeSync());
    // x1 is a length, not a coordinate: the right edge is x0 plus x1, so a bike energy of 25 gives
    // a bar 5 pixels long.
    const auto right = static_cast<int32_t>(static_cast<float>(x0) + x1);
    AppendGbi(dl::FillRect(FillCorner(x0, g_ScreenScaleX), FillCorner(y0, g_ScreenScaleY),
                           FillCorner(right, g_ScreenScaleX), FillCorner(y1, g_ScreenScaleY)));
}

void SetFadePrim(uint32_t rgb)
{
    AppendGbi(dl::SetPrimColor(HudColour(rgb, g_HudFade)));
}

int32_t BikesStillRacing()
{
    int32_t n = 0;
    // Counts each bike whose race state isn't out; the result is shown after the large position
    // digit.
    for (int32_t b = 0; b < g_NumBikes; ++b)
        n += g_Bikes[b].raceState != kRaceStateOut;
    return n;
}

}  // namespace

void DrawHudLabels(BikeRecord* bike)
{
    const HudLayout& l = g_HudLayout;
    const HudRect& r = *l.rect;
    // Every label below draws from this 64 × 32 atlas, so it is bound once before all of them.
    AppendGbi(HudTexture(HudLabelTexels(), 64, 32));
    if (l.showLap && l.lapLabel)
        DrawHudLabel(r.left, r.top, kLabelLap);
    if (l.showPosition) {
        if (l.positionLarge)
            DrawHudLabel(r.left + 34, r.top, kLabelPosition);
        else
            DrawHudLabel(r.left + 42, r.top, l.positionMark);
    }
    DrawHudLabel(r.right - 16, r.bottom - 4, kLabelCorner);
    // When the layout has energy gauges, the energy and second labels and both plain bars are left
    // to the gauges.
    if (l.energyGauges)
        return;
    DrawHudLabel(r.left, r.bottom - 19, kLabelEnergy);
    DrawHudLabel(r.left, r.bottom - 9, kLabelSecond);
    const float energy = bike->energy / 5.0f;
    // At full energy (bike energy 25 or more) the bar is drawn in one steady colour. Below that it
    // alternates between two colours every 8 frames, following bit 3 of the frame counter.
    if (energy >= 5.0f)
        AppendGbi(dl::SetPrimColor(0x007FFF00));
    else
        AppendGbi(dl::SetPrimColor((g_FrameCounter & 8) ? 0xFFFFFF00 : 0xFF000000));
    PlainBar(r.left + 10, r.bottom - 17, energy, r.bottom - 15);
    AppendGbi(dl::SetPrimColor(0x7FFF0000));
    PlainBar(r.left + 10, r.bottom - 7, bike->secondMeter / 5.0f, r.bottom - 5);
    AppendGbi(dl::SetPrimColor(0xFFFFFF00));
}

void DrawLapAndPosition()
{
    const HudLayout& l = g_HudLayout;
    const HudRect& r = *l.rect;
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::SetPrimColor(0xFF7F0000));
    AppendGbi(HudTexture(HudLargeDigitTexels(), 256, 32));
    // The lap is stored from zero, so lap 0 shows as 1. The digit is drawn with the
    // primitive-colour preset switched on, then off.
    if (l.showLap && l.lapLabel) {
        AppendGbi(dl::SetPrimColor(0xFF2020FF));
        AppendGbi(dl::RenderPreset(kPresetPrimColour, 1));
        DrawHudDigit(l.lap + 1, r.left + 1, r.top + 15, kHudDigitLarge);
        AppendGbi(dl::RenderPreset(kPresetPrimColour, 0));
    }
    if (l.showPosition && l.positionLarge)
        DrawHudDigit(l.position, r.left + 35, r.top + 15, kHudDigitLarge);
    // Score mode draws the best score and the score at fixed screen positions, not relative to the
    // layout rectangle.
    if (l.scoreMode) {
        AppendGbi(dl::SetPrimColor(0xFFFFFFFF));
        AppendGbi(dl::RenderPreset(kPresetPrimColour, 1));
        DrawHudScore(l.bestScore, 46, 16);
        AppendGbi(dl::RenderPreset(kPresetPrimColour, 0));
    }
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::SetPrimColor(0xFFFFFFFF));
    if (l.speedNumber)
        DrawHudNumber(l.speed, r.right - 45, r.bottom - 23, kHudDigitLarge);
    if (l.scoreMode) {
        DrawHudScore(l.score, 193, 16);
        DrawHudDigit(kGlyphSeparator, 22, 16, kHudDigitLarge);
    }
}

namespace {

// The last lap time while the lap flash runs; with the badge a copy glides
// onto the record's place.
void LastLapFlash(BikeRecord* bike, const HudLayout& l, const HudRect& r)
{
    // During a record flash, the time blanks on alternate 8-frame spans because of a zero
    // primitive colour, alpha included. In time trial, each blank frame also resets the glide to
    // the badge time's offset from the left edge, so the glide starts from there once the flash
    // ends.
    if (l.recordFlash && (g_FrameCounter & 8)) {
        AppendGbi(dl::SetPrimColor(0x00000000));
        if (l.timeTrial) {
            g_HudSlide.on = 1;
            g_HudSlide.x = static_cast<float>(r.right - 114 - r.left);
            g_HudSlide.y = 0.0f;
        }
    } else {
        // Outside the blank frames, the time takes the layout's flash alpha.
        AppendGbi(dl::SetPrimColor(HudColour(0xFFFFFF, static_cast<uint32_t>(l.flashAlpha))));
    }
    if (!l.badge) {
        DrawHudTime(bike->lastLapTime, r.right - 52, r.top + 12);
    } else {
        AppendGbi(dl::RenderPreset(kPresetPremultiply, 0));
        AppendGbi(dl::RenderPreset(kPresetModulate, 0));
        AppendGbi(dl::RenderPreset(kPresetPrimColour, 1));
        DrawHudTime(bike->lastLapTime, r.right - 114, r.top + 14);
        // reading: the gliding copy is drawn only while it glides (the record
        // flash over and the slide on); drawn always, a race's last lap sat at
        // the record's place, across the large lap and place digits.
        if (!l.recordFlash && g_HudSlide.on) {
            if (g_RacePaused != 1) {
                // Each unpaused frame removes an eighth of the remaining offset. From 100, it
                // takes 52 frames to fall below 0.1; the glide then ends and the record readout
                // takes the new record.
                g_HudSlide.x -= g_HudSlide.x / 8.0f;
                g_HudSlide.y -= g_HudSlide.y / 8.0f;
            }
            if (g_HudSlide.x < 0.1f) {
                g_HudSlide.on = 0;
                g_HudSlide.x = g_HudSlide.y = 0.0f;
                g_HudLayout.shownRecord = l.record;
            }
            DrawHudTime(bike->lastLapTime, static_cast<int32_t>(static_cast<float>(r.left) + g_HudSlide.x),
                        static_cast<int32_t>(static_cast<float>(r.top + 14) + g_HudSlide.y));
        }
    }
    AppendGbi(dl::PipeSync());
    SetFadePrim(0xFFFFFF);
}

}  // namespace

void DrawHudTimes(BikeRecord* bike)
{
    const HudLayout& l = g_HudLayout;
    const HudRect& r = *l.rect;
    if (l.scoreMode)
        return;
    // The texture scale is emitted before the small-digit atlas is bound; every time and small
    // digit below draws from that atlas.
    AppendGbi(dl::Texture(0x0400, 0x0400));
    AppendGbi(dl::SetTexture(HudSmallDigitTexels(), 0, 16, kTexelsDirectColour, kTexels16Bit));
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::SetPrimColor(0xFF7F00FF));
    AppendGbi(dl::RenderPreset(kPresetPrimColour, 1));
    AppendGbi(dl::RenderPreset(kPresetModulate, 0));
    AppendGbi(dl::RenderPreset(kPresetPremultiply, 0));
    // With the badge, the running lap time drops 14 pixels, level with the badge's last-lap time.
    DrawLapTime(bike, r.right - 52, l.badge ? r.top + 14 : r.top);
    AppendGbi(dl::PipeSync());
    if (l.lapFlash)
        LastLapFlash(bike, l, r);
    // Time trial shows the displayed record at top + 14. When a ghost comparison is available, the
    // difference appears at top + 28, coloured by its sign; DrawHudTime adds a minus glyph when
    // the difference is negative.
    if (l.timeTrial) {
        SetFadePrim(0xFF0000);
        AppendGbi(dl::RenderPreset(kPresetPrimColour, 1));
        AppendGbi(dl::RenderPreset(kPresetPremultiply, 0));
        DrawHudTime(l.shownRecord, r.left, r.top + 14);
        int32_t difference = 0;
        if (GetGhostTimeDiff(&difference)) {
            AppendGbi(dl::PipeSync());
            if (difference < 0) {
                AppendGbi(dl::RenderPreset(kPresetPrimColour, 1));
                SetFadePrim(0xF12039);
            } else {
                SetFadePrim(0x99FD29);
            }
            DrawHudTime(difference, r.left, r.top + 28);
        }
    }
    AppendGbi(dl::PipeSync());
    SetFadePrim(0xFFFFFF);
    // Without the lap label, the small digits read lap, separator, total. With the label, only the
    // separator and total are small, beside the large lap digit that DrawLapAndPosition draws.
    if (l.showLap) {
        if (!l.lapLabel) {
            DrawHudDigit(l.lap + 1, r.left, r.top, kHudDigitSmall);
            DrawHudDigit(kGlyphSeparator, r.left + 8, r.top, kHudDigitSmall);
            DrawHudDigit(g_RaceLaps, r.left + 16, r.top, kHudDigitSmall);
        } else {
            DrawHudDigit(kGlyphSeparator, r.left + 15, r.top + 13, kHudDigitSmall);
            DrawHudDigit(g_RaceLaps, r.left + 23, r.top + 13, kHudDigitSmall);
        }
    }
    if (l.showPosition) {
        // The large position form adds the number of bikes still racing after the separator.
        if (!l.positionLarge) {
            DrawHudDigit(l.position, r.left + 34, r.top, kHudDigitSmall);
        } else {
            DrawHudDigit(kGlyphSeparator, r.left + 49, r.top + 13, kHudDigitSmall);
            DrawHudDigit(BikesStillRacing(), r.left + 57, r.top + 13, kHudDigitSmall);
        }
    }
    if (l.smallSpeed)
        DrawHudNumber(l.speed, r.right - 26, r.bottom - 17, kHudDigitSmall);
}
