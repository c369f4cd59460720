// Sprites: the game's 2D pictures (menu panels, icons, portraits, message-box
// frames, caption art).
//
// A sprite bank holds numbered frames of 24 bytes from its start, each made
// of tiles of 4-bit or 8-bit palette-indexed or 16-bit colour texels that
// follow one another. Banks are little-endian data used as stored. The
// format has no frame count, so a bank is handed over with its size and
// every frame, palette and tile is checked against it before it is drawn; a
// frame that does not fit draws nothing.
//
// Positions are quarter pixels of the 320 x 240 design screen, scales 16.16.
#pragma once

#include <cstdint>

#include "render/gbi_command.h"

struct SpriteFrame {
    uint16_t x, y, width, height;  // +0 the frame's box
    uint16_t tileCount;            // +8
    uint16_t bitsPerTexel;         // +10 4, 8 or 16
    uint32_t palette;              // +12 the palette is at bank + palette + 8
    uint32_t firstTile;            // +16
    uint16_t unused[2];            // +20
};
static_assert(sizeof(SpriteFrame) == 24);

struct SpriteTile {
    uint16_t width, height;  // +0 texels
    int16_t dx, dy;          // +4 pixels from the frame's position at scale 1
};
static_assert(sizeof(SpriteTile) == 8);

// A bank in console memory and its size in bytes.
struct SpriteBank {
    uint8_t* data;
    uint32_t size;
};

// Four colours for every quad in sprite quad mode (top-left, top-right,
// bottom-left, bottom-right); a results screen sets them.
extern uint32_t g_SpriteQuadColours[4];
// The sprite bank of the animated scene being shown, or null: its 8-bit
// frames draw palette entry 0 as nothing.
extern const SpriteBank* g_SceneSpriteBank;
extern GbiCommand g_SpriteSetupDL[6];

void BeginSprites(GbiCommand** dl);
void EndSprites(GbiCommand** dl);
void SetSpriteQuadMode(GbiCommand** dl, uint32_t depth);
void DrawSprite(GbiCommand** dl, const SpriteBank* bank, uint32_t frame, int16_t x, int16_t y,
                uint32_t scale);
void DrawSpriteScaled(GbiCommand** dl, const SpriteBank* bank, uint32_t frame, int16_t x, int16_t y,
                      uint32_t scaleX, uint32_t scaleY);
void DrawSpriteEx(GbiCommand** dl, const SpriteBank* bank, uint32_t frame, int16_t x, int16_t y,
                  uint32_t scaleX, uint32_t scaleY);
// The frame's box, and the frame record; null (and a zero box) for a frame
// outside the bank.
const SpriteFrame* GetSpriteFrameBox(const SpriteBank* bank, uint32_t frame, int32_t* x, int32_t* y,
                                     int32_t* w, int32_t* h);
// True when every tile and the palette of a frame lie inside the bank.
bool SpriteFrameIsSound(const SpriteBank* bank, uint32_t frame);
