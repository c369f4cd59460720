// The records the glows, billboards, flames and track lights keep after the
// WorldObject head, for their files and the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/gbi_types.h"
#include "console/debug_print.h"
#include "present/lighting/dynamic_lights.h"
#include "present/lighting/object_lights.h"
#include "race/cameras.h"
#include "race/track_objects.h"
#include "race/track_tracker.h"
#include "race/world_objects.h"
#include "world/objects/track_object_records.h"

struct ScriptedPiece;

// A node of type T appended to the object list, everything after its head
// cleared (the arena holds the last race's bytes); null (logged, naming
// `what`) when there is no room.
template <class T> T* AllocClearedNode(const char* what)
{
    auto* node = reinterpret_cast<T*>(AllocWorldObject(sizeof(T)));
    if (!node)
        DebugPrintf("%s: no room in the arena; not made\n", what);
    else
        std::memset(reinterpret_cast<uint8_t*>(node) + sizeof(WorldObject), 0,
                    sizeof(T) - sizeof(WorldObject));
    return node;
}

// Negates a converted record's s32 x at `x` (and s16 axis x at `axisX`) for
// a mirrored track; the offsets are the record struct's.
inline void MirrorRecordX(TrackObjectRecord* record, size_t x)
{
    // mended: negated with wrap-around, so the most negative values do not overflow.
    SetTrackObjectS32(record, x, static_cast<int32_t>(0u - static_cast<uint32_t>(TrackObjectS32(record, x))));
}

inline void MirrorRecordX(TrackObjectRecord* record, size_t x, size_t axisX)
{
    MirrorRecordX(record, x);
    SetTrackObjectS16(record, axisX,
                      static_cast<int16_t>(0u - static_cast<uint16_t>(TrackObjectS16(record, axisX))));
}

// ---- Glows (stream type 9) ----

enum GlowState : uint16_t { kGlowShown = 0, kGlowHidden = 1 };

struct GlowNode {
    WorldObject head;
    Mtx scale;
    const ScriptedPiece* bound;  // the model it rides on; null when unbound
    bool bindRequested;          // until the first update
    float size;
    int32_t timer;
    int16_t sparkle;  // kept, drawn by nothing
    uint8_t colour[4];
    int16_t startDelay;
    int16_t shownTime;
    int16_t hiddenTime;
    int16_t blinking;
    uint16_t state;
    uint16_t drawable;
};

void ModelLinkedObjectInit(WorldObject* object, WorldObject* previous);
void UpdateModelLinkedObject(WorldObject* object, WorldObject* previous);
void DrawModelLinkedObject(ViewCamera* camera, WorldObject* object, uint32_t parity);

// ---- Spinning billboards (stream type 16) ----

struct BillboardNode {
    WorldObject head;
    Mtx model;
    int16_t axis[3];
    float scale;
    float angle;  // degrees, unbounded
    float rate;   // degrees per tick
    uint16_t ticks;
    uint16_t secondCounter;
    uint16_t frameStamp;
    uint8_t colour[3];
    uint8_t intensity[3];
};

void UpdateSpinningBillboard(WorldObject* object, WorldObject* previous);
void DrawSpinningBillboard(ViewCamera* camera, WorldObject* object, uint32_t parity);

// ---- Flame textures (stream type 1) ----

inline constexpr int kFlameWidth = 32;
inline constexpr int kFlameHeight = 48;
inline constexpr int kFlameHotSpots = 8;
inline constexpr int kFlameMaxHeat = 48;
inline constexpr int kFlamePalettes = 6;
inline constexpr int kFlamePaletteEntries = 52;
inline constexpr int kMaxProceduralTextures = 4;

struct FlameHotSpot {
    uint16_t column;
    int8_t halfWidth;
    int8_t strength;
};

struct ProceduralTexture {
    FlameHotSpot spots[kFlameHotSpots];
    uint32_t rowMax[kFlameHeight + 1];      // the hottest byte each row can hold
    uint32_t rowCleared[kFlameHeight + 1];  // 1 once a cold row pair's texels were cleared
    const uint16_t* palette;
    uint16_t texels[kFlameWidth * kFlameHeight];
    uint8_t heat[(kFlameHeight + 1) * kFlameWidth];  // row 48 is the source row
    uint8_t texels4[kFlameWidth * kFlameHeight / 2];
    int32_t spareWord;  // 256 + Random(64) at creation; nothing reads it
    int32_t paletteNumber;
};

struct ProceduralTextureManager {
    WorldObject head;
    ProceduralTexture* textures[kMaxProceduralTextures];
    int32_t count;
    uint32_t lastParity;
    uint64_t lastStepTime;  // for inspection only
};

struct FlameNode {
    WorldObject head;
    float scale[3];
    float normal[3];
    uint16_t* texels;
    uint8_t* texels4;
    uint8_t tint[3];
};

extern ProceduralTextureManager* g_ProceduralTextures;
extern const uint16_t (*const g_FlamePalettes)[kFlamePaletteEntries];

void InitProceduralTextures();
ProceduralTexture* GetProceduralTexture(int32_t palette);
void UpdateProceduralTextures(WorldObject* manager, WorldObject* previous);
void RefreshProceduralTextures(ViewCamera* camera, WorldObject* manager, uint32_t parity);
// One simulation step of the heat field.
void StepFlameHeat(ProceduralTexture* texture);
// Heat to texels.
void StepProceduralTexture(ProceduralTexture* texture);
void TextureAnimObjectInit(WorldObject* object, WorldObject* previous);
void TextureAnimObjectIdle(WorldObject* object, WorldObject* previous);
void DrawTextureAnimObject(ViewCamera* camera, WorldObject* object, uint32_t parity);
// The fog word a view's fog start gives.
uint32_t ViewFogWord(int32_t fogStart);

// ---- Track lights (stream type 21) ----

enum TrackLightFlags : uint32_t {
    kLightBlink = 1,
    kLightRandomBlink = 2,
    kLightFade = 4,
    kLightRandomFade = 8,
    kLightIsSpot = 16,
    kLightBackAndForth = 32,
    kLightSpotNarrow = 64,
    kLightTrackAimed = 128,
};

struct TrackLightNode {
    WorldObject head;
    DynamicLight light;
    TrackTracker tracker;
    bool tracked;  // the tracker found a section
    float startPoint[3];
    float sweepA[3];
    float sweepB[3];
    float circleRadius;
    float pathLength;
    float speed;
    int32_t circleInterval;
    int32_t circleCountdown;
    int32_t blinkOff;
    int32_t blinkTimer;
    int32_t onTime;
    int32_t offTime;
    int32_t angle;
    int32_t angleRate;
    int32_t travelDirection;
    float travelled;
    float startDistance;
    uint8_t colour1[3];
    uint8_t colour2[3];
    float fadeInRate;
    float fadeOutRate;
    int32_t fadeFalling;
    float fadeLevel;  // 0..4096
    uint32_t flags;
};

void TrackLightInit(WorldObject* object, WorldObject* previous);
void TrackLightUpdate(WorldObject* object, WorldObject* previous);

// ---- Flash bursts (stream type 8) ----

inline constexpr int32_t kFlashNeverTick = -65536;

struct FlashBurstNode {
    WorldObject head;
    float up[3];
    int32_t id;
    int32_t flashesLeft;
    int32_t lastSeen;  // g_FrameCounter of the last draw in sight
    int32_t lastIdle;  // g_FrameCounter of the last idle tick in sight
    int32_t intensity;
    int32_t decay;  // per tick
    uint8_t flip;
    uint8_t narrow;
};

void FlashBurstObjectInit(WorldObject* object, WorldObject* previous);
void UpdateFlashBurstObject(WorldObject* object, WorldObject* previous);
void DrawFlashBurstObject(ViewCamera* camera, WorldObject* object, uint32_t parity);

// ---- Spin objects (stream type 23) ----

struct SpinObject {
    WorldObject head;
    ObjectLights lights;
    TrackTracker tracker;
    bool tracked;  // the tracker found a section
    Mtx matrix;
    float axis[3];
    float up[3];
    float scale[3];
    float angle;  // degrees, never wrapped
    float speed;  // degrees per tick
    uint32_t model;
};

void SpinObjectInit(WorldObject* object, WorldObject* previous);
void SpinObjectThink(WorldObject* object, WorldObject* previous);
void SpinObjectDraw(ViewCamera* camera, WorldObject* object, uint32_t parity);
