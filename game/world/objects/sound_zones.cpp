/*
 * Plays one looping sound per zone while some view's followed bike is inside the zone's oriented
 * box. For selectors from kLapWindowSelector up, it plays instead while a view's lap progress lies
 * in a window chosen by the track variant. CreateSoundZone rejects selectors with no table entry
 * and allocates an undrawn node. UpdateSoundZone then takes the first matching view each frame and
 * starts, changes or stops the sound through g_SoundZoneCalls. BuildScriptSoundZones adds a cube
 * zone around each qualifying scripted piece by building a record and passing it through
 * SpawnPlacedObject.
 */
#include "world/objects/sound_zones.h"

#include <cmath>
#include <cstring>

#include "common/byte_order.h"
#include "console/debug_print.h"
#include "frontend/game_data.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_setup.h"
#include "race/track_objects.h"
#include "race/world_objects.h"
#include "sound/positional_sounds.h"
#include "sound/sound_calls.h"
#include "world/objects/placed_objects.h"
#include "world/objects/track_object_records.h"
#include "world/objects/transform_scripts.h"

namespace {

// Indexed by selector, only for selectors below kZoneSounds.
constexpr int32_t g_ZoneSoundTable[kZoneSounds] = {17, 18, 19, 20, 86, 87, 88, 89, 90,
                                                   91, 92, 93, 94, 95, 96, 97, 98, 102};
constexpr int32_t kLapWindowSound = 87;
constexpr int32_t kLapRamp = 500;
constexpr int32_t kMaxLoopSounds = 20;

struct LapWindow {
    int32_t from;
    int32_t to;
};
// Indexed by track variant modulo 3, so variants 0 and 3, 1 and 4, and 2 and 5 share windows.
constexpr LapWindow kLapWindows[3] = {{20800, 33200}, {19000, 35800}, {15000, 28200}};

struct SoundZoneNode {
    WorldObject head;
    int32_t selector;
    float volume;
    float edgeGain;
    uint8_t positional;
    PlacementBox box;
    uint32_t sound;
};

uint32_t PlayDefault(int32_t wav, float pitch, int32_t volume, int32_t pan, int32_t extra)
{
    return SoundPlay(wav, pitch, volume, pan, extra);
}

void ChangeDefault(uint32_t id, float pitch, int32_t volume, int32_t pan, int32_t extra)
{
    SoundChange(id, pitch, volume, pan, extra);
}

// Offsets along the box's axes of a point.
void BoxCoordinates(const PlacementBox& box, const float point[3], float p[3])
{
    float d[3];
    for (int k = 0; k < 3; ++k)
        d[k] = point[k] - box.corner[k];
    for (int k = 0; k < 3; ++k)
        p[k] = d[0] * box.axes[k][0] + d[1] * box.axes[k][1] + d[2] * box.axes[k][2];
}

bool InBox(const PlacementBox& box, const float p[3])
{
    // Both faces are inclusive. A NaN coordinate fails, because the comparison is negated.
    for (int k = 0; k < 3; ++k)
        if (!(p[k] >= 0.0f && p[k] <= box.extents[k]))
            return false;
    return true;
}

// True when the progress value lies in the track variant's window; *ramp
// then rises from 0 to 65536 over the window's first and last 500 values.
bool InLapWindow(int32_t q, int32_t* ramp)
{
    int32_t variant = g_TrackVariant;
    // Variants outside 0..5 never match. The window is half-open, [from, to). For example, with
    // from = 20800, q = 21050 gives a ramp of 250·65536/500 = 32768.
    if (variant < 0 || variant > 5)
        return false;
    const LapWindow& w = kLapWindows[variant % 3];
    if (q < w.from || q >= w.to)
        return false;
    if (q < w.from + kLapRamp)
        *ramp = (q - w.from) * 65536 / kLapRamp;
    else if (q > w.to - kLapRamp)
        *ramp = (w.to - q) * 65536 / kLapRamp;
    else
        *ramp = 65536;
    return true;
}

}  // namespace

SoundZoneCalls DefaultSoundZoneCalls()
{
    return {PlayDefault, ChangeDefault, SoundStop, SoundIsPlaying};
}

// A global set at static initialisation, so the zones' sound calls can be replaced without
// changing the update.
SoundZoneCalls g_SoundZoneCalls = DefaultSoundZoneCalls();

WorldObject* CreateSoundZone(const PlacementBox& box, int32_t selector, uint8_t volume, uint8_t edgeGain,
                             uint8_t positional)
{
    // mended: selectors 18 to 99 would read past the zone sound table; such
    // a zone is not made.
    if (selector < 0 || (selector >= kZoneSounds && selector < kLapWindowSelector)) {
        DebugPrintf("sound zone: selector %d names no sound\n", selector);
        return nullptr;
    }
    auto* zone = reinterpret_cast<SoundZoneNode*>(AllocWorldObject(sizeof(SoundZoneNode)));
    if (!zone)
        return nullptr;
    zone->head.update = UpdateSoundZone;
    zone->head.flags = kObjectNotDrawn;
    for (int k = 0; k < 3; ++k)
        zone->head.position[k] = box.corner[k];
    zone->selector = selector;
    // The volume and edge-gain bytes are scaled to the range 0..1. A sound of 0 means none is
    // playing.
    zone->volume = static_cast<float>(volume) / 255.0f;
    zone->edgeGain = static_cast<float>(edgeGain) / 255.0f;
    zone->positional = positional;
    zone->box = box;
    zone->sound = 0;
    return &zone->head;
}

void UpdateSoundZone(WorldObject* object, WorldObject*)
{
    auto* zone = reinterpret_cast<SoundZoneNode*>(object);
    const PlacementBox& box = zone->box;
    bool window = zone->selector >= kLapWindowSelector;
    int matched = -1;
    float p[3] = {};
    int32_t ramp = 0;
    // The loop stops at the first view whose followed bike matches. Views without a followed bike
    // are skipped, and only the low 16 bits of progress are compared.
    for (int v = 0; v < g_NumViews && v < kMaxViewCameras && matched < 0; ++v) {
        const ViewCamera& camera = g_ViewCameras[v];
        if (!camera.followedBike)
            continue;
        if (window) {
            if (InLapWindow(camera.tracker.progress & 0xFFFF, &ramp))
                matched = v;
        } else {
            BoxCoordinates(box, camera.followedBike->position, p);
            if (InBox(box, p))
                matched = v;
        }
    }
    const SoundZoneCalls& calls = g_SoundZoneCalls;
    if (matched < 0) {
        if (zone->sound)
            calls.stop(zone->sound);
        zone->sound = 0;
        return;
    }
    float pitch = 1.0f;
    int32_t volume;
    int32_t pan = 64;
    int32_t extra = 0;
    if (window) {
        float deaf = g_ViewCameras[matched].followedBike->soundBarrier;
        // For example, ramp 65536, volume 200/255 and a sound barrier of 0 give about 51400. The
        // barrier scales the sound down toward silence.
        volume = static_cast<int32_t>(static_cast<float>(ramp) * zone->volume * (1.0f - deaf));
        extra = 48;
    } else {
        float centre[3];
        float gain = 65536.0f;
        for (int k = 0; k < 3; ++k) {
            centre[k] = box.corner[k];
            // Per axis, gain is a triangle: 1 at the centre, 0 at the faces. It is multiplied by
            // edgeGain·16+1 and capped at 1. With edgeGain 24/255 the factor is about 2.5, so a
            // point a quarter of the way in already reaches full gain. A zero extent gives zero
            // gain.
            float g = box.extents[k] > 0.0f ? 1.0f - std::fabs(2.0f * p[k] / box.extents[k] - 1.0f) : 0.0f;
            g *= zone->edgeGain * 16.0f + 1.0f;
            gain *= g > 1.0f ? 1.0f : g;
        }
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 3; ++i)
                centre[i] += box.axes[k][i] * box.extents[k] / 2.0f;
        volume = static_cast<int32_t>(gain * zone->volume);
        // Only the pitch and pan are taken from the 3D calculation, with the pitch compressed to
        // 0.8 + 0.2·pitch. FindNearestListener may then adjust the volume and extra through its
        // pointers.
        if (zone->positional) {
            int32_t ignored = 0;
            int32_t ignoredExtra = 0;
            ComputeSound3D(centre[0], centre[1], centre[2], 0.0f, 0.0f, 0.0f, &pitch, &ignored, &pan,
                           &ignoredExtra, nullptr);
            pitch = pitch * 0.2f + 0.8f;
        }
        FindNearestListener(centre[0], centre[1], centre[2], &volume, &extra);
    }
    if (!zone->sound) {
        // A sound is started only while fewer than 20 loop sounds exist; otherwise this is tried
        // again next update. A returned 0 counts as no sound.
        if (g_LoopSoundCount < kMaxLoopSounds) {
            int32_t wav = window ? kLapWindowSound : g_ZoneSoundTable[zone->selector];
            zone->sound = calls.play(wav, pitch, volume, pan, extra);
        }
    } else if (calls.isPlaying(zone->sound)) {
        calls.change(zone->sound, pitch, volume, pan, extra);
    } else {
        zone->sound = 0;  // ended by itself: started again next tick
    }
}

// Builds a cube 16384 units on a side around the point. Its extents are 16-bit fields and its
// corner and axes are 32-bit fields; the axes' length is removed by the box's normalisation. On a
// mirrored track, x = 1000 is stored as 7192, which the spawn negates to −7192, giving a span of
// −7192..9192 centred on 1000.
void BuildScriptSoundZoneAt(const int32_t point[3])
{
    // Built in the stream's big-endian order: the spawn converts it.
    PlacedObjectRecord record{};
    record.head = {kTrackObjectSoundZone, 7};
    auto put16 = [](int16_t& field, int32_t v) {
        auto* bytes = reinterpret_cast<uint8_t*>(&field);
        bytes[0] = static_cast<uint8_t>(v >> 8);
        bytes[1] = static_cast<uint8_t>(v);
    };
    auto put32 = [](int32_t& field, int32_t v) {
        StoreBe32(reinterpret_cast<uint8_t*>(&field), static_cast<uint32_t>(v));
    };
    int32_t sign = g_MirrorTrack ? -1 : 1;
    for (int k = 0; k < 3; ++k) {
        put16(record.extents[k], 16384);
        int32_t corner = point[k] - 8192;
        // Mirrored back by the spawn's own mirroring, which lands the cube on the point.
        put32(record.corner[k], k == 0 ? sign * corner : corner);
        for (int i = 0; i < 3; ++i)
            put32(record.axes[k][i], i == k ? (i == 0 ? sign * 16384 : 16384) : 0);
    }
    // quirk: selector 12, which the sound table maps to sound 94; the zones
    // of the scripted models have always played that entry.
    put32(record.selector, 12);
    record.volume = 200;
    record.edgeGain = 24;
    record.positional = 0;
    SpawnPlacedObject(&record.head);
}

void BuildScriptSoundZones()
{
    // Nothing is built in placed-start mode or with more than one player. Words 1 to 3 of a
    // gentle-bob script give the point.
    if (g_PlacedStartMode || g_NumPlayers > 1)
        return;
    for (int32_t i = 0; i < g_ScriptedPieceCount; ++i) {
        const TransformScript& script = g_ScriptedPieces[i].script;
        // The loader kept only scripts that hold their opcode's words.
        if (script.count >= 4 && script.words[0] == kScriptGentleBob)
            BuildScriptSoundZoneAt(&script.words[1]);
    }
}
