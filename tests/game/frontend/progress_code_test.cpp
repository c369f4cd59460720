// The progress code: round trips through the game data, merging rules and
// the codes it refuses.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "frontend/game_data.h"
#include "frontend/progress_code.h"

namespace {

// The 29 symbols a code may use: twenty consonants and the digits 1 to 9, with no vowel and no
// zero, which the vowel and zero-digit cases below rely on. Index 28 is '9'.
const char kAlphabet[] = "BCDFGHJKLMNPQRSTVWXZ123456789";

class ProgressCodeTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Every track's course flags are cleared, the arena block at index 12 included, so Level()
        // starts at 0 everywhere.
        InitDefaultSaveData();
        for (TrackRecords& t : g_GameData.trackRecords)
            std::memset(t.courseFlags, 0, sizeof(t.courseFlags));
    }
    static std::string Encode()
    {
        ProgressCode text;
        // '#' is not in kAlphabet, so a code written without its terminator fails the check at
        // kProgressCodeLength. The returned string stops at that NUL, which makes its size the
        // code length.
        std::memset(text, '#', sizeof(text));
        EncodeProgressCode(text);
        EXPECT_EQ(text[kProgressCodeLength], 0);
        return text;
    }
    static void SetLevel(int track, int level)
    {
        for (int c = 0; c < level; ++c)
            g_GameData.trackRecords[track].courseFlags[c] = 1;
    }
    // Counts leading set flags only: it stops at the first clear flag or at kCoursesPerTrack.
    static int Level(int track)
    {
        const uint32_t* f = g_GameData.trackRecords[track].courseFlags;
        int open = 0;
        while (open < kCoursesPerTrack && f[open])
            ++open;
        return open;
    }
};

TEST_F(ProgressCodeTest, ACodeCarriesCoursesLevelsAndBikes)
{
    // The test expects a stored level of 4 to decode as six open courses and every other level to
    // come back as it was.
    const int levels[12] = {4, 0, 1, 2, 3, 0, 0, 1, 4, 0, 2, 3};
    for (int t = 0; t < 12; ++t)
        SetLevel(t, levels[t]);
    const int32_t cups[5] = {4, 0, 2, 1, 3};
    std::memcpy(g_CupLevel, cups, sizeof(cups));
    g_BikeWonFlags[0] = 1;
    g_BikeWonFlags[12] = 7;  // any non-zero word counts as set
    const std::string code = Encode();
    ASSERT_EQ(code.size(), 12u);
    for (char c : code)
        EXPECT_NE(std::strchr(kAlphabet, c), nullptr) << code;

    // SetUp runs again so the course flags are cleared before decoding, and the levels checked
    // afterwards come from the code.
    SetUp();
    ASSERT_EQ(DecodeProgressCode(code.c_str()), 1);
    for (int t = 0; t < 12; ++t)
        EXPECT_EQ(Level(t), levels[t] == 4 ? 6 : levels[t]) << "track " << t;
    EXPECT_EQ(Level(12), 0) << "the arena block is not in the code";
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(g_CupLevel[i], cups[i]);
    EXPECT_EQ(g_BikeWonFlags[0], 1);
    // The word 7 comes back as 1, so each bike flag decodes as a single set-or-clear value.
    EXPECT_EQ(g_BikeWonFlags[12], 1);
    EXPECT_EQ(g_BikeWonFlags[6], 0);
    // Re-encoding the decoded state must give the same twelve characters.
    EXPECT_EQ(Encode(), code);

    // Lowercase decodes the same.
    std::string lower = code;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    SetUp();
    ASSERT_EQ(DecodeProgressCode(lower.c_str()), 1);
    EXPECT_EQ(Encode(), code);
}

TEST_F(ProgressCodeTest, DecodingOnlyAddsProgressButOverwritesBikes)
{
    SetLevel(2, 1);
    const std::string code = Encode();  // no levels, no bikes
    // These changes come after the code was taken, so the code holds lower levels than the current
    // state. The decode must keep these higher track and cup levels, but it clears bike 4.
    SetLevel(5, 3);
    g_CupLevel[3] = 4;
    g_BikeWonFlags[4] = 1;
    ASSERT_EQ(DecodeProgressCode(code.c_str()), 1);
    EXPECT_EQ(Level(2), 1);
    EXPECT_EQ(Level(5), 3);
    EXPECT_EQ(g_CupLevel[3], 4);
    EXPECT_EQ(g_BikeWonFlags[4], 0) << "the code's bike flags replace the current ones";
}

TEST_F(ProgressCodeTest, InvalidCodesChangeNothing)
{
    SetLevel(0, 2);
    g_BikeWonFlags[3] = 1;
    const std::string good = Encode();
    std::string badCheck = good;
    // B and C are both alphabet symbols, so this swap always changes the check character to
    // another valid symbol.
    badCheck[11] = badCheck[11] == 'B' ? 'C' : 'B';
    std::string badDigit = good;
    badDigit[4] = badDigit[4] == 'B' ? 'C' : 'B';
    // All digits 9 is a well-formed code far past the range of valid values.
    std::string outOfRange(11, '9');
    {
        // This mirrors the check character: each digit's character byte is weighted 1, 2 or halved
        // by position mod 3, and the check is kAlphabet[sum % 29]. For eleven '9's (byte 57),
        // positions 0, 3, 6 and 9 give 228, positions 1, 4, 7 and 10 give 456, and positions 2, 5
        // and 8 give 84. The sum is 768, and 768 % 29 = 14, which is 'S'.
        int digits[11];
        for (int& d : digits)
            d = 28;
        uint32_t sum = 0;
        for (int i = 0; i < 11; ++i) {
            const uint32_t c = static_cast<uint8_t>(kAlphabet[digits[i]]);
            sum += i % 3 == 0 ? c : (i % 3 == 1 ? 2 * c : c / 2);
        }
        outOfRange += kAlphabet[sum % 29];
    }
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"check character changed", badCheck},
        {"one digit changed", badDigit},
        {"eleven characters", good.substr(0, 11)},
        {"thirteen characters", good + "B"},
        {"vowel", "A" + good.substr(1)},
        {"zero digit", "0" + good.substr(1)},
        {"empty", ""},
        {"out of range", outOfRange},
    };
    SetUp();
    // The cup change makes the snapshot differ from what the good code would produce. The final
    // decode of that code then shows that the rejections were not a blanket failure.
    g_CupLevel[1] = 2;
    const GameData before = g_GameData;
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeProgressCode(c.text.c_str()), 0) << c.name;
        EXPECT_EQ(std::memcmp(&before, &g_GameData, sizeof(GameData)), 0) << c.name;
    }
    EXPECT_EQ(DecodeProgressCode(good.c_str()), 1);
}

TEST_F(ProgressCodeTest, LevelsAboveFourAreCarriedAsFour)
{
    // A cup level of 9 must be encoded as 4 and leave cup 1 at 0.
    g_CupLevel[2] = 9;
    const std::string code = Encode();
    SetUp();
    ASSERT_EQ(DecodeProgressCode(code.c_str()), 1);
    EXPECT_EQ(g_CupLevel[2], 4);
    EXPECT_EQ(g_CupLevel[1], 0);
}

}  // namespace
