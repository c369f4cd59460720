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
void CreateBikeStatusEffect(BikeRecord* bike);

void UpdateBikeShadow(WorldObject* object, WorldObject* previous);
void DrawBikeShadow(ViewCamera* camera, WorldObject* object, uint32_t parity);
