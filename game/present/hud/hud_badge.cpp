#include <cmath>

#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "frontend/frontend.h"
#include "present/frame/game_frame.h"
#include "present/hud/hud_drivers.h"
#include "present/hud/hud_elements.h"
#include "present/hud/hud_layout.h"
#include "present/hud/hud_primitives.h"
#include "race/race.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"

namespace {

constexpr uint32_t kBadgeTints[3] = {0xFFD264, 0xFFFFFF, 0xFFB462};
constexpr int32_t kBadgeFadeTicks = 50;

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
    if (!HudBadgeShown(bike) || !layout->rect)
        return;
    const HudRect& r = *layout->rect;
    const auto x = static_cast<float>(r.left + r.halfWidth);
    const auto y = static_cast<float>(r.top + r.halfHeight);
    AppendGbi(dl::ClearZBuffer(0x3FFF));
    AppendGbi(dl::RenderPreset(2, 0));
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
    AppendGbi(dl::Texture(0x0400, 0x0400));
    AppendGbi(dl::PipeSync());

    const auto t = static_cast<float>(g_FrameCounter);
    Mtx rot, size, m;
    MakeRotXYZ(&rot, 180.0f + 5.0f * std::sin(t / 40.0f), 45.0f * std::sin(t / 30.0f), 0.0f);
    MakeScale(&size, scale, scale, scale);
    MatMul(&size, &rot, &m);
    Mtx* slot = &g_MatrixPool[g_MatrixCount].parity[g_FrameParity & 1];
    OffsetMatrix(&m, slot, x, y, 0.0f);
    AppendGbi(dl::SetPrimColor(HudColour(kBadgeTints[place - 1], alpha)));
    AppendGbi(dl::RenderPreset(4, 1));
    AppendGbi(dl::Matrix(console::ToConsole(&g_ScreenProjection), kMtxProjection | kMtxLoad));
    AppendGbi(dl::Matrix(console::ToConsole(slot), kMtxLoad));
    ++g_MatrixCount;
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::RenderPreset(7, 0));
    // stand-in: the badge models, their set-up list, environment texture and
    // reflection come with the badge art in the test data.
    AppendGbi(dl::PipeSync());
}
