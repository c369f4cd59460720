// Sound zones: invisible boxes that play a looping ambient sample while a
// followed rider is inside, and the zones put around the track's scripted
// models.
#pragma once

#include <cstdint>

struct PlacementBox;
struct WorldObject;

inline constexpr int kZoneSounds = 18;
// Selectors from this one up play while the view's lap progress lies in the
// track variant's window.
inline constexpr int32_t kLapWindowSelector = 100;

// The sound calls a zone makes, as a table a test can replace.
struct SoundZoneCalls {
    uint32_t (*play)(int32_t wav, float pitch, int32_t volume, int32_t pan, int32_t extra);
    void (*change)(uint32_t id, float pitch, int32_t volume, int32_t pan, int32_t extra);
    void (*stop)(uint32_t id);
    uint32_t (*isPlaying)(uint32_t id);
};
extern SoundZoneCalls g_SoundZoneCalls;
SoundZoneCalls DefaultSoundZoneCalls();

// A zone over the box; null when the selector names no sound or the arena is full.
WorldObject* CreateSoundZone(const PlacementBox& box, int32_t selector, uint8_t volume, uint8_t edgeGain,
                             uint8_t positional);
void UpdateSoundZone(WorldObject* object, WorldObject* previous);

// A zone around a scripted model's point: a cube of side 16384 centred there.
void BuildScriptSoundZoneAt(const int32_t point[3]);
// Built at race set-up, after the geometry.
void BuildScriptSoundZones();
