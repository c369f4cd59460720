#include "tools/testdata/minimal_files.h"

#include "render/gbi_builders.h"
#include "tools/testdata/packed_file.h"

namespace testdata {

std::vector<uint8_t> BuildMinimalFont()
{
    std::vector<uint8_t> out;
    PutLe16(out, 0);  // ranges
    PutLe16(out, 0);
    PutLe32(out, 8);  // range table
    return out;
}

std::vector<uint8_t> BuildMinimalAnimationBank()
{
    std::vector<uint8_t> bank;
    PutLe32(bank, 16);  // animation 0
    PutLe32(bank, 0);
    PutLe32(bank, 0);
    bank.resize(48, 0);
    return BuildPackedFile(Packing::Stored, bank);
}

std::vector<uint8_t> BuildMinimalCharacterModel()
{
    constexpr uint32_t kList = 32;
    constexpr uint32_t kCount = kList + 24;
    constexpr uint32_t kTables = kCount + 4;
    std::vector<uint8_t> model;
    PutLe32(model, kList);
    for (int word = 1; word < 8; ++word)
        PutLe32(model, word == 1 ? kCount : kTables);
    // {0, 0} becomes the loader's segment load.
    for (GbiCommand command : {dl::PipeSync(), GbiCommand{0, 0}, dl::End()}) {
        PutLe32(model, command.w0);
        PutLe32(model, command.w1);
    }
    PutLe32(model, 0);              // no output vertices
    model.resize(kTables + 16, 0);  // empty tables, no skin groups
    return BuildPackedFile(Packing::Lzss, model);
}

}  // namespace testdata
