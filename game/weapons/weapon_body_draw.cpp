// The frame of every mounted body's draw: the fade, where the commands go,
// the lights, the shared set-up and the part matrices, and the static lists
// of the sprite passes.
#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "present/frame/game_frame.h"
#include "present/frame/race_frame.h"
#include "present/lighting/object_lights.h"
#include "race/cameras.h"
#include "race/track_node_lighting.h"
#include "race/world_objects.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "weapons/weapon_art.h"
#include "weapons/weapon_bodies.h"
#include "weapons/weapon_launcher.h"
#include "weapons/weapon_types.h"
#include "world/effects/blasts.h"

namespace {

// Shaded, lit, one colour cycle, blended.
constexpr uint32_t kBlendedMode = 0xC81049D8;

CONSOLE_STATIC GbiCommand g_BodySetup[5];
CONSOLE_STATIC GbiCommand g_SpriteState[10];
CONSOLE_STATIC Vtx g_SpriteVtx[10];
CONSOLE_STATIC GbiCommand g_SpriteQuad[6];
bool g_ListsMade = false;

void MakeLists()
{
    if (g_ListsMade)
        return;
    g_ListsMade = true;
    GbiCommand* dl = g_BodySetup;
    *dl++ = dl::SetGeometryMode(kGeomLighting);
    *dl++ = dl::RenderMode(kBlendedMode);
    *dl++ = dl::SetOtherModeH(kModeColourDither, kColourDitherNoise);
    *dl++ = dl::Texture(0x8000, 0x8000);
    *dl++ = dl::End();

    dl = g_SpriteState;
    *dl++ = dl::SetOtherModeH(kModeColourDither, kColourDitherNoise);
    *dl++ = dl::RenderPreset(kPresetPremultiply, 1);
    *dl++ = dl::RenderPreset(kPresetPrimColour, 1);
    *dl++ = dl::RenderPreset(kPresetModulate, 1);
    *dl++ = dl::NoTexture(false);
    *dl++ = dl::RenderMode(kBlendedMode);
    *dl++ = dl::SetOtherModeH(kModeTlut, kTlutNone);
    *dl++ = dl::Texture(0x8000, 0x8000);
    *dl++ = WeaponTexture(WeaponArtAddress(kArtGlow));
    *dl++ = dl::End();

    // Two fans: a 40 x 40 square at z 0 and a 10 x 10 one at z -10, each
    // clear at its corners and solid at its centre.
    for (int square = 0; square < 2; ++square) {
        const float half = square == 0 ? 20.0f : 5.0f, z = square == 0 ? 0.0f : -10.0f;
        Vtx* v = &g_SpriteVtx[5 * square];
        const float corners[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
        for (int i = 0; i < 4; ++i)
            PutWeaponVtx(&v[i], corners[i][0], corners[i][1], z, corners[i][0] < 0 ? 64 : 1984,
                         corners[i][1] < 0 ? 64 : 1984, 0);
        PutWeaponVtx(&v[4], 0, 0, z, 1024, 1024, 255);
    }
    dl = g_SpriteQuad;
    *dl++ = dl::Vertices(console::ToConsole(g_SpriteVtx), 10);
    *dl++ = dl::Tri2(4, 0, 1, 4, 1, 2);
    *dl++ = dl::Tri2(4, 2, 3, 4, 3, 0);
    *dl++ = dl::Tri2(9, 5, 6, 9, 6, 7);
    *dl++ = dl::Tri2(9, 7, 8, 9, 8, 5);
    *dl++ = dl::End();
}

bool WritesDeferred(uint32_t state)
{
    return state == kBodyFlyIn || state == kBodyThrown || state == kBodyDropped;
}

}  // namespace

uint32_t WeaponBodySetupList()
{
    MakeLists();
    return console::ToConsole(g_BodySetup);
}

// The weapons' glow state is the effects' set-up list, command for command.
uint32_t WeaponGlowStateList()
{
    return console::ToConsole(EffectSetupList());
}

uint32_t WeaponSpriteStateList()
{
    MakeLists();
    return console::ToConsole(g_SpriteState);
}

uint32_t WeaponSpriteQuadList()
{
    MakeLists();
    return console::ToConsole(g_SpriteQuad);
}

GbiCommand* CloseWeaponSpritePass(GbiCommand* cursor)
{
    *cursor++ = dl::RenderPreset(kPresetPremultiply, 0);
    *cursor++ = dl::RenderPreset(kPresetPrimColour, 0);
    *cursor++ = dl::RenderPreset(kPresetModulate, 0);
    // mended: the colour modes outlive the list, so a closing that missed
    // one left the primitive colour tinting whatever came next (the HUD's
    // digits took the last sprite's colour). The auto-reset turns the colour
    // modes off here and premultiply at the list's end.
    *cursor++ = dl::RenderPreset(kPresetAutoReset, 1);
    return cursor;
}

GbiCommand* CloseWeaponBodyList(const WeaponLauncher* launcher, GbiCommand* cursor)
{
    if (launcher->type == ForceField) {
        // The field's closing presets, in every state, field drawn or not.
        *cursor++ = dl::RenderPreset(kPresetPremultiply, 0);
        *cursor++ = dl::RenderPreset(kPresetPrimColour, 0);
        // mended: preset 4 switches the primitive colour on whatever its
        // argument and stops the auto-reset, so the closing alone left every
        // list drawn after a force field in its colour; the auto-reset puts
        // the colour modes off again, as after a sprite pass.
        *cursor++ = dl::RenderPreset(kPresetAutoReset, 1);
    }
    *cursor++ = dl::End();
    return cursor;
}

void AppendWeaponBodyLights(GbiCommand** cursor, WeaponLauncher* launcher, uint32_t parity)
{
    // The block lives in the launcher, in console memory, for the frame.
    const float* at = launcher->header.position;
    TrackNodeLights(&launcher->lights, &launcher->owner->tracker);
    ComputeObjectLights(&launcher->lights, at[0], at[1], at[2]);
    // mended: the loads take the slots from the first on, as every object
    // draw loads them; one slot on, the ambient went to a slot the renderer
    // ignores and the first light kept the last object's.
    AppendLightLoads(cursor, &launcher->lights.parity[parity & 1]);
}

bool BeginWeaponBodyDraw(ViewCamera* view, WeaponLauncher* launcher, uint32_t parity, WeaponBodyDrawing* d)
{
    MakeLists();
    WorldObject& object = launcher->header;
    object.deferredList = console::ToConsole(g_FramePoolPtr);
    *d = WeaponBodyDrawing{view, launcher, parity, 0, 1.0f, false, nullptr};
    d->factor = ProjectileDrawFade(launcher->owner, launcher, view, &d->alpha);
    if (d->factor == 0.0f) {
        d->cursor = nullptr;
        EndWeaponBodyDraw(d);
        return false;
    }
    d->deferred = WritesDeferred(launcher->state);
    d->cursor = d->deferred ? reinterpret_cast<GbiCommand*>(g_FramePoolPtr) : g_DisplayListPtr;

    GbiCommand*& dl = d->cursor;
    AppendWeaponBodyLights(&dl, launcher, parity);
    if (g_ObjectSetupDL != nullptr)
        *dl++ = dl::Call(console::ToConsole(g_ObjectSetupDL));
    *dl++ = dl::Call(WeaponBodySetupList());
    if (d->alpha == 255)
        *dl++ = dl::RenderMode(kWeaponBodyOpaqueMode);
    *dl++ = dl::SetPrimColor(0xFFFFFF00u | (static_cast<uint32_t>(d->alpha) & 0xFF));
    return true;
}

void DrawWeaponBodyPart(WeaponBodyDrawing* d, int k, uint32_t partList)
{
    if (d->cursor == nullptr || k < 0 || k >= kLauncherPartMatrices || partList == 0)
        return;
    float offset[3];
    Sub3(d->launcher->header.position, d->view->eye, offset);
    uint32_t slot = NextWeaponMatrix(d->launcher->partMatrices[k], offset, d->parity);
    if (slot == 0)
        return;
    *d->cursor++ = dl::Matrix(slot, kMtxLoad);
    *d->cursor++ = dl::Call(partList);
}

void EndWeaponBodyDraw(WeaponBodyDrawing* d)
{
    if (d->cursor != nullptr) {
        if (d->deferred)
            g_FramePoolPtr = reinterpret_cast<uint8_t*>(d->cursor);
        else
            g_DisplayListPtr = d->cursor;
    }
    // The deferred list ends here: after the body's commands when they went
    // into it, at once when they went into the view's list.
    auto* end = reinterpret_cast<GbiCommand*>(g_FramePoolPtr);
    if (!d->deferred)
        d->launcher->header.deferredList = console::ToConsole(end);
    g_FramePoolPtr = reinterpret_cast<uint8_t*>(CloseWeaponBodyList(d->launcher, end));
    d->cursor = nullptr;
}
