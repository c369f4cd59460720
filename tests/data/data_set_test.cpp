#include "tools/testdata/data_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "tools/testdata/bitmap_file.h"
#include "tools/testdata/game_texts.h"
#include "tools/testdata/lzss_encoder.h"
#include "tools/testdata/music_tracks.h"
#include "tools/testdata/packed_directory.h"
#include "tools/testdata/relocatable_block.h"
#include "tools/testdata/resource_bank.h"
#include "tools/testdata/track_file.h"
#include "tools/testdata/wav_file.h"

#include "data/arena.h"
#include "data/lzhuf.h"
#include "data/rom_image.h"
#include "race/track_geometry.h"
#include "render/bitmap_file.h"
#include "tests/data/data_dir.h"

namespace {

uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t word;
    std::memcpy(&word, bytes.data() + at, 4);
    return word;
}

TEST(DataSetTest, HoldsEveryImageFileAndEverySample)
{
    testdata::DataSet set = testdata::BuildDataSet();
    EXPECT_EQ(set.files.size(), static_cast<size_t>(testdata::kImageFileCount + testdata::kWavCount + 1 +
                                                    testdata::kMusicTrackCount));
    for (int track = 1; track <= testdata::kMusicTrackCount; ++track) {
        char name[32];
        std::snprintf(name, sizeof name, "music/track%02d.%s", track, track == 12 ? "ogg" : "flac");
        ASSERT_TRUE(set.files.count(name)) << name;
        EXPECT_GT(set.files.at(name).size(), 1000u) << name;
    }
    BitmapImage material;
    const std::vector<uint8_t>& bitmap = set.files.at(testdata::kBitmapMaterialName);
    EXPECT_TRUE(ParseBitmap(bitmap.data(), bitmap.size(), &material));
    for (const char* name : testdata::kImageFileNames) {
        ASSERT_TRUE(set.files.count(name)) << name;
        EXPECT_FALSE(set.files.at(name).empty()) << name;
    }
    EXPECT_STREQ(testdata::kWavNames[0].name, "engine1");
    EXPECT_STREQ(testdata::kWavNames[104].name, "gridvox2");
    EXPECT_STREQ(testdata::kWavNames[139].name, "quarnelv_061");
}

TEST(DataSetTest, SamplesArePcmWaveFiles)
{
    testdata::DataSet set = testdata::BuildDataSet();
    for (const testdata::WavName& wav : testdata::kWavNames) {
        const std::vector<uint8_t>& file = set.files.at(std::string("wavs/") + wav.name + ".wav");
        ASSERT_GE(file.size(), 44u) << wav.name;
        EXPECT_EQ(std::memcmp(file.data(), "RIFF", 4), 0);
        EXPECT_EQ(Le32(file, 4), file.size() - 8) << wav.name;
        EXPECT_EQ(std::memcmp(file.data() + 8, "WAVEfmt ", 8), 0);
        EXPECT_EQ(file[20] | file[21] << 8, 1);  // PCM
        EXPECT_EQ(Le32(file, 24), wav.rate) << wav.name;
        EXPECT_EQ(std::memcmp(file.data() + 36, "data", 4), 0);
        EXPECT_EQ(Le32(file, 40) + 44, file.size()) << wav.name;
    }
}

// Every sample sounds different, so that a captured run shows which played;
// looping ones hold whole periods, so they repeat without a click.
TEST(DataSetTest, SamplesCanBeToldApart)
{
    testdata::DataSet set = testdata::BuildDataSet();
    std::set<std::string> seen;
    for (const testdata::WavName& wav : testdata::kWavNames) {
        const std::vector<uint8_t>& bytes = set.files.at(std::string("wavs/") + wav.name + ".wav");
        EXPECT_TRUE(seen.emplace(bytes.begin(), bytes.end()).second) << wav.name;
    }
    using testdata::SoundKind;
    EXPECT_EQ(testdata::RecipeOf(0).kind, SoundKind::Buzz);
    EXPECT_EQ(testdata::RecipeOf(21).kind, SoundKind::Beep);
    EXPECT_EQ(testdata::RecipeOf(63).kind, SoundKind::Noise);
    std::set<std::vector<float>> patterns;
    for (int id = 105; id < testdata::kWavCount; ++id) {
        testdata::SoundRecipe r = testdata::RecipeOf(id);
        EXPECT_EQ(r.kind, SoundKind::Notes) << id;
        EXPECT_TRUE(patterns.insert({r.hz[0], r.hz[1], r.hz[2]}).second) << id;
    }
    for (int id = 0; id < testdata::kWavCount; ++id) {
        const testdata::WavName& wav = testdata::kWavNames[static_cast<size_t>(id)];
        const std::vector<uint8_t>& file = set.files.at(std::string("wavs/") + wav.name + ".wav");
        EXPECT_LT(testdata::RecipeOf(id).hz[0] * 2, static_cast<float>(wav.rate)) << wav.name;
        if (testdata::RecipeOf(id).kind != SoundKind::Tone)
            continue;
        // Back from the last sample to the first is no bigger a step than any within.
        int largest = 0;
        for (size_t i = 45; i < file.size(); ++i)
            largest = std::max(largest, std::abs(file[i] - file[i - 1]));
        EXPECT_LE(std::abs(file.back() - file[44]), largest) << wav.name;
    }
}

// The builder's containers checked byte by byte against the layouts the
// loaders read, not through the loaders: a builder that shared a loader's
// misreading would otherwise hide it.
TEST(BuilderFormats, ContainersAreLaidOutAsTheLoadersReadThem)
{
    using testdata::Packing;
    std::vector<uint8_t> dir =
        testdata::BuildPackedDirectory({{Packing::Stored, {1, 2, 3, 4, 5}}, {Packing::Lzhuf, {9}}});
    EXPECT_EQ(Le32(dir, 0), 2u);   // count; +4 unread, entries from +8
    EXPECT_EQ(Le32(dir, 8), 40u);  // data offset from the file start
    EXPECT_EQ(std::string(dir.begin() + 12, dir.begin() + 16), "YPOC");
    EXPECT_EQ(Le32(dir, 16), 5u);  // unpacked
    EXPECT_EQ(Le32(dir, 20), 5u);  // packed
    EXPECT_EQ(std::string(dir.begin() + 28, dir.begin() + 32), "FUHL");
    EXPECT_EQ(std::vector<uint8_t>(dir.begin() + 40, dir.begin() + 45),
              (std::vector<uint8_t>{1, 2, 3, 4, 5}));

    testdata::BankBuilder bank;
    bank.Add({7, 8, 9});
    bank.Add({6});
    std::vector<uint8_t> b = bank.Build();
    // {offset from the bank, size, cached copy 0} per entry, then the data.
    EXPECT_EQ(Le32(b, 0), 32u);
    EXPECT_EQ(Le32(b, 4), 3u);
    EXPECT_EQ(Le32(b, 8), 0u);
    EXPECT_EQ(Le32(b, 12), 48u);
    EXPECT_EQ(Le32(b, 16), 1u);
    EXPECT_EQ(b[32], 7);
    EXPECT_EQ(b[48], 6);
    std::vector<uint8_t> packedBank = bank.BuildFile(Packing::Lzss);
    EXPECT_EQ(Le32(packedBank, 8), 24u);  // data right after the 24-byte header
    EXPECT_EQ(std::string(packedBank.begin() + 12, packedBank.begin() + 16), "SSZL");
    EXPECT_EQ(Le32(packedBank, 16), b.size());
    EXPECT_EQ(Le32(packedBank, 20), packedBank.size() - 24);

    // Root, pointer fix-ups {offset, mask} up to offset 0, list fix-ups up to 0.
    testdata::RelocatableBlockBuilder block;
    uint32_t pointer = block.AddPointer(0x20, 0x00FFFFFF, 0x86000000);
    uint32_t load = block.AddSegmentLoad();
    block.SetRoot(pointer);
    std::vector<uint8_t> r = block.Build();
    EXPECT_EQ(Le32(r, 0), 12u);
    EXPECT_EQ(Le32(r, pointer), 0x86000020u);
    EXPECT_EQ(Le32(r, 4), 24u);
    EXPECT_EQ(Le32(r, 24), pointer);
    EXPECT_EQ(Le32(r, 28), 0x00FFFFFFu);
    EXPECT_EQ(Le32(r, 32), 0u);
    EXPECT_EQ(Le32(r, 8), 40u);
    EXPECT_EQ(Le32(r, 40), load);
    EXPECT_EQ(Le32(r, 44), 0u);
    EXPECT_EQ(Le32(testdata::BuildPackedRomFile(r), 0), r.size());  // unpacked size, then LZSS

    // A list table ended by 0, each list with its segment-load slot 8 bytes in.
    std::vector<uint8_t> lists = testdata::BuildDisplayListResource({{}});
    EXPECT_EQ(Le32(lists, 0), 8u);
    EXPECT_EQ(Le32(lists, 4), 0u);
    EXPECT_EQ(Le32(lists, 8), 0xE7000000u);
    EXPECT_EQ(Le32(lists, 24), 0xB8000000u);

    // LZSS: flag bits from the lowest, 1 = literal; a match is the low byte of
    // its absolute ring position, then the high nibble over length - 3.
    testdata::LzssWriter lzss;
    lzss.Literal('a');
    lzss.Match(0xFEE, 18);
    lzss.Match(0x123, 3);
    EXPECT_EQ(lzss.Bytes(), (std::vector<uint8_t>{0x01, 'a', 0xEE, 0xFF, 0x23, 0x10}));
}

uint16_t Le16(const std::vector<uint8_t>& bytes, size_t at)
{
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

std::vector<uint8_t> Unpack(const std::vector<uint8_t>& file, uint32_t offset, uint32_t size)
{
    std::vector<uint8_t> out(size);
    LzhufDecodeBuffer(file.data() + offset, static_cast<uint32_t>(file.size() - offset), out.data(), size);
    return out;
}

TEST(BuilderFormats, TrackFilesAreLaidOutAsTheLoaderReadsThem)
{
    std::vector<uint8_t> f = testdata::BuildSampleTrackFile(0);
    const uint32_t sign = Le32(f, 0);
    EXPECT_GT(sign, 80u);              // the swinging sign's piece follows
    EXPECT_EQ(Le32(f, sign), 0u);      // and is the last
    EXPECT_EQ(Le32(f, sign + 8), 1u);  // one group
    EXPECT_EQ(Le32(f, 4), 80u);        // group headers right after the header
    EXPECT_EQ(Le32(f, 8), 19u);        // the field, then the road 4 sections a group
    EXPECT_EQ(Le32(f, 72), 3u);        // then the banner and the two rows of glass screens
    EXPECT_EQ(Le32(f, 20), 4u);        // textures, the glass last
    // Vertex blocks: the field's 13, the road's 18, the panes', then the
    // collision's compact blocks of ten triangles each.
    EXPECT_EQ(Le32(f, 40), 32u + 1 + 2 * 7 + (Le32(f, 48) - 4 + 29) / 30);
    EXPECT_EQ(Le32(f, 44), 1u + 12 * 26 + 18 * 30 + 15 * 4);    // vertices
    EXPECT_EQ(Le32(f, 52), Le32(f, 32));                        // the mesh opens the data block
    EXPECT_EQ(static_cast<int32_t>(Le32(f, 80 + 12)), -30000);  // group corner 1 x

    // Entry {width, height, kind, -, texel offset, palette offset}.
    std::vector<uint8_t> table = Unpack(f, Le32(f, 16), 36);
    EXPECT_EQ((std::vector<uint8_t>(table.begin(), table.begin() + 3)), (std::vector<uint8_t>{8, 8, 3}));
    EXPECT_EQ(Le32(table, 4), 0u);
    EXPECT_EQ(Le32(table, 12 + 4), 128u);  // 8 x 8 16-bit texels each
    EXPECT_EQ(table[12 + 2], 3);
    EXPECT_EQ(table[24 + 2], 3);

    std::vector<uint8_t> block = Unpack(f, Le32(f, 32), Le32(f, 36));
    EXPECT_EQ(Le32(block, 56), 376u);  // sections after the mesh head
    EXPECT_EQ(Le32(block, 64), 79u);
    // Triangles: the floor's two, the road and a wall either side for each
    // of the 70 sections, then the collision tree's planes; the compact
    // vertices are the floor's four and three for each of the others.
    const uint32_t triangleCount = Le32(block, 72);
    EXPECT_GT(triangleCount, 2u + 70 * 6);
    EXPECT_EQ(Le32(f, 48), 4u + 3 * (triangleCount - 2));
    EXPECT_EQ(Le32(block, 96), 0x3F800000u);  // identity matrices
    EXPECT_EQ(Le32(block, 96 + 4), 0u);
    uint32_t sections = Le32(block, 56);
    EXPECT_EQ(Le16(block, sections + 24), 0x8000);                 // record 0 ends a list
    EXPECT_EQ(Le16(block, sections + 56 + 24), 1);                 // section 1 links to itself
    EXPECT_EQ(Le16(block, sections + 71 * 56 + 24), 0x8001);       // the loop closes
    EXPECT_EQ(Le16(block, sections + 2 * 56 + 44), 65536 / 70);    // lap positions per variant
    EXPECT_EQ(Le16(block, sections + 34 * 56 + 24), 73);           // the fork's second lane
    EXPECT_EQ(Le16(block, sections + 77 * 56 + 24), 0x8000 | 38);  // which rejoins the loop
    uint32_t triangles = Le32(block, 80);
    EXPECT_EQ(Le16(block, triangles), 0 | 2 << 5 | 1 << 10);  // a, b, c from the low bits
    EXPECT_EQ(block[triangles + 2], 7);                       // routes
    EXPECT_EQ(Le16(block, triangles + 4), 1);                 // block 1 ...
    EXPECT_EQ(Le16(block, triangles + 12 + 4), 0);            // ... as differences
    // The first road triangle links to the wall on its edge, and the tree's
    // root is a plane on no route.
    const uint32_t road = triangles + 2 * 12;
    EXPECT_EQ(block[road + 11], 0);
    EXPECT_NE(block[road + 8] | block[road + 9] | block[road + 10], 0);
    uint32_t nodes = Le32(block, 352);
    EXPECT_EQ(block[triangles + 12 * Le16(block, nodes) + 2], 0);
    EXPECT_EQ(Le32(block, 360), 0u);  // an even track has no light tree
    // The sections relight their road rows and the glass screens beside them.
    EXPECT_NE(Le32(block, 48), 0u);
    EXPECT_GT(block[sections + 56 + 37], 0);

    // An odd track's light tree: its first node's plane is the third
    // triangle, a plane of its own.
    std::vector<uint8_t> odd = testdata::BuildSampleTrackFile(1);
    std::vector<uint8_t> oddBlock = Unpack(odd, Le32(odd, 32), Le32(odd, 36));
    const uint32_t tree = Le32(oddBlock, 360);
    ASSERT_NE(tree, 0u);
    EXPECT_EQ(Le16(oddBlock, tree), 2);
}

TEST(DataSetTest, EveryTrackLoads)
{
    TempDataDir dir(testdata::BuildDataSet());
    ASSERT_TRUE(LoadRomImage());
    InitArenas();
    for (int track = 0; track < kTracksWithFiles; ++track) {
        ArenaReset();
        EXPECT_TRUE(LoadTrackGeometry(track)) << track;
    }
    EXPECT_FALSE(LoadTrackGeometry(12));
}

TEST(DataSetTest, ReadsBackTheSetItWrote)
{
    // The copy the build wrote for the tests must equal a set built afresh.
    const char* shared = std::getenv("QUARNEL_TEST_DATA_SET");
    const std::string sharedDir = shared ? shared : "";
    const testdata::DataSet set = testdata::BuildFreshDataSet();
    TempDataDir dir(set);
    testdata::DataSet read;
    std::string error;
    ASSERT_TRUE(testdata::ReadDataSet(dir.path(), &read, &error)) << error;
    EXPECT_TRUE(read.files == set.files);
    if (!sharedDir.empty()) {
        ASSERT_TRUE(testdata::ReadDataSet(sharedDir, &read, &error)) << error;
        ASSERT_EQ(read.files.size(), set.files.size()) << sharedDir;
        for (const auto& [name, bytes] : set.files) {
            ASSERT_TRUE(read.files.count(name)) << name;
            // An Ogg stream's serial number is drawn at random each time.
            if (name.ends_with(".ogg"))
                EXPECT_EQ(read.files.at(name).size(), bytes.size()) << name;
            else
                EXPECT_TRUE(read.files.at(name) == bytes) << name << " of " << sharedDir << " is stale";
        }
    }
    EXPECT_FALSE(testdata::ReadDataSet(dir.path() + "/missing", &read, &error));
    EXPECT_NE(error.find("/missing"), std::string::npos) << error;
}

// The help lines a player reads to learn the keys of a page say what those
// keys do there: the menu table makes Return START (confirm) and the arrows
// the stick that moves round a ring; the name entry's wheel turns with them.
TEST(DataSetTest, HelpLinesSayWhatTheKeysDoOnTheirPages)
{
    const std::vector<std::u16string> texts = testdata::BuildGameTexts();
    struct Line {
        uint32_t id;
        const char* page;
        std::vector<std::u16string> says;
    } lines[] = {
        {151,
         "options' settings: Return steps them, the arrows move on",
         {u"Return changes", u"arrows move"}},
        {153, "results: Next races the track Again chose", {u"Next starts", u"after Again"}},
        {156,
         "name entry: the wheel turns with Up and Down",
         {u"Up and Down choose", u"SPACE", u"BACKSPACE"}},
        // The options' hub names the volume under the cursor; its page, the
        // key that raises it.
        {173, "music volume", {u"Music", u"Right: +"}},
        {181, "effects volume", {u"Effects", u"Right: +"}},
        {184, "speech volume", {u"Speech", u"Right: +"}},
        {139, "controls: the key pressed becomes the action's", {u"the key you\npress becomes"}},
        // At start-up the race table is in force, whose START is Escape.
        {73, "start-up: the key held is named", {u"release Escape"}},
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(line.page);
        ASSERT_LT(line.id, texts.size());
        for (const std::u16string& words : line.says)
            EXPECT_NE(texts[line.id].find(words), std::u16string::npos);
    }
    // Every help line the bike selection can show is written, none the
    // placeholder of a text the data leaves out.
    for (uint32_t id = 130; id <= 137; ++id) {
        ASSERT_LT(id, texts.size());
        EXPECT_NE(texts[id].rfind(u"Text ", 0), 0u) << "bike selection help text " << id;
    }
}

}  // namespace
