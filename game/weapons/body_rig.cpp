/*
 * Builds the part-matrix hierarchy the mounted weapon bodies share, sets up their light and
 * sounds, hands them off when dropped or spent, and draws their parts. DrawBodyParts opens the
 * draw through BeginWeaponBodyDraw. It then writes each part's matrix and model list, an optional
 * textured layer pass and the camera-facing glow sprites, and closes the list with
 * CloseWeaponBodyList. Every matrix it writes comes from the frame's matrix pool through NextSlot,
 * moved so that it is relative to the eye. Once the pool is full, the remaining parts and glows
 * are left out.
 */
#include "weapons/body_rig.h"

#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "present/frame/game_frame.h"
#include "present/frame/race_frame.h"
#include "present/lighting/dynamic_lights.h"
#include "race/cameras.h"
#include "render/gbi_builders.h"
#include "sound/positional_sounds.h"
#include "sound/sound_calls.h"
#include "weapons/body_layers.h"
#include "weapons/weapon_bodies.h"
#include "weapons/weapon_launcher.h"
#include "weapons/weapon_resources.h"
#include "world/effects/blasts.h"

void BodyBasis(const WeaponLauncher* launcher, Mtx* out)
{
    const float* f = launcher->forward;
    const float* u = launcher->up;
    AlignBasis(out, f[0], f[1], f[2], u[0], u[1], u[2]);
}

void ChildPart(Mtx* out, const Mtx* rotation, float x, float y, float z, const Mtx* parent)
{
    Mtx local;
    if (rotation != nullptr)
        OffsetMatrix(rotation, &local, x, y, z);
    else
        MakeTranslate(&local, x, y, z);
    // The part's own rotation and offset come first in the product and the parent second, so
    // chains such as a lid under BodyBasis compose down the hierarchy.
    MatMul(&local, parent, out);
}

void RotXPart(Mtx* out, float degrees, float x, float y, float z, const Mtx* parent)
{
    Mtx r;
    ChildPart(out, MakeRotX(&r, degrees), x, y, z, parent);
}

void RotYPart(Mtx* out, float degrees, float x, float y, float z, const Mtx* parent)
{
    Mtx r;
    ChildPart(out, MakeRotY(&r, degrees), x, y, z, parent);
}

void RotZPart(Mtx* out, float degrees, float x, float y, float z, const Mtx* parent)
{
    Mtx r;
    ChildPart(out, MakeRotZ(&r, degrees), x, y, z, parent);
}

void BodyPoint(const WeaponLauncher* launcher, const Mtx* slot, float x, float y, float z, float out[3])
{
    const float p[3] = {x, y, z};
    // The slot holds no launcher position, so the position is added here to turn the point into a
    // world point, as glow sprites need.
    TransformPoint(slot, p, out);
    for (int i = 0; i < 3; ++i)
        out[i] += launcher->header.position[i];
}

void InitBodyLight(DynamicLight* light, const WeaponLauncher* launcher, uint32_t rgb, float radius)
{
    *light = DynamicLight{};
    // Bytes are taken from the top down: 0xFF8000 gives 255, 128, 0.
    light->colour[0] = static_cast<uint8_t>(rgb >> 16);
    light->colour[1] = static_cast<uint8_t>(rgb >> 8);
    light->colour[2] = static_cast<uint8_t>(rgb);
    Copy3(launcher->header.position, light->position);
    // Kept squared: a radius of 100 gives a limit of 10000.
    light->limit = radius * radius;
    Set3(light->direction, 0, 1, 0);
    light->spread = 0.7f;
    light->kind = kLightPoint;
}

bool OwnerHears(const WeaponLauncher* launcher)
{
    return launcher->owner->camera != nullptr;
}

void OwnerSound(const WeaponLauncher* launcher, int32_t wav, float pitch)
{
    if (OwnerHears(launcher))
        PlayBikeSoundEx(launcher->owner, wav, pitch, 0x10000);
}

void StopLoopSound(WeaponLauncher* launcher)
{
    if (launcher->loopSound != 0) {
        SoundStop(launcher->loopSound);
        launcher->loopSound = 0;
    }
}

bool DropIfAsked(WeaponLauncher* launcher)
{
    // With the button up the body stays held and the caller carries on with its held state.
    if (launcher->dropHeld == 0)
        return false;
    // The state is set before the jettison call, which receives the launcher already in its new
    // state.
    launcher->state = kBodyDropped;
    JettisonWeapon(launcher, launcher->owner);
    return true;
}

void ThrowOffSpent(WeaponLauncher* launcher)
{
    launcher->state = kBodyThrown;
    JettisonWeapon(launcher, launcher->owner);
}

namespace {

uint32_t Addr(const void* p)
{
    return console::ToConsole(p);
}

// The next matrix slot of the frame holding m moved by offset; null when
// the pool is full.
const Mtx* NextSlot(const Mtx& m, const float offset[3], uint32_t parity)
{
    // With no pool or a full pool the result is null, and DrawBodyParts stops writing parts or
    // glows.
    if (g_MatrixPool == nullptr || g_MatrixCount >= kMatrixPoolSlots)
        return nullptr;
    // Only the low bit of parity is used, choosing one of the entry's two matrices.
    Mtx* slot = &g_MatrixPool[g_MatrixCount].parity[parity & 1];
    OffsetMatrixCopy(&m, slot, offset[0], offset[1], offset[2]);
    ++g_MatrixCount;
    return slot;
}

}  // namespace

bool ClearPartCulling(BodyLayerDraw* draw)
{
    *draw->cursor++ = dl::ClearGeometryMode(kGeomCullBack | kGeomCullFront);
    return true;
}

uint32_t WeaponModelPart(int32_t modelSlot, int32_t part)
{
    if (modelSlot < 0 || modelSlot >= kDisplayListSlots || g_DisplayListSlots[modelSlot] == nullptr)
        return 0;
    const auto* table = static_cast<const uint32_t*>(g_DisplayListSlots[modelSlot]);
    // A zero entry before `part` ends the table. For example, with entries {a, b, 0, ...}, asking
    // for part 3 returns 0 instead of reading on.
    for (int32_t i = 0; i < part; ++i)
        if (table[i] == 0)
            return 0;
    return table[part];
}

void DrawBodyParts(ViewCamera* camera, WeaponLauncher* launcher, uint32_t parity, int32_t modelSlot,
                   const BodyPartDraw* parts, int32_t partCount, const BodyGlow* glows, int32_t glowCount,
                   float glowSize, BodyLayerPass layer)
{
    // The shared opening: the fade, the list the parts go into, the lights,
    // the set-up and the colour.
    WeaponBodyDrawing opened{};
    // When the shared opening fails, nothing is written and no matrix slot is taken.
    if (!BeginWeaponBodyDraw(camera, launcher, parity, &opened))
        return;
    const int32_t alpha = opened.alpha;
    const float factor = opened.factor;
    const bool intoDeferred = opened.deferred;
    GbiCommand* main = opened.cursor;
    // The extras always go into the deferred list, which starts here when
    // the parts went into the view's list.
    auto* deferred = reinterpret_cast<GbiCommand*>(g_FramePoolPtr);
    float offset[3];
    Sub3(launcher->header.position, camera->eye, offset);
    BodyLayerDraw body{camera, launcher, parity, alpha, factor, {offset[0], offset[1], offset[2]}, main};
    for (int32_t i = 0; i < partCount; ++i) {
        const BodyPartDraw& part = parts[i];
        const uint32_t list = WeaponModelPart(modelSlot, part.part);
        // A part with no model list, or whose before hook refuses, is skipped before any matrix
        // slot is used.
        if (list == 0 || (part.before != nullptr && !part.before(&body)))
            continue;
        const Mtx* slot = NextSlot(launcher->partMatrices[part.slot], offset, parity);
        if (slot != nullptr) {
            *body.cursor++ = dl::Matrix(Addr(slot), kMtxLoad);
            *body.cursor++ = dl::Call(list);
        }
        // The after hook runs even when no slot was left, so whatever its before hook wrote is
        // still undone before the loop stops.
        if (part.after != nullptr)
            part.after(&body);
        if (slot == nullptr)
            break;
    }
    main = body.cursor;
    // After the parts, the cursor either becomes the start of the deferred extras or hands the
    // view's list back its new end.
    if (intoDeferred)
        deferred = main;
    else
        g_DisplayListPtr = main;
    if (layer != nullptr) {
        // mended: the colour modes outlive the lists that set them, so an
        // earlier draw (the track's puffs, a spinning disc) can leave the
        // environment-colour and modulate modes on; under them the ion beams
        // came out black and the lamp's beam faded with its cone's vertex
        // colours. Every layer pass starts from the reset.
        *deferred++ = dl::RenderPreset(kPresetAutoReset, 1);
        // The pass gets the same fade and offset as the parts, but its cursor is the deferred
        // list.
        BodyLayerDraw pass{camera,  launcher, parity, alpha, factor, {offset[0], offset[1], offset[2]},
                           deferred};
        layer(&pass);
        deferred = pass.cursor;
    }
    if (glowCount > 0) {
        Mtx basis;
        // The basis is built from the eye-to-target line and the camera's up, so each sprite faces
        // the camera.
        AlignBasis(&basis, camera->eye[0] - camera->target[0], camera->eye[1] - camera->target[1],
                   camera->eye[2] - camera->target[2], camera->up[0], camera->up[1], camera->up[2]);
        *deferred++ = dl::Call(WeaponGlowStateList());
        *deferred++ = dl::Call(WeaponSpriteStateList());
        // The fade's alpha is scaled and placed in the colour's low byte: an alpha of 200 with a
        // factor of 0.5 gives 100, which is ORed into a 0xRRGGBB00 colour.
        const auto glowAlpha = static_cast<uint32_t>(static_cast<float>(alpha) * factor) & 0xFF;
        for (int32_t i = 0; i < glowCount; ++i) {
            // A scale of 0 or less falls back to the call's glowSize.
            const float s = glows[i].scale > 0.0f ? glows[i].scale : glowSize;
            Mtx size;
            Mtx sized;
            MakeScale(&size, s, s, s);
            MatMul(&size, &basis, &sized);
            float at[3];
            Sub3(glows[i].point, camera->eye, at);
            const Mtx* slot = NextSlot(sized, at, parity);
            if (slot == nullptr)
                break;
            *deferred++ = dl::Matrix(Addr(slot), kMtxLoad);
            *deferred++ = dl::SetPrimColor(glows[i].colour | glowAlpha);
            *deferred++ = dl::Call(WeaponSpriteQuadList());
        }
        deferred = CloseWeaponSpritePass(deferred);
    }
    // The frame pool moves past whatever CloseWeaponBodyList returns, so the next object's list
    // begins after this one.
    g_FramePoolPtr = reinterpret_cast<uint8_t*>(CloseWeaponBodyList(launcher, deferred));
}
