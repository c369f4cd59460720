// What the mounted bodies share beyond the protocol: their type areas laid
// over the launcher's, the part-matrix hierarchy, eased joints that snap at
// a mark, and the draw of model parts and glow sprites.
#pragma once

#include <cstdint>
#include <type_traits>

#include "common/gbi_types.h"
#include "present/lighting/dynamic_lights.h"
#include "race/cameras.h"
#include "weapons/body_layers.h"
#include "weapons/weapon_bodies.h"
#include "weapons/weapon_resources.h"
#include "weapons/weapon_types.h"

// The launcher's type area seen as a body's own record.
template <typename T> T* BodyArea(WeaponLauncher* launcher)
{
    static_assert(sizeof(T) <= sizeof(launcher->typeArea) && alignof(T) <= alignof(uint32_t));
    static_assert(std::is_trivially_copyable_v<T>);
    return reinterpret_cast<T*>(launcher->typeArea);
}

// Slot 0 of most bodies: AlignBasis of forward and up.
void BodyBasis(const WeaponLauncher* launcher, Mtx* out);
// out = (rotation, or none, with the offset added to its translation) x parent.
void ChildPart(Mtx* out, const Mtx* rotation, float x, float y, float z, const Mtx* parent);
void RotXPart(Mtx* out, float degrees, float x, float y, float z, const Mtx* parent);
void RotYPart(Mtx* out, float degrees, float x, float y, float z, const Mtx* parent);
void RotZPart(Mtx* out, float degrees, float x, float y, float z, const Mtx* parent);
// A model-space point through a slot, plus the launcher position.
void BodyPoint(const WeaponLauncher* launcher, const Mtx* slot, float x, float y, float z, float out[3]);

// A body's omni light of colour 0xRRGGBB reaching `radius`, at the body and
// pointing up, cone cosine 0.7.
void InitBodyLight(DynamicLight* light, const WeaponLauncher* launcher, uint32_t rgb, float radius);

// True when the owner has a view (only then the body's own sounds play).
bool OwnerHears(const WeaponLauncher* launcher);
void OwnerSound(const WeaponLauncher* launcher, int32_t wav, float pitch = 1.0f);
// Stops the body's loop sound, if one runs.
void StopLoopSound(WeaponLauncher* launcher);

// The shared drop check of the held state: true (and the body thrown off)
// when the drop button is down.
bool DropIfAsked(WeaponLauncher* launcher);
// Spent: state 6 and thrown off.
void ThrowOffSpent(WeaponLauncher* launcher);

// What a part may write into the body's list around its matrix and list:
// `before` its own state (false leaves the part out), `after` undoes it.
using BodyPartHook = bool (*)(BodyLayerDraw* draw);

// One drawn part: the matrix slot and the part of the type's model.
struct BodyPartDraw {
    uint8_t slot;
    uint8_t part;
    BodyPartHook before = nullptr;
    BodyPartHook after = nullptr;
};

// Part hook: double-sided parts from here on in the body's list (the next
// object's set-up culls again).
bool ClearPartCulling(BodyLayerDraw* draw);

// A glow sprite: world point and colour (alpha from the draw fade).
struct BodyGlow {
    const float* point;
    uint32_t colour;     // 0xRRGGBB00
    float scale = 0.0f;  // of the 40-unit sprite; 0: the call's glowSize
};

// Draws the listed parts of model slot `modelSlot` (g_DisplayListSlots) and
// the glows at `glowSize` (1 = the 40-unit sprite), in the display-list
// layout every body draw shares; `layer` (when given) writes its textured
// pass into the deferred list between the parts and the glows.
void DrawBodyParts(ViewCamera* camera, WeaponLauncher* launcher, uint32_t parity, int32_t modelSlot,
                   const BodyPartDraw* parts, int32_t partCount, const BodyGlow* glows, int32_t glowCount,
                   float glowSize, BodyLayerPass layer = nullptr);
