/*
 * Checks a display list from a data file before it runs. It confirms that the list, and every list
 * it reaches through G_DL, ends with G_ENDDL inside its block, and that each vertex, matrix,
 * record, palette or texel operand lies in the block. CheckDataList maps the block and locates the
 * start; CheckFrom walks the commands, and CheckCommand recurses back into CheckFrom for each
 * G_DL. The shared Walk remembers the offsets already walked, so a list reached twice is checked
 * once and a call looping back passes.
 */
#include "render/display_list_check.h"

#include <cstring>
#include <vector>

#include "render/display_list_internal.h"
#include "render/gbi_command.h"

namespace {

constexpr uint32_t kMatrixBytes = 64;
constexpr uint32_t kRecordBytes = 16;
constexpr uint32_t kPalette256Bytes = 256 * 2;
constexpr uint32_t kPalette16Bytes = 16 * 2;
constexpr uint32_t kVertexBytes = 16;

struct Walk {
    const DataListBlock& block;
    const uint8_t* host;
    std::vector<uint32_t> checked;  // offsets of the lists already walked
};

enum class Where { Inside, GameSegment, Outside };

// Where an operand address points; `offset` receives its offset in the block.
Where Locate(const DataListBlock& block, uint32_t address, uint32_t bytes, uint32_t* offset)
{
    // A segment other than 0 or the block's own is taken as game data and left unchecked.
    uint32_t segment = (address & console::kSegmentMask) >> 24;
    console::Addr plain;
    if (segment == 0)
        plain = address;
    else if (segment == block.segment)
        plain = block.base + console::OffsetOf(address);
    else
        return Where::GameSegment;
    // The sum is widened to 64 bits so a huge operand size cannot wrap. Example: size 0x1000,
    // offset 0xFF8, 16 bytes gives 0x1008, which is Outside.
    if (plain < block.base || uint64_t{plain - block.base} + bytes > block.size)
        return Where::Outside;
    *offset = plain - block.base;
    return Where::Inside;
}

bool Operand(const DataListBlock& block, uint32_t address, uint32_t bytes)
{
    uint32_t offset;
    return Locate(block, address, bytes, &offset) != Where::Outside;
}

uint32_t TexelBytes(uint32_t w0)
{
    // A width field of 0 stands for 256 texels.
    uint32_t width = GbiTexWidth::Get(w0) == 0 ? 256 : GbiTexWidth::Get(w0);
    // Size 0 to 3 gives 4, 8, 16 or 32 bits per texel.
    uint32_t bits = 4u << GbiTexSize::Get(w0);
    // Rounds up to whole bytes: 3 by 1 texels at 4 bits is 12 bits, so (12 + 7) / 8 = 2 bytes.
    return (width * GbiTexHeight::Get(w0) * bits + 7) / 8;
}

uint32_t WordAt(const uint8_t* host, uint64_t offset)
{
    uint32_t word;
    std::memcpy(&word, host + offset, 4);
    return word;
}

bool CheckFrom(Walk& walk, uint32_t list, int depth);

bool CheckCommand(Walk& walk, uint32_t w0, uint32_t w1, int depth)
{
    const DataListBlock& block = walk.block;
    switch (GbiOpcodeField::Get(w0)) {
    case G_DL: {
        uint32_t offset;
        Where where = Locate(block, w1, sizeof(GbiCommand), &offset);
        if (where == Where::Outside)
            return false;
        return where == Where::GameSegment || CheckFrom(walk, offset, depth + 1);
    }
    case G_VTX:
        return Operand(block, w1, GbiVtxCount::Get(w0) * kVertexBytes);
    case G_MTX:
        return Operand(block, w1, kMatrixBytes);
    case G_MOVEMEM:
        return Operand(block, w1, kRecordBytes);
    case G_SETTLUT256:
        return Operand(block, w1, kPalette256Bytes);
    case G_SETTLUT16:
        return Operand(block, w1, kPalette16Bytes);
    case G_SETTEXTURE:
    case G_SETTEXTURE_TINTED:
        return Operand(block, w1, TexelBytes(w0));
    case G_MOVEWORD:
        if (GbiMoveWordIndex::Get(w0) != kMoveWordSegment)
            return true;
        // The only segment write accepted sets the block's own segment (offset = segment x 4, as
        // the interpreter divides) to the block's base. A block without a segment accepts none.
        return block.segment != 0 && GbiMoveWordOffset::Get(w0) == 4 * block.segment && w1 == block.base;
    default:
        return true;
    }
}

bool CheckFrom(Walk& walk, uint32_t list, int depth)
{
    if (depth >= kMaxListDepth)
        return false;
    for (uint32_t done : walk.checked) {
        if (done == list)
            return true;
    }
    walk.checked.push_back(list);
    // A 64-bit offset keeps at + 8 from wrapping near the top of the range.
    for (uint64_t at = list; at + sizeof(GbiCommand) <= walk.block.size; at += sizeof(GbiCommand)) {
        uint32_t w0 = WordAt(walk.host, at), w1 = WordAt(walk.host, at + 4);
        if (GbiOpcodeField::Get(w0) == G_ENDDL)
            return true;
        if (!CheckCommand(walk, w0, w1, depth))
            return false;
    }
    return false;  // runs past the block without an end
}

}  // namespace

bool CheckDataList(const DataListBlock& block, uint32_t list)
{
    const auto* host = static_cast<const uint8_t*>(ConsoleRange(block.base, block.size));
    uint32_t offset;
    // The starting list must resolve inside the block; a list in a game segment is refused here.
    if (!host || Locate(block, list, sizeof(GbiCommand), &offset) != Where::Inside)
        return false;
    Walk walk{block, host, {}};
    return CheckFrom(walk, offset, 0);
}
