// The rider character models.
//
// A character is a skinned model: its display list loads vertices that are
// not stored but made each time the rider is drawn, by moving the bind-pose
// positions and normals with the bone matrices of an animation pose and
// writing console vertices into the frame pool (segment 8). A rider seen in
// several views of one frame is skinned once when its callers give a cache
// index.
//
// The 13 model files are outside input: LoadCharacterModel checks every
// offset, count and index of a model before the slot takes it, so drawing
// needs no further checks; a model that fails stays out and its riders are
// not drawn.
#pragma once

#include <cstdint>

#include "present/characters/skeletal_animation.h"

struct GbiCommand;

inline constexpr int kCharacterSlots = 13;
inline constexpr int kCharacterCacheEntries = 4;
inline constexpr int kSkinPositions = 256;
// More output vertices than this would take a fifth of the frame pool.
inline constexpr int32_t kMaxCharacterVertices = 768;

// One loaded character model: the unpacked file and its resolved tables.
struct CharacterModelSlot {
    uint8_t* base = nullptr;  // null: the slot is empty
    uint32_t size = 0;
    uint32_t list = 0;  // console address of the display list
    int32_t vertices = 0;
    const uint8_t* vertexMap = nullptr;  // i16 per output vertex
    const uint8_t* positions = nullptr;  // i16 x, y, z per position
    const uint8_t* texCoords = nullptr;  // i16 s, t per output vertex
    const uint8_t* normals = nullptr;    // i8 x, z, -y per position
    const uint8_t* skin = nullptr;       // big-endian u16 skin groups
    Skeleton skeleton;
};

extern CharacterModelSlot g_CharacterModels[kCharacterSlots];

// The data-image file of a character slot.
int CharacterModelFile(int32_t slot);

// Loads the 13 rider character models once, before the main loop's first pass.
void LoadAllCharacterModels();
// Loads one slot (13 or more, or a negative slot, is ignored). A missing or
// damaged file leaves the slot empty, with a debug message.
void LoadCharacterModel(int32_t slot);
// Checks an unpacked model of `size` bytes at `base` (the loader's own step,
// kept apart for the fuzz target) and fills `out`; the second command of its
// list becomes the load of segment 5 with the model's base.
bool ParseCharacterModel(uint8_t* base, uint32_t size, CharacterModelSlot* out);

// Appends the commands that draw the rider of `slot` posed by bank animation
// `anim` at `time` (8.8 frames) at the current modelview matrix and lights.
// cacheIndex 0..3 shares the skinned vertices of this frame between calls
// for the same slot; any other index skins every call.
void RenderCharacter(int32_t slot, uint32_t anim, int32_t time, int32_t cacheIndex);
// The same with an animation record the caller holds.
void RenderCharacterPosed(int32_t slot, const AnimationSource& anim, int32_t time, int32_t cacheIndex);
void ClearCharacterDLCache();
// Called once per character kind at race set-up; does nothing.
void CharacterModelNoOp(int32_t kind);

// The skinning of one model into `out` (the model's vertex count of Vtx
// records) from the bone matrices of a pose.
struct Vtx;
void SkinCharacter(const CharacterModelSlot& model, const BoneMatrix* bones, Vtx* out);
