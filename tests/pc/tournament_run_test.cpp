// The built game run headless into the tournament: the multi-player page
// (opened in the main menu's place by the test hook, as no menu leads there),
// the tournament chosen, three entrants added through the name entry with
// their given names, and the first match shown on the bracket.
#include "tests/pc/headless_run.h"

namespace {

using HeadlessTournament = HeadlessRun;

std::string Press(int frame, const char* key)
{
    return "at " + std::to_string(frame) + " key " + key + " down\nat " + std::to_string(frame + 2) +
           " key " + key + " up\n";
}

// Title, multi-player page, tournament item, roster.
const std::string kToRoster =
    Press(300, "space") + Press(500, "right") + Press(540, "right") + Press(600, "return");
// Add (the name entry opens on "Player<n>"), accept the name: three times.
const std::string kThreeEntrants = Press(760, "return") + Press(860, "return") + Press(960, "return") +
                                   Press(1060, "return") + Press(1160, "return") + Press(1260, "return");
// The start item, confirmed: the first match on the bracket.
const std::string kStart = Press(1360, "left") + Press(1420, "return");

TEST_F(HeadlessTournament, RosterFillsAndTheFirstMatchShowsOnTheBracket)
{
    extraEnv_ = " QUARNEL_TEST_MULTI=1";
    RunGame(1340, kToRoster + kThreeEntrants);
    ASSERT_NE(Said("page tournament roster"), std::string::npos) << errors_;
    EXPECT_EQ(Said("tournament:"), std::string::npos) << "it has not started";
    ExpectScreenshotMatches("tournament_roster");

    RunGame(1560, kToRoster + kThreeEntrants + kStart);
    ASSERT_NE(Said("tournament: 3 entrants"), std::string::npos) << errors_;
    ASSERT_NE(Said("page tournament bracket"), std::string::npos) << errors_;
    ExpectScreenshotMatches("tournament_bracket");
}

}  // namespace
