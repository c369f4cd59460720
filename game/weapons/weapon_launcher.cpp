/*
 * Creates each bike's weapon launcher, the world object that idles at the bike and becomes the
 * weapon it collects. Each update it pins the launcher to the bike's back point, counts down the
 * active hold and the cloak, and turns a pending request into a fly-in body by installing that
 * type's body. MoveProjectile then places a body once per tick according to its state. The request
 * is a one-shot field on the bike: -1 means none, and it is reset to -1 as soon as it is read.
 */
#include "weapons/weapon_launcher.h"

#include "common/sine_table.h"
#include "common/vector_math.h"
#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "present/frame/game_frame.h"
#include "present/lighting/object_lights.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_thread.h"
#include "race/world_objects.h"
#include "render/gbi_builders.h"
#include "sound/positional_sounds.h"
#include "weapons/weapon_bodies.h"
#include "weapons/weapon_types.h"

namespace {

constexpr int32_t kSoundCloakEnds = 70;

}  // namespace

WeaponLauncher* CreateWeaponLauncher(BikeRecord* bike)
{
    auto* launcher = reinterpret_cast<WeaponLauncher*>(AllocWorldObject(sizeof(WeaponLauncher)));
    if (launcher == nullptr)
        return nullptr;
    ResetObjectLights(&launcher->lights);
    // A new launcher starts idle with no type, up along +y and the idle update and draw, so it
    // draws nothing until a request installs a body.
    launcher->header.flags = kObjectDeferredList | kObjectByViewMask;
    launcher->header.update = UpdateWeaponLauncher;
    launcher->header.draw = IdleLauncherDraw;
    Set3(launcher->header.position, 0, 0, 0);
    Set3(launcher->launchOffset, 0, 0, 0);
    Set3(launcher->up, 0, 1, 0);
    Set3(launcher->hover, 0, 0, 0);
    launcher->state = kBodyIdle;
    launcher->type = kWeaponNone;
    launcher->counter = 0;
    launcher->cloakCountdown = 0;
    launcher->dropHeld = 0;
    launcher->flightSpeed = 0;
    launcher->owner = bike;
    return launcher;
}

void RequestWeapon(BikeRecord* bike, int32_t type)
{
    bike->weaponRequest = type;
}

void ClearHeldWeapon(BikeRecord* bike)
{
    bike->lastWeapon = bike->heldWeapon;
    bike->heldWeapon = kWeaponNone;
}

void StepCloakCountdown(WeaponLauncher* launcher)
{
    if (launcher->cloakCountdown == 0)
        return;
    BikeRecord* owner = launcher->owner;
    launcher->cloakCountdown -= g_FrameTicks;
    if (launcher->cloakCountdown < 0)
        launcher->cloakCountdown = 0;
    // The sound plays only on the first tick under 64, because afterwards fadeLevel is at most 63
    // * 4 = 252 and never 255 again. For example, a countdown of 70 with 10 ticks gives 60 and a
    // fade level of 240.
    if (launcher->cloakCountdown < 64 && owner->raceState != kRaceStateKnockedOut) {
        if (owner->fadeLevel == 255)
            PlayBikeSound(owner, kSoundCloakEnds);
        owner->fadeLevel = launcher->cloakCountdown * 4;
    }
}

void UpdateWeaponLauncher(WorldObject* object, WorldObject*)
{
    auto* launcher = reinterpret_cast<WeaponLauncher*>(object);
    BikeRecord* owner = launcher->owner;
    Copy3(owner->backPoint, object->position);
    if (owner->weaponActiveHold > 0) {
        owner->weaponActiveHold -= g_FrameTicks;
        if (owner->weaponActiveHold < 0)
            owner->weaponActiveHold = 0;
    }
    StepCloakCountdown(launcher);
    if (owner->weaponRequest == -1)
        return;
    // The request is cleared before it is checked, so a rejected type is consumed once and not
    // retried every tick.
    int32_t request = owner->weaponRequest;
    owner->weaponRequest = -1;
    // mended: a request that names no body (16, or outside the table) used to
    // leave the launcher in its fly-in state, and the pickups only serve an
    // idle launcher, so the bike could never collect again; it is dropped.
    if (!IsWeaponType(request) || request == DecoyActive)
        return;
    launcher->type = static_cast<uint32_t>(request);
    launcher->state = kBodyFlyIn;
    // The launch offset is 128 along the bike's up minus 512 along its forward, which puts it
    // above and behind the bike.
    for (int i = 0; i < 3; ++i)
        launcher->launchOffset[i] = owner->up[i] * 128.0f - owner->forward[i] * 512.0f;
    launcher->counter = 0;
    Copy3(owner->frontPoint, object->position);
    InstallWeaponBody(launcher, request);
    DebugPrintf("weapon: rider %d takes type %d\n", static_cast<int>(owner - g_Bikes),
                static_cast<int>(request));
}

// Writes one End command into the frame pool and moves the pool on by one command, so the object
// gets a valid but empty deferred list.
void EmptyDeferredList(WorldObject* object)
{
    auto* list = reinterpret_cast<GbiCommand*>(g_FramePoolPtr);
    object->deferredList = console::ToConsole(list);
    *list = dl::End();
    g_FramePoolPtr += sizeof(GbiCommand);
}

void IdleLauncherDraw(ViewCamera*, WorldObject* object, uint32_t)
{
    EmptyDeferredList(object);
}

void MoveProjectile(WeaponLauncher* launcher)
{
    BikeRecord* owner = launcher->owner;
    float* position = launcher->header.position;
    // f grows linearly with counter, so the forward * 512 * f term cancels the offset's -512 at
    // counter 32768. The offset is recomputed each tick so the arc follows the bike as it turns.
    if (launcher->state == kBodyFlyIn) {
        float c = CosS(static_cast<uint16_t>(launcher->counter & 0xFFFF));
        float f = launcher->counter / 32768.0f;
        for (int i = 0; i < 3; ++i) {
            launcher->launchOffset[i] = owner->up[i] * 128.0f - owner->forward[i] * 512.0f;
            position[i] = launcher->launchOffset[i] + owner->up[i] * 128.0f * c / 32768.0f +
                          owner->forward[i] * 512.0f * f + launcher->hover[i] + owner->backPointPrev[i];
        }
        Copy3(owner->forward, launcher->forward);
    } else if (launcher->state == kBodyThrown || launcher->state == kBodyDropped) {
        for (int i = 0; i < 3; ++i)
            position[i] +=
                (launcher->flightDirection[i] * launcher->flightSpeed + launcher->hover[i]) * g_FrameTicks;
        float turned[3];
        TransformPoint(&launcher->spinMatrix, launcher->up, turned);
        Copy3(turned, launcher->up);
        TransformPoint(&launcher->spinMatrix, launcher->forward, turned);
        Copy3(turned, launcher->forward);
    } else {
        for (int i = 0; i < 3; ++i)
            position[i] = launcher->hover[i] + owner->backPointPrev[i];
        Copy3(owner->forward, launcher->forward);
    }
}
