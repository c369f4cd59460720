// Model files: unpacked from the data image into an arena and relocated.
//
// A model file (PackedRomFile) is its unpacked size as a little-endian word
// followed by LZSS data. Unpacked, it is a RelocatableBlock whose pointers
// are stored as 24-bit offsets from the block's start:
//   word 0  the root's offset (replaced by the root's address after loading)
//   word 1  offset of the pointer fix-up table: {offset, mask} pairs up to an
//           offset of 0; the masked bits of the word at each offset are a
//           24-bit offset that is made absolute, the other bits are kept
//   word 2  offset of the display-list fix-up list: offsets up to 0; the
//           8-byte command at each becomes a segment load that points the
//           file's segment at the block
// Relocated words hold console addresses: the arenas lie in console RAM,
// whose addresses fit in 24 bits, so a 24-bit field can hold them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/byte_order.h"
#include "console/os/console_address.h"
#include "data/rom_image.h"

struct RelocatableBlock {
    uint32_t root;           // +0
    uint32_t pointerFixups;  // +4  0 = none
    uint32_t listFixups;     // +8  0 = none
};
static_assert(sizeof(RelocatableBlock) == 12);

// The start of a model file as the loaders copy it: the unpacked size, then
// the LZSS data (only the first word is used).
struct PackedRomFile {
    uint8_t unpackedSize[4];  // +0  little-endian u32
    uint8_t stream[12];       // +4  the LZSS data begins here
};
static_assert(sizeof(PackedRomFile) == 16);

inline uint32_t PackedUnpackedSize(const PackedRomFile& file)
{
    return LoadLe32(file.unpackedSize);
}

inline constexpr uint32_t kModelFileHeaderBytes = sizeof(PackedRomFile);
inline constexpr uint32_t kModelFileDataOffset = offsetof(PackedRomFile, stream);

inline constexpr uint32_t kModelSegment = 5;

// Unpacks the model file at romAddress into the main (or the high) arena.
// mended: null for an absent file (address 0).
void* RomLoadLzss(uint32_t romAddress);
void* RomLoadLzssHigh(uint32_t romAddress);
void* RomLoadLzhuf(uint32_t romAddress);
// Reads the file's header into dst, then LZHUF-decodes the file over it.
void RomUnpackLzhufInto(uint32_t romAddress, void* dst);
// A plain copy into the main arena.
void* RomLoadRaw(uint32_t romAddress, uint32_t size);

// Applies the block's two fix-up tables against base, a block of `size`
// bytes (the tables' offsets are relative to base), with the reference's
// segment.
// mended: a table that runs past the block, or a fix-up whose offset falls
// outside it, would write outside the block; such a block is refused whole
// (false, nothing written), so `size` is passed too.
bool RelocateBlock(RelocatableBlock* block, const RomFileRef* fileRef, console::Addr base, uint32_t size);

// Unpacks and relocates a model file; the block's word 0 is then the root.
// null for an absent file; null, and the file named on standard error, for
// one whose packed data (read from the reference's `size` bytes only) ends
// before its stated size, that is too small for a block header or whose
// fix-ups reach outside the block.
RelocatableBlock* LoadRelocated(const RomFileRef* fileRef);
RelocatableBlock* LoadRelocatedHigh(const RomFileRef* fileRef);

// For an unpacked file: copied to the main arena and relocated there; the
// header sits at the file's root offset. null when it does not fit.
RelocatableBlock* LoadRawRelocated(const RomFileRef* fileRef);
