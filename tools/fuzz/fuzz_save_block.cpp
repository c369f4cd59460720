// The save block: any block is accepted or refused without reading outside
// it; an accepted block, written again, reads back to the same bytes.
//
// Input: the block.
#include "frontend/game_data.h"
#include "frontend/save_block.h"
#include "tools/fuzz/fuzz_input.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitDefaultSaveData();
    auto bytes = fuzz::ExactCopy(data, size);
    if (!ReadSaveBlock(bytes.get(), static_cast<uint32_t>(size)))
        return 0;
    std::vector<uint8_t> first(kSaveBlockSize), second(kSaveBlockSize);
    if (WriteSaveBlock(first.data()) != kSaveBlockSize || !ReadSaveBlock(first.data(), kSaveBlockSize) ||
        WriteSaveBlock(second.data()) != kSaveBlockSize || first != second)
        fuzz::Finding();
    return 0;
}
