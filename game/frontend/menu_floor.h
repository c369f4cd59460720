// The menu screen's lit floor and the texture bank it shares with the label
// models.
//
// The floor is a display-list bank of one list (packed entry
// kMenuFloorEntry) whose vertices are the bank's own (the banks' segment,
// kDisplayListBankSegment): rows of
// equal y, the middle one at y 360. Its texture and the labels' textures lie
// in the texture bank (packed entry kMenuTextureBankEntry), which lists reach
// through segment kMenuTextureSegment; the floor's texture is the bank's
// first kMenuFloorTextureSize x kMenuFloorTextureSize 16-bit texels.
#pragma once

#include <cstdint>

inline constexpr uint32_t kMenuTextureBankEntry = 129;
// The floor's entry: one left free by every other reader of the directory,
// next to the texture bank.
inline constexpr uint32_t kMenuFloorEntry = 130;
inline constexpr uint32_t kMenuTextureSegment = 7;
inline constexpr uint32_t kMenuFloorTextureSize = 32;

// Fixes the alpha of every vertex the floor's list loads from its own bank:
// clamp(192 - 2.1 |y - 360|, 0, 255), so the floor fades out away from its
// middle row. The bank is as read (its table not yet relocated); false (and
// nothing changed past the fault) when the list or a vertex block runs off
// it.
bool FadeMenuFloor(uint8_t* bank, uint32_t size);

// Loads the texture bank and the floor (faded, relocated); what is missing
// is left out with a message and simply not drawn.
void MenuFloorLoad();
void MenuFloorRelease();

// The texture bank's console address, 0 when it is not loaded.
uint32_t MenuTextureBankAddress();
// Gives back the front end's texture scale and palette mode after a list
// that set its own.
void RestoreMenuTextureState();

// Draws the floor with the backdrop's alpha, tilt and brightness; nothing
// when the floor or its texture is missing.
void DrawMenuFloorMesh(int32_t alpha, float tilt, float brightness);

// The direction of floor light 3 + i (i = 0..4) at a front-end tick, in the
// units a light record holds.
void MenuFloorLightDirection(uint32_t i, uint32_t tick, int8_t direction[3]);
