// Rider dynamics: one tick of a bike from a pad, and the camera keys.
//
// A bike is two points, the front and the back wheel contact, each with its
// own velocity, held a wheelbase apart. Each tick the tracker gives gravity,
// the pad gives steering, pitch, throttle, brake and boost, the world sweeps
// push the wheels out of the ground, and traction turns the wheels' motion
// towards the wheel heading. A bike far from every camera is not updated
// every tick: its ticks pile up in pendingTicks and are integrated in one
// update when it next runs. Around the motion the update keeps the laps,
// the boost slots, the sounds and the hand-over to the snapshot logic.
#pragma once

#include <cstdint>

#include "console/os/cont_pad.h"

struct BikeRecord;
struct ViewCamera;

inline constexpr int kRiderControlWords = 11;

// The words of a rider's control map.
inline constexpr int kControlThrottle = 0;
inline constexpr int kControlSlide = 1;
inline constexpr int kControlCameraA =
    2;  // zoom in; 0x8000 in either camera word turns the keys off while paused
inline constexpr int kControlCameraB = 3;  // zoom out
inline constexpr int kControlBrake = 4;
inline constexpr int kControlBoost = 5;
inline constexpr int kControlSkip = 6;  // early-start request, skip-intro and hurry key mask
inline constexpr int kControlWeaponA = 7;
inline constexpr int kControlWeaponB = 8;
inline constexpr int kControlCameraOption = 9;
inline constexpr int kControlLookBack = 10;

// The button masks of one rider's controls.
struct RiderControlMap {
    uint32_t word[kRiderControlWords];
};

// The defaults of every map: Z, R, up, down, B, 4, A, 1, 2, L, 8.
inline constexpr RiderControlMap kDefaultRiderControls = {
    {0x2000, 0x0010, 0x0800, 0x0400, 0x4000, 0x0004, 0x8000, 0x0001, 0x0002, 0x0020, 0x0008}};

inline constexpr int kBoostSlots = 6;
inline constexpr int32_t kBoostSlotTicks = 360;

// Race cheat bits the rider update reads.
inline constexpr uint32_t kCheatKeepBoosts = 0x20;
inline constexpr uint32_t kCheatHover = 0x400;
inline constexpr uint32_t kCheatDoubleThrust = 0x800;

// One tick of one bike.
void RiderUpdate(const OSContPad* pad, int32_t bike, int32_t player, uint16_t previousButtons,
                 const RiderControlMap* map, int32_t renderTick, int32_t raceTickCount);
// The camera buttons of the bike's own camera.
void RiderCameraControl(BikeRecord* bike, const OSContPad* pad, uint16_t previousButtons,
                        const RiderControlMap* map);
// Puts a bike's motion, contacts, boosts and laps in their start state;
// after the bike is placed.
void ResetRiderMotion(BikeRecord* bike);
// Clears both wheels' contacts and their held copies: no ground under
// either wheel.
void ResetWheelContacts(BikeRecord* bike);
// While some wheel contact sparks, keeps the negated velocity of the sparks
// its wheels throw: three quarters of the wheels' velocity, and up.
void KeepSparkDirection(BikeRecord* bike);

// Puts a lost bike back on its tracker's centre line, standing on its
// wheels and facing along the track, at rest; its laps are kept.
void PutRiderBack(BikeRecord* bike);

// The speed-limited strength of a gravity of strength `strength` at `speed`.
float LimitedGravity(float strength, float speed);
// One countdown tick of the rev level with or without throttle.
float CountdownRev(float rev, bool throttle);
// Shifts the bike's boost slots up by one and counts a new boost; 0 when
// all six are taken.
int32_t RiderExtendBoost(BikeRecord* bike);
// Darkens the three vertices of a hit triangle (indices packed 5 bits each)
// of the vertex block at a console address; nothing for a compact block.
void ScorchTriangle(uint32_t packedVertices, uint32_t vertexBlock, const float point[3]);
// The voice variant (0 or 1) of a rider type.
int32_t RiderVoiceVariant(const BikeRecord* bike);
// The rider type of a bike: its profile's bike choice modulo 13.
int32_t RiderType(const BikeRecord* bike);

// The lap, lap-time and finish bookkeeping after the tracker moved.
void UpdateLapCount(BikeRecord* bike, float gravityOut[3]);
// The section that replaces `section` on the one track whose respawn must
// skip a stretch (`section` itself where the track's table ends before it).
int32_t LapWindowOverride(const BikeRecord* bike, int32_t section);

// Laps of the race; set by race set-up.
extern int32_t g_RaceLaps;
// The highest lap any bike has reached; -1 before the first.
extern int32_t g_HighestLap;

// What the rider update calls of the rest of the game, as one table so that
// a test can record the calls. The defaults are the functions of the same
// names.
struct RiderServices {
    uint32_t (*soundPlay)(int32_t wav, float pitch, int32_t volume, int32_t pan, int32_t extra);
    void (*soundStop)(uint32_t id);
    void (*playBikeSoundEx)(BikeRecord* bike, int32_t wav, float pitch, int32_t volume);
    void (*updateBikeLoopSound)(BikeRecord* bike, int32_t wav, float pitch, int32_t volume, uint32_t* id);
    void (*rumbleSet)(BikeRecord* bike, int32_t level, int32_t period);
    void (*applyBikeHitImpulse)(BikeRecord* bike, float impulse[3], float scale);
    void (*createRiderSnapshot)(BikeRecord* bike);
    void (*selectRiderAnimation)(BikeRecord* bike);
    void (*queueAnnouncer)(int32_t wav, int32_t player);
    void (*requestWeapon)(BikeRecord* bike, int32_t type);
    void (*riderAltUpdate)(const OSContPad* pad, int32_t bike, int32_t player, uint16_t previousButtons,
                           const RiderControlMap* map, int32_t renderTick);
};
extern RiderServices g_RiderServices;
