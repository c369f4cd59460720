#include <cmath>

#include "common/float_matrix.h"
#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "frontend/game_data.h"
#include "present/frame/game_frame.h"
#include "present/hud/hud_badge_art.h"
#include "present/hud/hud_captions.h"
#include "present/hud/hud_drivers.h"
#include "present/hud/hud_elements.h"
#include "present/hud/hud_layout.h"
#include "present/hud/hud_primitives.h"
#include "present/lighting/object_lights.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/viewports.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"

namespace {

constexpr uint32_t kBadgeTints[3] = {0xFFD264, 0xFFFFFF, 0xFFB462};
constexpr int32_t kBadgeFadeTicks = 50;
constexpr uint32_t kHudTranslucentMode = 0x00504A50;

bool BadgeMode(int32_t mode)
{
    return mode == 0 || mode == 3 || (mode >= 6 && mode <= 11);
}

}  // namespace

bool HudBadgeShown(const BikeRecord* bike)
{
    if (!BadgeMode(g_GameMode) || g_PlacedStartMode || !HudBikeIsComputerDriven(bike))
        return false;
    const int32_t place = HudFinishingPlace(bike);
    return place >= 1 && place <= 3;
}

void DrawHudModel(ViewCamera* camera, BikeRecord* bike, HudLayout* layout, float scale)
{
    (void)camera;
    if (!HudBadgeShown(bike) || !layout->rect || !FrameListHasRoom(40))
        return;
    Mtx* slot = TakeMatrixSlot();
    if (slot == nullptr)
        return;
    InitBadgeArt();
    BuildScreenPerspective();
    const HudRect& r = *layout->rect;
    const auto x = static_cast<float>(r.left + r.halfWidth);
    const auto y = static_cast<float>(r.top + r.halfHeight);
    // mended: the depth clear draws its colour too, which blacks out the
    // whole screen unless blending is on; the HUD's translucent mode keeps
    // the frame as it is (the finish caption before it leaves blending off).
    AppendGbi(dl::RenderMode(kHudTranslucentMode));
    AppendGbi(dl::ClearZBuffer(0x3FFF));
    AppendGbi(dl::RenderPreset(kPresetEnvColour, 0));
    // mended: with a modulate left on by the HUD the badge took the HUD's
    // black environment colour; clearing the colour modes lets the tint below
    // colour it.
    AppendGbi(dl::RenderPreset(kPresetAutoReset, 0));
    AppendGbi(dl::Call(BadgeSetupList()));
    AppendGbi(dl::SetScissor(0, 0, static_cast<uint32_t>(g_ScreenWidth * 4),
                             static_cast<uint32_t>(g_ScreenHeight * 4)));
    const int32_t place = HudFinishingPlace(bike);
    const int32_t elapsed = g_FrameCounter - HudFinishTick(bike);
    uint32_t alpha = 255;
    if (elapsed >= kBadgeFadeTicks) {
        AppendGbi(dl::RenderMode(0x0C192078));
    } else {
        AppendGbi(dl::RenderMode(0x0C1849D8));
        alpha = static_cast<uint32_t>(elapsed < 0 ? 0 : elapsed * 255 / kBadgeFadeTicks);
    }

    LookAt* look = BadgeLookAt(g_FrameParity);
    Mtx view;
    MatLookAtReflect(&view, look, 20.0f, 50.0f, 1000.0f, 60.0f, 30.0f, 100.0f, 0.0f, 1.0f, 0.0f);
    AppendGbi(dl::Texture(0x0400, 0x0400));
    AppendGbi(dl::MoveMem(kMoveMemLookAtX, console::ToConsole(&look->entry[0])));
    AppendGbi(dl::MoveMem(kMoveMemLookAtY, console::ToConsole(&look->entry[1])));
    AppendGbi(dl::PipeSync());

    const auto t = static_cast<float>(g_FrameCounter);
    Mtx rot, size, m;
    MakeRotXYZ(&rot, 180.0f + 5.0f * std::sin(t / 40.0f), 45.0f * std::sin(t / 30.0f), 0.0f);
    MakeScale(&size, scale, scale, scale);
    MatMul(&size, &rot, &m);
    OffsetMatrix(&m, slot, x, y, 0.0f);
    AppendGbi(dl::SetPrimColor(HudColour(kBadgeTints[place - 1], alpha)));
    AppendGbi(dl::RenderPreset(kPresetPrimColour, 1));
    AppendGbi(dl::Matrix(console::ToConsole(&g_ScreenPerspective), kMtxProjection | kMtxLoad));
    AppendGbi(dl::Matrix(console::ToConsole(slot), kMtxLoad));
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::SetTexture(BadgeEnvironment(), kBadgeEnvironmentSize, kBadgeEnvironmentSize));
    AppendGbi(dl::RenderPreset(kPresetAlphaAsFog, 0));
    AppendGbi(dl::Call(BadgeModel(place)));
    // mended: the tint's primitive-colour mode is switched off after the
    // model; left on, it stood at the end of every frame to the results.
    AppendGbi(dl::RenderPreset(kPresetPrimColour, 0));
    AppendGbi(dl::PipeSync());
}
