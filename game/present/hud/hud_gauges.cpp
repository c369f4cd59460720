// The HUD's image elements: backing panels, the palette-filled gauges, the
// corner badge, the spinning boost tokens and the held-weapon icon.
#include <algorithm>

#include "common/vector_math.h"
#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "present/frame/game_frame.h"
#include "present/hud/hud_elements.h"
#include "present/hud/hud_gauges.h"
#include "present/hud/hud_images.h"
#include "present/hud/hud_layout.h"
#include "present/hud/hud_primitives.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/challenge_mode.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "render/texture_cache.h"
#include "weapons/weapon_launcher.h"
#include "weapons/weapon_resources.h"
#include "weapons/weapon_types.h"

// Holds the step counts FillEnergyPalette last wrote, so the palette is marked for reconversion
// only when one of them changes.
GaugeFillCache g_GaugeFillCache;
// Indexed through PlayerOf, so any player index outside 0..3 shares the first or last entry.
HeldIconState g_HeldIconState[kHudPlayers];

namespace {

// Constant depths (in 255ths) of the speed panel and of the gauge drawn over
// it; the gauge's fill is drawn where the depth equals the panel's.
constexpr uint32_t kSpeedPanelDepth = 2;
// The gauge image is drawn at this depth with a less-or-equal compare, and then the fill is drawn
// at the panel's depth with an equal compare.
constexpr uint32_t kSpeedGaugeDepth = 3;

// TokenCount never returns more than this, so panels, spins and tokens cover at most three slots.
constexpr int kTokenSlotsShown = 3;
// TokenSlot keeps only the low 16 bits of a slot, so a slot whose low half is all ones counts as
// empty.
constexpr int32_t kEmptyToken = 0xFFFF;
// The icon held in this resource slot keeps spinning while the bike has ammo, instead of coming to
// rest.
constexpr int32_t kSpinningIconSlot = 45;

// A single flag shared by all views; each boost frame toggles it, which makes the fill alternate
// between red and white.
uint32_t g_speedBlink = 0;
// Angles in degrees for each player and each shown slot; DrawHudTokens advances them and TokenSpin
// reads them.
float g_tokenSpin[kHudPlayers][kTokenSlotsShown];

uint32_t FadeWhite(uint32_t alpha)
{
    return HudColour(0xFFFFFF, alpha);
}

int32_t PlayerOf(const BikeRecord* bike)
{
    return std::clamp(bike->playerIndex, 0, kHudPlayers - 1);
}

int32_t TokenCount(const BikeRecord* bike)
{
    // A negative count shows no tokens, and any count above three shows three.
    return std::clamp(bike->counterPair[0], 0, kTokenSlotsShown);
}

int32_t TokenSlot(const BikeRecord* bike, int32_t i)
{
    return bike->slots[i] & 0xFFFF;
}

// The width and height are stored as uint8_t in the source rectangle, so a plate can be at most
// 255 pixels on either side.
void Plate(HudImageId image, uint32_t w, uint32_t h, int32_t x, int32_t y)
{
    AppendGbi(dl::SetTlut16(HudPanelPalette()));
    AppendGbi(HudTexture(HudImage(image), w, h));
    const HudImageRect whole = {0, 0, static_cast<uint8_t>(w), static_cast<uint8_t>(h)};
    DrawTexRect(x, y, &whole);
}

}  // namespace

void DrawHudPanels(BikeRecord* bike)
{
    const HudLayout& l = g_HudLayout;
    const HudRect& r = *l.rect;
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::RenderPreset(kPresetPremultiply, 1));
    AppendGbi(dl::RenderPreset(kPresetPrimColour, 1));
    // The backing plates draw at a third of the fade, so a fade of 255 gives an alpha of 85.
    AppendGbi(dl::SetPrimColor(FadeWhite(g_HudFade / 3)));
    AppendGbi(dl::SetTlut16(HudPanelPalette()));
    AppendGbi(HudTexture(HudImage(kHudImagePanels), 128, 32));
    // Both pieces come from the same 128 by 32 sheet: the wide piece is 96 by 24 starting 32
    // texels in, and the square piece is the first 32 by 24.
    constexpr HudImageRect kWide = {32, 0, 96, 24}, kSquare = {0, 0, 32, 24};
    if (l.speedNumber)
        DrawTexRect(r.right - 46, r.bottom - 24, &kWide);
    if (l.lapLabel)
        DrawTexRect(r.left, r.top + 12, &kSquare);
    if (l.positionLarge)
        DrawTexRect(r.left + 34, r.top + 12, &kSquare);
    // The speed panel writes depth 2 with Z writes on, which is the depth the gauge fill's equal
    // compare later matches; rectangle blending is off only while the panel is drawn.
    if (l.speedGauge) {
        AppendGbi(dl::RenderPreset(kPresetConstantDepth, kSpeedPanelDepth));
        AppendGbi(dl::RenderPreset(kPresetPremultiply, 0));
        AppendGbi(dl::RenderPreset(kPresetZWrite, 1));
        AppendGbi(dl::RenderPreset(kPresetRectBlend, 0));
        DrawTextureRect(HudImage(kHudImageSpeedPanel), r.right - 99, r.bottom - 36, 80, 30);
        AppendGbi(dl::RenderPreset(kPresetRectBlend, 1));
        AppendGbi(dl::RenderPreset(kPresetConstantDepth, 0));
        AppendGbi(dl::RenderPreset(kPresetZWrite, 0));
    }
    if (l.energyGauges)
        DrawTextureRect(HudImage(kHudImageEnergyPanel), r.left + 14, r.bottom - 36, 96, 30);
    if (l.ladderPanel) {
        AppendGbi(dl::SetTlut16(HudLadderPalette()));
        // The ladder sits at fixed screen coordinates rather than relative to the HUD rectangle.
        DrawTextureRect(HudImage(kHudImageLadderPanel), 278, 64, 16, 112);
    }
    // Frames are drawn only for token layout 0, which is DrawHudTokens' default column. Frame i
    // starts at top+85+24i; it is 32 high and encloses the token at top+100+24i, so for i=1 the
    // frame starts at top+109 and the token sits at top+124.
    if (l.tokens && l.tokenLayout == 0) {
        AppendGbi(dl::RenderPreset(kPresetPremultiply, 1));
        AppendGbi(dl::RenderPreset(kPresetPrimColour, 1));
        AppendGbi(dl::SetTlut16(HudPanelPalette()));
        AppendGbi(HudTexture(HudImage(kHudImageTokenFrame), 32, 32));
        constexpr HudImageRect kFrame = {0, 0, 32, 32};
        for (int32_t i = 0; i < TokenCount(bike); ++i) {
            if (TokenSlot(bike, i) == kEmptyToken)
                continue;
            // Each frame draws at full fade, and the third-strength prim colour is set again after
            // it for the rest of the panels.
            AppendGbi(dl::SetPrimColor(FadeWhite(g_HudFade)));
            DrawTexRect(r.left - 3, r.top + 85 + 24 * i, &kFrame);
            AppendGbi(dl::SetPrimColor(FadeWhite(g_HudFade / 3)));
        }
    }
    if (l.timeTrial)
        Plate(kHudImageTrialPlate, 48, 15, r.left - 1, r.top + 12);
    if (l.scoreMode)
        Plate(kHudImageScorePlate, 80, 16, 124, 205);
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::SetPrimColor(FadeWhite(g_HudFade)));
    if (l.scoreMode) {
        // Up to seven hit marks, 9 pixels apart from x 128, so a full chain ends at x 190.
        const int32_t n = std::clamp(g_ChallengeChain, 0, 7);
        AppendGbi(dl::SetTlut16(HudPanelPalette()));
        AppendGbi(HudTexture(HudImage(kHudImageHitMark), 16, 8));
        constexpr HudImageRect kMark = {0, 0, 8, 8};
        for (int32_t i = 0; i < n; ++i)
            DrawTexRect(128 + 9 * i, 209, &kMark);
    }
}

// The speed is capped at 100, scaled to 72 and then by 1.1, and truncated before the 63 is added.
// A speed of 50 gives 36, then 39.6, which becomes 39, giving a width of 102.
int32_t SpeedGaugeFillWidth(float speed)
{
    const float s = std::min(speed * 72.0f / 100.0f, 72.0f);
    return static_cast<int32_t>(s * 1.1f) + 63;
}

// Clears entries 96 to 248. The energy bar takes up to 72 entries from 96, and the second bar up
// to 81 from 168.
void FillEnergyPalette(uint16_t* p, float energy, float second)
{
    std::fill(p + 96, p + 249, uint16_t{0});
    const float e = energy * 72.0f / 100.0f;
    int32_t energySteps;
    // When fewer than 17 steps remain (energy below about 23.6), the bar uses one colour that
    // flips every 8 frames on bit 3 of the frame counter. An energy of 20 gives 14.4, so 14
    // entries.
    if (e < 17.0f) {
        const uint16_t blink = (g_FrameCounter & 8) ? 0xF801 : 0xFFFF;
        energySteps = static_cast<int32_t>(e);
        for (int32_t i = 0; i < energySteps; ++i)
            p[96 + i] = blink;
    } else {
        energySteps = static_cast<int32_t>(std::min(e, 72.0f));
        CopyHalfwords(p + 96, HudEnergyRun(), energySteps);
    }
    const auto secondSteps = static_cast<int32_t>(std::min(second * 81.0f / 100.0f, 81.0f));
    CopyHalfwords(p + 168, HudSecondRun(), secondSteps);
    // The palette is marked only when a step count changes, so an unchanged gauge is not
    // reconverted every frame.
    if (energySteps != g_GaugeFillCache.energy || secondSteps != g_GaugeFillCache.second) {
        g_GaugeFillCache.energy = energySteps;
        g_GaugeFillCache.second = secondSteps;
        DebugPrintf("wepgauge changed.\n");
        g_redopalette = console::ToConsole(p);
    }
}

void DrawWeaponGauge(BikeRecord* bike)
{
    const HudLayout& l = g_HudLayout;
    const HudRect& r = *l.rect;
    if (l.speedGauge && g_SpeedGaugePalettes != nullptr) {
        // quirk: every view uses the first copy of each gauge palette, so
        // with several views the last one's fill is what shows.
        uint16_t* p = g_SpeedGaugePalettes;
        // Entries 128 to 199 of the shared speed palette are cleared on each call before it is
        // loaded.
        std::fill(p + 128, p + 200, uint16_t{0});
        AppendGbi(dl::SetTlut256(console::ToConsole(p)));
        AppendGbi(dl::SetPrimColor(0xFFFFFFFF));
        AppendGbi(dl::RenderPreset(kPresetConstantDepth, kSpeedGaugeDepth));
        AppendGbi(dl::RenderPreset(kPresetZCompare, kZCompareLessEqual));
        DrawPaletteRect(HudImage(kHudImageSpeedGauge), r.right - 101, r.bottom - 48, 128, 64);
        // The flat-fill flag is raised only around the fill rectangle and is cleared at the end of
        // the block.
        g_HudFlatFill = 1;
        uint32_t fill = 0xFF0000FE;
        if (l.boost) {
            g_speedBlink ^= 1;
            fill = g_speedBlink ? 0xFF0000FE : 0xFFFFFFFE;
        }
        AppendGbi(dl::SetPrimColor(fill));
        AppendGbi(dl::RenderPreset(kPresetPrimColour, 1));
        AppendGbi(dl::RenderPreset(kPresetPremultiply, 1));
        AppendGbi(dl::RenderPreset(kPresetModulate, 0));
        AppendGbi(dl::RenderPreset(kPresetConstantDepth, kSpeedPanelDepth));
        AppendGbi(dl::RenderPreset(kPresetZCompare, kZCompareEqual));
        // The fill starts 165 pixels left of the right edge. At the rest width of 63 it ends at
        // right-102, just short of the gauge's right-101; at 142 it ends at right-23.
        DrawPaletteRect(HudImage(kHudImageSpeedGauge), r.right - 165, r.bottom - 48,
                        SpeedGaugeFillWidth(bike->speed), 64);
        AppendGbi(dl::RenderMode(0x005041C8));
        AppendGbi(dl::RenderPreset(kPresetPrimColour, 0));
        AppendGbi(dl::RenderPreset(kPresetPremultiply, 0));
        AppendGbi(dl::RenderPreset(kPresetConstantDepth, 0));
        AppendGbi(dl::SetPrimColor(FadeWhite(g_HudFade)));
        g_HudFlatFill = 0;
    }
    if (l.energyGauges && g_EnergyGaugePalettes != nullptr) {
        uint16_t* p = g_EnergyGaugePalettes;
        FillEnergyPalette(p, bike->energy, bike->secondMeter);
        AppendGbi(dl::SetTlut256(console::ToConsole(p)));
        DrawPaletteRect(HudImage(kHudImageEnergyGauge), r.left, r.bottom - 48, 128, 64);
    }
}

void DrawHudBadge()
{
    const HudLayout& l = g_HudLayout;
    // In score mode the badge is never drawn, whatever the layout's badge flag says.
    if (!l.badge || l.scoreMode)
        return;
    const HudRect& r = *l.rect;
    AppendGbi(dl::SetTlut256(HudBadgePalette()));
    DrawPaletteRect(HudImage(kHudImageBadge), r.right - 58, r.top, 64, 64);
    // The lap flash draws a second badge 62 pixels to the left at flashAlpha, with Z writes off so
    // it does not hide what follows. The environment colour is reset to the fade afterwards.
    if (l.lapFlash) {
        AppendGbi(dl::PipeSync());
        AppendGbi(dl::SetPrimColor(FadeWhite(static_cast<uint32_t>(l.flashAlpha))));
        AppendGbi(dl::RenderPreset(kPresetZWrite, 0));
        DrawPaletteRect(HudImage(kHudImageBadge), r.right - 120, r.top, 64, 64);
        AppendGbi(dl::RenderPreset(kPresetZWrite, 1));
        AppendGbi(dl::PipeSync());
        AppendGbi(dl::SetEnvColor(g_HudFade & 0xFF));
    }
    AppendGbi(dl::RenderPreset(kPresetPrimColour, 0));
}

void DrawHudTokens(BikeRecord* bike)
{
    const HudLayout& l = g_HudLayout;
    if (!l.tokens)
        return;
    const HudRect& r = *l.rect;
    float x, y, dx, dy, scale;
    // Layout 1 is a small column 12 pixels apart, layout 2 is a small row 12 pixels apart, and any
    // other value gives a double-size column 24 pixels apart.
    switch (l.tokenLayout) {
    case 1:
        x = static_cast<float>(r.left + 4), y = static_cast<float>(r.top + 38), dx = 0, dy = 12,
        scale = 0.085f;
        break;
    case 2:
        x = static_cast<float>(r.left + 8), y = static_cast<float>(r.top + 42), dx = 12, dy = 0,
        scale = 0.085f;
        break;
    default:
        x = static_cast<float>(r.left + 12), y = static_cast<float>(r.top + 100), dx = 0, dy = 24,
        scale = 0.17f;
        break;
    }
    float* spin = g_tokenSpin[PlayerOf(bike)];
    for (int32_t i = 0; i < TokenCount(bike); ++i, x += dx, y += dy) {
        const int32_t v = TokenSlot(bike, i);
        // A filled slot turns 48*(360-v)/360 degrees per call: 48 for v=0 and 24 for v=180, while
        // a v above 360 turns backwards. An empty slot is still drawn, held at 180 degrees.
        // Pausing stops the turning but not the drawing.
        if (v < kEmptyToken) {
            if (g_RacePaused != 1)
                spin[i] += 48.0f * static_cast<float>(360 - v) / 360.0f;
        } else {
            spin[i] = 180.0f;
        }
        Mtx* slot = TakeMatrixSlot();
        // When no matrix slot or eight commands of room are left, this and all later tokens are
        // skipped, and the list stays consistent.
        if (slot == nullptr || !FrameListHasRoom(8))
            break;
        Mtx rot, size, m;
        MakeRotY(&rot, spin[i]);
        MakeScale(&size, scale, scale, scale);
        MatMul(&size, &rot, &m);
        // The scaled and rotated model is moved to the token's screen position and written into
        // the frame's matrix slot.
        OffsetMatrix(&m, slot, x, y, 0.0f);
        AppendGbi(dl::SetPrimColor(0xFFFFFF00));
        AppendGbi(dl::Matrix(console::ToConsole(slot), kMtxLoad));
        AppendGbi(dl::RenderPreset(kPresetPrimColour, 1));
        AppendGbi(dl::Texture(0x0400, 0x0400));
        AppendGbi(dl::Call(HudTokenModel()));
        AppendGbi(dl::RenderPreset(kPresetPrimColour, 0));
        AppendGbi(dl::RenderPreset(kPresetPremultiply, 0));
    }
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::SetPrimColor(0xFFFFFF00));
}

float TokenSpin(int32_t player, int32_t slot)
{
    // Both indices are clamped, so an out-of-range request reads an edge entry.
    return g_tokenSpin[std::clamp(player, 0, kHudPlayers - 1)][std::clamp(slot, 0, kTokenSlotsShown - 1)];
}

uint32_t HeldIconStep(HeldIconState* s, const WeaponLauncher& launcher, int32_t elapsed, bool keepSpinning)
{
    // The icon turns 6 degrees per frame elapsed, so 2 frames since the last call give 12.
    const float step = 6.0f * static_cast<float>(elapsed);
    uint32_t a = g_HudFade;
    const auto countdownAlpha = [&] {
        // Integer division comes first: a counter of 32768 with a fade of 255 gives 256*255 >> 8 =
        // 255, and 16384 gives 127. The z angle follows the counter, with 16384 giving about 180.
        a = static_cast<uint32_t>((launcher.counter / 128 * static_cast<int32_t>(g_HudFade)) >> 8) & 0xFF;
        s->angles[2] = static_cast<float>(launcher.counter) / 91.022f;
    };
    // The spin stops at the next whole turn.
    const auto spinToRest = [&] {
        s->angles[1] += step;
        // The angle snaps only when its whole-degree part is a multiple of 360. With one frame per
        // call, that happens every 60 calls; larger elapsed steps can step past a multiple, and
        // the icon turns on.
        if (static_cast<int32_t>(s->angles[1]) % 360 == 0 && !keepSpinning)
            s->angles[1] = 0.0f;
    };
    switch (launcher.state) {
    case 1:
        countdownAlpha();
        s->angles[1] = 0.0f;
        break;
    case 2:
        s->angles[1] = s->angles[2] = 0.0f;
        break;
    case 3:
        s->angles[2] = 0.0f;
        spinToRest();
        break;
    case 4:
        s->angles[1] += step;
        break;
    case 5:
        spinToRest();
        break;
    case 6:
    case 7:
        countdownAlpha();
        spinToRest();
        break;
    default:
        break;
    }
    // States outside 1 to 7 leave the angles alone and give the plain fade as the alpha.
    return a;
}

void DrawHeldWeaponIcon(BikeRecord* bike, ViewCamera* camera)
{
    HeldIconState& s = g_HeldIconState[PlayerOf(bike)];
    // The frame gap is measured and stored even when the icon is not drawn, so the next call
    // starts from this frame.
    const int32_t elapsed = g_FrameCounter - s.lastFrame;
    s.lastFrame = g_FrameCounter;
    // The bike's own camera takes precedence over the view's camera for the mode check.
    const ViewCamera* fed = bike->camera ? bike->camera : camera;
    if (!g_PlacedStartMode && (fed == nullptr || fed->mode != 1))
        return;
    const WeaponLauncher* launcher = bike->launcher;
    // With no launcher, or in state 0, the angles and the shown type are reset, so the next weapon
    // starts unturned and is logged again.
    if (launcher == nullptr || launcher->state == 0) {
        s.angles[0] = s.angles[1] = s.angles[2] = 0.0f;
        s.shownType = 0;
    } else {
        // Draw what exists: a type without an icon resource shows nothing.
        const int32_t type = static_cast<int32_t>(launcher->type);
        // A type that is not a weapon, or that has an out-of-range or empty slot, gives no icon;
        // its angles still advance in HeldIconStep.
        const int32_t iconSlot = IsWeaponType(type) ? g_WeaponTable[type].iconSlot : -1;
        auto* icon = iconSlot >= 0 && iconSlot < kResourceSlots
                         ? static_cast<uint8_t*>(g_ResourceSlots[iconSlot])
                         : nullptr;
        const uint32_t a =
            HeldIconStep(&s, *launcher, elapsed, iconSlot == kSpinningIconSlot && bike->weaponAmmo > 0);
        if (icon != nullptr) {
            // The type is stored plus one so that 0 can mean none; the message prints once each
            // time the shown type changes.
            if (s.shownType != type + 1) {
                s.shownType = type + 1;
                DebugPrintf("hud: rider %d's held weapon icon of type %d shown\n",
                            static_cast<int>(bike - g_Bikes), static_cast<int>(type));
            }
            // mended: as for the blips, the quad's texture scale is set here
            // instead of taken from the time readout, which showed one corner.
            AppendGbi(HudQuadTextureScale());
            AppendGbi(dl::SetTlut16(console::ToConsole(icon)));
            // The icon's texels start 32 bytes into the resource, after the palette that the
            // previous line loads from its start.
            AppendGbi(HudTexture(console::ToConsole(icon + 32), 64, 64));
            // The icon fades through the environment alpha, which is the value HeldIconStep
            // returns.
            AppendGbi(dl::SetEnvColor(0xFFFFFF00 | a));
            // mended: the icon's fade is its environment alpha, seen only
            // under the environment-alpha mode the ladder's "11 off" left on;
            // it is on for the icon alone.
            AppendGbi(dl::RenderPreset(kPresetEnvAlpha, 1));
            DrawHudQuadRotXYZ(g_HudLayout.iconX, g_HudLayout.iconY, 64, 64, s.angles,
                              0.5f * g_HudLayout.iconScale);
            AppendGbi(dl::RenderPreset(kPresetEnvAlpha, 0));
        }
    }
    AppendGbi(dl::PipeSync());
    // The environment colour goes back to the fade's alpha with RGB 0, as BeginHud set it.
    AppendGbi(dl::SetEnvColor(g_HudFade & 0xFF));
}
