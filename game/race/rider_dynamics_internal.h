// What the rider update's files share.
#pragma once

#include <cstdint>

struct BikeRecord;
struct RiderControlMap;

inline constexpr int32_t kSoundBoost = 50;
inline constexpr int32_t kSoundShove = 29;

// True when the wheel's contact (held or new) touches anything.
bool Touching(const BikeRecord* bike, bool front);
// The factor the brake puts on the wheels' rolling drag at a speed.
float BrakeDragFactor(float speed);

// The boost press, decay, slot countdowns and boost strips of one update.
void RiderBoost(BikeRecord* bike, int32_t index, uint16_t pressed, const RiderControlMap* map, int32_t ticks);
// The impact sounds and rumble from the wheels' contact velocities.
void BikeImpactSounds(BikeRecord* bike, bool newFront, bool newBack);
// The looping skid sound from the front wheel's sideways speed.
void BikeSkidSound(BikeRecord* bike, float lateralSpeed);
// The sound-barrier level of a human player's bike and the music scale.
void RiderSoundBarrier(BikeRecord* bike, int32_t index);
// Plays the boost sound of the bike's model or rider voice.
void PlayBoostSound(BikeRecord* bike);
// The early-start request of a skip press early in the start sequence.
void EarlyStartPress(bool skipHeld);
