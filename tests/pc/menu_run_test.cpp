// The built game run headless through the title into the menu screen: the
// main menu's cursor moved by the pad, its pages opened and left again.
#include "tests/pc/headless_run.h"

namespace {

using HeadlessMenuRun = HeadlessRun;

// START leads from the title through the opening to the main menu.
// Space is the opening's confirm (A).
const std::string kToMainMenu = "at 300 key space down\nat 302 key space up\n";

TEST_F(HeadlessMenuRun, MainMenuShowsAndItsCursorAndPagesFollowThePad)
{
    RunGame(800, kToMainMenu);
    ASSERT_NE(Said("menu page 118"), std::string::npos) << errors_;
    ExpectScreenshotMatches("menu_main");

    // Right moves to the second item, Return opens its page, Escape comes back.
    RunGame(900, kToMainMenu + "at 500 key right down\nat 502 key right up\n"
                               "at 600 key return down\nat 602 key return up\n"
                               "at 760 key escape down\nat 762 key escape up\n");
    const size_t moved = Said("menu cursor 1");
    const size_t solo = Said("menu page 125");
    ASSERT_NE(moved, std::string::npos) << errors_;
    ASSERT_NE(solo, std::string::npos) << errors_;
    EXPECT_LT(moved, solo);
    EXPECT_NE(errors_.find("menu page 118", solo), std::string::npos) << "back to the main menu:\n"
                                                                      << errors_;
}

// Left twice reaches the options, Return opens them, and four moves to the
// right reach the race setting.
const std::string kToRaceSetting = kToMainMenu + "at 500 key left down\nat 502 key left up\n"
                                                 "at 530 key left down\nat 532 key left up\n"
                                                 "at 600 key return down\nat 602 key return up\n"
                                                 "at 700 key right down\nat 702 key right up\n"
                                                 "at 720 key right down\nat 722 key right up\n"
                                                 "at 740 key right down\nat 742 key right up\n"
                                                 "at 760 key right down\nat 762 key right up\n";

// Return changes the race setting, which the page reports; the golden shows
// the page.
TEST_F(HeadlessMenuRun, TheOptionsPageChangesTheRaceSetting)
{
    RunGame(900, kToRaceSetting + "at 800 key return down\nat 802 key return up\n");
    ASSERT_NE(Said("menu page 122"), std::string::npos) << errors_;
    EXPECT_NE(Said("menu cursor 4"), std::string::npos) << errors_;
    EXPECT_NE(Said(", setting 0,"), std::string::npos) << errors_;
    ExpectScreenshotMatches("menu_options");
}

// The effects volume page: left twice lowers the level, shown as the label.
TEST_F(HeadlessMenuRun, TheEffectsVolumePageShowsItsLevel)
{
    RunGame(1000, kToMainMenu + "at 500 key left down\nat 502 key left up\n"
                                "at 530 key left down\nat 532 key left up\n"
                                "at 600 key return down\nat 602 key return up\n"
                                "at 720 key return down\nat 722 key return up\n"
                                "at 850 key left down\nat 852 key left up\n"
                                "at 870 key left down\nat 872 key left up\n");
    ASSERT_NE(Said("menu page 124"), std::string::npos) << errors_;
    EXPECT_NE(Said("menu cursor 21"), std::string::npos) << errors_;
    ExpectScreenshotMatches("menu_effects_volume");
}

// Left wraps to the quit item; its page's first item ends the program long
// before the frame limit.
TEST_F(HeadlessMenuRun, TheQuitPageEndsTheProgram)
{
    RunGame(20000, kToMainMenu + "at 500 key left down\nat 502 key left up\n"
                                 "at 600 key return down\nat 602 key return up\n"
                                 "at 760 key return down\nat 762 key return up\n");
    ASSERT_NE(Said("menu page 110"), std::string::npos) << errors_;
    EXPECT_NE(Said("quit page: the program ends"), std::string::npos) << errors_;
}

// The options' progress-code item opens the name entry on the code's wheel;
// two characters typed and confirmed: a wrong code is answered in the message
// box over the options, which holds the pads while it shows.
const std::string kToProgressCode = kToRaceSetting + "at 780 key right down\nat 782 key right up\n"
                                                     "at 800 key right down\nat 802 key right up\n"
                                                     "at 820 key right down\nat 822 key right up\n"
                                                     "at 900 key return down\nat 902 key return up\n"
                                                     "at 1050 key space down\nat 1052 key space up\n"
                                                     "at 1070 key space down\nat 1072 key space up\n";

TEST_F(HeadlessMenuRun, AProgressCodeIsTypedAndAnsweredInAMessageBox)
{
    RunGame(1130, kToProgressCode);
    ASSERT_NE(Said("options: progress code entry"), std::string::npos) << errors_;
    ExpectScreenshotMatches("menu_progress_code");

    RunGame(1280, kToProgressCode + "at 1150 key return down\nat 1152 key return up\n"
                                    "at 1240 key right down\nat 1242 key right up\n");
    const size_t box = Said("message box 199");
    ASSERT_NE(box, std::string::npos) << errors_;
    EXPECT_EQ(errors_.find("menu cursor", box), std::string::npos) << "the box holds the pads";
    ExpectScreenshotMatches("menu_message_box");
}

// The solo page's time trial opens the track page: its ring of track cards
// from its own picture bank, and the chosen track's preview on the hub.
TEST_F(HeadlessMenuRun, TheTrackPageShowsTheTracksPreviewOnItsHub)
{
    RunGame(950, kToMainMenu + "at 500 key right down\nat 502 key right up\n"
                               "at 600 key return down\nat 602 key return up\n"
                               "at 760 key return down\nat 762 key return up\n");
    ASSERT_NE(Said("menu page 128"), std::string::npos) << errors_;
    EXPECT_EQ(Said("menu preview"), std::string::npos) << "every preview loads:\n" << errors_;
    ExpectScreenshotMatches("menu_track");
}

}  // namespace
