// The data-image load: any data directory, with files missing, empty, cut
// short or too large, loads what fits or names what it left out, and every
// file it loaded lies inside the image, after the one before it.
//
// Input: records of {file (u8, taken modulo the file count), size (u16),
// scale (u8: when odd, the file is 256 times the size, the bytes past
// the given ones zero)} each followed by the file's bytes (as many of the
// next `size` bytes as there are). Files no record names are missing.
#include "data/rom_image.h"
#include "tools/fuzz/fuzz_files.h"

#include <filesystem>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::QuietStderr();
    static const std::filesystem::path dir = fuzz::ScratchDir() / "data";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    setenv("QUARNEL_DATA", dir.c_str(), 1);

    fuzz::Input in(data, size);
    std::vector<bool> given(kRomFileCount);
    while (in.RestSize() > 0) {
        int file = in.U8() % kRomFileCount;
        size_t length = in.U16();
        bool scale = in.U8() & 1;
        size_t taken = std::min(length, in.RestSize());
        std::vector<uint8_t> bytes(in.Rest(), in.Rest() + taken);
        for (size_t i = 0; i < taken; ++i)
            in.U8();
        std::filesystem::path path = dir / g_RomFileTable[static_cast<size_t>(file)].name;
        fuzz::WriteFile(path, bytes.data(), bytes.size());
        // Large files are sparse, so that one larger than the whole image
        // costs little to make.
        if (scale)
            std::filesystem::resize_file(path, length << 8);
        given[static_cast<size_t>(file)] = !bytes.empty() || (scale && length);
    }

    bool complete = LoadRomImage();
    uint32_t next = console::kImageBase;
    bool all = true;
    for (int i = 0; i < kRomFileCount; ++i) {
        uint32_t address = g_RomFileAddress[i];
        uint32_t bytes = g_RomFileSize[i];
        all = all && address != 0;
        if ((address == 0) != (bytes == 0))
            fuzz::Finding();
        if (address == 0)
            continue;
        if (!given[static_cast<size_t>(i)] || address != next || bytes > kRomImageSize ||
            address - console::kImageBase + uint64_t{bytes} > g_RomImage.used)
            fuzz::Finding();
        next = address + bytes;
    }
    if (complete != all || g_RomImage.used != next - console::kImageBase)
        fuzz::Finding();
    for (int slot = 0; slot < kBikeModelSlots; ++slot) {
        if (g_BikeModelRefs[slot].romAddress != 0 && g_BikeModelRefs[slot].size == 0)
            fuzz::Finding();
    }
    return 0;
}
