#include "data/rom_image.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "console/debug_print.h"

RomImage g_RomImage;

uint32_t g_RomFileAddress[kRomFileCount];
uint32_t g_RomFileSize[kRomFileCount];

RomFileRef g_BikeModelRefs[kBikeModelSlots];
RomFileRef g_RiderModelRefs[kRiderModelSlots];
uint32_t g_TrackFiles[kTrackFileSlots];

namespace {

// Track number to table position: aqua1, aqua2, farron1, farron2, forge1,
// forge2, canous1, canous2, earth1, earth2, tart1, tart2.
constexpr int kTrackFileIndex[kTracksWithFiles] = {7, 0, 5, 6, 9, 3, 1, 2, 8, 4, 10, 11};

constexpr uint32_t kModelSegment = 5;

template <int... I> constexpr RomFileTable MakeTable(std::integer_sequence<int, I...>)
{
    return {{RomFileEntry{kRomFileNames[I], &g_RomFileAddress[I], &g_RomFileSize[I]}...,
             RomFileEntry{nullptr, nullptr, nullptr}}};
}

int BikeSlotFile(int slot)
{
    if (slot < 13)
        return kRomFileFirstBike + slot;
    return slot == 13 ? kRomFileEnemyBike : kRomFileBike99;
}

// Why a file was left out of the image, for the report on standard error.
void ReportFile(const char* name, const char* problem)
{
    std::fprintf(stderr, "quarnel: data file \"%s\" %s (data directory \"%s\")\n", name, problem,
                 RomDataDirectory().c_str());
}

// Reads one file to the image cursor; false when it was left out.
bool LoadRomFile(const RomFileEntry& entry)
{
    *entry.addressWord = 0;
    *entry.sizeWord = 0;
    std::string path = RomDataDirectory() + "/" + entry.name;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        DebugPrintf("Error: couldnt open..\n");
        ReportFile(entry.name, "is missing");
        return false;
    }
    std::fseek(file, 0, SEEK_END);
    long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);

    // mended: an empty file would share its address with the next file and
    // give its loader nothing to read; it is refused like a missing one.
    if (size <= 0) {
        std::fclose(file);
        ReportFile(entry.name, size == 0 ? "is empty" : "cannot be read");
        return false;
    }
    // mended: a file that does not fit is refused whole and leaves its words
    // at 0, instead of being read past the end of the image.
    uint32_t left = kRomImageSize - g_RomImage.used;
    if (static_cast<unsigned long>(size) > left) {
        std::fclose(file);
        DebugPrintf(" SHIT!!! OUT OF RAM FOR ROM IMAGE!\n");
        char problem[96];
        std::snprintf(problem, sizeof problem, "does not fit in the data image (%ld bytes, %u left)", size,
                      left);
        ReportFile(entry.name, problem);
        return false;
    }
    auto bytes = static_cast<uint32_t>(size);
    size_t read = std::fread(g_RomImage.bytes + g_RomImage.used, 1, bytes, file);
    std::fclose(file);
    if (read != bytes) {
        ReportFile(entry.name, "cannot be read");
        return false;
    }
    *entry.addressWord = console::kImageBase + g_RomImage.used;
    *entry.sizeWord = bytes;
    g_RomImage.used += bytes;
    return true;
}

}  // namespace

constinit const RomFileTable g_RomFileTable = MakeTable(std::make_integer_sequence<int, kRomFileCount>{});

std::string RomDataDirectory()
{
    const char* directory = std::getenv("QUARNEL_DATA");
    return directory && *directory ? directory : ".";
}

int RomFileIndexOf(const char* name)
{
    for (int i = 0; i < kRomFileCount; ++i) {
        if (std::strcmp(kRomFileNames[i], name) == 0)
            return i;
    }
    return -1;
}

const char* RomFileNameAt(uint32_t romAddress)
{
    for (int i = 0; i < kRomFileCount; ++i) {
        if (g_RomFileAddress[i] == romAddress && g_RomFileSize[i] != 0)
            return kRomFileNames[i];
    }
    return "(not a file of the data image)";
}

uint32_t RomFileBytesFrom(uint32_t romAddress)
{
    for (int i = 0; i < kRomFileCount; ++i) {
        uint32_t start = g_RomFileAddress[i];
        if (start != 0 && romAddress >= start && romAddress - start < g_RomFileSize[i])
            return g_RomFileSize[i] - (romAddress - start);
    }
    return kNotInAFile;
}

int RomTrackFileIndex(int track)
{
    return track >= 0 && track < kTracksWithFiles ? kTrackFileIndex[track] : -1;
}

bool LoadRomImage()
{
    console::MapWindow(console::kImageWindow, g_RomImage.bytes, kRomImageSize);
    g_RomImage.used = 0;
    bool complete = true;
    for (const RomFileEntry* entry = g_RomFileTable.data(); entry->addressWord; ++entry)
        complete = LoadRomFile(*entry) && complete;
    DebugPrintf("Size of ROM files is %d\n", static_cast<int>(g_RomImage.used));
    FixupRomTables();
    return complete;
}

// The tables hold the values themselves rather than pointers to the file
// words, so running this again after a reload just refreshes them.
void FixupRomTables()
{
    for (int slot = 0; slot < kBikeModelSlots; ++slot) {
        int file = BikeSlotFile(slot);
        g_BikeModelRefs[slot] = {g_RomFileAddress[file], g_RomFileSize[file], 0, kModelSegment};
    }
    // reading: the rider model references "belong to no file of the table
    // and stay 0", yet placed starts load a rider model by bike choice and
    // what stands in for them is left open. Each slot has a file of its own,
    // riderN for slot N - 1, as the bike files are numbered, so a placed
    // start's rider rides the vehicle of its chosen bike; a slot without its
    // file loads nothing, and the set-up gives its bike the bike model.
    for (int slot = 0; slot < kRiderModelSlots; ++slot) {
        const int file = kRomFileRiderModel + slot;
        g_RiderModelRefs[slot] = {g_RomFileAddress[file], g_RomFileSize[file], 0, kModelSegment};
    }
    for (int track = 0; track < kTrackFileSlots; ++track) {
        int file = RomTrackFileIndex(track);
        g_TrackFiles[track] = file >= 0 ? g_RomFileAddress[file] : 0;
    }
}
