// Where the other riders and the track are: the progress ladder and the
// rear radar of the one-view HUD, the rival markers of the placed-start
// views, and the track-ahead arrow.
#include "present/hud/hud_indicators.h"

#include <algorithm>
#include <cmath>

#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "present/frame/game_frame.h"
#include "present/hud/hud_drivers.h"
#include "present/hud/hud_elements.h"
#include "present/hud/hud_images.h"
#include "present/hud/hud_layout.h"
#include "present/hud/hud_primitives.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/ghost.h"
#include "race/race_thread.h"
#include "race/track_section.h"
#include "race/track_tracker.h"
#include "race/viewports.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "weapons/weapon_bodies.h"
#include "weapons/weapon_launcher.h"
#include "weapons/weapon_types.h"

int32_t g_RivalWarning[4][4];

namespace {

constexpr float kThreatCos = 0.985f;
constexpr float kBesideCos = 0.139f;
constexpr float kWalkBudget = 6000.0f;

uint32_t FadeWhite(uint32_t alpha)
{
    return HudColour(0xFFFFFF, alpha);
}

uint32_t BikePalette(const BikeRecord* bike)
{
    const auto i = static_cast<int32_t>(bike - g_Bikes);
    return console::ToConsole(g_HudPalettes + std::clamp(i, 0, kMaxBikes - 1) * kHudPaletteColours);
}

// A rival: another bike in the race that has not been eliminated.
bool IsRival(const BikeRecord* viewer, const BikeRecord* bike)
{
    return bike != viewer && bike->finishMarker != 255;
}

template <typename F> void ForEachRival(const BikeRecord* viewer, F f)
{
    for (int32_t i = 0; i < std::min(g_NumBikes, kMaxBikes); ++i)
        if (IsRival(viewer, &g_Bikes[i]))
            f(&g_Bikes[i], i);
}

void Mark(const HudImageRect& r, int32_t x, int32_t y)
{
    DrawTexRect(x, y, &r);
}

}  // namespace

bool RivalThreatens(int32_t aiming, int32_t armed, int32_t weaponType, float c, bool targetsViewer)
{
    if (aiming != 0 && c > kThreatCos)
        return true;
    if (armed == 0 || weaponType < 0 || weaponType > kWeaponLastType)
        return false;
    if (weaponType <= HomingMissile5)
        return c > kThreatCos;
    switch (weaponType) {
    case IonSideCannon:
        return std::fabs(c) < kBesideCos;
    case Flamethrower:
    case SmokeScreen:
    case LaserCannon:
        return c < -kThreatCos;
    case AutoGun:
        return targetsViewer;
    default:
        return false;
    }
}

float RadarArcY(float x)
{
    if (x < -57.0f)
        return std::sqrt(std::max(1600.0f - (x + 57.0f) * (x + 57.0f), 0.0f));
    if (x > 57.0f)
        return std::sqrt(std::max(1600.0f - (x - 57.0f) * (x - 57.0f), 0.0f));
    return 40.0f;
}

int32_t StepIndicatorFade(int32_t fade, bool hidden)
{
    if (hidden)
        return std::max(fade - 16, 0);
    return fade >= 239 ? 255 : fade + 16;
}

void DrawProgressLadder(BikeRecord* viewer)
{
    constexpr uint32_t kMarkAlphaCap = 255;
    const int32_t progress = viewer->tracker.progress;
    const int32_t phase = (progress / 32) & 15;
    AppendGbi(dl::SetTlut16(HudStripPalette()));
    DrawTextureRect(HudImage(kHudImageLadderStrip), 284, 72 + phase, 16, 64);
    Mark({0, static_cast<uint8_t>(16 - phase), 16, static_cast<uint8_t>(16 + phase)}, 284, 72);
    Mark({0, 0, 16, static_cast<uint8_t>(32 - phase)}, 284, 136 + phase);

    if (g_HudPalettes != nullptr)
        AppendGbi(dl::SetTlut16(BikePalette(&g_Bikes[0])));
    AppendGbi(HudTexture(HudImage(kHudImageMarks), 32, 8));
    AppendGbi(dl::RenderPreset(kPresetPrimColour, 1));
    AppendGbi(dl::RenderPreset(kPresetAlphaAsFog, 0));
    // mended: the marks fade with the distance through their environment
    // alpha, which shows only under the environment-alpha mode that the
    // design's "11 off" leaves on; with an argument of 0 switching it off, the
    // mode is on for the rival marks alone and off again after them.
    AppendGbi(dl::RenderPreset(kPresetEnvAlpha, 1));
    AppendGbi(dl::RenderPreset(kPresetModulate, 0));
    AppendGbi(dl::SetPrimColor(FadeWhite(g_HudFade)));
    ForEachRival(viewer, [&](const BikeRecord* rival, int32_t) {
        const int32_t d = (progress - rival->tracker.progress) / 128;
        if (d < -48 || d > 48)
            return;
        const auto a = std::min(g_HudFade * static_cast<uint32_t>(48 - std::abs(d)) / 48 * 8, kMarkAlphaCap);
        AppendGbi(dl::SetEnvColor(a));
        Mark({0, 0, 6, 8}, 284, 116 + d);
    });
    AppendGbi(dl::RenderPreset(kPresetPrimColour, 0));
    AppendGbi(dl::RenderPreset(kPresetEnvAlpha, 0));
    if (g_HudPalettes != nullptr)
        AppendGbi(dl::SetTlut16(BikePalette(viewer)));
    int32_t ghost = 0;
    if (GetGhostProgress(&ghost)) {
        const int32_t d = (progress - ghost) / 128;
        if (d >= -47 && d <= 47) {
            AppendGbi(dl::SetEnvColor(0x0000FFFF));
            Mark({0, 0, 6, 8}, 284, 116 + d);
        }
    }
    const int32_t line = static_cast<int16_t>(progress & 0xFFFF) / 128;
    if (line >= -47 && line <= 47) {
        AppendGbi(dl::PipeSync());
        AppendGbi(dl::SetEnvColor(0x0000FFFF));
        Mark({13, 0, 11, 8}, 281, 116 + line);
    }
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::SetPrimColor(FadeWhite(g_HudFade)));
    Mark({7, 0, 11, 8}, 275, 116);
    AppendGbi(dl::PipeSync());
}

void DrawRadar(BikeRecord* viewer)
{
    // mended: the quads took the texture scale the time readout left, a
    // sixteenth of theirs, so only a corner of the blip showed.
    AppendGbi(HudQuadTextureScale());
    AppendGbi(HudTexture(HudImage(kHudImageBlip), 16, 15));
    // mended: a draw among the world's effects could leave the
    // environment-colour mode on, and under it the blips' alpha-only
    // environment colour painted every blip black. The reset takes it off;
    // the primitive-colour and modulate modes the ladder's "4 on ... 6 off"
    // leave on by the design are put back, so the blip shows its rival's
    // colour and what follows sees the modes it always saw.
    AppendGbi(dl::RenderPreset(kPresetAutoReset, 1));
    AppendGbi(dl::RenderPreset(kPresetPrimColour, 1));
    AppendGbi(dl::RenderPreset(kPresetModulate, 1));
    // mended: each blip's distance fade is its environment alpha, seen only
    // under the environment-alpha mode the ladder's "11 off" left on; it is
    // on for the blips alone.
    AppendGbi(dl::RenderPreset(kPresetEnvAlpha, 1));
    ForEachRival(viewer, [&](const BikeRecord* rival, int32_t) {
        const auto d =
            static_cast<int16_t>((viewer->tracker.progress & 0xFFFF) - (rival->tracker.progress & 0xFFFF));
        if (d < -16 || d >= 2048)
            return;
        float u[3];
        Sub3(rival->position, viewer->position, u);
        const float length = std::sqrt(Dot3(u, u));
        if (length == 0.0f)
            return;
        for (float& c : u)
            c /= length;
        if (Dot3(u, viewer->heading) > 0.1f)
            return;
        const float across = Dot3(u, viewer->side);
        const float x = across * 97.0f;
        const float y = RadarArcY(x);
        if (g_HudPalettes != nullptr)
            AppendGbi(dl::SetTlut16(BikePalette(rival)));
        const auto a = std::min<uint32_t>(static_cast<uint32_t>((2048 - d) / 8) * g_HudFade >> 8, 255);
        AppendGbi(dl::SetEnvColor(a));
        DrawHudQuadRotZ(static_cast<int32_t>(x + 160.0f), static_cast<int32_t>(y + 136.0f), 16, 15,
                        -across * 30.0f);
    });
    AppendGbi(dl::RenderPreset(kPresetEnvAlpha, 0));
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::SetEnvColor(g_HudFade & 0xFF));
}

void DrawRivalMarkers(BikeRecord* viewer, ViewCamera*)
{
    const HudLayout& l = g_HudLayout;
    const HudRect& r = *l.rect;
    const float cx = static_cast<float>(r.left + r.halfWidth);
    const float cy = static_cast<float>(r.top + r.halfHeight - 8);
    const bool upper = l.kind == kHudUpperHalf;
    const float rx = static_cast<float>(r.halfWidth) - (upper ? 32.0f : 16.0f) * l.scaleX;
    const float ry = static_cast<float>(r.halfHeight) - (upper ? 28.0f : 32.0f) * l.scaleY;
    const float base = 0.75f * l.iconScale;
    // mended: the quads took the texture scale the time readout left, a
    // sixteenth of theirs, so only a corner of the blip showed.
    AppendGbi(HudQuadTextureScale());
    AppendGbi(HudTexture(HudImage(kHudImageBlip), 16, 15));
    int32_t* warning = g_RivalWarning[std::clamp(viewer->playerIndex, 0, 3)];
    // The view's own turn: rival headings are shown relative to it.
    Mtx view;
    KemAlignCamera2F(&view, viewer->heading[0], 0.0f, viewer->heading[2], 0.0f, 1.0f, 0.0f);
    // mended: as for the blips, the markers' fade is their environment alpha.
    AppendGbi(dl::RenderPreset(kPresetEnvAlpha, 1));
    ForEachRival(viewer, [&](const BikeRecord* rival, int32_t index) {
        if (rival->raceState == kRaceStateOut)
            return;
        if (g_HudPalettes != nullptr)
            AppendGbi(dl::SetTlut16(BikePalette(rival)));
        float u[3] = {viewer->position[0] - rival->position[0], 0.0f,
                      viewer->position[2] - rival->position[2]};
        const float dist = std::sqrt(u[0] * u[0] + u[2] * u[2]);
        // mended: a rival at the viewer's own place gave a zero direction
        // that was normalised into NaNs; it now sits at the centre.
        if (dist > 0.0f) {
            u[0] /= dist;
            u[2] /= dist;
        }
        float h[3] = {rival->heading[0], 0.0f, rival->heading[2]};
        const float c = u[0] * h[0] + u[2] * h[2];
        const WeaponLauncher* launcher = rival->launcher;
        const bool armed = launcher != nullptr && launcher->state != 0;
        const int32_t target = AutoGunTarget(launcher);
        const bool targetsViewer = target >= 0 && target < kMaxBikes && &g_Bikes[target] == viewer;
        int32_t& counter = warning[index & 3];
        if (RivalThreatens(rival->attackFlag, armed, rival->heldWeapon, c, targetsViewer))
            counter = std::min(counter + 8, 24);
        float size = base;
        if (counter < 1) {
            const auto near = static_cast<uint32_t>(256 - static_cast<int32_t>(std::min(dist, 6144.0f)) / 32);
            AppendGbi(dl::SetEnvColor((near * g_HudFade >> 8) & 0xFF));
            AppendGbi(dl::SetPrimColor(0xFFFFFF00));
        } else {
            --counter;
            AppendGbi(dl::SetEnvColor(g_HudFade & 0xFF));
            size = 1.5f * base;
            AppendGbi(dl::SetPrimColor((g_FrameCounter & 8) ? 0xFF000000 : 0xFFFFFF00));
        }
        const auto px = static_cast<int32_t>(-Dot3(u, viewer->side) * rx);
        const auto py = static_cast<int32_t>(Dot3(u, viewer->heading) * ry);
        float turned[3];
        TransformPoint(&view, h, turned);
        turned[1] = 0.0f;
        const float up[3] = {0.0f, 0.0f, 1.0f};
        DrawHudQuadAligned(static_cast<int32_t>(cx) + px, static_cast<int32_t>(cy) + py, 16, 15, turned, up,
                           size);
    });
    AppendGbi(dl::RenderPreset(kPresetEnvAlpha, 0));
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::SetPrimColor(0xFFFFFF00));
    AppendGbi(dl::SetEnvColor(g_HudFade & 0xFF));
}

namespace {

// Walks 6000 units ahead along the viewer's lane; gives the point reached
// and whether a fork was passed.
bool WalkAhead(const TrackTracker& from, float out[3])
{
    const TrackSection* sections = TrackSections();
    const int32_t lane = from.lane & 1;
    int32_t node = from.node[lane];
    Copy3(from.centre[lane], out);
    if (sections == nullptr || node < 0)
        return false;
    TrackTracker t = from;
    float budget = kWalkBudget;
    bool fork = false;
    for (int guard = 0; guard < 512 && budget >= 0.0f; ++guard) {
        const int32_t b = TrackNodeNext(sections, node);
        if (b < 0)
            break;
        int32_t d = TrackNodeNext(sections, b);
        if (d < 0)
            d = b;
        TrackNodePairOffset(&t, &sections[node], &sections[b], &sections[d], lane);
        float step[3];
        Sub3(t.centre[lane], out, step);
        budget -= std::sqrt(Dot3(step, step));
        Copy3(t.centre[lane], out);
        const uint16_t link = sections[b].link;
        if ((link & kSectionJump) == 0 && link != b)
            fork = true;
        node = b;
    }
    return fork;
}

CONSOLE_STATIC uint32_t g_depthImage;

}  // namespace

void DrawTrackAheadIndicator(const HudView*, ViewCamera* camera, BikeRecord* viewer, int32_t x, int32_t y,
                             float scale)
{
    if (camera == nullptr)
        return;
    const TrackTracker& tracker = viewer->tracker;
    float ahead[3];
    const bool fork = WalkAhead(tracker, ahead);
    const int32_t lane = tracker.lane & 1;
    float offset[3], normal[3];
    Sub3(ahead, viewer->position, offset);
    CrossNormalise(tracker.forward[lane], tracker.side[lane], normal);
    const float along = Dot3(offset, normal);
    for (int i = 0; i < 3; ++i)
        offset[i] -= along * normal[i];
    const float length = std::sqrt(Dot3(offset, offset));
    float t = 0.0f, forward = 0.0f;
    if (length > 0.0f) {
        t = Dot3(offset, tracker.side[lane]) / length;
        forward = Dot3(offset, tracker.forward[lane]) / length;
    }
    camera->indicatorFade =
        StepIndicatorFade(camera->indicatorFade, fork || (t > -0.2f && t < 0.2f) || forward < 0.0f);
    if (camera->indicatorFade == 0)
        return;
    Mtx* slot = TakeMatrixSlot();
    if (slot == nullptr || !FrameListHasRoom(40))
        return;
    const auto fade = static_cast<uint32_t>(camera->indicatorFade);
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::SetEnvColor(fade * g_HudFade / 255));
    // The depth clear: on this renderer the colour-image switch does nothing.
    AppendGbi(dl::RenderMode(0));
    AppendGbi(dl::SetOtherModeH(kModeCycleType, 0x00300000));
    AppendGbi(
        dl::SetColourImage(0, 2, static_cast<uint32_t>(g_ScreenWidth), console::ToConsole(&g_depthImage)));
    AppendGbi(dl::SetFillColor(0xFFFCFFFC));
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::SetColourImage(0, 2, static_cast<uint32_t>(320.0f * g_ScreenScaleX), 0));
    AppendGbi(dl::SetGeometryMode(0x00022205));
    AppendGbi(dl::SetOtherModeH(kModeCycleType, 0));
    AppendGbi(dl::RenderMode(0x005049F8));
    Mtx rot, size, m;
    MakeRotXYZ(&rot, 20.0f, -90.0f * t, 0.0f);
    MakeScale(&size, scale, -scale, scale);
    MatMul(&size, &rot, &m);
    OffsetMatrix(&m, slot, static_cast<float>(x), static_cast<float>(y), 0.0f);
    AppendGbi(dl::Matrix(console::ToConsole(&g_ScreenProjection), kMtxProjection | kMtxLoad));
    AppendGbi(dl::Matrix(console::ToConsole(slot), kMtxLoad));
    AppendGbi(dl::NoTexture(true));
    AppendGbi(dl::SetPrimColor(FadeWhite(fade * g_HudFade >> 8)));
    AppendGbi(dl::RenderPreset(kPresetPrimColour, 1));
    AppendGbi(dl::RenderPreset(kPresetModulate, 1));
    AppendGbi(dl::RenderPreset(kPresetPremultiply, 1));
    AppendGbi(dl::Call(HudArrowModel()));
    AppendGbi(dl::RenderPreset(kPresetPrimColour, 0));
    AppendGbi(dl::RenderPreset(kPresetModulate, 0));
    AppendGbi(dl::RenderPreset(kPresetPremultiply, 0));
    AppendGbi(dl::NoTexture(false));
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::RenderMode(0x00504A50));
}
