#include "frontend/bike_select_models.h"

#include <algorithm>
#include <cstring>

#include "common/float_matrix.h"
#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "data/handle_heap.h"
#include "data/packed_directory.h"
#include "frontend/frontend_view.h"
#include "frontend/game_data.h"
#include "frontend/menu_screen.h"
#include "frontend/name_entry.h"
#include "present/present.h"
#include "race/race.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"

BikeSelectModels g_BikeSelectModels;

namespace {

constexpr uint32_t kResourceEntries[kBikeModels] = {218, 5, 14, 176, 92, 101, 93, 2, 6, 98, 7, 178, 3};
constexpr uint32_t kSpecialModelCheat = 0x400;
constexpr int32_t kSpecialModel = 14;
constexpr uint32_t kOpaqueMode = 0xC8103078;
// Heights in model units: the middle of the bike, placed at the panel's
// point, and the ground under its wheels, where the reflection meets it.
constexpr float kBikeMiddle = 40.0f;
constexpr float kBikeGround = -46.0f;

// Lights of the two frame halves: the list of one frame may still be drawn
// while the next is built.
CONSOLE_STATIC Lights7 g_PanelLights[2];

bool RestrictedMode()
{
    return g_GameMode == 5 || (g_GameMode == 11 && g_TournamentSetting > 2);
}

// Loads one missing item of a model; false when it had none missing.
bool LoadOne(int32_t model)
{
    BikeSelectModels& t = g_BikeSelectModels;
    if (!t.prepared[model]) {
        static bool preloaded = false;
        if (RestrictedMode()) {
            t.models[model] = GetNullBikeModel();
        } else {
            const int32_t slot = (g_CheatFlags & kSpecialModelCheat) ? kSpecialModel : model;
            // The bike files are read into the high arena once, the first
            // time any page or race asks for them.
            if (!GetBikeModel(slot) && !preloaded) {
                preloaded = true;
                PreloadBikeModels();
            }
            t.models[model] = GetBikeModel(slot);
        }
        t.prepared[model] = 1;
        return true;
    }
    if (!t.resourceTried[model]) {
        t.resourceTried[model] = 1;
        t.resources[model] = PackedEntryLoad(kResourceEntries[model]);
        return true;
    }
    return false;
}

void SetLights(GbiCommand** dl, uint8_t level)
{
    Lights7& l = g_PanelLights[g_FrameParity & 1];
    std::memset(&l, 0, sizeof l);
    const uint8_t ambient = static_cast<uint8_t>(level * 3 / 8);
    for (int c = 0; c < 3; ++c) {
        l.ambient.colour[c] = l.ambient.colourCopy[c] = ambient;
        l.light[0].colour[c] = l.light[0].colourCopy[c] = level;
    }
    // From above, in front and to the left of the viewer (screen y is down).
    l.light[0].direction[0] = 50;
    l.light[0].direction[1] = -90;
    l.light[0].direction[2] = -75;
    AppendGbi(dl, dl::NumLights(1));
    AppendGbi(dl, dl::MoveMem(MoveMemLight(0), console::ToConsole(&l.light[0])));
    AppendGbi(dl, dl::MoveMem(MoveMemLight(1), console::ToConsole(&l.ambient)));
}

// The modelview of a bike in its panel: centred on its wheels, turned by
// `angle` about its upright, turned upright on the y-down screen, scaled by
// (s, s * squash) and placed at (x, y, z).
bool PlaceModel(GbiCommand** dl, const BikeModelRoot& m, float angle, float s, float squash, float x, float y,
                float z)
{
    Mtx* out = TakeMatrixSlot();
    if (!out)
        return false;
    const float* a = m.frontReference;
    const float* b = m.rearReference;
    float t[16], r[16], u[16], acc[16];
    MatTranslateF(acc, -(a[0] + b[0]) / 2, -(a[1] + b[1]) / 2 - kBikeMiddle, -(a[2] + b[2]) / 2);
    MatRotateF(r, angle, 0.0f, 1.0f, 0.0f);
    MatCatF(acc, r, t);
    MatScaleF(u, s, s * squash, s);
    MatCatF(t, u, acc);
    MatRotateF(r, 180.0f, 0.0f, 0.0f, 1.0f);
    MatCatF(acc, r, t);
    MatTranslateF(u, x, y, z);
    MatCatF(t, u, acc);
    MatF2L(acc, out);
    AppendGbi(dl, dl::Matrix(console::ToConsole(out), kMtxLoad));
    return true;
}

void CallPart(GbiCommand** dl, uint32_t list, const float at[3])
{
    if (!list)
        return;
    Mtx* t = TakeMatrixSlot();
    if (!t)
        return;
    MatTranslate(t, at[0], at[1], at[2]);
    AppendGbi(dl, dl::Matrix(console::ToConsole(t), kMtxPush));
    AppendGbi(dl, dl::Call(list));
    AppendGbi(dl, dl::PopMatrix());
}

void CallModel(GbiCommand** dl, const BikeModelRoot& m)
{
    if (m.displayLists[0])
        AppendGbi(dl, dl::Call(m.displayLists[0]));
    CallPart(dl, m.displayLists[1], m.frontReference);
    CallPart(dl, m.displayLists[2], m.rearReference);
}

}  // namespace

uint32_t BikeModelResourceEntry(int32_t model)
{
    return model >= 0 && model < kBikeModels ? kResourceEntries[model] : 0;
}

void ResetBikeSelectModels()
{
    // The page's destroy freed the last page's handles; a heap rebuilt since
    // (after a race) has none of them.
    g_BikeSelectModels = BikeSelectModels{};
}

uint32_t RunBikeSelectLoader(const int32_t chosen[kMenuPagePlayers])
{
    // The loader never yields between items: once it runs it loads all, in
    // the order the joined players need them.
    for (;;) {
        if (g_BikeSelect.stopLoader)
            return 0;
        bool loaded = false;
        for (int32_t p = 0; p < kMenuPagePlayers && !loaded; ++p)
            if (g_BikeSelect.slots[p].profile)
                loaded = LoadOne(std::clamp(chosen[p], 0, kBikeChoices - 1) % kBikeModels);
        for (int32_t m = 0; m < kBikeModels && !loaded; ++m)
            loaded = LoadOne(m);
        if (!loaded)
            return 1;
    }
}

void ReleaseBikeSelectModels()
{
    for (uint16_t& handle : g_BikeSelectModels.resources) {
        if (handle)
            HandleFree(handle);
        handle = 0;
    }
}

void DrawBikeSelectModel(int32_t position, int32_t fade)
{
    const BikeSelectState& b = g_BikeSelect;
    if (position < 0 || position >= kMenuPagePlayers || fade <= 12)
        return;
    const BikeSelectSlot& s = b.slots[position];
    // The model on screen is the one the player's turn has reached (the
    // chosen bike once the spin is edge-on).
    const uint32_t reached = g_MenuScreen.pointerItem[position];
    const int32_t shown =
        reached < static_cast<uint32_t>(kBikeChoices) ? static_cast<int32_t>(reached) : s.shownBike;
    const int32_t model = std::clamp(shown, 0, kBikeChoices - 1) % kBikeModels;
    const BikeModelRoot* root = g_BikeSelectModels.models[model];
    if (!s.profile || !root)
        return;
    GbiCommand** dl = &g_DisplayListPtr;
    // The bike stands on a line a quarter of the panel from its bottom, on
    // the panel's right, clear of the ratings; the panel is 110 x 70 at scale
    // 1 around the first point.
    const float scale = 0.18f * s.view.scale;
    const float x = 160.0f + s.view.x2 + 28.0f * s.view.scale;
    const float groundLine = 120.0f + s.view.y + 35.0f * s.view.scale - 17.0f * s.view.scale - s.view.lift;
    const float y = groundLine - (kBikeMiddle - kBikeGround) * scale;
    const float z = s.view.z2 + 80.0f;
    const float angle = b.attractAngle[position] + g_MenuScreen.motion[position].flipY + 90.0f;
    AppendGbi(dl, dl::PipeSync());
    AppendGbi(dl, dl::Matrix(console::ToConsole(&g_FrontEndPerspective), kMtxProjection | kMtxLoad));
    AppendGbi(dl, dl::ClearGeometryMode(kGeomCullBack | kGeomCullFront | kGeomFog | kGeomTextureGen));
    AppendGbi(dl, dl::SetGeometryMode(kGeomZBuffer | kGeomShade | kGeomSmooth | kGeomLighting));
    AppendGbi(dl, dl::RenderMode(kOpaqueMode));
    const auto level = static_cast<uint8_t>(std::clamp(fade, 0, 255));
    // The reflection: mirrored under the wheels, half as tall, dim.
    SetLights(dl, static_cast<uint8_t>(level / 3));
    if (PlaceModel(dl, *root, angle, scale, -0.5f, x, groundLine + (kBikeMiddle - kBikeGround) * scale * 0.5f,
                   z))
        CallModel(dl, *root);
    SetLights(dl, level);
    if (PlaceModel(dl, *root, angle, scale, 1.0f, x, y, z))
        CallModel(dl, *root);
    AppendGbi(dl, dl::PipeSync());
    AppendGbi(dl, dl::ClearGeometryMode(kGeomLighting | kGeomZBuffer));
    AppendGbi(dl, dl::Matrix(console::ToConsole(&g_FrontEndOrtho), kMtxProjection | kMtxLoad));
    AppendGbi(dl, dl::Matrix(console::ToConsole(&g_FrontEndView), kMtxLoad));
}
