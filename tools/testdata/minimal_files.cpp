#include "tools/testdata/minimal_files.h"

#include "tools/testdata/packed_file.h"

namespace testdata {

std::vector<uint8_t> BuildMinimalTrackFile()
{
    constexpr uint32_t kHeaderBytes = 80;
    std::vector<uint8_t> out;
    PutLe32(out, 0);             // +0  last piece
    PutLe32(out, kHeaderBytes);  // +4  group headers
    PutLe32(out, 0);             // +8  no groups
    PutLe32(out, 0);
    PutLe32(out, kHeaderBytes);  // +16 texture table
    PutLe32(out, 0);             // +20 no textures
    PutLe32(out, kHeaderBytes);  // +24 texture data
    PutLe32(out, 0);
    PutLe32(out, kHeaderBytes);  // +32 data block
    PutLe32(out, 0);
    PutLe32(out, 0);             // +40 vertex blocks
    PutLe32(out, 0);             // +44 vertices
    PutLe32(out, 0);             // +48 compact vertices
    PutLe32(out, kHeaderBytes);  // +52 collision mesh (start of the data block)
    PutLe32(out, kHeaderBytes);  // +56 texture coordinates
    PutLe32(out, 0);
    PutLe32(out, kHeaderBytes);  // +64 token stream
    PutLe32(out, 0);
    PutLe32(out, 0);  // +72, +76 copied to the piece record
    PutLe32(out, 0);
    PutLe32(out, 0);  // bytes for the readers of the empty blocks
    PutLe32(out, 0);
    return out;
}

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
    PutLe32(model, 0xE7000000);  // pipe sync
    PutLe32(model, 0);
    PutLe32(model, 0);  // the loader's segment load
    PutLe32(model, 0);
    PutLe32(model, 0xB8000000);  // end of list
    PutLe32(model, 0);
    PutLe32(model, 0);              // no output vertices
    model.resize(kTables + 16, 0);  // empty tables, no skin groups
    return BuildPackedFile(Packing::Lzss, model);
}

}  // namespace testdata
