// The text bank: any bank loads or is refused, every id gives no text or a
// text that ends inside the bank, and formatting bank texts into each other
// stays inside an output sized for them.
//
// Input: flags (bit 0: the bank is LZSS-packed, else stored), then the
// unpacked bank. It becomes entry 84 of a packed directory.
#include "data/arena.h"
#include "data/handle_heap.h"
#include "data/rom_image.h"
#include "frontend/text_bank.h"
#include "tools/fuzz/fuzz_input.h"
#include "tools/testdata/packed_directory.h"

#include <algorithm>
#include <vector>

namespace {

size_t Length(const uint16_t* text)
{
    size_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    uint8_t flags = in.U8();
    std::vector<testdata::PackedDirItem> items(kTextBankEntry + 1, {testdata::Packing::Stored, {0}});
    items[kTextBankEntry] = {(flags & 1) ? testdata::Packing::Lzss : testdata::Packing::Stored,
                             std::vector<uint8_t>(in.Rest(), in.Rest() + in.RestSize())};
    std::vector<uint8_t> bulk = testdata::BuildPackedDirectory(items);
    fuzz::Image image(bulk.data(), bulk.size());
    g_RomFileAddress[kRomFileBulkDirectory] = image.Address();
    g_RomFileSize[kRomFileBulkDirectory] = static_cast<uint32_t>(bulk.size());
    InitArenas();
    HandleHeapInit();
    if (!LoadTextBank(0))
        return 0;

    // Every text must end inside the bank: the texts all lie after the
    // lowest of them, so none may end more than the bank's size past it.
    std::vector<const uint16_t*> texts;
    size_t longest = 0;
    const uint16_t* lowest = nullptr;
    const uint16_t* highestEnd = nullptr;
    for (uintptr_t id = 0; id < 600; ++id) {
        const uint16_t* text = GetText(id);
        if (!text)
            continue;
        size_t length = Length(text);
        lowest = lowest && lowest < text ? lowest : text;
        highestEnd = std::max(highestEnd, text + length + 1);
        longest = std::max(longest, length);
        texts.push_back(text);
    }
    if (lowest && static_cast<size_t>(highestEnd - lowest) * 2 > in.RestSize())
        fuzz::Finding();
    for (size_t i = 0; i + 1 < texts.size() && i < 8; ++i) {
        // Only the formats a text may use: "%1".."%3" and "%%".
        const uint16_t* format = texts[i];
        bool usable = true;
        for (const uint16_t* c = format; *c; ++c) {
            if (*c == '%') {
                uint16_t next = *++c;
                if (next == 0)
                    break;
                usable = usable && (next == '%' || (next >= '1' && next <= '3'));
            }
        }
        if (!usable)
            continue;
        std::vector<uint16_t> output(Length(format) * (longest + 1) + 1);
        FormatText(output.data(), format, texts[i + 1], texts[i + 1], texts[i + 1], 1);
    }
    return 0;
}
