// Music as audio-CD tracks.
//
// The game side never drives the CD: the music state machine leaves a track
// request and a volume request, and the frame render's CD step carries them
// out once per frame and clears them, so a request counts once and the last
// value written in a frame wins. A playing track is started again when its
// length has passed. Without a disc the device never opens: requested tracks
// are logged as unplayable and nothing loops, and the game runs silent.
#pragma once

#include <cstdint>

// 0 = nothing to do, -1 = stop, n > 0 = play CD track CdTrackTable[n].
extern int32_t CdTrackRequest;
// -1 = none, else the new CD volume, 0 to 32767.
extern int32_t g_CdVolumeRequest;
// The volume applied to both channels of the CD's audio device.
extern uint16_t g_CdVolume;

inline constexpr int kCdTrackTableSize = 26;
extern const int32_t CdTrackTable[kCdTrackTableSize];

// Before the first main-loop pass: the CD's auxiliary audio device and its
// volume, then the CD device and its tracks.
void FindCDAuxDevice();
void OpenCDAudio();
// Plays the track CdTrackRequest names.
void PlayAudioTrack();
// Applies g_CdVolume.
void SetCDVolume();
// Once per rendered frame: track and volume requests, and the loop track.
void UpdateCDAudio();
// From UpdateCDAudio and last at shut-down: ends the replay and stops the CD
// when it is open.
void StopCDAudio();
