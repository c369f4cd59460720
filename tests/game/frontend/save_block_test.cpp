// The save block: its byte layout against hand-built bytes, the round trip,
// the reader's refusals and the limits it puts on hostile fields.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "frontend/game_data.h"
#include "frontend/save_block.h"
#include "frontend/save_file.h"
#include "frontend/text_bank.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Each test starts from the default save data with the English language tag set, so the header
// bytes and the defaults the tests compare against are fixed.
class SaveBlockTest : public testing::Test {
protected:
    void SetUp() override
    {
        InitDefaultSaveData();
        g_LanguageTag = kEnglishLanguageTag;
    }

    // The block written from the saved copy.
    static Bytes Written()
    {
        // The buffer runs 16 bytes past the block and is filled with 0xEE, so a write past
        // kSaveBlockSize shows as a changed guard byte before the vector is cut back to the block.
        Bytes block(kSaveBlockSize + 16, 0xEE);
        EXPECT_EQ(WriteSaveBlock(block.data()), kSaveBlockSize);
        EXPECT_EQ(block[kSaveBlockSize], 0xEE) << "wrote past the block";
        block.resize(kSaveBlockSize);
        return block;
    }
    // offset + n must lie within b.
    static Bytes Slice(const Bytes& b, uint32_t offset, uint32_t n)
    {
        return Bytes(b.begin() + offset, b.begin() + offset + n);
    }
    // The length passed is the vector's own, so shortening or lengthening the bytes is how these
    // tests hand the reader cut and overlong blocks.
    static uint32_t Read(const Bytes& b) { return ReadSaveBlock(b.data(), static_cast<uint32_t>(b.size())); }
};

TEST_F(SaveBlockTest, FieldsLandAtTheirOffsetsBigEndian)
{
    // Worked: 78 record entries of 27 bytes after the 8-byte header end at 8 + 2106 = 2114, where
    // the volume words begin.
    EXPECT_EQ(SaveBlockSize(), 9190u);
    EXPECT_EQ(g_SaveSize, 9190u);
    GameData& s = g_SavedGameData;
    // 0x12345 and 0x10000 exceed 16 bits yet appear whole in their four big-endian bytes from
    // 2114.
    s.volumeLevels = {0x8000, 0x12345, 0x10000};
    s.musicChoice = 7;
    s.lapCount = 5;
    s.cupLevel[0] = 3;
    s.bikeWonFlags[12] = 1;
    ProfileRecord& p = s.humanProfiles[0];
    p.word0 = 0x1234;
    p.controllerPort = -1;
    p.bikeChoice = 17;
    p.placeCounts[0] = 9;
    p.rating = 4;
    std::strcpy(p.name, "Ann");
    p.wordA = 0x1FF;
    p.controlMasks[0] = 0;
    p.controlMasks[1] = 1;
    p.insetRequest = 2;
    s.gameMode = 12;
    s.selectedTrack = 18;
    s.trackVariant = 5;
    const Bytes b = Written();

    // Bytes 0-1 are the magic and 2-3 the version that the header test alters. Each 27-byte record
    // entry holds an open flag, then a lap entry and a score entry of 13 bytes each: a 4-byte
    // big-endian time, a character byte and 8 name bytes.
    EXPECT_EQ(Slice(b, 0, 8), (Bytes{'Q', 'N', '0', '1', 0x65, 0x6E, 0x55, 0x4B}));
    // Track 0, course 0: open, 3600 ticks by character 13 "Blight", score 5000.
    EXPECT_EQ(Slice(b, 8, 27), (Bytes{1, 0, 0,    0x0E, 0x10, 13,  'B', 'l', 'i', 'g', 'h', 't', 0, 0,
                                      0, 0, 0x13, 0x88, 13,   'B', 'l', 'i', 'g', 'h', 't', 0,   0}));
    // Track 12, course 5 (every arena course is open).
    EXPECT_EQ(b[8 + (12 * 6 + 5) * 27], 1);
    // The three volume levels fill twelve bytes and the music choice 7 the last four.
    EXPECT_EQ(Slice(b, 2114, 16), (Bytes{0, 1, 0x23, 0x45, 0, 0, 0x80, 0, 0, 1, 0, 0, 0, 0, 0, 7}));
    // Byte 2133 holds the lap count 5; the hostile test ties 2132 and 2133 to the race setting and
    // the lap count.
    EXPECT_EQ(Slice(b, 2130, 5), (Bytes{0, 0, 2, 5, 0}));
    EXPECT_EQ(Slice(b, 2135, 5), (Bytes{3, 0, 0, 0, 0}));
    EXPECT_EQ(b[2152], 1);
    // Option 5, pickups, series mode 6, humans 0, round -1, flag, the copies.
    EXPECT_EQ(Slice(b, 2153, 11), (Bytes{0, 1, 6, 0, 0xFF, 0, 0, 2, 3, 0, 1}));
    EXPECT_EQ(Slice(b, 2164, 8), (Bytes{0, 1, 2, 3, 4, 5, 6, 7}));
    // Within the 39-byte profile at 2172 the port is byte 2 (-1 as 0xFF), the bike byte 3, the
    // rating byte 12 and the name bytes 13 to 20, the same offsets the hostile test patches. The
    // zoom, left at its default, is stored little-endian: 0x3E19999A byte-reversed, unlike the
    // other fields.
    const Bytes profile = {0x12, 0x34, 0xFF, 17,   9, 0, 0, 0,  0,  0,  0, 0,  4, 'A', 'n', 'n', 0, 0,
                           0,    0,    0,    0xFF, 1, 0, 0, 11, 10, 14, 2, 15, 0, 1,   5,   3,  // masks
                           0x9A, 0x99, 0x19, 0x3E,                                              // 0.15f
                           2};
    EXPECT_EQ(Slice(b, 2172, 39), profile);
    // Bytes 2757 and 2758 hold the tournament count and round that the hostile test raises to 40.
    EXPECT_EQ(Slice(b, 2757, 6), (Bytes{0, 0xFF, 0, 3, 0, 1}));
    // Game mode, track and variant sit at 3387 to 3389, the offsets the hostile cases use.
    EXPECT_EQ(Slice(b, 3387, 5), (Bytes{12, 18, 5, 0xFF, 0xFF}));
}

TEST_F(SaveBlockTest, ARoundTripRestoresTheSavedFields)
{
    GameData& s = g_SavedGameData;
    s.trackRecords[3].courseFlags[2] = 1;
    s.trackRecords[3].lapRecords[2] = {1234, 7, "Zed"};
    s.trackRecords[3].scoreRecords[4] = {0x7FFFFFFF, 25, "LongNameXY"};  // the largest score
    s.volumeLevels = {1, 2, 3};
    s.seriesMode = 8;
    s.seriesHumans = 2;
    s.seriesRound = 4;
    s.seriesStarted = 1;
    s.computerPresets[6].controlMasks[10] = 0x8000;
    s.computerPresets[6].cameraZoom = 0.625f;
    s.tournament.count = 16;
    s.tournament.entrants[15].word0 = 3;
    s.hiResOption = 1;
    s.gameMode = 3;
    s.selectedTrack = 7;
    // Filling the ghost with i * 7 and later overwriting memory with 0xEE proves the last ghost
    // byte comes from the block.
    for (size_t i = 0; i < kGhostRecordSize; ++i)
        g_StoredGhost[i] = static_cast<uint8_t>(i * 7);
    const Bytes b = Written();

    InitDefaultSaveData();
    std::memset(g_StoredGhost, 0xEE, kGhostRecordSize);
    g_GameData.hiResOption = 1;  // the option in force (the block's byte is not taken)
    ASSERT_EQ(Read(b), 1u);
    const GameData& g = g_GameData;
    EXPECT_EQ(g.trackRecords[3].courseFlags[2], 1u);
    EXPECT_EQ(g.trackRecords[3].lapRecords[2].time, 1234u);
    EXPECT_EQ(g.trackRecords[3].lapRecords[2].character, 7);
    EXPECT_STREQ(g.trackRecords[3].lapRecords[2].name, "Zed");
    EXPECT_EQ(g.trackRecords[3].scoreRecords[4].time, 0x7FFFFFFFu);
    // Only eight name characters survive, so "LongNameXY" reads back as "LongName".
    EXPECT_STREQ(g.trackRecords[3].scoreRecords[4].name, "LongName");  // eight characters kept
    EXPECT_EQ(g.volumeLevels.music, 2);
    EXPECT_EQ(g.volumeLevels.speech, 3);
    EXPECT_EQ(g.seriesRound, 4);
    EXPECT_EQ(g.computerPresets[6].controlMasks[10], 0x8000u);
    EXPECT_EQ(g.computerPresets[6].cameraZoom, 0.625f);
    EXPECT_EQ(g.humanProfiles[2].controllerPort, 2);
    EXPECT_EQ(g.tournament.entrants[15].controllerPort, -1);
    EXPECT_EQ(g.tournament.count, 16);
    EXPECT_EQ(g.selectedTrack, 7);
    EXPECT_EQ(g_StoredGhost[kGhostRecordSize - 1], static_cast<uint8_t>((kGhostRecordSize - 1) * 7))
        << "the kept ghost comes back";
    // The saved copy ends equal to the live data byte for byte, which is why writing it again
    // gives back b.
    EXPECT_EQ(std::memcmp(&g_SavedGameData, &g_GameData, sizeof(GameData)), 0);

    // What was read writes back the same bytes.
    EXPECT_EQ(Written(), b);
}

// The hi-res byte is written but not read back: the option in force stays,
// either way round, and the fields after the byte are read in their places.
TEST_F(SaveBlockTest, TheSavedHiResByteIsNotTheOption)
{
    // Each value is tried with the live option set to the other, so taking the block's byte would
    // show as a mismatch either way; cup level 3, read after that byte, shows the reader still
    // steps over it.
    for (uint32_t saved : {0u, 1u}) {
        g_SavedGameData.hiResOption = saved;
        g_SavedGameData.cupLevel[0] = 3;
        const Bytes b = Written();
        ASSERT_EQ(b[kSaveOffsetOptions + 4], saved);
        InitDefaultSaveData();
        g_GameData.hiResOption = saved ^ 1;
        ASSERT_EQ(Read(b), 1u);
        EXPECT_EQ(g_GameData.hiResOption, saved ^ 1) << saved;
        EXPECT_EQ(g_GameData.cupLevel[0], 3) << saved;
    }
}

// Return values: 1 for a whole block of this version, kSaveParsed with kSaveParsedNewer for a
// later version, kSaveParsed with kSaveParsedCut for a short one, 0 for version 00, a wrong magic
// or no bytes; one trailing extra byte is ignored.
TEST_F(SaveBlockTest, TheHeaderDecidesAcceptance)
{
    const Bytes good = Written();
    struct Case {
        const char* name;
        Bytes block;
        uint32_t want;
    };
    auto with = [&](uint32_t offset, Bytes bytes) {
        Bytes b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + offset);
        return b;
    };
    const Case cases[] = {
        {"as written", good, 1},
        {"later version", with(2, {'0', '2'}), kSaveParsed | kSaveParsedNewer},
        {"version 00", with(2, {'0', '0'}), 0},
        {"wrong magic", with(0, {'Q', 'M'}), 0},
        {"one byte short", Slice(good, 0, kSaveBlockSize - 1), kSaveParsed | kSaveParsedCut},
        {"one byte long",
         [&] {
             Bytes b = good;
             b.push_back(0);
             return b;
         }(),
         1},
        {"empty", {}, 0},
    };
    for (const Case& c : cases) {
        InitDefaultSaveData();
        // Non-default values go in before each read, so a refused block, which must leave memory
        // untouched, can be told apart from one that resets the data to defaults.
        g_GameData.trackRecords[0].lapRecords[0].time = 1;
        g_GameData.volumeLevels.music = 0x4000;
        const GameData before = g_GameData;
        EXPECT_EQ(Read(c.block), c.want) << c.name;
        if (c.want == 0) {
            EXPECT_EQ(std::memcmp(&before, &g_GameData, sizeof(GameData)), 0) << c.name;
        }
    }
}

TEST_F(SaveBlockTest, AShortBlockKeepsTheRecordsItHoldsAndReadsTheRestAsZero)
{
    g_SavedGameData.trackRecords[2].lapRecords[1] = RecordEntry{1234, 3, "Short"};
    // The cut falls where the volumes begin, so every record is present and every field from the
    // volumes on is missing.
    const Bytes cut = Slice(Written(), 0, kSaveOffsetVolumes);
    InitDefaultSaveData();
    g_GameData.cupLevel[1] = 3;
    g_GameData.volumeLevels.music = 0x4000;
    std::memset(g_StoredGhost, 0x5A, kGhostRecordSize);
    ASSERT_EQ(Read(cut), kSaveParsed | kSaveParsedCut);
    EXPECT_EQ(g_StoredGhost[0], 0x5A) << "a block without its ghost leaves the one in memory";
    EXPECT_EQ(g_StoredGhost[kGhostRecordSize - 1], 0x5A);
    EXPECT_EQ(g_GameData.trackRecords[2].lapRecords[1].time, 1234u);
    EXPECT_STREQ(g_GameData.trackRecords[2].lapRecords[1].name, "Short");
    // Missing fields read as zero and are then limited, so music stays 0 while the lap count and
    // series mode rise to 1 and 6.
    EXPECT_EQ(g_GameData.volumeLevels.music, 0);
    EXPECT_EQ(g_GameData.lapCount, 1) << "a range's lower end";
    EXPECT_EQ(g_GameData.seriesMode, 6);
    EXPECT_EQ(g_GameData.cupLevel[1], 3) << "progress is never lowered";

    // Cut within the records: the lap records past the cut would read 0 ticks,
    // which no lap beats; they keep what they held, the first one too.
    InitDefaultSaveData();
    const RecordEntry first = g_GameData.trackRecords[0].lapRecords[0];
    ASSERT_NE(first.time, 0u);
    ASSERT_EQ(Read(Slice(Written(), 0, 8)), kSaveParsed | kSaveParsedCut);
    EXPECT_EQ(g_GameData.trackRecords[0].lapRecords[0].time, first.time);
    EXPECT_STREQ(g_GameData.trackRecords[0].lapRecords[0].name, first.name);
}

TEST_F(SaveBlockTest, HostileFieldsAreLimited)
{
    struct Case {
        const char* name;
        uint32_t offset;
        uint8_t value;
        // A pointer to member lets one table check different int32_t fields of GameData.
        int32_t GameData::*field;
        int32_t want;
    };
    const Case cases[] = {
        {"option 3", 2132, 9, &GameData::raceSetting, 2},
        {"option 4 low", 2133, 0, &GameData::lapCount, 1},
        {"option 4 high", 2133, 8, &GameData::lapCount, 7},
        {"option 5", 2153, 0xFF, &GameData::skillLevel, 0},
        {"series mode", 2155, 100, &GameData::seriesMode, 10},
        {"series humans", 2156, 0, &GameData::seriesHumans, 1},
        {"series round of mode 6", 2157, 12, &GameData::seriesRound, 2},
        {"game mode", 3387, 15, &GameData::gameMode, 14},
        {"track", 3388, 0x7F, &GameData::selectedTrack, 18},
        {"variant", 3389, 0x80, &GameData::trackVariant, 0},
    };
    const Bytes good = Written();
    // Each case patches one byte of a good block; the read is still accepted and the field ends at
    // the limit shown, e.g. a lap count of 8 falls to 7 and 0 rises to 1, and the series round's
    // limit follows the series mode, 2 for mode 6.
    for (const Case& c : cases) {
        Bytes b = good;
        b[c.offset] = c.value;
        InitDefaultSaveData();
        ASSERT_EQ(Read(b), 1u) << c.name;
        EXPECT_EQ(g_GameData.*c.field, c.want) << c.name;
    }

    Bytes b = good;
    std::fill_n(b.begin() + 2114, 4, 0xFF);       // music -1
    b[2759 - 2] = 40;                             // tournament count
    b[2759 - 1] = 40;                             // tournament round
    b[2172 + 2] = 0x80;                           // port -128
    b[2172 + 3] = 26;                             // bike
    std::fill_n(b.begin() + 2172 + 34, 4, 0xFF);  // NaN zoom
    b[2172 + 23] = 33;                            // mask exponent 33
    b[2135] = 9;                                  // progress level
    InitDefaultSaveData();
    // One accepted read limits all of these together; the NaN zoom falls back to 0.15f and the
    // mask exponent of 33 ends as a mask of 2.
    ASSERT_EQ(Read(b), 1u);
    EXPECT_EQ(g_GameData.volumeLevels.music, 0);
    EXPECT_EQ(g_GameData.tournament.count, 16);
    EXPECT_EQ(g_GameData.tournament.round, 14);
    EXPECT_EQ(g_GameData.humanProfiles[0].controllerPort, -1);
    EXPECT_EQ(g_GameData.humanProfiles[0].bikeChoice, 25);
    EXPECT_EQ(g_GameData.humanProfiles[0].cameraZoom, 0.15f);
    EXPECT_EQ(g_GameData.humanProfiles[0].controlMasks[0], 2u);
    EXPECT_EQ(g_GameData.cupLevel[0], 4);
}

TEST_F(SaveBlockTest, RecordValuesNoRaceCanMakeLeaveTheRecordAsItWas)
{
    struct Case {
        bool score;
        uint32_t value;
        bool taken;
    };
    // Laps are taken from 1 to 0x7FFFFFFF and scores from 0 to 0x7FFFFFFF; a value with its top
    // bit set is refused for both, and a refused entry keeps its time and its name.
    const Case cases[] = {
        {false, 0, false},  // a lap of 0 ticks would never be beaten
        {false, 1, true},
        {false, 0x7FFFFFFF, true},
        {false, 0x80000000u, false},  // a negative lap
        {true, 0, true},              // any score beats it
        {true, 0x80000000u, false},   // above every score
        {true, 0xFFFFFFFFu, false},
    };
    const Bytes good = Written();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Track 2, course 1: the flag, then the lap entry, then the score entry.
        const uint32_t entry = 8 + (2 * 6 + 1) * 27 + 1 + (c.score ? 13 : 0);
        Bytes b = good;
        for (int i = 0; i < 4; ++i)
            b[entry + i] = static_cast<uint8_t>(c.value >> (24 - 8 * i));
        b[entry + 5] = 'Z';
        InitDefaultSaveData();
        const TrackRecords& track = g_GameData.trackRecords[2];
        // got refers into g_GameData, so it shows the value after the read, while before holds the
        // default.
        const RecordEntry& got = c.score ? track.scoreRecords[1] : track.lapRecords[1];
        const RecordEntry before = got;
        ASSERT_EQ(Read(b), 1u);
        EXPECT_EQ(got.time, c.taken ? c.value : before.time);
        EXPECT_EQ(got.name[0], c.taken ? 'Z' : before.name[0]);
    }
}

TEST_F(SaveBlockTest, ProgressOnlyGrowsAndKeptSeriesResume)
{
    g_SavedGameData.cupLevel[0] = 1;
    g_SavedGameData.cupLevel[1] = 3;
    g_SavedGameData.seriesStarted = 1;
    g_SavedGameData.gameMode = 9;
    Bytes b = Written();
    // The live level 2 is set after writing, so the saved 1 must not lower it while the saved 3
    // for cup 1 is taken.
    g_GameData.cupLevel[0] = 2;
    ASSERT_EQ(Read(b), 1u);
    EXPECT_EQ(g_GameData.cupLevel[0], 2);
    EXPECT_EQ(g_GameData.cupLevel[1], 3);
    // With a started series the saved mode 9 reads as 12; with a started tournament instead, the
    // saved 11 reads as 13.
    EXPECT_EQ(g_GameData.gameMode, 12);

    g_SavedGameData.seriesStarted = 0;
    g_SavedGameData.tournament.started = 1;
    g_SavedGameData.gameMode = 11;
    ASSERT_EQ(Read(Written()), 1u);
    EXPECT_EQ(g_GameData.gameMode, 13);
}

TEST_F(SaveBlockTest, BuildingAnImageClearsTheUnsavedMark)
{
    g_UnsavedChanges = 1;
    Bytes b(kSaveBlockSize);
    // BuildSaveImage returns 1, clears the unsaved mark and produces the same bytes as
    // WriteSaveBlock.
    EXPECT_EQ(BuildSaveImage(b.data()), 1u);
    EXPECT_EQ(g_UnsavedChanges, 0u);
    EXPECT_EQ(b, Written());
}

TEST(SaveStream, ReadersStopAtTheEndAndWritersAtTheirLimit)
{
    const uint8_t data[] = {0xFF, 0xFE, 0x01};
    // Over three bytes: a four-byte read fails and consumes nothing, 0xFF 0xFE reads big-endian
    // and signed as -2, the little-endian float lacks room and gives 0.0, the last byte reads 1
    // and a read at the end gives 0.
    SaveReader r{data, 3};
    EXPECT_EQ(SaveGetU32(&r), 0u);  // does not fit: nothing consumed
    EXPECT_EQ(SaveGetU16(&r), -2);
    EXPECT_EQ(SaveGetF32LE(&r), 0.0f);
    EXPECT_EQ(SaveGetU8(&r), 1);
    EXPECT_EQ(SaveGetU8(&r), 0);
    EXPECT_EQ(r.remaining, 0u);

    uint8_t out[5] = {};
    // Limit 4 on a 5-byte array: the 2-byte write fits, the 4-byte one would end at 6 and sets
    // overflow, and out[2] and out[4] stay 0, so neither it nor the byte after lands.
    SaveWriter w{out, 0, 4, false};
    SavePutU16(&w, 0xABCD);
    SavePutU32(&w, 0x11223344);  // would pass the limit
    SavePutU8(&w, 0x55);
    EXPECT_TRUE(w.overflow);
    EXPECT_EQ(out[0], 0xAB);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[4], 0);

    // With no buffer the writer only counts, 4 + 1 = 5 bytes, and its zero limit raises no
    // overflow.
    SaveWriter counter{nullptr, 0, 0, false};
    SavePutU32LE(&counter, 1);
    SavePutU8(&counter, 1);
    EXPECT_EQ(counter.count, 5u);
    EXPECT_FALSE(counter.overflow);
}

}  // namespace
