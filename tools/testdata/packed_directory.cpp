/*
 * Lays out the packed directory: an item count, a zero word, one 16-byte entry per item, then the
 * items' packed data. Each item's data is padded to four bytes, so every offset stays
 * word-aligned.
 */
#include "tools/testdata/packed_directory.h"

namespace testdata {

std::vector<uint8_t> BuildPackedDirectory(const std::vector<PackedDirItem>& items)
{
    std::vector<uint8_t> out;
    PutLe32(out, static_cast<uint32_t>(items.size()));
    PutLe32(out, 0);
    std::vector<uint8_t> data;
    // With two items the data begins at 8 + 32 = 40.
    uint32_t dataStart = 8 + 16 * static_cast<uint32_t>(items.size());
    for (const PackedDirItem& item : items) {
        std::vector<uint8_t> packed = PackData(item.packing, item.data);
        PutLe32(out, dataStart + static_cast<uint32_t>(data.size()));
        PutLe32(out, PackingMethodWord(item.packing));
        // The unpacked size is the input's length; the packed size on the next line is the
        // encoder's output length.
        PutLe32(out, static_cast<uint32_t>(item.data.size()));
        PutLe32(out, static_cast<uint32_t>(packed.size()));
        data.insert(data.end(), packed.begin(), packed.end());
        while (data.size() % 4 != 0)
            data.push_back(0);
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

}  // namespace testdata
