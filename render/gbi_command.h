// One display-list command as the game writes it: two 32-bit words in native
// byte order, the opcode in the top byte of the first. Address operands are
// console addresses (a segment number in bits 24-27, 0 for a plain address).
#pragma once

#include <cstdint>

struct GbiCommand {
    uint32_t w0;  // +0
    uint32_t w1;  // +4
};
static_assert(sizeof(GbiCommand) == 8);

enum GbiOpcode : uint8_t {
    G_SETCIMG = 0xFF,
    G_MTX = 0x01,
    G_MOVEMEM = 0x03,
    G_VTX = 0x04,
    G_DL = 0x06,
    G_SETTEXTURE_TINTED = 0xA7,
    G_TEXOFFSET = 0xA8,
    G_CLEARZBUFFER = 0xA9,
    G_RENDERPRESET = 0xAA,
    G_NOTEXTURE = 0xAB,
    G_SETTLUT256 = 0xAC,
    G_SETTLUT16 = 0xAD,
    G_SETTEXTURE = 0xAE,
    G_TRI2 = 0xB1,
    G_MODIFYVTX = 0xB2,
    G_RDPHALF_2 = 0xB3,
    G_RDPHALF_1 = 0xB4,
    G_CLEARGEOMETRYMODE = 0xB6,
    G_SETGEOMETRYMODE = 0xB7,
    G_ENDDL = 0xB8,
    G_SETOTHERMODE_L = 0xB9,
    G_SETOTHERMODE_H = 0xBA,
    G_TEXTURE = 0xBB,
    G_MOVEWORD = 0xBC,
    G_POPMTX = 0xBD,
    G_CULLDL = 0xBE,
    G_TRI1 = 0xBF,
    G_NOOP = 0xC0,  // does nothing
    G_TEXRECT = 0xE4,
    // Written for the console's rasteriser and passed over here.
    G_RDPPIPESYNC = 0xE7,
    G_RDPFULLSYNC = 0xE9,
    G_SETPRIMDEPTH = 0xEE,
    G_SETTILESIZE = 0xF2,
    G_SETTILE = 0xF5,
    G_FILLRECT = 0xF6,
    G_SETBLENDCOLOR = 0xF9,
    G_SETZIMG = 0xFE,
    G_SETSCISSOR = 0xED,
    G_SETFILLCOLOR = 0xF7,
    G_SETFOGCOLOR = 0xF8,
    G_SETPRIMCOLOR = 0xFA,
    G_SETENVCOLOR = 0xFB,
};

inline constexpr uint8_t GbiCommandOpcode(const GbiCommand& command)
{
    return static_cast<uint8_t>(command.w0 >> 24);
}
