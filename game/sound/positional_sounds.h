// Sounds at a place in the race world, heard from the players' views.
//
// The views are the listeners. For a sound at a point the listener is either
// given (a bike's own view for its own noises) or the nearest view; the
// volume falls off linearly to nothing at 28672 units, the pitch shifts with
// the closing speed (Doppler), the pan follows the direction across the
// view plus the view's place on a split screen, and a deafened listener bike
// hears less. The caller sets pitch and volume to the sound's own values and
// pan to 64 before ComputeSound3D.
//
// Looping sounds keep their sample id in a word of the caller's (0 = not
// playing) and call a keep-alive every logic tick while they should sound;
// the owner stops the sample itself when its object ends.
#pragma once

#include <cstdint>

struct BikeRecord;
struct ViewCamera;

// Sounds fade to nothing at this distance from the listener.
inline constexpr float kHearingRange = 28672.0f;

// Null listener: the nearest view. False (volume 0) when inaudible.
bool ComputeSound3D(float x, float y, float z, float vx, float vy, float vz, float* pitch, int32_t* volume,
                    int32_t* pan, int32_t* extra, const ViewCamera* listener);
// Sample id, or 0 when no listener hears it.
uint32_t PlaySound3D(float x, float y, float z, float vx, float vy, float vz, int32_t wav,
                     const ViewCamera* listener);
uint32_t PlaySound3DEx(float x, float y, float z, float vx, float vy, float vz, int32_t wav,
                       const ViewCamera* listener, float pitch, int32_t volume);

// At the bike, heard from the bike's own view (the nearest view when it has none).
bool ComputeBikeSound3D(const BikeRecord* bike, float* pitch, int32_t* volume, int32_t* pan, int32_t* extra);
uint32_t PlayBikeSound(BikeRecord* bike, int32_t wav);
void PlayBikeSoundEx(BikeRecord* bike, int32_t wav, float pitch, int32_t volume);

// Keep-alives of looping sounds: start, change, restart or stop *id.
void UpdateBikeLoopSound(BikeRecord* bike, int32_t wav, float pitch, int32_t volume, uint32_t* id);
void UpdateLoopSound3D(const float position[3], const float motion[3], int32_t wav, float pitch,
                       int32_t volume, uint32_t* id);
// With the Doppler shift softened: a quarter of the new pitch, three quarters of `pitch`.
void UpdateLoopSound3DSmoothed(const float position[3], const float motion[3], int32_t wav, float pitch,
                               int32_t volume, uint32_t* id);

// The view nearest the point within hearing range: scales *volume by its
// bike's deafness and sets *extra; no fall-off, Doppler or pan.
bool FindNearestListener(float x, float y, float z, int32_t* volume, int32_t* extra);
uint32_t PlaySoundNearestListener(int32_t wav, float x, float y, float z, int32_t volume);

// Live looping world sounds, which the world objects test before starting
// one. quirk: nothing raises it, so their limit never applies; it is kept
// for the callers that read it.
extern int32_t g_LoopSoundCount;
