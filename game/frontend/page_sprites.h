// Sprites a menu page draws over its panels in their own colours.
#pragma once

#include <cstdint>
#include <functional>

struct GbiCommand;

// Runs `draw` (which draws sprites on the list it is given) with the
// sprites' own colours at `alpha` (0..255): the menus' environment colour is
// white meanwhile, and cleared again for the ring after it.
void DrawSpritesInOwnColours(int32_t alpha, const std::function<void(GbiCommand**)>& draw);
// The same with one colour a corner (alpha in the top byte), as the sprite
// quads' corner colours take them.
void DrawSpritesInCornerColours(const uint32_t (&corners)[4], const std::function<void(GbiCommand**)>& draw);
