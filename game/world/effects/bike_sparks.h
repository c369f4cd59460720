// The sparks a bike throws where a wheel scrapes a sparking surface: a ring
// of ten short-lived sprites per bike.
#pragma once

#include <cstdint>

#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/world_objects.h"
#include "world/objects/bike_lights.h"

inline constexpr int kBikeSparks = 10;
inline constexpr int kSparkLife = 10;              // ticks
inline constexpr uint32_t kSparkContact = 0x4000;  // surface type 14 in a contact's type mask

struct BikeSparks {
    WorldObject head;
    BikeRecord* bike;
    float contactRadius;
    float position[kBikeSparks][3];
    float velocity[kBikeSparks][3];
    uint16_t timer[kBikeSparks];  // ticks left, 0 = free
    int16_t newest;
    uint16_t emitting;  // a spark was emitted in the previous frame
};

// The sparks' texture, read where the common bank holds it: a white-hot
// star on black, 32 x 32 16-bit colour, wrapping (the draw moves its origin
// at random so each sprite shows a different part).
inline constexpr LampTextureFormat kSparkTextureFormat = {0x0F, 32, 32, 16};
// Its console address, 0 while it is not loaded (no spark is then drawn).
extern uint32_t g_SparkTexture;
// Finds the texture in the common bank and writes the sparks' lists for it;
// false, with a debug line naming the entry, when the entry is missing, too
// short or at an odd address.
bool LoadSparkTexture();

// Created at race start for every rider; 1 even when the arena is full.
uint32_t CreateBikeSparks(BikeRecord* bike);
// 1 with the point between the sparking wheel contacts, 0 when none sparks.
uint32_t GetBikeSparkPoint(const BikeSparks* sparks, const BikeRecord* bike, float out[3]);
void UpdateBikeSparks(WorldObject* object, WorldObject* previous);
void DrawBikeSparks(ViewCamera* camera, WorldObject* object, uint32_t parity);
