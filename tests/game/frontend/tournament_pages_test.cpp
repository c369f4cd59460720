// The tournament's pages: the roster's greyed items and what each confirm
// does, naming a new entrant, the bracket's layout and where it leads, and
// the winner the results page names.
#include "frontend/tournament_pages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "frontend/game_modes.h"
#include "frontend/menu_screen.h"
#include "frontend/menu_state.h"
#include "frontend/name_entry.h"
#include "frontend/panels.h"
#include "tests/game/present/text_fixture.h"

namespace {

constexpr uint32_t kPadDown = 0x400;

struct TournamentPagesTest : ::testing::Test {
    MenuPage previous{};

    void SetUp() override
    {
        ResetPanels();
        InsertPanel(&MenuScreenPanel, kPanelTop, 1);
        g_GameData = GameData{};
        InitDefaultSaveData();
        g_MenuScreen = {};
        g_MenuScreen.history[0] = &previous;
        g_MenuScreen.level = 1.0f;
        g_MenuState = kMenuIdle;
        for (MenuPadState& pad : g_MenuPadStates)
            pad = {};
        SetupGameMode(11);
        g_MenuScreen.current = &TournamentRosterPage;
        g_MenuScreen.pending = nullptr;
    }

    uint32_t Roster(uint32_t message, uintptr_t arg = 0)
    {
        return TournamentRosterHandler(g_MenuPadStates, &TournamentRosterPage, message, arg, -1);
    }
    uint32_t Bracket(uint32_t message, uintptr_t arg = 0)
    {
        return TournamentBracketHandler(g_MenuPadStates, &TournamentBracketPage, message, arg, -1);
    }

    // Confirms the roster item under the cursor.
    void Choose(int32_t item)
    {
        TournamentRosterPage.cursor[0] = item;
        g_MenuScreen.pending = nullptr;
        Roster(kPageConfirm);
    }

    // Adds an entrant through the name entry, typing `name`.
    void Add(const char* name)
    {
        Choose(kRosterAdd);
        ASSERT_EQ(g_MenuScreen.pending, &NameEntryPage);
        std::strncpy(g_GameData.tournament.entrants[g_GameData.tournament.count].name, name, 8);
        AddEntrantDone(1, nullptr);
    }

    // The match ends: `loser` lost it.
    void Lose(int32_t loser) { g_GameData.tournament.entrants[loser].word0 = g_TournamentRound; }
};

TEST_F(TournamentPagesTest, RosterItemsGreyByTheEntrantCount)
{
    struct Case {
        int32_t count;
        uint32_t add, remove, start;
    } cases[] = {{0, 0, 1, 1},  {1, 0, 0, 1},  {2, 0, 0, 1},   {3, 0, 0, 0},
                 {15, 0, 0, 0}, {16, 1, 0, 0}, {200, 1, 0, 0}, {-4, 0, 1, 1}};
    for (const Case& c : cases) {
        g_GameData.tournament.count = c.count;
        EXPECT_EQ(Roster(kPageItemDisabled, kRosterAdd), c.add) << c.count;
        EXPECT_EQ(Roster(kPageItemDisabled, kRosterRemove), c.remove) << c.count;
        EXPECT_EQ(Roster(kPageItemDisabled, kRosterSetting), 0u) << c.count;
        EXPECT_EQ(Roster(kPageItemDisabled, kRosterStart), c.start) << c.count;
        Roster(kPageUpdate);
        EXPECT_EQ(TournamentRosterPage.items[kRosterAdd].picture & 0xFF, c.add ? 4u : 0u);
        EXPECT_EQ(TournamentRosterPage.items[kRosterStart].picture & 0xFF, c.start ? 6u : 3u);
    }
    // The page opens away from an item that can do nothing.
    const int32_t opening[][3] = {{16, kRosterAdd, kRosterStart},
                                  {0, kRosterRemove, kRosterAdd},
                                  {2, kRosterStart, kRosterAdd},
                                  {2, kRosterRemove, kRosterRemove}};
    for (const auto& o : opening) {
        g_GameData.tournament.count = o[0];
        TournamentRosterPage.cursor[0] = o[1];
        g_TournamentRound = 5;
        Roster(kPageCreate);
        EXPECT_EQ(TournamentRosterPage.cursor[0], o[2]) << o[0] << " entrants, item " << o[1];
        EXPECT_EQ(g_TournamentRound, -1);
    }
}

TEST_F(TournamentPagesTest, EntrantsAreAddedNamedAndRemoved)
{
    // Blank names take "Player" and their place; a typed name stays.
    for (int32_t i = 0; i < 9; ++i)
        Add(i == 1 ? "Ann" : "");
    Add("   ");
    EXPECT_EQ(g_GameData.tournament.count, 10);
    EXPECT_STREQ(g_GameData.tournament.entrants[0].name, "Player1");
    EXPECT_STREQ(g_GameData.tournament.entrants[1].name, "Ann");
    EXPECT_STREQ(g_GameData.tournament.entrants[9].name, "Player10");

    // A cancelled entry adds nobody.
    Choose(kRosterAdd);
    AddEntrantDone(0, nullptr);
    EXPECT_EQ(g_GameData.tournament.count, 10);

    // The seventeenth cannot be added.
    while (g_GameData.tournament.count < kTournamentEntrants)
        Add("x");
    Choose(kRosterAdd);
    EXPECT_EQ(g_MenuScreen.pending, nullptr);
    AddEntrantDone(1, nullptr);
    EXPECT_EQ(g_GameData.tournament.count, kTournamentEntrants);

    // Removing the last one takes the cursor back to the add item.
    g_GameData.tournament.count = 1;
    Choose(kRosterRemove);
    EXPECT_EQ(g_GameData.tournament.count, 0);
    EXPECT_EQ(TournamentRosterPage.cursor[0], kRosterAdd);
    Choose(kRosterRemove);
    EXPECT_EQ(g_GameData.tournament.count, 0);

    // The setting cycles 0..3; one read from a save outside starts again.
    const int32_t settings[][2] = {{0, 1}, {2, 3}, {3, 0}, {7, 0}, {-2, 0}};
    for (const auto& s : settings) {
        g_TournamentSetting = s[0];
        Choose(kRosterSetting);
        EXPECT_EQ(g_TournamentSetting, s[1]) << s[0];
    }
    // Back leads to the multi-player page.
    Roster(kPageBack);
    EXPECT_EQ(g_MenuScreen.pending, &MultiPage);
}

TEST_F(TournamentPagesTest, StartNeedsThreeEntrantsThenShowsTheFirstMatch)
{
    Add("Ann");
    Add("Bo");
    Choose(kRosterStart);
    EXPECT_EQ(g_MenuScreen.pending, nullptr) << "two entrants cannot start";
    EXPECT_EQ(g_TournamentRound, -1);

    Add("Cy");
    Choose(kRosterStart);
    EXPECT_EQ(g_MenuScreen.pending, &TournamentBracketPage);
    EXPECT_EQ(g_TournamentRound, 0);
    EXPECT_STREQ(g_RacerProfiles[0]->name, "Ann");
    EXPECT_STREQ(g_RacerProfiles[1]->name, "Bo");

    // The bracket opens centred on the match to ride; its confirm leads to
    // the bikes.
    g_MenuScreen.current = &TournamentBracketPage;
    Bracket(kPageCreate);
    EXPECT_EQ(g_Bracket.chosen, 0);
    EXPECT_FLOAT_EQ(g_Bracket.viewX, g_Bracket.x[0]);
    g_MenuScreen.pending = nullptr;
    Bracket(kPageConfirm);
    EXPECT_EQ(g_MenuScreen.pending, &BikeSelectPage);

    // Bo loses the first match; the final pairs Cy with Ann.
    Lose(1);
    AdvanceToNextEvent();
    EXPECT_EQ(g_TournamentRound, 1);
    EXPECT_FALSE(TournamentDecided());
    EXPECT_STREQ(g_RacerProfiles[0]->name, "Ann");
    EXPECT_STREQ(g_RacerProfiles[1]->name, "Cy");

    // Ann loses the final: the bracket now leads to the results, which name
    // Cy.
    Lose(0);
    EXPECT_TRUE(TournamentDecided());
    EXPECT_EQ(TournamentWinner(), 2);
    g_MenuScreen.pending = nullptr;
    Bracket(kPageCreate);
    Bracket(kPageConfirm);
    EXPECT_EQ(g_MenuScreen.pending, &TournamentResultsPage);
}

TEST_F(TournamentPagesTest, BracketLaysOutEveryMatchApartAndMovesTheChoice)
{
    for (int32_t n : {2, 3, 5, 8, 16}) {
        LayoutBracket(n);
        EXPECT_FLOAT_EQ(g_Bracket.x[n - 2], 0.0f) << n;
        std::set<std::pair<float, float>> places;
        for (int32_t m = 0; m <= n - 2; ++m) {
            EXPECT_LE(g_Bracket.x[m], 0.0f);
            places.insert({g_Bracket.x[m], g_Bracket.y[m]});
        }
        EXPECT_EQ(static_cast<int32_t>(places.size()), n - 1) << n << " entrants: two matches share a place";
    }
    // Sixteen: the first round sits three columns left of the final.
    EXPECT_FLOAT_EQ(g_Bracket.x[0], -288.0f);
    EXPECT_FLOAT_EQ(g_Bracket.x[13], -96.0f);
    // A count past the roster lays nothing out.
    LayoutBracket(40);
    EXPECT_EQ(g_Bracket.entrants, 0);

    // The pad moves the choice within the matches; the view follows by an
    // eighth a frame.
    g_GameData.tournament.count = 3;
    g_TournamentRound = 0;
    Bracket(kPageCreate);
    g_MenuPadStates[0].repeat = kPadDown;
    g_ActiveMenuPad = 0;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Bracket(kPageInput), 1u);
    EXPECT_EQ(g_Bracket.chosen, 1);
    const float before = g_Bracket.viewY;
    Bracket(kPageUpdate);
    EXPECT_FLOAT_EQ(g_Bracket.viewY, before + (g_Bracket.y[1] - before) / 8.0f);
}

using TournamentResultsText = TextFixture;

// Each results line tells how the entrant met there lost, from a narrow
// finish to far behind (or a quit).
TEST_F(TournamentResultsText, AStageLineTellsHowTheEntrantMetThereLost)
{
    const char16_t* const said[] = {u"Beat %1 by a wheel", u"Beat %1 clearly", u"Beat %1 by far",
                                    u"Left %1 behind"};
    for (uint8_t rating = 1; rating <= 4; ++rating) {
        ProfileRecord met{};
        met.rating = rating;
        const uint16_t* format = StageLineFormat(met);
        ASSERT_NE(format, nullptr) << int(rating);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(format)), said[rating - 1]) << int(rating);
    }
}

}  // namespace
