/*
 * Runs each bike's shield object once per tick. UpdateBikeShield keeps it at the bike's back
 * point, counts down the handler hold, steps the state machine and clears the pending-hit flag.
 * BikeHitHandler turns a pending hit from ApplyBikeHitImpulse, a pad contact or damaging ground
 * into a hit vector, a mode and a result. StepState uses that result to restart the shimmer, grow
 * and fade it back to idle, or run the bubble while bikeState is 6. Sounds drives the scrape and
 * recharge loops from the state and mode that result.
 */
#include "weapons/bike_shield.h"

#include <algorithm>
#include <cmath>

#include "common/float_matrix.h"
#include "common/interpolation.h"
#include "common/random.h"
#include "common/vector_math.h"
#include "frontend/game_data.h"
#include "frontend/rumble.h"
#include "race/bike_record.h"
#include "race/bike_types.h"
#include "race/collision.h"
#include "race/race_thread.h"
#include "race/world_objects.h"
#include "sound/positional_sounds.h"
#include "sound/sound_calls.h"
#include "weapons/bike_hits.h"
#include "weapons/bike_markers.h"
#include "weapons/weapon_art.h"
#include "weapons/weapon_launcher.h"
#include "weapons/weapon_resources.h"

namespace {

constexpr uint32_t kShieldPad = 1u << 2;
constexpr uint32_t kEnergyPad = 1u << 3;
constexpr uint32_t kContactBits = 0x7FFE;  // bits 1 to 14
constexpr int32_t kChallenge = 2;
constexpr int32_t kHandlerHold = 60;
// The size a shimmer restarts at. At 8 per tick it reaches 512 after 7 ticks, which ends a contact
// or ground state; fading then ends at 576 and the last fade at 640, 8 ticks each.
constexpr int16_t kHitSize = 456;
// Counted down only in the invulnerable state, which follows the 16 opening ticks (fade 0 to 4096
// at 256 a tick).
constexpr int16_t kBubbleTicks = 948;
constexpr int32_t kSoundScrape = 31;
constexpr int32_t kSoundRecharge = 76;
constexpr int kShieldTextureSlot = 14;
constexpr uint32_t kShieldTexture = 0x10023;
// The bubble's lookup, its first and its second scrolling texture.
constexpr int kBubbleTextureSlots[3] = {15, 17, 16};

constexpr uint32_t kActionDamagingGround = 4;
constexpr int32_t kRiderStartRecordLength = 24;

bool DamagingGround(int32_t type)
{
    return type == kSurfaceRough || type == 14;
}

// Damaging ground under a contact: a silent hit against the contact's
// normal (the way its push-out points); 2, the handler's result for it.
int32_t HurtByGround(BikeRecord* b, BikeShield* e, const CollisionHit& hit, float damage)
{
    // The vector points into the ground, against the push-out. The negative strength makes
    // ApplyBikeHitImpulse skip rumble, voice and hit flag, then turn it back into a positive
    // energy cost.
    for (int i = 0; i < 3; ++i)
        e->hitVector[i] = -hit.push[i];
    SafeNormalise3(&e->hitVector[0], &e->hitVector[1], &e->hitVector[2]);
    ApplyBikeHitImpulse(b, e->hitVector, -damage);
    // ApplyBikeHitImpulse set the flag, and clearing it keeps this ground hit from also being
    // taken as a pending hit.
    b->pendingHitFlag = 0;
    b->actionFlags |= kActionDamagingGround;
    return 2;
}

// Adds 4 per handler call, capped at 100: 98 becomes 100. Only bikes whose index is below the
// player count rumble.
void Recharge(BikeRecord* b, BikeShield* e, float* energy)
{
    Copy3(b->up, e->hitVector);
    *energy = std::fmin(*energy + 4.0f, 100.0f);
    b->pendingHitFlag = 1;
    if (b->playerIndex < g_NumPlayers)
        RumbleSet(b, 2, 2);
}

// A new handler event starts the shimmer over.
void Restart(BikeShield* e, int32_t result, uint8_t alpha)
{
    // Fade is set to 4096 and size to 456, so a fresh event shows at full strength and runs the
    // whole fade again.
    e->shieldAlpha = alpha;
    e->size = kHitSize;
    e->spin = 0;
    e->state = static_cast<int16_t>(result);
    e->fade = 4096;
}

// The bubble's textures come from the shared resource slots, and its alpha and fade start at 0 so
// it fades in.
void StartBubble(BikeShield* e)
{
    Copy3(e->bike->side, e->hitVector);
    e->size = 0;
    e->spin = 0;
    e->state = kShieldBubbleOpening;
    e->invulnerableTicks = kBubbleTicks;
    for (int i = 0; i < 3; ++i)
        e->bubbleTextures[i] = g_ResourceSlots[kBubbleTextureSlots[i]];
    e->bubbleAlpha = 0;
    e->shieldAlpha = 0;
    e->fade = 0;
    e->mode = kShieldHit;
}

void EndShimmer(BikeShield* e)
{
    e->state = kShieldIdle;
    e->shieldAlpha = 0;
    e->mode = kShieldHit;
}

void StepState(BikeShield* e, int32_t ticks)
{
    BikeRecord* b = e->bike;
    const bool invulnerable = b->bikeState == kBikeInvulnerable;
    switch (e->state) {
    case kShieldIdle:
        // Invulnerability is checked before the handler, so an idle shield never takes a hit while
        // the bubble starts.
        if (invulnerable) {
            StartBubble(e);
        } else if (int32_t r = BikeHitHandler(b, e); r != 0) {
            Restart(e, r, 128);
        }
        break;
    case kShieldContact:
    case kShieldGround:
        e->shieldAlpha = 128;
        if (invulnerable) {
            e->state = kShieldIdle;
            e->mode = kShieldHit;
            break;
        }
        e->spin = static_cast<uint16_t>(Random(16383));
        // Any hit or recharge holds size at 456, so a pad or ground under the wheels keeps the
        // shimmer up; only a tick with none lets it grow.
        if (BikeHitHandler(b, e) != 0) {
            e->size = kHitSize;
            b->pendingHitFlag = 0;
        } else {
            e->size = static_cast<int16_t>(e->size + 8 * ticks);
            if (e->size >= 512)
                e->state = e->state == kShieldContact ? kShieldFading : kShieldIdle;
        }
        break;
    case kShieldFading:
    case kShieldLastFade: {
        // mended: a fading shimmer let invulnerability that began within its
        // last ticks be switched off at its end; the bubble now takes over.
        if (invulnerable) {
            EndShimmer(e);
            break;
        }
        const bool last = e->state == kShieldLastFade;
        if (int32_t r = BikeHitHandler(b, e); r != 0) {
            Restart(e, r, last ? 255 : 128);
            break;
        }
        // Traced at one tick a frame from a restart at 4096, fading takes 8 ticks at 384 down to
        // 1024, then the last fade 8 ticks at 128 down to 0.
        e->shieldAlpha = static_cast<uint8_t>(std::clamp(Lerp4096(0, 128, e->fade), 0, 255));
        e->fade = static_cast<int16_t>(e->fade - (last ? 128 : 384) * ticks);
        e->size = static_cast<int16_t>(e->size + 8 * ticks);
        e->spin = static_cast<uint16_t>(Random(16383));
        if (!last && e->size >= 576) {
            e->state = kShieldLastFade;
        } else if (last && e->size >= 640) {
            EndShimmer(e);
            // Ending the last fade clears bikeState and the bubble count, so energy can be lost
            // again.
            b->bikeState = 0;
            e->invulnerableTicks = 0;
        }
        break;
    }
    case kShieldBubbleOpening:
    case kShieldInvulnerable:
        for (int i = 0; i < 3; ++i)
            e->hitVector[i] = -b->side[i];
        e->size = static_cast<int16_t>(e->size + ticks);
        e->spin = static_cast<uint16_t>(e->spin - 2 * ticks);
        if (e->state == kShieldBubbleOpening) {
            e->fade = static_cast<int16_t>(std::min(e->fade + 256 * ticks, 4096));
            if (e->fade >= 4096)
                e->state = kShieldInvulnerable;
        } else {
            e->invulnerableTicks = static_cast<int16_t>(e->invulnerableTicks - ticks);
            if (e->invulnerableTicks < 1)
                e->state = kShieldBubbleClosing;
        }
        e->bubbleAlpha = static_cast<uint8_t>(std::clamp(Lerp4096(0, 128, e->fade), 0, 255));
        break;
    case kShieldBubbleClosing:
        // At 128 per tick the bubble closes from 4096 in 32 ticks.
        e->fade = static_cast<int16_t>(e->fade - 128 * ticks);
        if (e->fade < 1) {
            e->fade = 0;
            e->state = kShieldIdle;
            // Invulnerability ends only here or at the end of a last fade.
            b->bikeState = 0;
            e->mode = kShieldHit;
            e->invulnerableTicks = 0;
        }
        e->bubbleAlpha = static_cast<uint8_t>(std::clamp(Lerp4096(0, 128, e->fade), 0, 255));
        break;
    default:
        break;
    }
}

void Sounds(BikeShield* e)
{
    BikeRecord* b = e->bike;
    // mended: the sounds are not kept to bikes whose control word is non-zero:
    // that word reads 0 for a human, so "for a bike with a view ... whose
    // control word is non-zero" would leave every player's own shield silent,
    // and only the players' bikes have views in a race.
    const bool heard = b->camera != nullptr && b->raceState < 2;
    const auto ticks = static_cast<float>(g_FrameTicks);
    if (heard && (e->state == kShieldGround || (e->state == kShieldContact && e->mode == kShieldHit))) {
        // Each tick the pitch moves 8% of the way to 0.85. The wobble of at most 1/48 is offset by
        // player index, so two players' scrapes are not in step.
        e->scrapePitch = e->scrapePitch * (1.0f - 0.08f * ticks) + 0.08f * ticks * 0.85f;
        const float wobble = SinF(static_cast<float>(g_FrameCounter + b->playerIndex) / 12.0f) / 48.0f;
        UpdateBikeLoopSound(b, kSoundScrape, e->scrapePitch + wobble, 55000, &e->scrapeSound);
    } else {
        e->scrapePitch = 1.0f;
        if (e->scrapeSound != 0) {
            SoundStop(e->scrapeSound);
            e->scrapeSound = 0;
        }
    }
    if (heard && e->state == kShieldContact && e->mode != kShieldHit) {
        // While a pad recharges the loop stays at full volume and its pitch climbs 0.025 per tick
        // up to 1.8.
        e->rechargeVolume = 65536;
        e->rechargePitch = std::fmin(e->rechargePitch + 0.025f * ticks, 1.8f);
    } else {
        // Once out of contact the loop falls by 4096 per update, silent after 16. The pitch then
        // resets to 0.75 for the next recharge.
        e->rechargeVolume = std::max(0, e->rechargeVolume - 4096);
        if (e->rechargeVolume == 0)
            e->rechargePitch = 0.75f;
    }
    if (e->rechargeVolume > 0) {
        UpdateBikeLoopSound(b, kSoundRecharge, e->rechargePitch, e->rechargeVolume, &e->rechargeSound);
    } else if (e->rechargeSound != 0) {
        SoundStop(e->rechargeSound);
        e->rechargeSound = 0;
    }
}

}  // namespace

int32_t BikeHitHandler(BikeRecord* b, BikeShield* e)
{
    // The contact type bits of both wheels are merged, so a pad under either wheel counts.
    const uint32_t flags = (b->frontHit.typeMask | b->backHit.typeMask) & kContactBits;
    if (b->pendingHitFlag == 0 && flags == 0)
        return 0;
    int32_t result = 0;
    if (b->pendingHitFlag == 0) {
        // In challenge mode pads never recharge, so their contacts fall through to the ground
        // check.
        const bool recharging = g_GameMode != kChallenge;
        if ((flags & kShieldPad) != 0 && b->energy < 100.0f && recharging) {
            e->mode = kShieldRecharge;
            Recharge(b, e, &b->energy);
            result = 1;
        }
        if ((flags & kEnergyPad) != 0 && b->chargeEnergy < 100.0f && recharging) {
            // When the shield pad already recharged in this call, the mode becomes both.
            e->mode = e->mode == kShieldRecharge && result != 0 ? kBothRecharge : kEnergyRecharge;
            Recharge(b, e, &b->chargeEnergy);
            result = 1;
        }
        if (result == 0) {
            // With no difficulty parameters, damaging ground costs nothing but still shows the
            // scrape.
            const float damage = g_DifficultyParams != nullptr ? g_DifficultyParams->groundDamage : 0.0f;
            if (DamagingGround(b->frontHit.topType)) {
                result = HurtByGround(b, e, b->frontHit, damage);
            } else if ((flags & (kShieldPad | kEnergyPad)) == 0 && DamagingGround(b->backHit.topType)) {
                // mended: any other contact (a boost strip, say) hurt as
                // damaging ground through the second contact; only damaging
                // ground under the second contact does now.
                result = HurtByGround(b, e, b->backHit, damage);
            }
        }
        if (result == 0)
            return 0;
    } else {
        Copy3(b->pendingHit, e->hitVector);
        b->pendingHitFlag = 0;
        RumbleSet(b, 32, 0);
        e->mode = kShieldHit;
        result = 1;
    }
    SafeNormalise3(&e->hitVector[0], &e->hitVector[1], &e->hitVector[2]);
    // UpdateBikeShield counts this hold down one per update, from 60.
    b->hitHandlerHold = kHandlerHold;
    return result;
}

int32_t CreateBikeStatusEffect(BikeRecord* bike)
{
    // DamageFactorOf wraps the model index onto the 13-row table, and a negative index reads row
    // 0.
    bike->damageFactor = DamageFactorOf(bike->modelIndex);
    bike->bikeState = 0;
    auto* e = reinterpret_cast<BikeShield*>(AllocWorldObject(sizeof(BikeShield)));
    // The record length is returned even when no object could be made, so the caller's walk of
    // start records goes on.
    if (e == nullptr)
        return kRiderStartRecordLength;
    e->header.flags = kObjectDeferredList | kObjectByViewMask;
    e->header.update = UpdateBikeShield;
    e->header.draw = DrawBikeShield;
    // The shield texture is loaded once and shared by every bike's shield.
    if (g_ResourceSlots[kShieldTextureSlot] == nullptr)
        g_ResourceSlots[kShieldTextureSlot] = WeaponImageResource(kShieldTexture, kArtShield);
    Copy3(bike->backPoint, e->header.position);
    for (auto& offset : e->drawOffsets)
        Set3(offset, 0, 0, 200.0f);
    Set3(e->hitVector, 0, 1, 0);
    e->bike = bike;
    e->bubbleAlpha = 0;
    e->tint[0] = e->tint[1] = e->tint[2] = 255;
    e->shieldAlpha = 0;
    e->scrapeSound = e->rechargeSound = 0;
    e->scrapePitch = e->rechargePitch = 1.0f;
    e->rechargeVolume = 0;
    e->spin = 0;
    e->size = 0;
    e->state = kShieldIdle;
    e->invulnerableTicks = 0;
    e->fade = 0;
    e->mode = kShieldHit;
    return kRiderStartRecordLength;
}

void UpdateBikeShield(WorldObject* object, WorldObject*)
{
    auto* e = reinterpret_cast<BikeShield*>(object);
    BikeRecord* b = e->bike;
    Copy3(b->backPoint, object->position);
    if (b->hitHandlerHold > 0)
        --b->hitHandlerHold;
    StepState(e, g_FrameTicks);
    // A pending hit is consumed by this tick's step. One that arrives while the bubble runs is
    // dropped, because those states never call the handler.
    b->pendingHitFlag = 0;
    // The view mask is recomputed only while the shield shows something.
    if (e->state != kShieldIdle)
        ComputeObjectViewMask(object);
    Sounds(e);
}
