#include "race/rider_weapon_control.h"

#include "common/random.h"
#include "console/debug_print.h"
#include "frontend/game_data.h"
#include "frontend/rumble.h"
#include "race/bike_record.h"
#include "race/challenge_mode.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/rider_dynamics.h"
#include "sound/positional_sounds.h"
#include "weapons/charge_glow.h"
#include "weapons/trail_projectile.h"
#include "weapons/weapon_launcher.h"
#include "weapons/weapon_types.h"
#include "world/effects/return_gates.h"

namespace {

constexpr int32_t kTimeTrial = 1;
constexpr int32_t kChallenge = 2;
constexpr uint32_t kCheatRandomWeapon = 128;
constexpr int32_t kSoundChargeEmpty = 32;
constexpr int32_t kChargeWarnTicks = 25;
constexpr uint32_t kActionWeapon = 2;

// The charge control: the bike's own gun charges while it has energy; an
// empty gun warns a player at most every 25 ticks.
void Charge(BikeRecord* bike)
{
    if (bike->chargeEnergy > 0.0f) {
        RequestCharge(bike);
        bike->actionFlags |= kActionWeapon;
        return;
    }
    bike->chargeEnergy = 0.0f;
    if (bike->camera != nullptr && g_FrameCounter - bike->chargeWarnTime > kChargeWarnTicks) {
        PlayBikeSound(bike, kSoundChargeEmpty);
        bike->chargeWarnTime = g_FrameCounter;
    }
}

// What a new fire press does by the held weapon; the bodies that react to
// fireLatch themselves need nothing here.
void FirePress(BikeRecord* bike)
{
    bike->fireLatch = 1;
    int32_t held = bike->heldWeapon;
    if (held != kWeaponNone)
        DebugPrintf("weapon: rider %d fires type %d at tick %d\n", static_cast<int>(bike - g_Bikes),
                    static_cast<int>(held), static_cast<int>(g_FrameCounter));
    if (held >= Mortar2 && held <= Mortar8) {
        ClearHeldWeapon(bike);
        bike->weaponFireTime = static_cast<uint32_t>(g_FrameCounter);
    } else if (held >= MissileSalvo2 && held <= RearMissile4) {
        RumbleSet(bike, 12, 0);
        // reading: the rear pods (12, 13) rumble but leave the fire time, as
        // the weapons' own table has it; the race core's summary ("4-13 ...
        // note the tick") lumps them with the forward launchers.
        if (held < RearMissile2)
            bike->weaponFireTime = static_cast<uint32_t>(g_FrameCounter);
    } else if (held == Decoy) {
        CreateRiderSnapshotPair(bike);
        bike->heldWeapon = DecoyActive;
        RumbleSet(bike, 8, 0);
    } else if (held == DecoyActive || held == BouncingMine || held == IonSideCannon || held == Flamethrower ||
               held == SmokeScreen || held == LaserCannon || held == Invisibility) {
        ClearHeldWeapon(bike);
    } else if (held == StaticPulse) {
        CreateTrailProjectile(bike);
        ClearHeldWeapon(bike);
        bike->weaponFireTime = static_cast<uint32_t>(g_FrameCounter);
    } else if (held == Invulnerability) {
        bike->bikeState = 6;
        ClearHeldWeapon(bike);
    } else if (held == Shockwave) {
        ClearHeldWeapon(bike);
        RumbleSet(bike, 8, 0);
    } else if (held == kWeaponNone) {
        bike->fireLatch = 0;
        if ((g_RaceCheatFlags & kCheatRandomWeapon) != 0 && bike->playerIndex < g_NumPlayers)
            RequestWeapon(bike, g_CheatWeapons[Random(4)]);
        // An empty-handed press in the challenge cashes in the chain of hits.
        else if (g_GameMode == kChallenge)
            ChallengeDifficulty();
    }
}

}  // namespace

void RiderWeaponControl(const OSContPad* pad, BikeRecord* bike, uint16_t previousButtons,
                        const RiderControlMap* map)
{
    // A blast's stun runs down one a tick; a static pulse's stun ends its
    // length of ticks after it began.
    if (bike->hitStun > 0)
        --bike->hitStun;
    if (bike->stunTime != 0 && g_FrameCounter - bike->stunStartTime >= bike->stunTime) {
        bike->stunTime = 0;
        DebugPrintf("weapon: rider %d stun over at tick %d\n", static_cast<int>(bike - g_Bikes),
                    static_cast<int>(g_FrameCounter));
    }
    if (bike->raceState == kRaceStateKnockedOut || bike->raceState == kRaceStateOut)
        return;
    if (g_GameMode == kTimeTrial || bike->stunTime != 0)
        return;
    if (g_PickupsEnabled == 0 && g_PlacedStartMode == 0 && g_GameMode != kChallenge)
        return;
    auto fire = static_cast<uint16_t>(map->word[kControlWeaponA]);
    auto drop = static_cast<uint16_t>(map->word[kControlWeaponB]);
    if (bike->launcher != nullptr)
        bike->launcher->dropHeld = (pad->button & drop) != 0 ? 1 : 0;
    // reading: the weapon control charges the gun on "the charge button",
    // but the rider's map of eleven controls names none beside the fire and
    // drop buttons; the fire button charges the bike's gun while no weapon is
    // held, so a press with a weapon fires it and charges nothing.
    if ((pad->button & fire) != 0 && bike->heldWeapon == kWeaponNone)
        Charge(bike);
    // A decoy that has run out asks for its second stage as a fire press.
    const bool decoyAsks = bike->heldWeapon == DecoyActive && bike->decoyMark == -2;
    if (decoyAsks || ((pad->button & fire) != 0 && (previousButtons & fire) == 0))
        FirePress(bike);
    if (bike->fireLatch == 1)
        bike->actionFlags |= kActionWeapon;
}
