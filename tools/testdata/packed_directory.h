// The packed directory file "bulk/data/bulk.bin".
#pragma once

#include <cstdint>
#include <vector>

#include "tools/testdata/packed_file.h"

namespace testdata {

struct PackedDirItem {
    Packing packing;
    std::vector<uint8_t> data;  // unpacked
};

// The count, a spare word, the 16-byte entries {offset, method, unpacked
// size, packed size}, then each item's packed data.
std::vector<uint8_t> BuildPackedDirectory(const std::vector<PackedDirItem>& items);

}  // namespace testdata
