// Bike restart states: a snapshot from which a bike is put back into a
// consistent state (wheel points, body points, axes and every velocity
// rebuilt from one position, heading, up vector and velocity). They exist in
// races with the hover cheat, set up with the race.
#pragma once

#include <cstdint>

#include "race/collision.h"
#include "race/track_tracker.h"

struct BikeRecord;
struct OSContPad;
struct RiderControlMap;

struct BikeRestartState {
    float position[3];
    float forward[3];
    float up[3];
    float upCopy[3];
    float velocity[3];
    float velocityCopy[3];
    float laneGravity[3];  // gravity of the tracker's current lane
    float gravity[3];      // gravity in use
    TrackTracker tracker;
    CollisionHit ground;  // the ground ray's result
    float groundGap[3];   // from the body to where the ray ended
    int32_t groundDone;
};

extern BikeRestartState* g_BikeRestartStates;  // 8, by the bike's player index

// Allocates the states and fills one per bike.
void InitBikeRestartStates();
// The bike's state, or null when there is none.
BikeRestartState* RestartStateOf(const BikeRecord* bike);
// Refills the bike's state from the bike and re-places the bike.
void SnapBikeToTrack(BikeRecord* bike);
// Re-places the bike from the state.
void RestoreBikeRestartState(const BikeRestartState* state, BikeRecord* bike);
// mode non-zero: velocity × factor; mode 0: velocity -= factor × unit velocity.
void ScaleBikeRestartVelocity(BikeRecord* bike, float factor, int32_t mode);
// Puts a bike back at the first marked section after its last marker (or,
// with none, after its tracker's section or the section nearest it); false
// when the track gives it no section to go back to.
bool RespawnAtMarker(BikeRecord* bike);
// The hover ride of a human bike under the restart cheat, in place of the
// rider update's motion.
void RiderAltUpdate(const OSContPad* pad, int32_t bike, int32_t player, uint16_t previousButtons,
                    const RiderControlMap* map, int32_t renderTick);
