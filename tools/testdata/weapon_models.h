// The models of the weapon bodies, in the common bank.
#pragma once

#include <cstdint>
#include <vector>

namespace testdata {

// The common bank entry of weapon model slot `slot` is this plus the slot.
inline constexpr uint32_t kWeaponModelEntryBase = 0x80;
// Weapon model slots the bodies draw, and the parts each has.
struct WeaponModelSlot {
    uint32_t slot;
    uint32_t parts;
};
inline constexpr WeaponModelSlot kWeaponModelSlots[] = {
    {12, 3}, {14, 8}, {17, 5}, {18, 7}, {19, 4}, {20, 5}, {21, 2}, {22, 4}, {23, 4}, {5, 6},
    {7, 7},  {8, 3},  {9, 3},  {10, 4}, {11, 2}, {15, 7}, {16, 6}, {24, 3}, {25, 3}, {26, 3}};
// Model slots of what the bodies release, in the same bank.
inline constexpr WeaponModelSlot kReleasedModelSlots[] = {{27, 5}, {28, 2}, {13, 2}};
// The magnetic mine: parts 1 and 2 its halves, 3 and 4 its field pieces.
inline constexpr uint32_t kMagneticMineModelSlot = 27;
// The missiles: part 0 the body along z (its tail toward +z), part 1 the fins.
inline constexpr uint32_t kMissileModelSlot = 28;
inline constexpr uint32_t kTrackMissileModelSlot = 13;
// Bodies with a textured layer: the force field's part 3 (its sheet), the
// ion cannon's parts 5 and 6 (its beams), the headlight's part 2 (its beam).
inline constexpr uint32_t kForceFieldModelSlot = 10;
inline constexpr uint32_t kIonCannonModelSlot = 15;
inline constexpr uint32_t kHeadlightModelSlot = 25;
// The shockwave pod: part 0 its cradle, 1 and 2 the lids hanging from their
// hinges, 3 the textured core glow, 4 and 5 the core's halves.
inline constexpr uint32_t kShockwaveModelSlot = 16;
// The static pulse mount: parts 0 to 4 its body and arms, 5 the sheet the
// fired pulse is drawn with (140 units across at scale 1, standing on y 0).
inline constexpr uint32_t kStaticPulseModelSlot = 5;

// The layers' textures, 4-bit grey, in the common bank from this entry on:
// the field sheet (64 x 32), the ion beam (64 x 64), the lamp's lens and beam
// (32 x 32 each), the shockwave's flash (64 x 64) and core glow (32 x 32).
inline constexpr uint32_t kLayerTextureEntry = 0x74;
inline constexpr int kLayerTextures = 6;
// The laser beam's two textures (64 x 64 each, the same kind) from this entry
// on; BuildLayerTexture makes them as layers 6 and 7.
inline constexpr uint32_t kLaserBeamTextureEntry = 0x7B;
inline constexpr int kLaserBeamTextures = 2;
std::vector<uint8_t> BuildLayerTexture(int which);

// A display-list resource of `parts` lists, each an unlit box of its own
// colour: part 0 the body's base, the others its smaller moving parts.
std::vector<uint8_t> BuildWeaponModel(uint32_t slot, uint32_t parts);

// The common model table: a model of four parts whose part 3 is the
// shockwave's flash sphere, 40 units in radius, white, wrapped once by its
// texture; parts 0 to 2 draw nothing.
inline constexpr uint32_t kCommonModelEntry = 0x7A;
inline constexpr float kFlashSphereRadius = 40.0f;
std::vector<uint8_t> BuildCommonModelTable();

// The ground shadows' three shapes, common bank entries 0x1E to 0x20: each a
// display-list resource of one list, a flat ellipse in the ground's plane
// (x across, z along), its rim sampling the edge of the soft glow image and
// its centre the middle; `shape` 0 the bike's, 1 wider, 2 longer.
inline constexpr uint32_t kShadowShapeEntry = 0x1E;
inline constexpr int kShadowShapes = 3;
std::vector<uint8_t> BuildShadowShape(int shape);

}  // namespace testdata
