// Sample playback: the wave table, the per-pass request queue and the voices.
//
// Game tasks never touch the sample library: they append requests and get a
// sample id back at once; the main loop drains the queue once per pass, in
// the order the requests were made. Sound ids are indices of the wave table
// (0 to 139); sample ids name one started sample (0 = none).
#pragma once

#include <cstdint>

inline constexpr int kWavCount = 140;

// The effects volume, 16.16 (0x10000 = full); scales every start and change.
extern int32_t g_EffectsVolume;

// Once at start, after the data image: the request queue, the sound system,
// up to 12 sample handles and the wave table.
void InitPCSound();
// Once per main-loop pass: carries out the requests the game made.
void UpdatePCSound();
// At shut-down: every sample ends and the sound system stops.
void TermPCSound();

// pitch multiplies the wav's base rate; volume 16.16; pan 0..127 (64 = centre).
uint32_t PCSoundPlay(int32_t wav, float pitch, int32_t volume, int32_t pan);
void PCSoundStop(uint32_t id);
void PCSoundStopAll();
void PCSoundChange(uint32_t id, float pitch, int32_t volume, int32_t pan);
// id while a voice still plays it, else 0; queued requests do not count.
uint32_t PCSoundIsPlaying(uint32_t id);
// The last sample id handed out (0 before the first).
uint32_t PCSoundLastId();
