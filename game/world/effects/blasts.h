// Blasts: the detonations of shots, wrecks and targets. A blast flashes,
// slows and shoves the bikes near it once, when it is made, then swells and
// fades as a lit sphere of the special-object pool.
#pragma once

#include <cstdint>

struct BikeRecord;

#include "common/gbi_types.h"
#include "present/lighting/dynamic_lights.h"
#include "render/gbi_command.h"

struct BikeRecord;
struct SpecialObject;
struct ViewCamera;

inline constexpr uint16_t kSmallBlastKind = 55;
inline constexpr uint16_t kMediumBlastKind = 56;
inline constexpr uint16_t kLargeBlastKind = 57;

// Each creator spares the owner (null spares nobody) and returns the id of
// the blast's sound, or 0 when nobody hears it or the pool is full (then
// nothing at all happens).
uint32_t CreateSmallBlast(BikeRecord* owner, const float position[3], const float facing[3],
                          const float up[3]);
uint32_t CreateMediumBlast(BikeRecord* owner, const float position[3], const float facing[3],
                           const float up[3]);
// The explosion of a knocked-out bike: placement is the position followed by
// the negated up vector.
void CreateLargeBlast(BikeRecord* bike, const float placement[6], const float motion[3], const float up[3]);
// The detonations that end the heavier shots, at a point: size 1 small, 2
// medium, 3 large.
void CreateShotBlast(BikeRecord* bike, const float position[3], int32_t size);

void UpdateSmallBlast(SpecialObject* object, SpecialObject* previous);
void UpdateMediumBlast(SpecialObject* object, SpecialObject* previous);
void UpdateLargeBlast(SpecialObject* object, SpecialObject* previous);
void DrawSmallBlast(ViewCamera* camera, SpecialObject* object, uint32_t parity);
void DrawMediumBlast(ViewCamera* camera, SpecialObject* object, uint32_t parity);
void DrawLargeBlast(ViewCamera* camera, SpecialObject* object, uint32_t parity);

// Mode non-zero scales both point velocities by factor and stuns the bike
// for (1 - factor) x 10 ticks; mode 0 takes factor off along each point's
// own direction of motion.
void SlowBike(BikeRecord* bike, float factor, int32_t mode);

// What a blast keeps in its pool record.
struct alignas(16) BlastPayload {
    Mtx matrix;
    float facing[3];
    float up[3];
    float scale;
    float peakScale;
    float glowScale;  // medium and large
    float flatScale;  // large
    int32_t alpha;
    int32_t glowAlpha;  // medium and large
    int32_t flatAlpha;  // large
    float phase;        // 16-bit angle
    int32_t jitter;
    int32_t scroll;
    DynamicLight light;
};

// The lists the other effects share with the blasts: the effect render
// state, and a glow sprite (texture, then a 100 x 100 quad fading to its
// corners).
const GbiCommand* EffectSetupList();
const GbiCommand* EffectGlowTexList();
const GbiCommand* EffectGlowQuadList();
// Writes a glow sprite's texture list like EffectGlowTexList's for the
// 32 x 32 16-bit texture at console address `texels`.
inline constexpr int kGlowTexListLength = 5;
void WriteGlowTexList(GbiCommand list[kGlowTexListLength], uint32_t texels);
// A white square sprite `half` units each way in the z = 0 plane showing its
// 32 x 32 texture once across: its four vertices and the list that draws
// them (both in console memory).
inline constexpr int kSpriteQuadListLength = 4;
void WriteSpriteQuad(Vtx vertices[4], GbiCommand list[kSpriteQuadListLength], int16_t half);
