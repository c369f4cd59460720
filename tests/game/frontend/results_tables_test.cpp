// The character of the results: when it shows, how it is lit, which pose it
// takes and that it is drawn once with that pose.
#include "frontend/results_tables.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/float_matrix.h"
#include "console/os/console_address.h"
#include "data/handle_heap.h"
#include "frontend/frontend_thread.h"
#include "frontend/menu_screen.h"
#include "frontend/race_results.h"
#include "frontend/results_pages.h"
#include "present/characters/character_models.h"
#include "present/characters/skeletal_animation.h"
#include "present/frame/game_frame.h"
#include "present/text/text_printer.h"
#include "present/text/text_state.h"
#include "race/race_setup.h"
#include "render/gbi_builders.h"
#include "tests/game/present/text_fixture.h"

namespace {

TEST(ResultsCharacterLook, ShowsOnceFadedInAndTurnedAndIsLitByTheOutcome)
{
    struct Case {
        int32_t fade;
        float phase;
        bool shown;
    } const cases[] = {
        {0, 1.0f, true},     // v = 255
        {0, 0.29f, false},   // v = 126: 2v - 255 < 0
        {0, 0.3f, true},     // v = 130
        {80, 1.0f, false},   // (175^2 / 255) = 120
        {60, 1.0f, true},    // 149
        {255, 1.0f, false},  // faded out
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResultsCharacterLookFor(1, 0.0f, c.fade, c.phase).shown, c.shown)
            << c.fade << " " << c.phase;

    const ResultsCharacterLook won = ResultsCharacterLookFor(1, 180.0f, 0, 1.0f);
    EXPECT_EQ(won.ambient[0], 50);
    EXPECT_EQ(won.key[0], 150);
    EXPECT_EQ(won.key[2], 255);
    EXPECT_FLOAT_EQ(won.keyFrom[0], 100.0f);
    EXPECT_FLOAT_EQ(won.turnLight, 1.0f);
    const ResultsCharacterLook lost = ResultsCharacterLookFor(-1, 90.0f, 0, 1.0f);
    EXPECT_EQ(lost.ambient[0], 40);
    EXPECT_EQ(lost.ambient[1], 0);
    EXPECT_EQ(lost.key[1], 255);
    EXPECT_FLOAT_EQ(lost.keyFrom[1], -100.0f);
    EXPECT_FLOAT_EQ(lost.turnLight, 0.5f);
    EXPECT_FLOAT_EQ(ResultsCharacterLookFor(0, 0.0f, 0, 1.0f).turnLight, 0.0f);
}

class ResultsCharacterTest : public TextFixture {
protected:
    void SetUp() override
    {
        TextFixture::SetUp();
        AllocMatrixPool();
        LoadAnimationBank();
        LoadAllCharacterModels();
        g_MenuScreen = {};
        g_MenuScreen.level = 1.0f;
        g_ResultsFocusCharacter = 4;
        g_PoseStart = 0;
        g_FrontEndTick = 7;
    }
    void TearDown() override
    {
        FreeResultsPose();
        for (CharacterModelSlot& m : g_CharacterModels)
            m = CharacterModelSlot{};
    }

    // Calls of the focus character's list in one draw.
    size_t Drawn()
    {
        Rewind();
        g_MatrixCount = 0;
        DrawResultsCharacter();
        return CountCommand(WrittenAtFramePointer(),
                            dl::Call(g_CharacterModels[g_ResultsFocusCharacter].list));
    }
};

TEST_F(ResultsCharacterTest, ALostRaceLoadsItsOwnPoseOtherResultsUseTheBankOnes)
{
    ASSERT_NE(g_CharacterModels[4].base, nullptr);
    g_ResultsOutcome = -1;
    LoadResultsPose();
    ASSERT_NE(g_PoseHandle, 0);
    EXPECT_EQ(Drawn(), 1u);

    g_ResultsOutcome = 1;
    LoadResultsPose();
    EXPECT_EQ(g_PoseHandle, 0) << "a won race frees the lost pose";
    EXPECT_EQ(Drawn(), 1u) << "posed by the bank";

    // A lost pose that did not load draws nothing; neither does a screen
    // still fading in.
    g_ResultsOutcome = -1;
    EXPECT_EQ(Drawn(), 0u);
    g_ResultsOutcome = 0;
    g_MenuScreen.fade = 200.0f;
    EXPECT_EQ(Drawn(), 0u);
}

// The character's own camera sees depths from 300 to 800 units before the
// eye: the near and far planes of the projection it loads.
TEST_F(ResultsCharacterTest, TheCharactersCameraSeesFrom300To800)
{
    g_ResultsOutcome = 1;
    LoadResultsPose();
    ASSERT_EQ(Drawn(), 1u);
    const Mtx* projection = nullptr;
    for (const GbiCommand& c : WrittenAtFramePointer())
        if (c.w0 == dl::Matrix(c.w1, kMtxProjection | kMtxLoad).w0 && projection == nullptr)
            projection = static_cast<const Mtx*>(console::ToHost(c.w1));
    ASSERT_NE(projection, nullptr);
    float m[16];
    MatL2F(m, projection);
    // Depth along the line of sight (the eye at z -406 looking down +z).
    auto clipDepth = [&](float distance) {
        const float p[4] = {160.0f, 120.0f, distance - 406.0f, 1.0f};
        float z = 0.0f, w = 0.0f;
        for (int i = 0; i < 4; ++i) {
            z += p[i] * m[4 * i + 2];
            w += p[i] * m[4 * i + 3];
        }
        return z / w;
    };
    EXPECT_NEAR(clipDepth(300.0f), -1.0f, 0.01f);
    EXPECT_NEAR(clipDepth(800.0f), 1.0f, 0.01f);
}

using ResultsHeadingsTest = ResultsCharacterTest;

TEST_F(ResultsHeadingsTest, TheColumnHeadingsArePrintedAtSizeFive)
{
    g_GameMode = 0;
    g_PlacedStartMode = 0;
    g_ResultsCount = 4;
    g_ResultsPageShown = 0;
    g_ResultsFade = 1.0f;
    g_ResultsTurnAngle = 0.0f;
    g_TextState.size = 0;
    Rewind();
    g_MatrixCount = 0;
    DrawResultsHeadings();
    EXPECT_EQ(g_TextState.size, 5u);
}

using ResultsRowTextTest = TextFixture;

// A time in its column and a name before its portrait, at the rows' size
// of 16, end before the next column: the time at 40 before the gap at 100,
// the name at -80 before the portrait drawn from -28.
TEST_F(ResultsRowTextTest, TimesAndNamesFitTheirColumns)
{
    auto width = [](const char* ascii) {
        std::vector<uint16_t> text(ascii, ascii + std::strlen(ascii) + 1);
        return static_cast<int32_t>(TextWidth(text.data()));
    };
    ResetTextState();
    ASSERT_EQ(ResultsRowTextSize(), 16);
    SetTextSize(16);
    EXPECT_LT(width("0:24.70"), 100 - 40);
    EXPECT_LT(width("Player1"), -28 - -80);
}

// The challenge's score and the standings' wins stand in the texts of their
// words, where the text bank puts them.
TEST_F(ResultsRowTextTest, ACountStandsInItsWordsText)
{
    struct Case {
        int32_t value;
        uint32_t one, more;
        const char16_t* shown;
    } const cases[] = {
        {1, 223, 224, u"1 point"}, {12, 223, 224, u"12 points"}, {0, 223, 224, u"0 points"},
        {1, 236, 238, u"1 win"},   {3, 236, 238, u"3 wins"},
    };
    for (const Case& c : cases) {
        uint16_t out[64];
        FormatTableCount(out, 64, c.value, c.one, c.more);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(out)), c.shown) << c.value;
    }
}

// A row's capitals (7/8 of its size in this font) stand at least 6 pixels
// tall on the 320 x 240 screen, whatever the number of rows.
TEST(ResultsTableScale, RowLettersAreAtLeastSixPixelsTall)
{
    for (int32_t rows : {1, 2, 3, 4, 8})
        EXPECT_GE(ResultsRowTextSize() * 7.0f / 8.0f * ResultsTableOnScreen(rows), 6.0f) << rows;
}

}  // namespace
