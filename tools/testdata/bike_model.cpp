#include "tools/testdata/bike_model.h"

#include <cstring>

#include "render/gbi_builders.h"
#include "tools/testdata/packed_file.h"
#include "tools/testdata/relocatable_block.h"

namespace testdata {

namespace {

uint32_t FloatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

}  // namespace

std::vector<uint8_t> BuildBikeModelBlock(std::array<float, 3> front, std::array<float, 3> rear)
{
    RelocatableBlockBuilder block;
    block.Align(8);
    uint32_t lists[7];
    for (uint32_t& list : lists) {
        list = block.AddCommand(dl::PipeSync());
        block.AddSegmentLoad();
        block.AddCommand(dl::End());
    }
    uint32_t root = block.Here();
    for (uint32_t list : lists)
        block.AddPointer(list);
    for (int i = 0; i < 6; ++i)
        block.AddWord(0);
    for (float v : front)
        block.AddWord(FloatBits(v));
    for (float v : rear)
        block.AddWord(FloatBits(v));
    block.SetRoot(root);
    return block.Build();
}

std::vector<uint8_t> BuildBikeModelFile()
{
    return BuildPackedRomFile(BuildBikeModelBlock());
}

}  // namespace testdata
