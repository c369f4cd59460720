// Sounds heard from the race views.
#pragma once

#include <cstdint>

struct BikeRecord;

// A sample at the bike with pitch and volume (16.16).
void PlayBikeSoundEx(BikeRecord* bike, int32_t wav, float pitch, int32_t volume);
