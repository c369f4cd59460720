/*
 * Checks the ROM image built from a temporary data directory. It covers the file table's names and
 * order, the back-to-back layout of files from console::kImageBase, and the bike, rider and track
 * references filled from that layout. It also checks that missing, empty or oversized files are
 * reported and left out. TempDataDir writes the builder's data set to disk so that LoadRomImage
 * can read it.
 */
#include "data/rom_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/data/data_dir.h"
#include "tools/testdata/data_set.h"

namespace {

TEST(RomImageTest, TheBuildersFilesAreTheImagesFilesInLoadOrder)
{
    // The builder's name list and g_RomFileTable agree index by index, and RomFileIndexOf maps
    // each name back to its index.
    for (int i = 0; i < kRomFileCount; ++i) {
        EXPECT_STREQ(g_RomFileTable[i].name, testdata::kImageFileNames[i]) << i;
        EXPECT_EQ(RomFileIndexOf(testdata::kImageFileNames[i]), i);
    }
    // A null addressWord after the last file ends the table.
    EXPECT_EQ(g_RomFileTable[kRomFileCount].addressWord, nullptr);
    EXPECT_EQ(RomFileIndexOf("bikes/bike10.cmp"), -1);
    for (int track = 0; track < kTracksWithFiles; ++track) {
        std::string name = std::string("tracks/") + testdata::kTrackNames[track] + ".pcb";
        // Each track with files maps to its "tracks/<name>.pcb" file.
        EXPECT_EQ(RomTrackFileIndex(track), RomFileIndexOf(name.c_str())) << track;
    }
}

TEST(RomImageTest, FilesAreLaidBackToBackAndTheTablesFixedUp)
{
    testdata::DataSet set = testdata::BuildDataSet();
    TempDataDir dir(set);
    ASSERT_TRUE(LoadRomImage());

    // Each file starts exactly where the one before it ended, with no padding between them.
    uint32_t expected = console::kImageBase;
    for (int i = 0; i < kRomFileCount; ++i) {
        const std::vector<uint8_t>& bytes = set.files.at(testdata::kImageFileNames[i]);
        ASSERT_EQ(g_RomFileAddress[i], expected) << i;
        ASSERT_EQ(g_RomFileSize[i], bytes.size()) << i;
        EXPECT_EQ(std::memcmp(console::ToHost(expected), bytes.data(), bytes.size()), 0) << i;
        expected += static_cast<uint32_t>(bytes.size());
    }
    EXPECT_EQ(g_RomImage.used, expected - console::kImageBase);

    struct {
        int slot;
        // Slot 9 takes bike10a, slot 13 enemy and slot 14 bike99, so slot numbers do not simply
        // follow the file names.
        const char* file;
    } bikes[] = {{0, "bikes/bike1.cmp"},
                 {9, "bikes/bike10a.cmp"},
                 {12, "bikes/bike13.cmp"},
                 {13, "bikes/enemy.cmp"},
                 {14, "bikes/bike99.cmp"}};
    for (auto b : bikes) {
        int file = RomFileIndexOf(b.file);
        EXPECT_EQ(g_BikeModelRefs[b.slot].romAddress, g_RomFileAddress[file]) << b.file;
        EXPECT_EQ(g_BikeModelRefs[b.slot].size, g_RomFileSize[file]) << b.file;
        // Every bike and rider reference uses segment 5.
        EXPECT_EQ(g_BikeModelRefs[b.slot].segment, 5u);
    }
    for (int slot = 0; slot < kRiderModelSlots; ++slot) {
        const std::string name = "bikes/rider" + std::to_string(slot + 1) + ".cmp";
        const int file = RomFileIndexOf(name.c_str());
        ASSERT_GE(file, 0) << name;
        EXPECT_EQ(g_RiderModelRefs[slot].romAddress, g_RomFileAddress[file]) << name;
        EXPECT_EQ(g_RiderModelRefs[slot].size, g_RomFileSize[file]) << name;
        EXPECT_EQ(g_RiderModelRefs[slot].segment, 5u);
    }
    // Each slot's file is its own: the riders' paint differs.
    EXPECT_NE(set.files.at("bikes/rider1.cmp"), set.files.at("bikes/rider2.cmp"));
    EXPECT_EQ(g_TrackFiles[0], g_RomFileAddress[RomFileIndexOf("tracks/aqua1.pcb")]);
    EXPECT_EQ(g_TrackFiles[11], g_RomFileAddress[RomFileIndexOf("tracks/tart2.pcb")]);
    // Only the first twelve track slots get a file; the rest stay 0.
    for (int track = 12; track < kTrackFileSlots; ++track)
        EXPECT_EQ(g_TrackFiles[track], 0u) << track;
}

TEST(RomImageTest, MissingEmptyAndOversizedFilesAreReportedByNameAndLeftOut)
{
    testdata::DataSet set = testdata::BuildDataSet();
    set.files.erase("bikes/bike5.cmp");
    set.files["bulk/data/font.bin"].clear();
    // The tart2 file alone is as large as the whole image, so it cannot fit.
    set.files["tracks/tart2.pcb"].assign(kRomImageSize, 0x5A);
    TempDataDir dir(set);

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadRomImage());
    std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("\"bikes/bike5.cmp\" is missing"), std::string::npos) << report;
    EXPECT_NE(report.find("\"bulk/data/font.bin\" is empty"), std::string::npos) << report;
    EXPECT_NE(report.find("\"tracks/tart2.pcb\" does not fit"), std::string::npos) << report;
    // The report also names the data directory.
    EXPECT_NE(report.find(dir.path()), std::string::npos) << report;

    for (const char* name : {"bikes/bike5.cmp", "bulk/data/font.bin", "tracks/tart2.pcb"}) {
        int file = RomFileIndexOf(name);
        EXPECT_EQ(g_RomFileAddress[file], 0u) << name;
        EXPECT_EQ(g_RomFileSize[file], 0u) << name;
    }
    // The refused file takes no room: the next one follows the one before it.
    int before = RomFileIndexOf("tracks/tart1.pcb");
    // The file two after tart1 starts where tart1 ends, since tart2 between them took no room.
    EXPECT_EQ(g_RomFileAddress[before + 2], g_RomFileAddress[before] + g_RomFileSize[before]);
    // Slot 4 would take bike5, which is missing.
    EXPECT_EQ(g_BikeModelRefs[4].romAddress, 0u);
    EXPECT_LE(g_RomImage.used, kRomImageSize);
}

}  // namespace
