/*
 * Supplies each bike's lamp points and its full-view flash. Lamp points come from the bike model
 * when every coordinate passes a range check, otherwise from a default pair. The flash is a
 * per-bike strength, hold and colour. SetBikeViewFlash sets them, FlashBikesInRange sets them for
 * every bike near a point according to distance, and DecayBikeViewFlash counts them down per tick.
 * DrawBikeViewFlash then covers the bike's viewport with a rectangle in that colour, using the
 * strength as alpha.
 */
#include "world/objects/bike_lights.h"
#include "present/frame/game_frame.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_thread.h"
#include "race/race_world.h"
#include "race/viewports.h"

#include <cmath>

#include "common/interpolation.h"
#include "console/os/console_address.h"
#include "data/view_layouts.h"
#include "race/bike_handling.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"

// The two points are mirrored in x.
const float g_DefaultLampPoints[2][3] = {{-12.0f, 22.0f, 30.0f}, {12.0f, 22.0f, 30.0f}};

namespace {

// Beyond this a lamp would hang far off any bike: the model file is damaged.
constexpr float kLampReach = 1024.0f;

}  // namespace

bool ModelLampPoints(const BikeModelRoot* model, float out[2][3])
{
    if (model == nullptr)
        return false;
    // Any coordinate beyond ±1024, or a NaN (which fails the negated test), rejects the whole
    // pair; out is left untouched on failure.
    for (const auto& point : model->lampPoints)
        for (float v : point)
            if (!(std::fabs(v) <= kLampReach))
                return false;
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i)
            out[k][i] = model->lampPoints[k][i];
    return true;
}

void BikeLampPoints(const BikeRecord* bike, float out[2][3])
{
    // mended: a model whose lamp points are damaged, or a rider character's
    // record (model word 0), which is no bike model and may be shorter,
    // gives the default pair rather than lamps anywhere.
    if (ModelWord(bike) != 0 && ModelLampPoints(bike->model, out))
        return;
    // The default pair is used when the model word is 0 or the model's points are rejected.
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i)
            out[k][i] = g_DefaultLampPoints[k][i];
}

const uint8_t g_BikeFlashColours[kBikeFlashColours][4] = {
    {255, 255, 255, 255}, {255, 255, 0, 255}, {0, 255, 255, 255},   {255, 0, 0, 255},
    {0, 0, 0, 255},       {255, 128, 0, 255}, {254, 254, 254, 255}, {0, 0, 0, 0},
};

// Sets strength, hold ticks and RGBA colour. The colour index wraps into the table; a negative
// index first becomes a large unsigned value.
void SetBikeViewFlash(BikeRecord* bike, float strength, float holdTicks, int32_t colour)
{
    // mended: a colour index beyond the table would read past it; it wraps
    // into the table instead.
    const uint8_t* rgba = g_BikeFlashColours[static_cast<uint32_t>(colour) % kBikeFlashColours];
    bike->viewFlashStrength = strength;
    bike->viewFlashHold = holdTicks;
    for (int i = 0; i < 4; ++i)
        bike->viewFlashColour[i] = rgba[i];
}

void FlashBikesInRange(BikeRecord* except, const float point[3], float radius)
{
    for (BikeRecord& bike : g_Bikes) {
        if (&bike == except)
            continue;
        const float dx = bike.position[0] - point[0], dy = bike.position[1] - point[1],
                    dz = bike.position[2] - point[2];
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        // Bikes more than 4096 units away keep whatever flash they had.
        if (d > 4096.0f)
            continue;
        // Inside the radius the flash is full strength, held one tick. Beyond it, strength falls
        // off with the distance past the radius, with no hold. With d at most 4096 and a positive
        // radius, that distance stays under 4096. Either way any existing flash is overwritten,
        // stronger or not.
        if (d <= radius)
            SetBikeViewFlash(&bike, 1.0f, 1.0f, 0);
        else
            SetBikeViewFlash(&bike, LerpF4096(1.0f, 0.0f, d - radius), 0.0f, 0);
    }
}

void DecayBikeViewFlash()
{
    // Each tick the hold counts down first. Only once it reaches 0 does strength fall by 0.01,
    // stopping at 0, so a full flash fades over 100 ticks after its hold.
    for (int tick = 0; tick < g_FrameTicks; ++tick)
        for (BikeRecord& bike : g_Bikes) {
            if (bike.viewFlashHold != 0) {
                bike.viewFlashHold -= 1.0f;
            } else if (bike.viewFlashStrength != 0) {
                bike.viewFlashStrength -= 0.01f;
                if (bike.viewFlashStrength < 0)
                    bike.viewFlashStrength = 0;
            }
        }
}

namespace {

// The veil's set-up: one cycle, blended by the primitive colour's alpha.
CONSOLE_STATIC GbiCommand g_FlashSetupDL[5] = {
    dl::PipeSync(),
    dl::SetOtherModeH(kModeCycleType, kCycleOne),
    dl::SetOtherModeH(kModeColourDither, 0x40),
    dl::RenderMode(0x00504340),
    dl::End(),
};

}  // namespace

void DrawBikeViewFlash(uint32_t bikeIndex)
{
    constexpr int kFlashCommands = 11;
    if (bikeIndex >= static_cast<uint32_t>(kMaxBikes))
        return;
    const BikeRecord& bike = g_Bikes[bikeIndex];
    if (!(bike.viewFlashStrength > 0.0f) || bike.camera == nullptr)
        return;
    // The view is the camera's index in g_ViewCameras. Out-of-range views, or a frame list without
    // room, skip the draw.
    const auto view = static_cast<int32_t>(bike.camera - g_ViewCameras);
    if (view < 0 || view >= g_NumViews || view >= kMaxViewLayouts || !FrameListHasRoom(kFlashCommands))
        return;
    const ViewLayout& l = g_ViewLayouts[view];
    // Layout coordinates are scaled to the screen and multiplied by 4 for the rectangle's
    // fixed-point coordinates.
    auto sx = [](int32_t x) { return static_cast<uint32_t>(static_cast<float>(x) * 4.0f * g_ScreenScaleX); };
    auto sy = [](int32_t y) { return static_cast<uint32_t>(static_cast<float>(y) * 4.0f * g_ScreenScaleY); };
    const uint8_t* c = bike.viewFlashColour;
    // Strength above 1 is capped, so 0.5 gives 127 and 1 or more gives 255. This alpha replaces
    // the table's own.
    const auto alpha = static_cast<uint32_t>(std::fmin(bike.viewFlashStrength, 1.0f) * 255.0f);
    AppendGbi(dl::Call(console::ToConsole(g_FlashSetupDL)));
    AppendGbi(dl::SetPrimColor(static_cast<uint32_t>(c[0]) << 24 | static_cast<uint32_t>(c[1]) << 16 |
                               static_cast<uint32_t>(c[2]) << 8 | alpha));
    AppendGbi(dl::RenderPreset(kPresetPrimColour, 1));
    AppendGbi(dl::TexRect(sx(l.x), sy(l.y), sx(l.x + l.width), sy(l.y + l.height)));
    AppendGbi(dl::TexRectOrigin(0, 0));
    AppendGbi(dl::TexRectStep(0, 0));
    // The primitive-colour preset only switches on here; the auto-reset one
    // takes it off.
    AppendGbi(dl::RenderPreset(kPresetAutoReset, 1));
    // Restores the opaque preset and, after a sync, the two-cycle mode the set-up switched away
    // from.
    AppendGbi(dl::RenderPreset(kPresetOpaque, 1));
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::SetOtherModeH(kModeCycleType, kCycleTwo));
}
