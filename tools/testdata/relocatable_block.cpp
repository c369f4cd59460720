/*
 * Lays out relocatable blocks: the builder starts with a 12-byte header of zero words, then
 * appends words and commands while noting which offsets hold pointers and which hold segment-load
 * placeholders. Build copies the body, writes the root into the header and appends each non-empty
 * table, storing its offset in the header.
 */
#include "tools/testdata/relocatable_block.h"

#include <cstring>

#include "render/gbi_builders.h"
#include "tools/testdata/packed_file.h"

namespace testdata {
namespace {

// Header words: the root offset at 0, the pointer table's offset at 4 and the placeholder table's
// offset at 8; a table's word stays 0 when it has no entries.
constexpr uint32_t kHeaderBytes = 12;
constexpr uint32_t kOffsetBits = 0x00FFFFFF;

void SetLe32(std::vector<uint8_t>& bytes, uint32_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

RelocatableBlockBuilder::RelocatableBlockBuilder() : bytes_(kHeaderBytes, 0)
{
}

uint32_t RelocatableBlockBuilder::AddWord(uint32_t word)
{
    uint32_t at = Here();
    PutLe32(bytes_, word);
    return at;
}

uint32_t RelocatableBlockBuilder::AddPointer(uint32_t target, uint32_t mask, uint32_t kept)
{
    // Example: target 0x10, mask 0x00FFFFFF and kept 0x80000000 give the word 0x80000010.
    uint32_t at = AddWord((kept & ~mask) | (target & kOffsetBits & mask));
    pointers_.emplace_back(at, mask);
    return at;
}

uint32_t RelocatableBlockBuilder::AddCommand(GbiCommand command)
{
    uint32_t at = AddWord(command.w0);
    AddWord(command.w1);
    return at;
}

uint32_t RelocatableBlockBuilder::AddSegmentLoad()
{
    uint32_t at = AddCommand({0, 0});
    lists_.push_back(at);
    return at;
}

void RelocatableBlockBuilder::Align(uint32_t step)
{
    while (Here() % step != 0)
        bytes_.push_back(0);
}

std::vector<uint8_t> RelocatableBlockBuilder::Build() const
{
    std::vector<uint8_t> out = bytes_;
    SetLe32(out, 0, root_);
    if (!pointers_.empty()) {
        SetLe32(out, 4, static_cast<uint32_t>(out.size()));
        for (auto [offset, mask] : pointers_) {
            PutLe32(out, offset);
            PutLe32(out, mask);
        }
        PutLe32(out, 0);
        PutLe32(out, 0);
    }
    if (!lists_.empty()) {
        SetLe32(out, 8, static_cast<uint32_t>(out.size()));
        for (uint32_t offset : lists_)
            PutLe32(out, offset);
        PutLe32(out, 0);
    }
    return out;
}

std::vector<uint8_t> BuildMinimalModelBlock()
{
    RelocatableBlockBuilder block;
    // Here() is 12 after the header, so this pads to 16. The list then sits at 16, its placeholder
    // at 24 and End at 32, with the root pointer at 40 and the flagged pointer at 44, which reads
    // 0x80000010.
    block.Align(8);
    uint32_t list = block.AddCommand(dl::PipeSync());
    block.AddSegmentLoad();
    block.AddCommand(dl::End());
    uint32_t root = block.AddPointer(list);
    block.AddPointer(list, 0x00FFFFFF, 0x80000000);
    block.SetRoot(root);
    return block.Build();
}

std::vector<uint8_t> BuildMinimalModelFile()
{
    return BuildPackedRomFile(BuildMinimalModelBlock());
}

}  // namespace testdata
