/*
 * Lets a caller draw sprites in chosen corner colours. The shared g_SpriteQuadColours are saved,
 * replaced for the duration of the callback and then put back, all between BeginSprites and
 * EndSprites, with the environment colour white during the drawing and cleared to zero after it.
 * DrawSpritesInOwnColours turns one alpha into four white corners and hands on to
 * DrawSpritesInCornerColours.
 */
#include "frontend/page_sprites.h"
#include "present/frame/game_frame.h"
#include "present/text/sprites.h"

#include <algorithm>
#include <iterator>

#include "render/display_list.h"
#include "render/gbi_builders.h"

void DrawSpritesInOwnColours(int32_t alpha, const std::function<void(GbiCommand**)>& draw)
{
    if (alpha <= 0)
        return;
    // The alpha is capped at 255 and put in the top byte over white: 128 gives 0x80FFFFFF, and 300
    // gives 0xFFFFFFFF.
    const uint32_t colour = static_cast<uint32_t>(std::min(alpha, 255)) << 24 | 0xFFFFFFu;
    DrawSpritesInCornerColours({colour, colour, colour, colour}, draw);
}

void DrawSpritesInCornerColours(const uint32_t (&corners)[4], const std::function<void(GbiCommand**)>& draw)
{
    GbiCommand** dl = &g_DisplayListPtr;
    BeginSprites(dl);
    SetSpriteQuadMode(dl, 0);
    // The environment colour: white while the sprites draw, cleared for the
    // ring.
    AppendGbi(dl, dl::SetEnvColor(0xFFFFFFFF));
    // The primitive and modulate modes go off through the reset preset.
    AppendGbi(dl, dl::RenderPreset(kPresetAutoReset, 0));
    // The caller's corner colours apply only inside draw, so the sprite colours from before the
    // call are restored afterwards.
    uint32_t kept[4];
    std::copy(std::begin(g_SpriteQuadColours), std::end(g_SpriteQuadColours), kept);
    std::copy(std::begin(corners), std::end(corners), g_SpriteQuadColours);
    draw(dl);
    std::copy(std::begin(kept), std::end(kept), g_SpriteQuadColours);
    AppendGbi(dl, dl::SetEnvColor(0));
    EndSprites(dl);
}
