// The data image: every data file of the game, loaded once at start-up.
//
// The game reads its data as if from a cartridge. `LoadRomImage` lays the 70
// data files back to back, in a fixed order and without padding, into one
// static area of 9,000,000 bytes that is window 1 of the console address
// space; from then on a file is named by its console address in the image.
// Each file has a pair of words that receive its address and size (0 and 0
// while it is not loaded), and `FixupRomTables` copies those values into the
// tables through which the model and track loaders find their files.
//
// The files are looked up in the directory named by QUARNEL_DATA (the
// current directory when it is not set), under their relative names.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/os/console_address.h"

inline constexpr uint32_t kRomImageSize = 9000000;
inline constexpr int kRomFileCount = 70;

// The data files in the image's order (the test-data builder writes the same
// list).
inline constexpr std::array<const char*, kRomFileCount> kRomFileNames = {
    "tracks/aqua2.pcb",       "tracks/canous1.pcb",    "tracks/canous2.pcb",    "tracks/forge2.pcb",
    "tracks/earth2.pcb",      "tracks/farron1.pcb",    "tracks/farron2.pcb",    "tracks/aqua1.pcb",
    "tracks/earth1.pcb",      "tracks/forge1.pcb",     "tracks/tart1.pcb",      "tracks/tart2.pcb",
    "bulk/data/aqua2.bin",    "bulk/data/canous1.bin", "bulk/data/canous2.bin", "bulk/data/forge2.bin",
    "bulk/data/earth2.bin",   "bulk/data/farron1.bin", "bulk/data/farron2.bin", "bulk/data/aqua1.bin",
    "bulk/data/earth1.bin",   "bulk/data/forge1.bin",  "bulk/data/tart1.bin",   "bulk/data/tart2.bin",
    "bulk/data/bulk.bin",     "bulk/data/font.bin",    "bulk/data/general.bin", "bulk/data/motion.bin",
    "bulk/data/alien.cmp",    "bulk/data/tiger.cmp",   "bulk/data/toxic.cmp",   "bulk/data/honda2.cmp",
    "bulk/data/grimace.cmp",  "bulk/data/roxy.cmp",    "bikes/enemy.cmp",       "bikes/bike1.cmp",
    "bikes/bike2.cmp",        "bikes/bike3.cmp",       "bikes/bike4.cmp",       "bikes/bike5.cmp",
    "bikes/bike6.cmp",        "bikes/bike7.cmp",       "bikes/bike8.cmp",       "bikes/bike9.cmp",
    "bikes/bike10a.cmp",      "bikes/bike11.cmp",      "bikes/bike12.cmp",      "bikes/bike13.cmp",
    "bikes/bike99.cmp",       "bikes/entex.cmp",       "bulk/data/phlux.cmp",   "bulk/data/albeano.cmp",
    "bulk/data/iva.cmp",      "bulk/data/bird1.cmp",   "bulk/data/billy.cmp",   "bulk/data/mooga.cmp",
    "bulk/data/velocity.cmp", "bikes/rider1.cmp",      "bikes/rider2.cmp",      "bikes/rider3.cmp",
    "bikes/rider4.cmp",       "bikes/rider5.cmp",      "bikes/rider6.cmp",      "bikes/rider7.cmp",
    "bikes/rider8.cmp",       "bikes/rider9.cmp",      "bikes/rider10.cmp",     "bikes/rider11.cmp",
    "bikes/rider12.cmp",      "bikes/rider13.cmp",
};

// Positions in the file table of the files other loaders fetch by name.
enum RomFileIndex : int {
    kRomFileFirstTrackGeometry = 0,  // twelve ".pcb" files
    kRomFileFirstTrackBank = 12,     // the twelve track banks, same order
    kRomFileBulkDirectory = 24,      // "bulk/data/bulk.bin"
    kRomFileFont = 25,               // "bulk/data/font.bin"
    kRomFileCommonBank = 26,         // "bulk/data/general.bin"
    kRomFileMotion = 27,             // "bulk/data/motion.bin"
    kRomFileEnemyBike = 34,          // "bikes/enemy.cmp"
    kRomFileFirstBike = 35,          // "bikes/bike1.cmp" ... "bikes/bike13.cmp"
    kRomFileBike99 = 48,             // "bikes/bike99.cmp"
    kRomFileEntex = 49,              // "bikes/entex.cmp"
    kRomFileRiderModel = 57,         // "bikes/rider1.cmp" ... "bikes/rider13.cmp"
};

// One row of the file table; the table ends at the row whose address word is
// null.
struct RomFileEntry {
    const char* name;
    uint32_t* addressWord;
    uint32_t* sizeWord;
};
using RomFileTable = std::array<RomFileEntry, kRomFileCount + 1>;
extern const RomFileTable g_RomFileTable;

// The address and size word of each file, by table position.
extern uint32_t g_RomFileAddress[kRomFileCount];
extern uint32_t g_RomFileSize[kRomFileCount];

// The image: its bytes and the cursor where the next file goes (the bytes in
// use).
struct RomImage {
    alignas(64) uint8_t bytes[kRomImageSize];
    uint32_t used;
};
extern RomImage g_RomImage;

// A relocatable file in the image, as the model loaders take it.
struct RomFileRef {
    uint32_t romAddress;  // +0  console address of the file, 0 = not loaded
    uint32_t size;        // +4  bytes
    uint32_t rootOffset;  // +8  used only by LoadRawRelocated
    uint32_t segment;     // +12 display-list segment of the file's data
};
static_assert(sizeof(RomFileRef) == 16);

inline constexpr int kBikeModelSlots = 15;
inline constexpr int kRiderModelSlots = 13;
inline constexpr int kTrackFileSlots = 19;
inline constexpr int kTracksWithFiles = 12;

// Slots 0-12 bike1-bike13 (slot 9 is "bike10a"), 13 "enemy", 14 "bike99".
extern RomFileRef g_BikeModelRefs[kBikeModelSlots];
// Slots 0-12 rider1-rider13, one file per slot.
extern RomFileRef g_RiderModelRefs[kRiderModelSlots];
// Image address of each track's ".pcb" file by track number; 12-18 stay 0.
extern uint32_t g_TrackFiles[kTrackFileSlots];

// Loads every file of the table into the image and fixes up the tables.
// mended: returns false when a file was missing, empty, unreadable or too
// large for what is left of the image (each is reported by name on standard
// error and left out); start-up must then stop instead of running on address 0.
bool LoadRomImage();

// Copies each file's address and size into the bike, rider and track tables.
void FixupRomTables();

// The table position of a file name, or -1.
int RomFileIndexOf(const char* name);

// The name of the file loaded at romAddress (for messages).
const char* RomFileNameAt(uint32_t romAddress);

// The bytes from romAddress to the end of the loaded file that holds it, or
// kNotInAFile when no loaded file holds it (a stream over such an address is
// bounded only by the image).
inline constexpr uint32_t kNotInAFile = 0xFFFFFFFF;
uint32_t RomFileBytesFrom(uint32_t romAddress);

// The table position of track `track`'s ".pcb" file (add
// kRomFileFirstTrackBank - kRomFileFirstTrackGeometry for its bank), or -1
// for a track without files.
int RomTrackFileIndex(int track);

// The directory the data files are read from.
std::string RomDataDirectory();
