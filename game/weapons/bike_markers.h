// The objects a bike carries for the weapons: its marker and status effect.
#pragma once

struct BikeRecord;
struct WorldObject;

// Created at race start; the marker is kept in the bike.
WorldObject* CreateBikeMarker(BikeRecord* bike);
void CreateBikeStatusEffect(BikeRecord* bike);
