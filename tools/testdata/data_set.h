// A whole data directory: the files of the data image and the samples.
//
// BuildDataSet gives every file a minimal well-formed content; tests and later
// builders replace single files by name before writing the set out.
#pragma once

#include "data/rom_image.h"
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/testdata/packed_directory.h"

namespace testdata {

inline constexpr int kImageFileCount = kRomFileCount;
// The data image's files in load order.
inline constexpr const auto& kImageFileNames = kRomFileNames;

// Track number to the base name of its files ("aqua1" for "tracks/aqua1.pcb"
// and "bulk/data/aqua1.bin").
extern const std::array<const char*, 12> kTrackNames;

struct DataSet {
    std::map<std::string, std::vector<uint8_t>> files;  // relative path to bytes
};

// The common bank: the race's models and textures (the start gantry, the
// weapons, the lamps, the HUD images...), placeholders of 16 zero bytes
// between them; unpacked, and as its file.
std::vector<uint8_t> BuildCommonBank();
std::vector<uint8_t> BuildCommonBankFile();
// Track t's bank: entry 0 its object stream, 1 its sky backdrop, 5 its
// cloud grid, the animated track's animations, 11 its lights (the light grid
// and the light tree), 12 its branch records.
std::vector<uint8_t> BuildTrackBankFile(int track);
// A track's object stream: trackside camera points along the course.
inline constexpr uint8_t kTracksideCameraType = 22;
inline constexpr uint8_t kRiderStartType = 2;
inline constexpr int kTracksideCameraKinds = 7;
std::vector<uint8_t> BuildTracksideCameraStream(int track);
std::vector<uint8_t> BuildCourseObjectStream(int track);
inline constexpr uint32_t kBulkDirectoryEntries = 219;  // through the last bike's rider animation
// The packed directory: one small entry of each packing first, the text bank
// and the sprite banks at their entries, placeholders of 16 zero bytes
// elsewhere.
// Entries in `replaced` take the place of the usual ones (tests of damaged data).
std::vector<uint8_t> BuildBulkDirectoryFile(const std::map<uint32_t, PackedDirItem>& replaced = {});

// The character slot (0 to 12) of a character model file of the image.
int CharacterOfFile(const std::string& name);

// When QUARNEL_TEST_DATA_SET names a folder holding a set written by
// WriteDataSet (the tests' runs name the one the build writes), that set is
// read back instead of built again; BuildFreshDataSet always builds it.
DataSet BuildDataSet();
DataSet BuildFreshDataSet();

// Reads every file under dir into *set; false (with the reason in *error)
// when the folder cannot be read or holds no file.
bool ReadDataSet(const std::string& dir, DataSet* set, std::string* error);

// Writes every file under dir, creating folders; false (with the reason in
// *error) when a file cannot be written.
bool WriteDataSet(const DataSet& set, const std::string& dir, std::string* error);

}  // namespace testdata
