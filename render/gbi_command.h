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

inline constexpr uint8_t GbiOpcode(const GbiCommand& command)
{
    return static_cast<uint8_t>(command.w0 >> 24);
}
