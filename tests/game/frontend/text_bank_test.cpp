// The text bank by id, and the formatter's insertions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/arena.h"
#include "data/handle_heap.h"
#include "data/rom_image.h"
#include "frontend/game_data.h"
#include "frontend/text_bank.h"
#include "tests/data/data_dir.h"
#include "tools/testdata/data_set.h"
#include "tools/testdata/game_texts.h"
#include "tools/testdata/packed_directory.h"
#include "tools/testdata/text_bank.h"

namespace {

std::u16string Str(const uint16_t* text)
{
    std::u16string s;
    for (; text && *text; ++text)
        s.push_back(static_cast<char16_t>(*text));
    return s;
}

const uint16_t* T(const std::u16string& s)
{
    return reinterpret_cast<const uint16_t*>(s.c_str());
}

class TextBankTest : public testing::Test {
protected:
    // A packed directory whose entry 84 is bank (or which stops short of it).
    void Load(const std::vector<uint8_t>* bank)
    {
        std::vector<testdata::PackedDirItem> items(bank ? testdata::kTextBankEntry + 1 : 10,
                                                   {testdata::Packing::Stored, std::vector<uint8_t>(16, 0)});
        if (bank)
            items.back() = {testdata::Packing::Lzss, *bank};
        testdata::DataSet set = testdata::BuildDataSet();
        set.files["bulk/data/bulk.bin"] = testdata::BuildPackedDirectory(items);
        dir_ = std::make_unique<TempDataDir>(set);
        ASSERT_TRUE(LoadRomImage());
        InitArenas();
        HandleHeapInit();
    }
    std::unique_ptr<TempDataDir> dir_;
};

TEST_F(TextBankTest, TextsComeByIdWithTwoIdsRedirected)
{
    std::vector<std::u16string> texts(40);
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i] = u"text " + std::u16string(1, static_cast<char16_t>(u'A' + i));
    texts[35] = u"thirty-five";
    texts[36] = u"\u00e9t\u00e9";  // characters above one byte keep their order
    const std::vector<uint8_t> bank = testdata::BuildTextBank(texts);
    Load(&bank);
    ASSERT_EQ(LoadTextBank(0x12345678), 1u);
    EXPECT_EQ(TextBankLanguage(), kEnglishLanguageTag) << "every tag selects the one bank";
    EXPECT_EQ(Str(GetText(0)), u"text A");
    EXPECT_EQ(Str(GetText(39)), texts[39]);
    EXPECT_EQ(Str(GetText(18)), u"thirty-five");
    EXPECT_EQ(Str(GetText(31)), texts[36]);
    EXPECT_EQ(GetText(40), nullptr) << "past the table";
    EXPECT_EQ(GetText(0x10000), nullptr) << "0x10000 is still an id";
    const std::u16string own = u"own";
    EXPECT_EQ(GetText(reinterpret_cast<uintptr_t>(T(own))), T(own));

    // Loading again frees the old bank and gives the same texts.
    ASSERT_EQ(LoadTextBank(kEnglishLanguageTag), 1u);
    EXPECT_EQ(Str(GetText(1)), u"text B");
}

// The game's own bank reads back as its texts were meant for every id, the
// two the game redirects too: bike 9's names, not what stood at the ids
// they are read from.
TEST_F(TextBankTest, TheGamesTextsReadThroughTheRedirectAsMeant)
{
    const std::vector<std::u16string> texts = testdata::BuildGameTexts();
    const std::vector<uint8_t> bank = testdata::BuildTextBank(texts);
    Load(&bank);
    ASSERT_EQ(LoadTextBank(kEnglishLanguageTag), 1u);
    for (uint32_t id = 0; id < texts.size(); ++id)
        EXPECT_TRUE(Str(GetText(id)) == texts[id]) << "text " << id;
}

TEST_F(TextBankTest, AFailedLoadLeavesNoBank)
{
    Load(nullptr);
    EXPECT_EQ(LoadTextBank(kEnglishLanguageTag), 0u);
    EXPECT_EQ(TextBankLanguage(), 0u);
    EXPECT_EQ(GetText(0), nullptr);
    EXPECT_EQ(GetText(35), nullptr);
}

// Every text ends inside the bank: the last character is made a 0 when the
// bank does not end with one, and no offset may point past it.
TEST_F(TextBankTest, NoTextRunsPastTheBank)
{
    std::vector<uint8_t> bank = testdata::BuildTextBank({u"first", u"second", u"third"});
    const auto setOffset = [&bank](int id, uint32_t offset) {
        for (int i = 0; i < 4; ++i)
            bank[static_cast<size_t>(4 * id + i)] = static_cast<uint8_t>(offset >> (24 - 8 * i));
    };
    bank.pop_back();
    bank.back() = 'Z';  // the bank is of odd size and ends without a 0 character
    const auto size = static_cast<uint32_t>(bank.size());
    setOffset(1, size - 1);
    setOffset(2, 0xFFFFFFFE);
    Load(&bank);
    ASSERT_EQ(LoadTextBank(kEnglishLanguageTag), 1u);
    EXPECT_EQ(Str(GetText(0)), u"first");
    EXPECT_EQ(GetText(1), nullptr) << "starts on the bank's last, odd byte";
    EXPECT_EQ(GetText(2), nullptr) << "far past the bank";
}

TEST(TextFormatter, ArgumentsAndPercentSigns)
{
    const struct {
        std::u16string format;
        bool flatten;
        std::u16string want;
    } cases[] = {
        {u"one %1 two", false, u"one X two"},
        {u"%3-%2-%1", false, u"last-mid-X"},
        {u"100%% %1%%", false, u"100% X%"},
        {u"%2 and %2", false, u"mid and mid"},
        {u"cut %", false, u"cut "},
        {u"odd %4 end", false, u"odd  end"},
        {u"[%1]", true, u"[X]"},
        {u"", false, u""},
    };
    const std::u16string a1 = u"X", a2 = u"mid", a3 = u"last";
    for (const auto& c : cases) {
        uint16_t out[64];
        std::fill(std::begin(out), std::end(out), 0xEEEE);
        EXPECT_EQ(FormatText(out, T(c.format), T(a1), T(a2), T(a3), c.flatten), out);
        EXPECT_EQ(Str(out), c.want) << std::string(c.format.begin(), c.format.end());
    }

    uint16_t out[64];
    const std::u16string broken = u"a\r\nb", format = u"<%1|%2>";
    EXPECT_EQ(Str(FormatText1Flat(out, T(u"<%1>"), T(broken))), u"<a  b>");
    EXPECT_EQ(Str(FormatText2(out, T(format), T(broken), T(broken))), u"<a\r\nb|a\r\nb>");
    EXPECT_EQ(Str(FormatText1(out, T(format), T(a1))), u"<X|>") << "a missing argument inserts nothing";
    EXPECT_EQ(Str(FormatText3(out, T(u"%1%2%3"), T(a1), T(a2), T(a3))), u"Xmidlast");
}

}  // namespace
