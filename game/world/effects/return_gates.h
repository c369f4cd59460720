// The return gates: a pair of arches a rider lays with the gate weapon. The
// first stands where the rider fires, the second where the rider fires again
// (or where the rider is 300 ticks later); for 1800 ticks a human rider who
// drives through the second is sent back through the first with its speed
// kept and its lights, track place and laps as they were there.
#pragma once

#include <cstdint>

struct BikeRecord;
struct SpecialObject;
struct ViewCamera;

inline constexpr uint16_t kFirstGateKind = 15;
inline constexpr uint16_t kSecondGateKind = 16;
inline constexpr int32_t kGateArmTicks = 300;
inline constexpr int32_t kGateOpenTicks = 1800;

// Creates both gates and marks the bike's gate word -1 (the first gate waits
// while it stays so); the gate sound's handle, or 0 when the pool cannot give
// both objects (then neither is taken).
uint32_t CreateRiderSnapshotPair(BikeRecord* bike);
// Update and draw of both gates.
void UpdateRiderSnapshotPair(SpecialObject* gate, SpecialObject* previous);
void DrawRiderSnapshotPair(ViewCamera* camera, SpecialObject* gate, uint32_t parity);
