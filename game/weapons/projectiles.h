// The projectiles the mounted bodies release: mortar shells, the missiles of
// the salvo pod, homing rack and rear pod, and the track missile. Each lives
// in the special-object pool with its kind taken from the firing bike's held
// weapon at the moment of the launch.
#pragma once

#include <cstdint>

struct BikeRecord;
struct SpecialObject;
struct ViewCamera;

// A shell from the muzzle along `direction`; nothing when the pool is full.
void SpawnMortarShell(BikeRecord* bike, const float position[3], const float direction[3]);
void UpdateMortarShell(SpecialObject* object, SpecialObject* previous);
void DrawMortarShell(ViewCamera* camera, SpecialObject* object, uint32_t parity);

// The forward fan of a salvo pod of `variant` 4, 5 or 6, from points[0..5].
void FireMissileSalvo(BikeRecord* bike, const float (*points)[3], int32_t variant);
// n missiles backwards from points[0..n-1], weaving on the track.
void FireRearSalvo(BikeRecord* bike, const float (*points)[3], int32_t n);
// One missile along the bike's forward direction; roll is the rear
// missiles' weave phase (4096 a turn); only a first missile carries the
// launch sound and the travel loop. Null when the pool is full.
SpecialObject* SpawnSalvoMissile(BikeRecord* bike, const float point[3], int32_t unused, int32_t roll,
                                 int32_t first);
void UpdateSalvoMissile(SpecialObject* object, SpecialObject* previous);
void DrawSalvoMissile(ViewCamera* camera, SpecialObject* object, uint32_t parity);

// The missile that runs along the track to the best-placed human rider.
SpecialObject* SpawnTrackMissileObject(BikeRecord* bike, const float position[3]);
void UpdateTrackMissileObject(SpecialObject* object, SpecialObject* previous);
void DrawTrackMissileObject(ViewCamera* camera, SpecialObject* object, uint32_t parity);

// The magnetic mine dropped from both barrels of the launcher: it falls onto
// the track, unfolds its halves to the two track edges, holds a field across
// the track that marks every bike driving through it, then folds away.
// Nothing when the pool is full.
SpecialObject* SpawnProjectile29(BikeRecord* bike, const float point1[3], const float point2[3]);
void UpdateMineProjectile(SpecialObject* object, SpecialObject* previous);
void DrawMineProjectile(ViewCamera* camera, SpecialObject* object, uint32_t parity);
