// Lens flares: light sources of the track that throw a chain of screen-space
// elements into the camera, positional (record type 6) or at infinity in a
// fixed direction (type 7, which also draw a glow sprite and, in their first
// group, tint the view).
#pragma once

#include <cstdint>

#include "race/cameras.h"
#include "race/world_objects.h"
#include "render/frame_depth_image.h"

struct TrackObjectRecord;

inline constexpr int kMaxLensFlares = 32;
inline constexpr int kFlareViews = 4;
inline constexpr int kFlareSlots = 16;

struct FlareViewState {
    float x, y, z;  // projected, after the divide by w
    float intensity;
    int32_t alpha;  // 0..255
    uint8_t inView;
    uint8_t occluded;
    float up[3];  // screen-space up of the glow sprite
    float scale;
};

struct LensFlare {
    WorldObject head;
    FlareViewState views[kFlareViews];
    float direction[3];
    uint8_t colour[3];
    uint8_t kind;    // 0 positional; a directional flare's group + 1
    int32_t hidden;  // non-zero: fades out and stays out
};

struct FlareManager {
    WorldObject head;
    LensFlare* flares[kFlareSlots];
    int32_t free[kFlareSlots];
    int32_t valid[kFlareSlots];
    int32_t word;
};

extern LensFlare* g_LensFlares[kMaxLensFlares];
extern int32_t g_NumLensFlares;
extern FlareManager* g_FlareManager;

// Creator of stream record types 6 (directional 0) and 7 (directional 1) ->
// 32; the stream gives no manager and slot 0.
uint32_t CreateLensFlare(TrackObjectRecord* record, uint32_t directional, FlareManager* manager,
                         int32_t slot);
void UpdateLensFlare(WorldObject* object, WorldObject* previous);
void DrawLensFlareObject(ViewCamera* camera, WorldObject* object, uint32_t parity);
// The flare manager with its spare flare slots; after the stream.
void CreateLensFlareManager();
int32_t GetFreeFlareSlot(const float position[3]);
void SetFlareSlotPosition(const float position[3], int32_t slot);
void KillFlareSlot(int32_t slot);

// Loads the flare textures (the glow sprite's too when withGlow is
// non-zero) and forgets the last race's flares; at race and scene set-up.
void LoadLensFlareTextures(int32_t withGlow);

// Tests the flares in view against the depth image of the frame just
// displayed: one sample per pixel of the frame, in the console's compressed
// 16-bit depth format. No image occludes nothing.
void TestLensFlareOcclusion(const FrameDepthImage& depth);
// The console's compressed depth sample decoded to an 18-bit depth.
uint32_t DecodeFlareDepth(uint16_t sample);

// Draws the flare chains of every flare in one view, after its objects.
void DrawLensFlares(int32_t view);
// max(|a|, |b|) + min(|a|, |b|) / 2.
float FlareCentreDistance(float a, float b);
