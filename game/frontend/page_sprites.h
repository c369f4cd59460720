// Sprites a menu page draws over its panels in their own colours.
#pragma once

#include <cstdint>
#include <functional>

struct GbiCommand;

// Runs `draw` (which draws sprites on the list it is given) with the
// sprites' own colours at `alpha` (0..255): the menus' environment colour is
// white meanwhile, and cleared again for the ring after it.
void DrawSpritesInOwnColours(int32_t alpha, const std::function<void(GbiCommand**)>& draw);
