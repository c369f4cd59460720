// Named bit fields of display-list command words.
//
// Every operand of a command is read through Bits<lo, hi>, a field at bits lo
// to hi inclusive (bit 0 the least significant of the native word), so that a
// handler reads like the command's operand table and no shift-and-mask is
// repeated by hand.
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

// The opcode of a command: the top byte of its first word.
constexpr uint32_t GbiOpcodeOf(uint32_t w0)
{
    return Bits<24, 31>(w0);
}

// A vertex index of a triangle command: a byte holding the buffer entry
// doubled, read as signed and halved.
template <unsigned Lo> constexpr int32_t TriangleVertexIndex(uint32_t word)
{
    return SignedBits<Lo, Lo + 7>(word) >> 1;
}

// A 10.2 screen coordinate of the scissor and rectangle commands in whole
// pixels: the field at bits lo to lo + 9 drops the two fraction bits below it.
template <unsigned Lo> constexpr uint32_t ScreenCoordinate(uint32_t word)
{
    return Bits<Lo, Lo + 9>(word);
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
