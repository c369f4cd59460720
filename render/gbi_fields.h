// Named bit fields of display-list command words.
//
// Every operand of a command is one GbiField: bits lo to hi inclusive of one
// command word (bit 0 the least significant of the native word). The
// interpreter reads an operand with Get and the list builders place it with
// Put, so both sides share one description of each command's layout and no
// shift-and-mask is repeated by hand.
#pragma once

#include <cstdint>

template <unsigned Lo, unsigned Hi> constexpr uint32_t Bits(uint32_t word)
{
    static_assert(Lo <= Hi && Hi < 32);
    constexpr unsigned width = Hi - Lo + 1;
    constexpr uint32_t mask = width == 32 ? 0xFFFFFFFFu : (1u << width) - 1;
    return (word >> Lo) & mask;
}

// The same field read as a signed value of its width.
template <unsigned Lo, unsigned Hi> constexpr int32_t SignedBits(uint32_t word)
{
    constexpr unsigned width = Hi - Lo + 1;
    uint32_t value = Bits<Lo, Hi>(word);
    uint32_t sign = 1u << (width - 1);
    return static_cast<int32_t>(value ^ sign) - static_cast<int32_t>(sign);
}

template <unsigned Lo, unsigned Hi> struct GbiField {
    static constexpr uint32_t Get(uint32_t word) { return Bits<Lo, Hi>(word); }
    static constexpr int32_t GetSigned(uint32_t word) { return SignedBits<Lo, Hi>(word); }
    // The value cut to the field's width, in its place; a value too wide for
    // its field never spills into a neighbour.
    static constexpr uint32_t Put(uint32_t value) { return Bits<0, Hi - Lo>(value) << Lo; }
};

// ---- Operand layouts, by command ----

using GbiOpcodeField = GbiField<24, 31>;  // w0

using GbiMtxParams = GbiField<16, 23>;  // w0: kMtxProjection | kMtxLoad | kMtxPush
using GbiMtxLength = GbiField<0, 15>;   // w0: bytes of the matrix

using GbiMoveMemIndex = GbiField<16, 23>;  // w0: viewport, look-at or light
using GbiMoveMemLength = GbiField<0, 15>;  // w0: bytes of the record

using GbiVtxFirst = GbiField<17, 23>;  // w0: first buffer entry
using GbiVtxCount = GbiField<10, 15>;  // w0
using GbiVtxLength = GbiField<0, 9>;   // w0: bytes of the vertices - 1

using GbiCullEntry = GbiField<0, 15>;  // G_CULLDL: w0 first entry, w1 end entry, doubled

// G_TRI1 (w1) and G_TRI2 (w0 and w1): vertex entries, doubled.
using GbiTriA = GbiField<16, 23>;
using GbiTriB = GbiField<8, 15>;
using GbiTriC = GbiField<0, 7>;

using GbiModifyWhat = GbiField<16, 23>;  // w0: kModify*
using GbiModifyEntry = GbiField<0, 15>;  // w0: vertex entry, doubled
using GbiModifyS = GbiField<16, 31>;     // w1 of kModifyTexCoords: 10.5 texels
using GbiModifyT = GbiField<0, 15>;      // w1 of kModifyTexCoords

// G_SETOTHERMODE_L and _H: which bits of the mode word the value replaces.
using GbiModeShift = GbiField<8, 15>;  // w0
using GbiModeLength = GbiField<0, 7>;  // w0

using GbiTextureOn = GbiField<0, 7>;       // w0 of G_TEXTURE
using GbiTextureScaleS = GbiField<0, 15>;  // w1, 1 << 21 = one
using GbiTextureScaleT = GbiField<16, 31>;

using GbiMoveWordIndex = GbiField<0, 7>;    // w0: kMoveWord*
using GbiMoveWordOffset = GbiField<8, 15>;  // w0: segment x 4, clip side
using GbiLightCount = GbiField<5, 12>;      // w1 of the light count: lights + 1

// G_SETTEXTURE and G_SETTEXTURE_TINTED (w0); w1 holds the texel address.
using GbiTexHeight = GbiField<0, 7>;
using GbiTexWidth = GbiField<8, 15>;  // 0 = 256
using GbiTexSize = GbiField<16, 17>;
using GbiTexFormat = GbiField<18, 19>;
using GbiTexSMode = GbiField<20, 21>;
using GbiTexTMode = GbiField<22, 23>;

using GbiTexOffsetU = GbiField<0, 15>;  // w1, 127 = the whole texture
using GbiTexOffsetV = GbiField<16, 31>;

using GbiPresetArgument = GbiField<0, 7>;  // w0; w1 is the preset number

// Screen rectangles (G_TEXRECT, G_FILLRECT, G_SETSCISSOR) and tile sizes
// (G_SETTILESIZE): one corner per word, 10.2 fixed point.
using GbiRectX = GbiField<12, 23>;
using GbiRectY = GbiField<0, 11>;

using GbiTexRectS = GbiField<16, 31>;  // G_RDPHALF_1 w1: 10.5 texels
using GbiTexRectT = GbiField<0, 15>;
using GbiTexRectDsDx = GbiField<16, 31>;  // G_RDPHALF_2 w1: 5.10, 1024 = a texel a pixel
using GbiTexRectDtDy = GbiField<0, 15>;

using GbiImageFormat = GbiField<21, 23>;  // w0 of G_SETCIMG
using GbiImageSize = GbiField<19, 20>;
using GbiImageWidth = GbiField<0, 11>;  // width - 1

using GbiFogMultiplier = GbiField<16, 31>;  // w1 of the fog word
using GbiFogOffset = GbiField<0, 15>;

using GbiTile = GbiField<24, 26>;  // w1 of G_SETTILESIZE and G_SETTILE

using GbiPrimDepthZ = GbiField<16, 31>;  // w1 of G_SETPRIMDEPTH
using GbiPrimDepthDz = GbiField<0, 15>;

// ---- Readings ----

// The opcode of a command: the top byte of its first word.
constexpr uint32_t GbiOpcodeOf(uint32_t w0)
{
    return GbiOpcodeField::Get(w0);
}

// A vertex index of a triangle command: a byte holding the buffer entry
// doubled, read as signed and halved.
template <typename Field> constexpr int32_t TriangleVertexIndex(uint32_t word)
{
    return Field::GetSigned(word) >> 1;
}

// A 10.2 screen coordinate of the scissor and rectangle commands in whole
// pixels: the two fraction bits dropped.
template <typename Field> constexpr uint32_t ScreenCoordinate(uint32_t word)
{
    return Field::Get(word) >> 2;
}

// Colour registers arrive as 0xRRGGBBAA.
constexpr uint8_t RedOf(uint32_t rgba)
{
    return static_cast<uint8_t>(Bits<24, 31>(rgba));
}
constexpr uint8_t GreenOf(uint32_t rgba)
{
    return static_cast<uint8_t>(Bits<16, 23>(rgba));
}
constexpr uint8_t BlueOf(uint32_t rgba)
{
    return static_cast<uint8_t>(Bits<8, 15>(rgba));
}
constexpr uint8_t AlphaOf(uint32_t rgba)
{
    return static_cast<uint8_t>(Bits<0, 7>(rgba));
}
