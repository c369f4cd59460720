// Boosts: a press uses one of the bike's boosts for a burst of thrust that
// fades over 300 ticks; each used boost holds a slot that counts down 360
// ticks before the boost counts as spent. Boost strips on the track give the
// same burst without using a boost.
#include <algorithm>

#include "frontend/game_data.h"
#include "race/bike_handling.h"
#include "race/bike_record.h"
#include "race/race_thread.h"
#include "race/rider_dynamics.h"
#include "race/rider_dynamics_internal.h"

namespace {

constexpr float kBoostBurst = 1.2f;
constexpr float kBoostReady = 0.1f;
constexpr uint32_t kBoostStrips = 0x3000;
constexpr int32_t kSpecialBikeChoice = 10;

int32_t& BoostCount(BikeRecord* bike)
{
    return bike->counterPair[0];
}

bool SpecialBike(const BikeRecord* bike, int32_t index)
{
    if (index >= g_NumPlayers || index >= kRacerSlots || !g_RacerProfiles[index])
        return false;
    return g_RacerProfiles[index]->bikeChoice >= kSpecialBikeChoice;
}

void EndSpecialBoost(BikeRecord* bike)
{
    bike->boostLevel = 0.0f;
    for (int s = 0; s < kBoostSlots; ++s) {
        if (bike->slots[s] >= 0) {
            bike->slots[s] = -1;
            BoostCount(bike) = std::max(BoostCount(bike) - 1, 0);
        }
    }
}

// A special bike's boost lasts, and its slots do not run out, while it
// rides on plain ground (or flies).
void SpecialBoost(BikeRecord* bike)
{
    bool plainGround = bike->frontHit.topType < 1 && bike->backHit.topType < 1 && bike->stuckHold == 0;
    if (!plainGround) {
        EndSpecialBoost(bike);
        return;
    }
    for (int s = 0; s < kBoostSlots; ++s) {
        if (bike->slots[s] >= 0)
            bike->slots[s] = kBoostSlotTicks;
    }
}

void CountDownSlots(BikeRecord* bike)
{
    // mended: the slot countdowns are signed, so -1 marks an unused slot and
    // an expired one can be told from it.
    for (int s = 0; s < kBoostSlots; ++s) {
        if (bike->slots[s] <= 0)
            continue;
        if (--bike->slots[s] == 0) {
            bike->slots[s] = -1;
            BoostCount(bike) = std::max(BoostCount(bike) - 1, 0);
        }
    }
}

}  // namespace

int32_t RiderVoiceVariant(const BikeRecord* bike)
{
    static constexpr int32_t kVoice[13] = {1, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0};
    return kVoice[RiderType(bike)];
}

int32_t RiderType(const BikeRecord* bike)
{
    ptrdiff_t index = bike - g_Bikes;
    if (index < 0 || index >= kRacerSlots || !g_RacerProfiles[index])
        return 0;
    int32_t choice = g_RacerProfiles[index]->bikeChoice % 13;
    return choice < 0 ? choice + 13 : choice;
}

void PlayBoostSound(BikeRecord* bike)
{
    int32_t wav = kSoundBoost;
    if (ModelWord(bike) == 0)
        wav = RiderVoiceVariant(bike) ? 48 : 49;
    g_RiderServices.playBikeSoundEx(bike, wav, 1.0f, 0x10000);
}

int32_t RiderExtendBoost(BikeRecord* bike)
{
    if (bike->slots[kBoostSlots - 1] >= 0)
        return 0;
    for (int s = kBoostSlots - 1; s > 0; --s)
        bike->slots[s] = bike->slots[s - 1];
    bike->slots[0] = -1;
    ++BoostCount(bike);
    return 1;
}

void RiderBoost(BikeRecord* bike, int32_t index, uint16_t pressed, const RiderControlMap* map, int32_t ticks)
{
    if ((pressed & map->word[kControlBoost]) && BoostCount(bike) > 0 && bike->boostLevel < kBoostReady &&
        bike->computerDriven == 0) {
        bike->boostLevel += kBoostBurst;
        if (!(g_RaceCheatFlags & kCheatKeepBoosts)) {
            // The newest boost takes the first slot.
            for (int s = kBoostSlots - 1; s > 0; --s)
                bike->slots[s] = bike->slots[s - 1];
            bike->slots[0] = kBoostSlotTicks;
        }
        bike->actionFlags |= 1;
        PlayBoostSound(bike);
    }
    if (SpecialBike(bike, index) && bike->slots[0] >= 0)
        SpecialBoost(bike);
    else
        bike->boostLevel = std::max(bike->boostLevel - static_cast<float>(ticks) / 300.0f, 0.0f);
    if (bike->boostLevel > 0.0f && index < g_NumPlayers && bike->raceState == kRaceStateHuman &&
        g_FrameCounter % 3 == 0)
        g_RiderServices.rumbleSet(bike, 1, 2);
    CountDownSlots(bike);

    if ((bike->backHit.typeMask & kBoostStrips) && bike->boostLevel < kBoostBurst) {
        if (bike->boostLevel < 0.8f)
            PlayBoostSound(bike);
        bike->boostLevel = kBoostBurst;
    }
}
