#include "present/characters/rider_animation.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "frontend/game_data.h"
#include "present/characters/skeletal_animation.h"
#include "race/bike_record.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/start_sequence.h"
#include "sound/positional_sounds.h"
#include "weapons/weapon_launcher.h"

namespace {

void PlayRiderSound(BikeRecord* bike, int32_t wav)
{
    PlayBikeSound(bike, wav);
}

constexpr int32_t kCharacters = 13;
constexpr int32_t kMaxStep = 512;
constexpr uint32_t kAimingTypes = 31;
constexpr int32_t kCueSpacing = 20;
// Non-zero: the character's jump voice is 44, else 45.
constexpr uint8_t kVoiceOfCharacter[kCharacters] = {1, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0};

bool Looping(int32_t a)
{
    return a == kRiderAiming || a == kRiderRiding || a == kRiderFast || a == kRiderSlow;
}

bool Aiming(const BikeRecord& bike)
{
    const WeaponLauncher* l = bike.launcher;
    return l && l->type < kAimingTypes && l->state != 0 && l->state != 1 && l->state != 6;
}

int32_t Character(const BikeRecord& bike)
{
    const int32_t p = bike.playerIndex;
    const ProfileRecord* profile = p >= 0 && p < kRacerSlots ? g_RacerProfiles[p] : nullptr;
    const int32_t choice = profile ? profile->bikeChoice % kCharacters : 0;
    return choice < 0 ? choice + kCharacters : choice;
}

// The beat of a looping animation: at its end and at its half, either way.
bool CrossesBeat(int32_t t, int32_t s, int32_t length)
{
    const int32_t half = length / 2;
    const int64_t next = int64_t{t} + s;
    return next >= length || (next >= half && t < half) || next < 0 || (next < half && t >= half);
}

}  // namespace

void (*g_RiderSound)(BikeRecord* bike, int32_t wav) = PlayRiderSound;

int32_t RiderAnimationStep(const BikeRecord& bike, int32_t anim)
{
    float factor;
    switch (anim) {
    case kRiderAiming:
        factor = bike.contactCounter >= kRiderGroundContact ? 3.0f : 0.0f;
        break;
    case kRiderRiding:
        factor = 6.0f;
        break;
    case kRiderJump:
        factor = 4.0f;
        break;
    case kRiderLanding:
        factor = 1.5f;
        break;
    case kRiderFast:
        factor = 3.0f;
        break;
    case kRiderSlow:
        factor = 16.0f;
        break;
    default:
        return 128 / 2;
    }
    float step = std::trunc(bike.forwardSpeed * factor);
    // A speed that is not a number steps nothing.
    if (!(step == step))
        step = 0.0f;
    step = step > kMaxStep ? kMaxStep : (step < -kMaxStep ? -kMaxStep : step);
    return static_cast<int32_t>(step) / 2;
}

void SelectRiderAnimation(BikeRecord* bike)
{
    int32_t a = bike->riderAnimation;
    int32_t t = bike->riderAnimationTime;
    const int32_t length = static_cast<int32_t>(GetAnimationLength(static_cast<uint32_t>(a)) * 256);
    const int32_t s = RiderAnimationStep(*bike, a);
    // mended: without a length (no bank, an empty record) every tick crossed
    // the end and beat; such a loop has no beats.
    if (Looping(a) && length > 0 && CrossesBeat(t, s, length))
        g_RiderSound(bike, kRiderBeatSound);
    t += s;
    bool finished = t >= length || t < 0 || std::abs(s) < 16;
    const bool aiming = Aiming(*bike);
    if (!aiming && a == kRiderAiming)
        finished = true;

    auto set = [&](int32_t x) {
        if (a != x)
            t = 0;
        a = x;
    };
    auto reset = [&](int32_t x) {
        a = x;
        t = 0;
    };
    const float speed = std::fabs(bike->forwardSpeed);
    if (g_StartSequenceState != 0) {
        set(kRiderWaiting);
    } else if (bike->boostLevel > 0.1f) {
        // reading: the override value is the boost level, which no other
        // rule writes; a boosting rider takes the fast animation.
        set(kRiderFast);
    } else if (aiming) {
        set(kRiderAiming);
    } else if (bike->contactCounter >= kRiderGroundContact) {
        if (speed < 0.75f) {
            reset(kRiderStill);
        } else {
            const int32_t target = speed < 12.0f ? kRiderSlow : (speed < 48.0f ? kRiderRiding : kRiderFast);
            if (a == target) {
            } else if (a == kRiderAiming || a == kRiderRiding || a == kRiderJump || a == kRiderFast ||
                       a == kRiderSlow) {
                if (finished)
                    a = target;
            } else {
                reset(target);
            }
        }
    } else if (a == kRiderRiding || a == kRiderFast || a == kRiderSlow) {
        if (bike->lastCueTick < g_FrameCounter - kCueSpacing && g_PlacedStartMode == 0) {
            g_RiderSound(bike, kVoiceOfCharacter[Character(*bike)] ? kRiderJumpVoiceA : kRiderJumpVoiceB);
            bike->lastCueTick = g_FrameCounter;
        }
        reset(kRiderJump);
    } else if (a == kRiderJump) {
        if (finished)
            reset(kRiderAiming);
    } else if (a == kRiderWaiting) {
        reset(kRiderAiming);
    }

    const int32_t wrap = static_cast<int32_t>(GetAnimationLength(static_cast<uint32_t>(a)) * 256);
    // mended: an animation of length 0 divided by zero; its time stays 0.
    if (wrap == 0) {
        t = 0;
    } else {
        t %= wrap;
        if (t < 0)
            t += wrap;
    }
    bike->riderAnimation = a;
    bike->riderAnimationTime = t;
}

float RiderCameraHeight(const BikeRecord& bike)
{
    constexpr float kHeight = 100.0f;
    const auto length = static_cast<float>(GetAnimationLength(static_cast<uint32_t>(bike.riderAnimation)));
    if (length <= 0.0f)
        return kHeight;
    // The rider value the bob scales with is the bike's speed along itself;
    // a speed that is not a number bobs nothing.
    const float speed = std::fabs(bike.forwardSpeed);
    if (!(speed == speed))
        return kHeight;
    const float frame = static_cast<float>(bike.riderAnimationTime);
    return kHeight + std::sin(frame * std::numbers::pi_v<float> / length / 128.0f) * speed / 80.0f;
}
