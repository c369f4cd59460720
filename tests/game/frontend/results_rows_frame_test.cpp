// The results rows of the multi-player modes drawn through the real renderer
// as the results page draws them, under the menus' camera: the elimination
// page, the placed start's page, and the win standings of the modes that
// keep them, each with its riders' portraits beside the rows, the bars
// between them and the figures of its last column.
#include <cstring>
#include <string>

#include "common/float_matrix.h"
#include "data/handle_heap.h"
#include "data/packed_directory.h"
#include "frontend/frontend_view.h"
#include "frontend/game_data.h"
#include "frontend/menu_screen.h"
#include "frontend/race_results.h"
#include "frontend/results_pages.h"
#include "frontend/results_tables.h"
#include "present/text/sprites.h"
#include "race/bike_record.h"
#include "race/race_setup.h"
#include "tests/game/frontend/front_end_frame.h"
#include "tests/pc/results_table_pixels.h"

namespace {

class ResultsRowsFrame : public FrontEndFrameTest {
protected:
    void SetUp() override
    {
        FrontEndFrameTest::SetUp();
        BuildFrontEndMatrices();
        g_MenuScreen = {};
        g_MenuScreen.level = 1.0f;
        g_ResultsFade = 1.0f;
        g_ResultsTurnAngle = 0.0f;
        g_ResultsCount = 4;
        // Two players and two computer riders: names, wins, bikes and times.
        const char* const names[4] = {"Player1", "Player2", "Blight", "Kaos"};
        ProfileRecord* profiles[4] = {&g_GameData.humanProfiles[0], &g_GameData.humanProfiles[1],
                                      &g_GameData.computerPresets[0], &g_GameData.computerPresets[1]};
        for (int32_t k = 0; k < 4; ++k) {
            ProfileRecord& p = *profiles[k];
            std::strncpy(p.name, names[k], sizeof(p.name) - 1);
            p.wordB = k < 2 ? 1 : 0;
            p.word0 = static_cast<uint32_t>(3 - k);
            BikeRecord& bike = g_Bikes[k];
            bike = BikeRecord{};
            bike.raceScore = 30 * (4 - k);
            bike.energy = 100.0f - 30.0f * static_cast<float>(k);
            g_ResultsEntries[k] = {k, &p, &bike, k < 2 ? 1500 + 300 * k : -1, 0, 0, 0, k, -1, 3 * k};
            g_Standings[k] = &g_ResultsEntries[k];
        }
    }
    void TearDown() override { FreePortraitBanks(); }

    // Draws the page's rows as the results page does after its ring, on a
    // plain ground, under the menus' camera.
    golden::Picture Draw(int32_t mode, int32_t placedStart, int32_t page, const char* name)
    {
        g_GameMode = mode;
        g_PlacedStartMode = placedStart;
        g_ResultsPageShown = page;
        LoadPortraitBanks();
        Begin(gbi::Rgb565(70, 64, 90), -1.0f, 1.0f);
        float persp[16], look[16], both[16];
        uint16_t norm = 0;
        MatPerspectiveF(persp, &norm, 33.0f, 4.0f / 3.0f, 256.0f, 1024.0f, 1.0f);
        MatLookAtF(look, 160.0f, 120.0f, -406.0f, 160.0f, 120.0f, 0.0f, 0.0f, -1.0f, 0.0f);
        MatCatF(look, persp, both);
        MatF2L(both, &camera_);
        AppendGbi(dl::PerspNormalise(norm));
        AppendGbi(dl::Matrix(gbi::InRam(&camera_), kMtxProjection | kMtxLoad));
        // As the game has it by the results: every vertex takes the
        // environment colour's alpha (since the title), the colour modes off.
        AppendGbi(dl::RenderPreset(kPresetEnvAlpha, 0));
        AppendGbi(dl::RenderPreset(kPresetAutoReset, 0));
        DrawResultsPortraits();
        DrawResultsTable();
        DrawResultsFootLine();
        DrawResultsBars();
        DrawResultsHeadings();
        Finish(name);
        return golden::FromRgb565(320, 240, rig_->Pixels());
    }

    // Where a point of the table lands on the screen.
    static results_pixels::Point OnScreen(int32_t x, int32_t y)
    {
        const float unit = ResultsTableOnScreen(4) * (406.0f / 366.0f);
        return {static_cast<int>(112.0f + unit * static_cast<float>(x)),
                static_cast<int>(110.0f + unit * static_cast<float>(y))};
    }

    // Text pixels right of a column's start in row k: the glyphs' shadows,
    // the ground at half its brightness.
    static int FigurePixels(const golden::Picture& p, int32_t column, int32_t k)
    {
        const ResultsRowLayout layout = ResultsLayoutFor(4);
        const results_pixels::Point at = OnScreen(column, ResultsRowY(k, 4, layout.spacing));
        int n = 0;
        for (int y = at.y - 8; y <= at.y + 2; ++y)
            for (int x = at.x; x < at.x + 30; ++x) {
                const uint8_t* c = results_pixels::At(p, x, y);
                n += c[0] + c[1] + c[2] < 130;
            }
        return n;
    }

    Mtx camera_{};
};

TEST_F(ResultsRowsFrame, EachMultiPlayerPageShowsItsRowsPortraitsAndBars)
{
    struct Case {
        const char* golden;
        int32_t mode, placedStart, page;
        int32_t portraitX;  // the portraits' column
        int32_t figureX;    // the last column: score, energy or wins
    } const cases[] = {
        {"results_rows_elimination", 4, 0, 0, -12, 88},     {"results_rows_placed_start", 5, 1, 0, -32, 88},
        {"results_rows_elimination_wins", 4, 0, 1, -4, 88}, {"results_rows_arena_wins", 5, 1, 1, -4, 88},
        {"results_rows_race_wins", 3, 0, 2, -4, 88},
    };
    const ResultsRowLayout layout = ResultsLayoutFor(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        const golden::Picture picture = Draw(c.mode, c.placedStart, c.page, c.golden);
        std::initializer_list<results_pixels::Point> none = {};
        results_pixels::ExpectTableShows(picture, none, 5);
        for (int32_t k = 0; k < 4; ++k) {
            const int32_t y = ResultsRowY(k, 4, layout.spacing);
            const results_pixels::Point portrait = OnScreen(c.portraitX, y);
            EXPECT_GT(results_pixels::PortraitPixels(picture, portrait.x, portrait.y), 20)
                << "no portrait beside row " << k;
            EXPECT_GT(FigurePixels(picture, c.figureX, k), 10) << "no figure in row " << k;
        }
    }
}

// As the banks load, each one's ninth picture record is overwritten by the
// thirteenth (the arena's bank and the alternative one) or the twentieth.
TEST_F(ResultsRowsFrame, TheBanksNinthPictureIsReplacedAsTheyLoad)
{
    struct Case {
        int32_t mode, which;
        uint32_t entry, from;
    } const cases[] = {{3, 0, kPortraitBankEntry, kPortraitPatchOther},
                       {3, 1, kAlternativePortraitBankEntry, kPortraitPatchArena},
                       {5, 0, kArenaPortraitBankEntry, kPortraitPatchArena}};
    for (const Case& c : cases) {
        g_GameMode = c.mode;
        LoadPortraitBanks();
        const SpriteBank* bank = PortraitBank(c.which);
        ASSERT_NE(bank, nullptr);
        const uint16_t original = PackedEntryLoad(c.entry);
        ASSERT_NE(original, 0);
        const auto* bytes = static_cast<const uint8_t*>(HandleToPointer(original));
        ASSERT_GE(bank->size, c.from + kPortraitRecordBytes);
        EXPECT_NE(std::memcmp(bytes + kPortraitPatchTo, bytes + c.from, kPortraitRecordBytes), 0)
            << "the test bank's records " << kPortraitPatchTo << " and " << c.from << " are alike";
        EXPECT_EQ(std::memcmp(bank->data + kPortraitPatchTo, bytes + c.from, kPortraitRecordBytes), 0)
            << "mode " << c.mode << ", bank " << c.which;
        EXPECT_EQ(std::memcmp(bank->data + c.from, bytes + c.from, kPortraitRecordBytes), 0);
        HandleFree(original);
        FreePortraitBanks();
    }
}

}  // namespace
