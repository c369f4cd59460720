// Relocatable blocks: the unpacked contents of model files.
//
// The builder lays out a block's bytes, records which words are pointers
// (with their masks) and which 8-byte commands load the file's segment, and
// appends both fix-up tables when the block is built.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "render/gbi_command.h"

namespace testdata {

class RelocatableBlockBuilder {
public:
    RelocatableBlockBuilder();

    // Offset of the next byte added.
    uint32_t Here() const { return static_cast<uint32_t>(bytes_.size()); }

    // Appends a plain word; returns its offset.
    uint32_t AddWord(uint32_t word);
    // Appends a word whose bits under `mask` are the block offset `target`
    // (masked to 24 bits) and whose other bits are `kept`; it is listed in the
    // pointer fix-up table. Returns its offset.
    uint32_t AddPointer(uint32_t target, uint32_t mask = 0xFFFFFFFF, uint32_t kept = 0);
    // Appends a display-list command.
    uint32_t AddCommand(GbiCommand command);
    // Appends an 8-byte placeholder listed in the display-list fix-up list;
    // loading turns it into the segment load of the block's base.
    uint32_t AddSegmentLoad();
    void Align(uint32_t step);
    void SetRoot(uint32_t offset) { root_ = offset; }

    // The block: header, body, pointer fix-ups, display-list fix-ups (each
    // table present only when it has entries).
    std::vector<uint8_t> Build() const;

private:
    std::vector<uint8_t> bytes_;
    std::vector<std::pair<uint32_t, uint32_t>> pointers_;  // offset, mask
    std::vector<uint32_t> lists_;
    uint32_t root_ = 0;
};

// A small model: the root is a record of a pointer to a display list (whose
// second command is the segment load) and a pointer with flag bits kept in
// its top byte.
std::vector<uint8_t> BuildMinimalModelBlock();

// The same block as a model file (unpacked size, then LZSS).
std::vector<uint8_t> BuildMinimalModelFile();

}  // namespace testdata
