/*
 * Runs the shockwave pod's flash sphere as a special object. Creation sets off a medium blast at
 * the point, then allocates the object and hooks up its update and draw. Each update advances a
 * 0..4096 timer, grows the sphere with it, flashes the views of the other bikes it reaches, and
 * raises the kill flag at the end. Each draw writes a deferred display list of the scaled sphere,
 * whose alpha falls as the timer rises.
 */
#include "world/effects/weapon_effects.h"

#include <algorithm>

#include "common/interpolation.h"
#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "present/frame/game_frame.h"
#include "present/frame/race_frame.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/object_pool.h"
#include "race/race_thread.h"
#include "race/world_objects.h"
#include "render/gbi_builders.h"
#include "sound/positional_sounds.h"
#include "weapons/weapon_resources.h"
#include "world/effects/blasts.h"
#include "world/objects/bike_lights.h"

namespace {

constexpr uint16_t kFlashKind = 27;
// Example: at 2 ticks a frame the timer gains 256 a frame, so the flash ends after 16 frames.
constexpr int32_t kFlashStep = 128;  // timer per tick: 32 ticks to 4096
constexpr float kSphereRadius = 40.0f;

struct ShockwaveFlash {
    float size;
    float timer;  // 0..4096
    int32_t word;
    BikeRecord* owner;
};

}  // namespace

SpecialObject* CreateShockwaveFlash(BikeRecord* owner, const float position[3])
{
    if (owner == nullptr)
        return nullptr;
    // The sphere itself only flashes the views it reaches; the bikes near the
    // pod are hit by the blast of its release.
    CreateMediumBlast(owner, position, owner->forward, owner->up);
    SpecialObject* object = AllocSpecialObject(kFlashKind);
    if (object == nullptr)
        return nullptr;
    auto* f = SpecialObjectPayload<ShockwaveFlash>(object);
    object->flags |= kObjectDeferredList;
    object->update = UpdateShockwaveFlash;
    object->draw = DrawShockwaveFlash;
    // This is the sphere's largest reach: size tops out at 40, and 40 times the 40-unit radius
    // gives 1600.
    object->radius = kSphereRadius * 40.0f;
    Copy3(position, object->position);
    *f = ShockwaveFlash{1.0f, 0.0f, 100, owner};
    PlayBikeSound(owner, 54);
    return object;
}

void UpdateShockwaveFlash(SpecialObject* object, SpecialObject*)
{
    auto* f = SpecialObjectPayload<ShockwaveFlash>(object);
    f->timer += static_cast<float>(g_FrameTicks * kFlashStep);
    // The timer is clamped, so the last update and draw use a full timer: full size and zero
    // alpha. The kill flag is raised in the same update.
    if (f->timer >= 4096.0f) {
        f->timer = 4096.0f;
        g_SpecialObjectKill = 1;
    }
    f->size = LerpF4096(0.5f, 40.0f, f->timer);
    // Other bikes within size × 40 units get a full flash; how it falls off beyond that is up to
    // FlashBikesInRange.
    FlashBikesInRange(f->owner, object->position, f->size * kSphereRadius);
    ComputeSpecialObjectViewMask(object);
}

// The sphere is the common model table's, loaded with the shockwave's
// resources; its radius is the 40 units the hit test reaches at size 1.
void DrawShockwaveFlash(ViewCamera* camera, SpecialObject* object, uint32_t parity)
{
    auto* f = SpecialObjectPayload<ShockwaveFlash>(object);
    // The list is built in place at the frame pool's free pointer. The object's deferred list
    // points at it before any command is written, so a skipped sphere still leaves a list holding
    // only End.
    auto* dl = reinterpret_cast<GbiCommand*>(g_FramePoolPtr);
    object->deferredList = console::ToConsole(dl);
    const uint32_t sphere = WeaponModelPart(kCommonModelSlot, kCommonSpherePart);
    if (sphere != 0 && g_MatrixPool != nullptr && g_MatrixCount < kMatrixPoolSlots) {
        const float s = f->size;
        // Each pool slot holds one matrix per frame parity. The translation is the object's
        // position relative to the eye, so the sphere is drawn in eye-relative space.
        Mtx* slot = &g_MatrixPool[g_MatrixCount++].parity[parity & 1];
        MakeScale(slot, s, s, s);
        for (int i = 0; i < 3; ++i)
            slot->m[12 + i] = object->position[i] - camera->eye[i];
        *dl++ = dl::Matrix(console::ToConsole(slot), kMtxLoad);
        if (g_ObjectSetupDL != nullptr)
            *dl++ = dl::Call(console::ToConsole(g_ObjectSetupDL));
        *dl++ = dl::Call(console::ToConsole(EffectSetupList()));
        *dl++ = dl::Call(console::ToConsole(EffectGlowTexList()));
        // The shockwave set-up: the sphere in its fading primitive colour.
        *dl++ = dl::RenderPreset(kPresetPrimColour, 1);
        *dl++ = dl::RenderPreset(kPresetModulate, 1);
        // Alpha falls from 255 at timer 0 to 0 at 4096; the clamp keeps it within a byte.
        const int32_t alpha = std::clamp(Lerp4096(255, 0, static_cast<int32_t>(f->timer)), 0, 255);
        *dl++ = dl::SetPrimColor(0xFFFFFF00u | static_cast<uint32_t>(alpha));
        *dl++ = dl::Call(sphere);
        *dl++ = dl::RenderPreset(kPresetAutoReset, 1);
    }
    *dl++ = dl::End();
    // Advances the pool pointer past the End, so the next writer starts after this list.
    g_FramePoolPtr = reinterpret_cast<uint8_t*>(dl);
}
