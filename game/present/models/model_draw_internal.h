// What the three-part model draws share: room checks, frame-pool records,
// placed bases, the light block and the reflection, the view-depth tile and
// the animated texture's frame bands.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/gbi_types.h"
#include "present/frame/game_frame.h"

struct BikeModelRoot;
struct Lights7;
struct ViewCamera;

// Word `word` of a model record.
uint32_t ModelWord(const BikeModelRoot& root, int word);

// Whether the frame's list has `commands`, its pool `poolBytes` and the
// matrix pool three slots left.
bool FrameHasRoom(int commands, int poolBytes);

// `count` records from the frame pool, 16-byte aligned.
template <typename T> T* TakeFromPool(size_t count = 1)
{
    auto* at = reinterpret_cast<T*>(g_FramePoolPtr);
    g_FramePoolPtr += (sizeof(T) * count + 15) & ~size_t{15};
    return at;
}

// A basis looking from `to` along (from - to), placed at to - eye.
void PlacedBasis(Mtx* out, const float from[3], const float to[3], const float up[3], const float eye[3]);

// The console address of matrix slot `slot` of this frame's parity.
uint32_t SlotAddress(int32_t slot);

// Lighting on, seven lights and the ambient from a frame-pool copy of `lights`.
void AppendLights(const Lights7* lights);

// The reflection look-at towards `at`; takes one look-at record.
void AppendReflection(const ViewCamera* camera, const float at[3]);

// The reflection's tile offset: the view depth of `point` / 16, 12 bits.
uint32_t ViewDepthTile(const ViewCamera* camera, const float point[3]);

// The animated texture's frame for a speed value: the texel offset of its
// frame and the divisor of its scroll. The thresholds are strict.
struct FrameBand {
    uint32_t offset;
    float divisor;
};
FrameBand FrameBandOf(float frameSelector);
