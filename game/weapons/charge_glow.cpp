/*
 * Runs the bike's own charge gun as a world object. Each frame, UpdateChargeGlow places the glow
 * ahead of the bike, steps ChargeTick once per elapsed tick, drives the hum, clears the request
 * and builds the glow's matrix. DrawChargeGlow then writes a coloured sprite into the deferred
 * list. RequestCharge must be called on every frame the control is held, because the update clears
 * the request after stepping. Charging raises the level once every 16 counts, up to the bike
 * kind's limit. A shot fires when the request stops, or, after a quick repress, once the held
 * level is reached again.
 */
#include "weapons/charge_glow.h"

#include <algorithm>
#include <cmath>

#include "common/float_matrix.h"
#include "common/interpolation.h"
#include "common/vector_math.h"
#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "frontend/game_data.h"
#include "present/frame/game_frame.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/world_objects.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "sound/positional_sounds.h"
#include "sound/sound_calls.h"
#include "weapons/shots.h"
#include "weapons/weapon_art.h"
#include "weapons/weapon_launcher.h"

// Indexed through ChargeLevelsOf, which wraps any bike kind onto these thirteen rows.
const int16_t g_ChargeLevelsByBikeType[kChargeLevelKinds] = {3, 2, 1, 2, 4, 1, 1, 4, 1, 1, 3, 4, 4};

namespace {

constexpr int32_t kSoundHum = 74;
constexpr uint32_t kCheatFreeCharge = 256;
constexpr int32_t kChallenge = 2;
// A new press after fewer idle ticks than this is a quick repress and turns on auto-fire.
constexpr int32_t kQuickPressTicks = 10;
constexpr float kStartScale = 0.05f;
constexpr uint32_t kLevelColours[5] = {0xFF00FF40, 0x0000FF40, 0x00FF0040, 0xFFFF0040, 0xFF000040};

CONSOLE_STATIC Vtx g_GlowVtx[5];
CONSOLE_STATIC GbiCommand g_GlowQuad[4];

uint32_t GlowQuad()
{
    // Scaled by 0.025 to 0.1, so 20 to 80 units across.
    if (g_GlowQuad[0].w0 == 0)
        MakeWeaponQuad(g_GlowVtx, g_GlowQuad, 400.0f);
    return console::ToConsole(g_GlowQuad);
}

bool FreeCharging()
{
    // In any of these modes, charging costs no energy.
    return g_PlacedStartMode != 0 || g_GameMode == kChallenge || (g_RaceCheatFlags & kCheatFreeCharge) != 0;
}

// The glow's shape eased one eighth of the way toward the level's.
void ShapeToward(ChargeGlow* g)
{
    float* s = g->scale;
    switch (g->level) {
    case 0:
        s[0] = LerpF4096(s[0], 0.025f, 512);
        s[1] = LerpF4096(s[1], 0.075f, 512);
        break;
    case 1:
        s[0] = LerpF4096(s[0], 0.075f, 512);
        s[1] = LerpF4096(s[1], 0.025f, 512);
        break;
    case 2:
        s[1] = LerpF4096(s[1], 0.075f, 512);
        break;
    default:
        s[0] = LerpF4096(s[1], 0.1f, 512);
        s[1] = LerpF4096(s[1], 0.1f, 512);
        break;
    }
}

void ChargeTick(ChargeGlow* g)
{
    BikeRecord* owner = g->owner;
    switch (g->state) {
    case kGlowIdle:
        ++g->idleTicks;
        if (g->chargeRequest != 0) {
            g->state = kGlowCharging;
            ++g->counter;
            g->level = 0;
            g->scale[0] = g->scale[1] = g->scale[2] = kStartScale;
            // The idle ticks count from the last return to idle, so a press within 9 of them fires
            // by itself at the level held before.
            g->autoFire = g->idleTicks < kQuickPressTicks ? 1 : 0;
            g->idleTicks = 0;
        }
        break;
    case kGlowCharging: {
        bool fire = false;
        if (g->chargeRequest != 0) {
            ++g->counter;
            // For example, a counter of 40 gives level 2, unless the bike's limit is lower.
            g->level = std::min(g->counter / 16, g->maxLevel);
            if (!FreeCharging() && g->level < g->maxLevel)
                owner->chargeEnergy -= 0.15625f;
            ShapeToward(g);
            if (g->autoFire != 0)
                fire = g->counter >= g->heldLevel * 16 + 12;
            else
                g->heldLevel = g->level;
        } else if (g->autoFire != 0) {
            g->autoFire = 0;
            // Setting the idle ticks to the threshold means the next press cannot count as quick,
            // so quick represses do not chain.
            g->idleTicks = kQuickPressTicks;
        }
        if (g->chargeRequest == 0 || fire) {
            g->state = kGlowDischarging;
            const int32_t fired = FireShot(owner, nullptr, g->level, 0);
            DebugPrintf("weapon: rider %d's gun fires a level %d shot at tick %d%s\n",
                        static_cast<int>(owner - g_Bikes), static_cast<int>(g->level),
                        static_cast<int>(g_FrameCounter), fired != 0 ? "" : ", the shot pool full");
            if (owner->rearFire != 0)
                FireShot(owner, nullptr, g->level, 1);
        }
        break;
    }
    case kGlowDischarging:
        for (float& s : g->scale)
            s = LerpF4096(s, 0.01f, 1024);
        if (g->scale[0] < 0.02f) {
            g->counter = 0;
            // Auto-fire with the control still held goes straight back to charging, skipping idle.
            if (g->autoFire != 0 && g->chargeRequest != 0) {
                g->state = kGlowCharging;
                g->scale[0] = g->scale[1] = g->scale[2] = kStartScale;
            } else {
                g->state = kGlowIdle;
                if (g->autoFire != 0) {
                    g->autoFire = 0;
                    g->idleTicks = kQuickPressTicks;
                }
            }
        }
        break;
    default:
        break;
    }
}

void Hum(ChargeGlow* g)
{
    BikeRecord* owner = g->owner;
    if (owner->camera == nullptr || g->state != kGlowCharging) {
        // With no view, or when not charging, the hum fades by 4096 a tick.
        g->volume = std::max(0, g->volume - 4096 * g_FrameTicks);
    } else {
        const float l = std::min(static_cast<float>(g->counter) / 16.0f, static_cast<float>(g->maxLevel));
        // At l = 0 the pitch is 0.5 and the volume is 40000; at l = 1 they are about 0.643 and
        // 54000.
        g->pitch =
            l / 7.0f + 0.5f + SinF(2.0f * static_cast<float>(M_PI) * l) / (14.0f * static_cast<float>(M_PI));
        g->volume = static_cast<int32_t>(l * 14000.0f + 40000.0f);
    }
    if (g->volume > 0) {
        UpdateBikeLoopSound(owner, kSoundHum, g->pitch, g->volume, &g->loopSound);
    } else if (g->loopSound != 0) {
        SoundStop(g->loopSound);
        g->loopSound = 0;
    }
}

}  // namespace

int32_t ChargeLevelsOf(int32_t bikeKind)
{
    // mended: bike kinds run past the table's thirteen rows (the second
    // livery of each character); they share their character's row.
    return g_ChargeLevelsByBikeType[std::max(bikeKind, 0) % kChargeLevelKinds];
}

WorldObject* CreateChargeGlow(BikeRecord* bike)
{
    // The header is the struct's first member, which is what the casts in the update and the draw
    // rely on.
    auto* g = reinterpret_cast<ChargeGlow*>(AllocWorldObject(sizeof(ChargeGlow)));
    if (g == nullptr)
        return nullptr;
    g->header.flags = kObjectDeferredList | kObjectNoFacingTest | kObjectByViewMask;
    g->header.update = UpdateChargeGlow;
    g->header.draw = DrawChargeGlow;
    Copy3(bike->frontPoint, g->header.position);
    g->owner = bike;
    g->scale[0] = g->scale[1] = g->scale[2] = kStartScale;
    g->state = kGlowIdle;
    g->counter = 0;
    g->chargeRequest = 0;
    g->level = 0;
    g->maxLevel = ChargeLevelsOf(bike->modelIndex);
    g->heldLevel = 0;
    g->autoFire = 0;
    g->idleTicks = 0;
    g->loopSound = 0;
    g->pitch = 0;
    g->volume = 0;
    return &g->header;
}

void RequestCharge(BikeRecord* bike)
{
    if (bike->chargeGlow != nullptr)
        reinterpret_cast<ChargeGlow*>(bike->chargeGlow)->chargeRequest = 1;
}

void UpdateChargeGlow(WorldObject* object, WorldObject*)
{
    auto* g = reinterpret_cast<ChargeGlow*>(object);
    BikeRecord* owner = g->owner;
    // A computer rider's glow sits low and ahead; a player's higher, in view.
    const bool computer = owner->raceState != kRaceStateHuman;
    // A is the rise along the bike's up and b is the reach along its forward.
    const float a = computer ? 10.0f : 50.0f, b = computer ? 30.0f : 10.0f;
    for (int i = 0; i < 3; ++i)
        object->position[i] = owner->frontPoint[i] + owner->up[i] * a + owner->forward[i] * b;
    for (int32_t t = 0; t < g_FrameTicks; ++t)
        ChargeTick(g);
    Hum(g);
    // The request is cleared every frame, so holding the control needs RequestCharge on every
    // frame.
    g->chargeRequest = 0;
    ComputeObjectViewMask(object);
    // An unseen glow keeps its old matrix, since the draw is not asked for it.
    if (object->viewMask == 0)
        return;
    Mtx basis, size;
    // The basis faces back along the bike, scaled per axis by the glow's current shape.
    AlignBasis(&basis, -owner->forward[0], -owner->forward[1], -owner->forward[2], owner->up[0], owner->up[1],
               owner->up[2]);
    MakeScale(&size, g->scale[0], g->scale[1], g->scale[2]);
    MatMul(&basis, &size, &g->glowMatrix);
}

void DrawChargeGlow(ViewCamera* camera, WorldObject* object, uint32_t parity)
{
    auto* g = reinterpret_cast<ChargeGlow*>(object);
    // The counter is 0 before the first charge and again after each discharge ends, so nothing is
    // drawn then.
    if (g->counter == 0) {
        EmptyDeferredList(object);
        return;
    }
    auto* dl = reinterpret_cast<GbiCommand*>(g_FramePoolPtr);
    object->deferredList = console::ToConsole(dl);
    float offset[3];
    Sub3(object->position, camera->eye, offset);
    // With no matrix slot left, the list holds only its End.
    if (uint32_t slot = NextWeaponMatrix(g->glowMatrix, offset, parity)) {
        *dl++ = dl::Matrix(slot, kMtxLoad);
        *dl++ = dl::Call(WeaponGlowSetupList());
        *dl++ = WeaponTexture(WeaponArtAddress(kArtGlow));
        *dl++ = dl::SetPrimColor(kLevelColours[std::clamp(g->level, 0, 4)]);
        *dl++ = dl::Call(GlowQuad());
        *dl++ = dl::RenderPreset(kPresetPremultiply, 0);
        *dl++ = dl::RenderPreset(kPresetPrimColour, 0);
    }
    *dl++ = dl::End();
    // The pool pointer moves past the End so that the next object's list follows this one.
    g_FramePoolPtr = reinterpret_cast<uint8_t*>(dl);
}
