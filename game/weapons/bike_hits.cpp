#include "weapons/bike_hits.h"
#include "frontend/game_data.h"
#include "frontend/rumble.h"
#include "race/bike_record.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "sound/positional_sounds.h"

#include <cmath>

const float g_DamageFactorByBikeType[kDamageFactorKinds] = {
    0.952381f, 1.17647f, 0.740741f, 0.8f,      1.17647f, 0.952381f, 0.952381f,
    0.740741f, 1.17647f, 0.952381f, 0.869565f, 0.8f,     0.645161f,
};

const uint8_t g_FemaleRiderByCharacter[13] = {1, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0};

namespace {

// reading: "bit 8 of actionFlags" is the value 8, as "bit 2" of a fire press
// is 2 and "bit 4" of damaging ground is 4: the pickup's mark is written as a
// value ("bit 0x10"), and so read the marks 1, 2, 4, 8, 0x10 ... 0x80 each
// take a bit of their own, where as bit indices the ground's (16) would fall
// on the pickup's. Nothing reads the word back.
constexpr uint32_t kHitFlag = 8;
constexpr int32_t kBikeInvulnerable = 6;
constexpr uint32_t kCheatNoDamage = 256;

int32_t CharacterOf(const BikeRecord* bike)
{
    int32_t index = bike->playerIndex;
    if (index < 0 || index >= kRacerSlots || g_RacerProfiles[index] == nullptr)
        return 0;
    int32_t choice = g_RacerProfiles[index]->bikeChoice;
    return ((choice % 13) + 13) % 13;
}

}  // namespace

float DamageFactorOf(int32_t bikeKind)
{
    // mended: bike kinds run past the table's thirteen rows (the second
    // livery of each character); they share their character's row.
    if (bikeKind < 0)
        bikeKind = 0;
    return g_DamageFactorByBikeType[bikeKind % kDamageFactorKinds];
}

void ApplyBikeHitImpulse(BikeRecord* bike, float impulse[3], float strength)
{
    // mended: a non-finite impulse would spread into the bike's motion.
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(impulse[i]))
            impulse[i] = 0.0f;
    if (impulse[0] == 0.0f && impulse[1] == 0.0f && impulse[2] == 0.0f)
        impulse[0] = impulse[1] = impulse[2] = 0.05f;
    for (int i = 0; i < 3; ++i)
        bike->pendingHit[i] = impulse[i];
    if (bike->bikeState == kBikeInvulnerable)
        return;
    if (!std::isfinite(strength))
        strength = 0.0f;
    if (strength > 0.0f) {
        RumbleSet(bike, 32, 0);
        bike->actionFlags |= kHitFlag;
        bike->hitTick = g_FrameCounter;
        if (bike->raceState == kRaceStateHuman && g_FrameCounter - bike->lastVoiceTime > 20) {
            bool female = g_FemaleRiderByCharacter[CharacterOf(bike)] != 0;
            int32_t voice = strength <= 8.0f ? (female ? 42 : 43) : (female ? 40 : 41);
            PlayBikeSound(bike, voice);
            bike->lastVoiceTime = g_FrameCounter;
        }
    } else {
        strength = -strength;
    }
    if (g_PlacedStartMode != 0)
        strength *= 0.7f;
    bike->pendingHitFlag = 1;
    if ((g_RaceCheatFlags & kCheatNoDamage) == 0)
        bike->energy = std::fmax(0.0f, bike->energy - strength * bike->damageFactor);
}
