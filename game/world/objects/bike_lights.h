// Bike lights and the coloured flash of a bike's view.
#pragma once

#include <cstdint>

struct BikeRecord;

inline constexpr int kBikeFlashColours = 8;
extern const uint8_t g_BikeFlashColours[kBikeFlashColours][4];

struct BikeModelRoot;

// The two lamp points of a bike in model axes (x lateral, y up, z backwards)
// when its model gives none it can use.
extern const float g_DefaultLampPoints[2][3];
// A model's two lamp points; false (out untouched) for a null model or one
// whose points are not finite or lie more than 1024 from its origin.
bool ModelLampPoints(const BikeModelRoot* model, float out[2][3]);
// The bike's lamp points: its bike model's, else the default pair (a rider
// character's record carries none).
void BikeLampPoints(const BikeRecord* bike, float out[2][3]);

// The lamps' textures, common-bank entries read where the bank holds them:
// the glow (16-bit colour), the trail strip (16-bit colour, from the newest
// trail point along to the oldest) and the tail beam (8-bit grey, from the
// lamp down to the road).
enum LampTexture { kLampGlowTexture, kLampTrailTexture, kLampBeamTexture, kLampTextures };
struct LampTextureFormat {
    uint32_t entry;
    uint32_t width;
    uint32_t height;
    uint32_t bits;  // per texel
};
inline constexpr LampTextureFormat kLampTextureFormats[kLampTextures] = {
    {0x4A, 32, 32, 16},
    {0x4B, 128, 8, 16},
    {0x4C, 128, 8, 8},
};
constexpr uint32_t LampTextureBytes(const LampTextureFormat& f)
{
    return f.width * f.height * f.bits / 8;
}
// The console addresses of the three textures, 0 while they are not loaded.
extern uint32_t g_BikeLightTextures[kLampTextures];
// The console address of the common-bank entry holding texture `f`, read
// where the bank lies, or 0 when the entry is missing, shorter than the
// texture or (16-bit texels) at an odd address; when `report`, a debug line
// names `who` and the entry.
uint32_t FindBankTexture(const LampTextureFormat& f, const char* who, bool report);
// Finds the textures in the common bank; false, with a debug line naming the
// entry, when one is missing, too short or at an odd address (the lamps are
// then not made).
bool LoadBikeLightTextures();

// The lights a bike carries, created at race start: two front lamps in the
// bike type's colour at the lamp points and a red tail lamp between them.
void CreateBikeLights(BikeRecord* bike);
// One lamp at (x, y, z) in the bike's axes (z forward); tail non-zero for the
// tail lamp. Nothing is made without the lamp textures.
void CreateBikeLight(BikeRecord* bike, float x, float y, float z, uint32_t tail, uint8_t red, uint8_t green,
                     uint8_t blue);
// The colour of a bike type's front lamps.
void BikeLampColour(int32_t bikeType, uint8_t rgb[3]);
// Starts a coloured flash of the bike's view: held for holdTicks, then fading
// by 0.01 a tick.
void SetBikeViewFlash(BikeRecord* bike, float strength, float holdTicks, int32_t colour);
// Flashes white every bike but `except` within 4096 of the point: fully
// within the radius, fading to nothing 4096 beyond it.
void FlashBikesInRange(BikeRecord* except, const float point[3], float radius);
// Fades every view flash; once per rendered frame.
void DecayBikeViewFlash();
// Veils the view of bike `bikeIndex` (of g_Bikes) in its flash colour at the
// flash's strength; nothing without a flash or a view of its own.
void DrawBikeViewFlash(uint32_t bikeIndex);
