/*
 * Draws numbered frames from a sprite bank into a display list. Each draw first checks the frame
 * against its bank with SpriteFrameIsSound. It then loads a palette only when that palette differs
 * from the last one loaded, and walks the frame's tiles in order, where each tile header is
 * followed by its texels. Each tile becomes either a textured rectangle or a batched quad.
 * BeginSprites must come first, because it calls the setup list and zeroes the shared palette and
 * quad state. SetSpriteQuadMode switches later draws to the quad batch until the next
 * BeginSprites.
 */
#include "present/text/sprites.h"

#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "frontend/quad_batch.h"
#include "present/frame/game_frame.h"
#include "race/viewports.h"
#include "render/gbi_builders.h"

uint32_t g_SpriteQuadColours[4] = {0, 0, 0, 0};
const SpriteBank* g_SceneSpriteBank = nullptr;

CONSOLE_STATIC GbiCommand g_SpriteSetupDL[6] = {
    dl::PipeSync(),
    dl::SetOtherModeH(kModeCycleType, kCycleOne),
    dl::RenderMode(0x00504340),
    dl::SetOtherModeH(kModeTlut, 0),          // TLUT off
    dl::SetOtherModeH(kModeTexturePersp, 0),  // perspective off
    dl::End(),
};

namespace {

// Zeroed by BeginSprites. A lastPalette of 0 also means TLUT mode is off, so the next palette load
// turns it on first.
struct SpriteState {
    uint32_t quadFlag;
    uint32_t quadDepth;
    uint32_t lastPalette;  // console address, 0 = none
};
SpriteState g_Sprites;

// A 4-bit row rounds its width up to even before halving. For example, a 5 x 3 tile takes 3 * 3 =
// 9 bytes, while at 8 bits it takes 15 bytes and at 16 bits 30 bytes. The sums are 64-bit so a
// large tile cannot wrap.
uint64_t TexelBytes(const SpriteTile& tile, uint32_t bits)
{
    const uint64_t w = tile.width, h = tile.height;
    return bits == 4 ? (w + 1) / 2 * h : bits == 8 ? w * h : 2 * w * h;
}

// Done in 64 bits so that offset + bytes cannot wrap around and slip under the bank size.
bool Fits(const SpriteBank* bank, uint64_t offset, uint64_t bytes)
{
    return offset + bytes <= bank->size;
}

// Frames are packed from the bank's start at 24 bytes each, so frame 3 begins at byte 72. The
// result is null for a missing bank or data, or when the frame's 24 bytes run past the end.
const SpriteFrame* FrameOf(const SpriteBank* bank, uint32_t frame)
{
    if (!bank || !bank->data ||
        !Fits(bank, static_cast<uint64_t>(frame) * sizeof(SpriteFrame), sizeof(SpriteFrame)))
        return nullptr;
    return reinterpret_cast<const SpriteFrame*>(bank->data +
                                                static_cast<size_t>(frame) * sizeof(SpriteFrame));
}

// Skipping an unchanged palette lets consecutive frames that share a palette load it once.
void SelectPalette(GbiCommand** dl, uint32_t palette, GbiCommand (*command)(uint32_t))
{
    if (palette == g_Sprites.lastPalette)
        return;
    if (g_Sprites.lastPalette == 0) {
        AppendGbi(dl, dl::PipeSync());
        AppendGbi(dl, dl::SetOtherModeH(kModeTlut, 0x8000));  // TLUT mode RGBA16
    }
    AppendGbi(dl, command(palette));
    g_Sprites.lastPalette = palette;
}

struct TilePlacement {
    int32_t tx, ty, tw, th;  // quarter pixels
};

// Scales are 16.16, so dx * scale / 16384 turns a pixel offset into quarter pixels. For example,
// dx 10 at 0x10000 gives 40. Sizes round up: width 10 at 0x8000 gives (327680 + 16383) >> 14 = 20
// quarter pixels.
TilePlacement Place(const SpriteTile& tile, int16_t x, int16_t y, uint32_t scaleX, uint32_t scaleY)
{
    TilePlacement p;
    p.tx = x + static_cast<int32_t>(tile.dx * static_cast<double>(scaleX) / 16384.0);
    p.ty = y + static_cast<int32_t>(tile.dy * static_cast<double>(scaleY) / 16384.0);
    p.tw = static_cast<int32_t>((static_cast<uint64_t>(tile.width) * scaleX + 16383) >> 14);
    p.th = static_cast<int32_t>((static_cast<uint64_t>(tile.height) * scaleY + 16383) >> 14);
    return p;
}

// Truncates to int16, clamps zero or negative values to 0, and keeps the low 12 bits.
uint32_t Corner(float v)
{
    const auto c = static_cast<int16_t>(static_cast<int32_t>(v));
    return c > 0 ? static_cast<uint32_t>(c) & 0xFFF : 0;
}

// When the scaled corner lies left of or above the screen, the texture origin is advanced by the
// clipped distance times the step. This keeps the visible texels where they would be unclipped.
void DrawTileRect(GbiCommand** dl, const TilePlacement& p, const SpriteTile& tile, uint32_t kind,
                  uint32_t texels, uint32_t stepX, uint32_t stepY)
{
    AppendGbi(dl, TextureOfKind(kind, tile.width & 0xFFu, tile.height & 0xFFu, texels));
    const float sx = static_cast<float>(p.tx) * g_ScreenScaleX,
                sy = static_cast<float>(p.ty) * g_ScreenScaleY;
    const uint32_t lrx = Corner(static_cast<float>(p.tx + p.tw) * g_ScreenScaleX);
    const uint32_t lry = Corner(static_cast<float>(p.ty + p.th) * g_ScreenScaleY);
    AppendGbi(dl, dl::TexRect(Corner(sx), Corner(sy), lrx, lry));
    const auto dx = static_cast<uint16_t>(static_cast<int32_t>(static_cast<float>(stepX) / g_ScreenScaleX));
    const auto dy = static_cast<uint16_t>(static_cast<int32_t>(static_cast<float>(stepY) / g_ScreenScaleY));
    const auto ix = static_cast<int32_t>(sx), iy = static_cast<int32_t>(sy);
    const int32_t s = ix < 0 ? -((ix * dx) >> 7) : 0;
    const int32_t t = iy < 0 ? -((iy * dy) >> 7) : 0;
    AppendGbi(dl, dl::TexRectOrigin(static_cast<uint32_t>(s), static_cast<uint32_t>(t)));
    AppendGbi(dl, dl::TexRectStep(dx, dy));
}

}  // namespace

// Walks the tiles exactly as DrawSpriteEx will. Each header must be 2-aligned and inside the bank,
// and its texels must end inside it. Palettes are 16 or 256 two-byte entries, hence 32 or 512
// bytes.
bool SpriteFrameIsSound(const SpriteBank* bank, uint32_t frame)
{
    const SpriteFrame* f = FrameOf(bank, frame);
    if (!f)
        return false;
    const uint32_t bits = f->bitsPerTexel;
    if (bits != 4 && bits != 8 && bits != 16)
        return false;
    if (bits != 16 && !Fits(bank, static_cast<uint64_t>(f->palette) + 8, bits == 4 ? 32 : 512))
        return false;
    uint64_t offset = f->firstTile;
    for (uint32_t i = 0; i < f->tileCount; ++i) {
        if (offset % 2 != 0 || !Fits(bank, offset, sizeof(SpriteTile)))
            return false;
        const auto* tile = reinterpret_cast<const SpriteTile*>(bank->data + offset);
        offset += sizeof(SpriteTile) + TexelBytes(*tile, bits);
        if (!Fits(bank, 0, offset))
            return false;
    }
    return true;
}

void BeginSprites(GbiCommand** dl)
{
    AppendGbi(dl, dl::Call(console::ToConsole(g_SpriteSetupDL)));
    g_Sprites = SpriteState{};
}

void EndSprites(GbiCommand** dl)
{
    AppendGbi(dl, dl::PipeSync());
    AppendGbi(dl, dl::SetOtherModeH(kModeTexturePersp, 0x00080000));
}

// Emits EndSprites' commands (pipe sync, perspective back on) before later draws go to the quad
// batch.
void SetSpriteQuadMode(GbiCommand** dl, uint32_t depth)
{
    EndSprites(dl);
    g_Sprites.quadFlag = 1;
    g_Sprites.quadDepth = depth;
}

void DrawSprite(GbiCommand** dl, const SpriteBank* bank, uint32_t frame, int16_t x, int16_t y, uint32_t scale)
{
    DrawSpriteScaled(dl, bank, frame, x, y, scale, scale);
}

void DrawSpriteScaled(GbiCommand** dl, const SpriteBank* bank, uint32_t frame, int16_t x, int16_t y,
                      uint32_t scaleX, uint32_t scaleY)
{
    DrawSpriteEx(dl, bank, frame, x, y, scaleX, scaleY);
}

void DrawSpriteEx(GbiCommand** dl, const SpriteBank* bank, uint32_t frame, int16_t x, int16_t y,
                  uint32_t scaleX, uint32_t scaleY)
{
    // mended: frame and tile counts were used unchecked and a scale of 0
    // divided by zero; a frame outside its bank, or a zero scale, draws
    // nothing.
    if (scaleX == 0 || scaleY == 0)
        return;
    if (!SpriteFrameIsSound(bank, frame)) {
        DebugPrintf("sprite frame %u does not fit its bank\n", frame);
        return;
    }
    const SpriteFrame* f = FrameOf(bank, frame);
    const uint32_t bits = f->bitsPerTexel;
    // The texel step is the inverse of the scale. At 0x10000 the step is 0x400; at 0x20000 it is
    // 0x200, so each texel covers twice the pixels.
    const uint32_t stepX = 0x4000000u / scaleX, stepY = 0x4000000u / scaleY;
    // A 16-bit frame has no palette; its palette word is not checked.
    uint8_t* paletteBytes = bits == 16 ? nullptr : bank->data + f->palette + 8;
    const uint32_t palette = paletteBytes ? console::ToConsole(paletteBytes) : 0;
    if (bits == 4) {
        SelectPalette(dl, palette, dl::SetTlut16);
    } else if (bits == 8) {
        // Zeroes the first palette entry in the bank's own memory on every draw, so index 0 draws
        // as nothing.
        if (bank == g_SceneSpriteBank) {
            paletteBytes[0] = paletteBytes[1] = 0;
            AppendGbi(dl, dl::RenderPreset(kPresetPremultiply, 1));
        }
        SelectPalette(dl, palette, dl::SetTlut256);
    } else if (g_Sprites.lastPalette != 0) {
        AppendGbi(dl, dl::PipeSync());
        AppendGbi(dl, dl::SetOtherModeH(kModeTlut, 0));
        g_Sprites.lastPalette = 0;
    }
    const uint32_t kind = bits == 4 ? 0xA2 : bits == 8 ? 0xA6 : 0xA8;
    // SpriteFrameIsSound has already walked these offsets, so each tile read here lies inside the
    // bank.
    uint32_t offset = f->firstTile;
    for (uint32_t i = 0; i < f->tileCount; ++i) {
        const auto* tile = reinterpret_cast<const SpriteTile*>(bank->data + offset);
        const uint32_t texels = console::ToConsole(bank->data + offset + sizeof(SpriteTile));
        const TilePlacement p = Place(*tile, x, y, scaleX, scaleY);
        // Quarter-pixel placement becomes whole pixels by >> 2. Every quad takes the shared corner
        // colours and the depth given to SetSpriteQuadMode, and the batch is flushed once after
        // the last tile.
        if (g_Sprites.quadFlag) {
            SetQuadBatchState(dl, texels, bits, 0, tile->width, tile->height, 0);
            BatchQuad(dl, static_cast<int16_t>(p.tx >> 2), static_cast<int16_t>(p.ty >> 2),
                      static_cast<int16_t>(p.tw >> 2), static_cast<int16_t>(p.th >> 2),
                      static_cast<int16_t>(g_Sprites.quadDepth), static_cast<int16_t>(tile->width),
                      static_cast<int16_t>(tile->height), g_SpriteQuadColours[0], g_SpriteQuadColours[1],
                      g_SpriteQuadColours[2], g_SpriteQuadColours[3]);
        } else {
            DrawTileRect(dl, p, *tile, kind, texels, stepX, stepY);
        }
        offset += static_cast<uint32_t>(sizeof(SpriteTile) + TexelBytes(*tile, bits));
    }
    if (g_Sprites.quadFlag)
        FlushQuadBatch(dl);
}

// Reads only the frame record and does not check its tiles; a frame outside the bank yields a zero
// box and null.
const SpriteFrame* GetSpriteFrameBox(const SpriteBank* bank, uint32_t frame, int32_t* x, int32_t* y,
                                     int32_t* w, int32_t* h)
{
    const SpriteFrame* f = FrameOf(bank, frame);
    *x = f ? f->x : 0;
    *y = f ? f->y : 0;
    *w = f ? f->width : 0;
    *h = f ? f->height : 0;
    return f;
}
