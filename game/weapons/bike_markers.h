// The objects a bike carries for the weapons: its ground shadow (the marker)
// and its status effect (the shield, bike_shield.h).
#pragma once

#include <cstdint>

struct BikeRecord;
struct ViewCamera;
struct WorldObject;

struct BikeShadow;

// Created at race start; the marker is kept in the bike.
WorldObject* CreateBikeMarker(BikeRecord* bike);
// 24, the length of the rider start record whose creator calls it, whether
// or not the effect was made.
int32_t CreateBikeStatusEffect(BikeRecord* bike);

// The bike's shadow kind: 0 none, -1..-3 a shadow shape, else a display list.
int32_t BikeShadowKind(const BikeRecord* bike);

void UpdateBikeShadow(WorldObject* object, WorldObject* previous);
void DrawBikeShadow(ViewCamera* camera, WorldObject* object, uint32_t parity);
