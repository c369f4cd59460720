// The rumble table the race fills and the pak character set.
#include "frontend/rumble.h"

#include <gtest/gtest.h>

#include "frontend/game_data.h"
#include "frontend/menu_state.h"
#include "race/bike_record.h"

namespace {

// Every request here comes from the human bike of player 0, whose profile names controller port 2,
// so only g_Rumble[2] is expected to move.
struct RumbleTest : ::testing::Test {
    BikeRecord bike{};
    ProfileRecord profile{};

    void SetUp() override
    {
        for (RumbleState& r : g_Rumble)
            r = {};
        g_NumPlayers = 1;
        profile.controllerPort = 2;
        g_RacerProfiles[0] = &profile;
        bike.playerIndex = 0;
        bike.raceState = kRaceStateHuman;
    }
};

TEST_F(RumbleTest, AStrongerRequestReplacesAWeakerOne)
{
    // A weaker 5 after 10 is ignored and a stronger 12 replaces it; in both kept cases the
    // threshold sits three below the strength, 10 giving 7 and 12 giving 9.
    RumbleSet(&bike, 10, 3);
    RumbleSet(&bike, 5, 1);
    EXPECT_EQ(g_Rumble[2].strength, 10);
    EXPECT_EQ(g_Rumble[2].threshold, 7);
    EXPECT_EQ(g_Rumble[2].period, 3);
    RumbleSet(&bike, 12, 0);
    EXPECT_EQ(g_Rumble[2].strength, 12);
    EXPECT_EQ(g_Rumble[2].threshold, 9);
}

TEST_F(RumbleTest, ComputerDrivenBikesAndPortlessPlayersChangeNothing)
{
    bike.raceState = kRaceStateComputer;
    RumbleSet(&bike, 10, 0);
    bike.raceState = kRaceStateHuman;
    bike.computerDriven = 1;  // the computer drives a finished human's bike
    RumbleSet(&bike, 10, 0);
    bike.computerDriven = 0;
    bike.playerIndex = 1;  // beyond the players
    RumbleSet(&bike, 10, 0);
    bike.playerIndex = 0;
    profile.controllerPort = -1;
    RumbleSet(&bike, 10, 0);
    RumbleSet(nullptr, 10, 0);
    for (const RumbleState& r : g_Rumble)
        EXPECT_EQ(r.strength, 0);
    EXPECT_EQ(GetSavePakStatus(), -1);
}

// The pak poll wears only the table of a port whose pak is ready: here no
// pak ever is, so a request stays until one is.
TEST_F(RumbleTest, ThePollWearsDownOnlyTheStrengthOfAReadyPak)
{
    RumbleSet(&bike, 10, 0);
    ControllerPoll(0);
    EXPECT_EQ(g_Rumble[2].strength, 10);
    // With the pak marked ready, twelve polls with alternating arguments wear the strength from 10
    // to 0 and leave the threshold at 7.
    g_PakReady[2] = kPakStateReady;
    for (int poll = 0; poll < 12; ++poll)
        ControllerPoll(poll % 2);
    g_PakReady[2] = 0;
    EXPECT_EQ(g_Rumble[2].strength, 0);
    EXPECT_EQ(g_Rumble[2].threshold, 7);
}

TEST(PakCharacters, NoteNamesConvertOrReadAsAnotherGame)
{
    // Codes 16 and 51 give '0' and 'Z'; codes outside the set, such as 66 and 3, read as '~'.
    EXPECT_EQ(PakCharToAscii(15), ' ');
    EXPECT_EQ(PakCharToAscii(16), '0');
    EXPECT_EQ(PakCharToAscii(51), 'Z');
    EXPECT_EQ(PakCharToAscii(53), '"');
    EXPECT_EQ(PakCharToAscii(65), '@');
    EXPECT_EQ(PakCharToAscii(66), '~');
    EXPECT_EQ(PakCharToAscii(3), '~');

    // A 0 code ends the name after ten characters; text has 17 slots for the 16 codes and the end
    // mark.
    const uint8_t name[16] = {42, 46, 26, 43, 39, 30, 37, 15, 17, 60, 0, 3, 3, 3, 3, 3};
    uint16_t text[17];
    PakNoteNameToText(name, text);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(text)), u"QUARNEL 1.");

    // With code 3 among its characters the name is not converted and reads as another game's.
    const uint8_t other[16] = {42, 3, 26, 0};
    PakNoteNameToText(other, text);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(text)), u"OTHER GAME.");
}

}  // namespace
