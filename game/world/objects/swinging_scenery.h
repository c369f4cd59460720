// Swinging scenery and rotor pieces placed by the track object stream.
#pragma once

#include <cstdint>

struct TrackObjectRecord;
struct WorldObject;

inline constexpr uint32_t kSwingRecordLength = 40;

// Creator of stream record type 24 -> 40.
uint32_t CreateSwingObject(TrackObjectRecord* record);
uint32_t CreateRotorObject(TrackObjectRecord* record);

// The board's angle in degrees at a swing phase (65536 = one period).
float SwingAngle(uint16_t phase);
void UpdateSwingMotion(WorldObject* object, WorldObject* previous);
