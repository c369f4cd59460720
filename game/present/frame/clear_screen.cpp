#include "present/frame/clear_screen.h"

#include "present/frame/game_frame.h"
#include "race/race.h"

// quirk: the colour arguments are not read; the clear is always opaque black,
// and callers pass white too and still get black.
void ClearScreenDL(int32_t, int32_t, int32_t)
{
    auto right = static_cast<uint32_t>(g_ScreenWidth * 4) & 0xFFF;
    auto bottom = static_cast<uint32_t>(g_ScreenHeight * 4) & 0xFFF;
    AppendGbi(0xAA0000FE, 8);                         // preset 8: constant depth 254 / 255, behind everything
    AppendGbi(0xAA000000, 5);                         // preset 5 off: no additive blend
    AppendGbi(0xAA000001, 4);                         // preset 4 on: primitive colour
    AppendGbi(0xAA000000, 6);                         // preset 6 off: no modulation
    AppendGbi(0xFA000000, 255);                       // G_SETPRIMCOLOR opaque black
    AppendGbi(0xAB000000, 1);                         // G_NOTEXTURE on
    AppendGbi(0xE4000000 | right << 12 | bottom, 0);  // G_TEXRECT (0, 0) to the lower-right corner
    AppendGbi(0xB4000000, 0);                         // G_RDPHALF_1: s, t
    AppendGbi(0xB3000000, 0x10001);                   // G_RDPHALF_2: dsdx, dtdy
    AppendGbi(0xAA000000, 8);                         // constant depth off
    AppendGbi(0xAB000000, 0);                         // G_NOTEXTURE off
    AppendGbi(0xAA000000, 4);                         // primitive colour off
}
