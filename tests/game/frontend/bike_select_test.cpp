// The bike selection page: which bikes may be chosen, the bike a profile
// opens on, joining and backing out, the split-screen cycle and the start;
// its logos and their legend of the ratings.
#include "frontend/bike_select.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "frontend/bike_select_models.h"
#include "frontend/frontend_thread.h"
#include "frontend/game_data.h"
#include "frontend/game_modes.h"
#include "frontend/menu_pads.h"
#include "frontend/menu_page.h"
#include "frontend/menu_ring.h"
#include "frontend/menu_screen.h"
#include "frontend/menu_state.h"
#include "frontend/panels.h"
#include "frontend/zoom_caption.h"
#include "present/characters/character_models.h"
#include "present/frame/game_frame.h"
#include "present/text/sprites.h"
#include "race/race_world.h"
#include "render/gbi_builders.h"
#include "render/texture_cache.h"
#include "tests/game/present/text_fixture.h"
#include "tools/testdata/sprite_bank.h"

namespace {

// Masks set in a pad's pressed and held words; these three are the only buttons the tests press.
constexpr uint32_t kStart = 0x1000, kButtonL = 0x20, kButtonB = 0x4000;

// The menu screen on the bike selection, opened from `previous`, with every
// human profile fresh.
void OpenOnTheBikes(MenuPage* previous)
{
    // Only the menu screen panel is open, so checks such as the zoom caption's start from nothing.
    ResetPanels();
    InsertPanel(&MenuScreenPanel, kPanelTop, 1);
    g_GameData = GameData{};
    // Each human profile is rebuilt, and each racer slot points at its own profile; the confirm
    // test later sees this order rearranged.
    for (int32_t k = 0; k < kHumanProfiles; ++k) {
        InitProfile(&g_GameData.humanProfiles[k], k, 1);
        g_RacerProfiles[k] = &g_GameData.humanProfiles[k];
    }
    g_MenuScreen = {};
    // history[0] is where a back from this page goes, which the back tests compare with pending.
    g_MenuScreen.history[0] = previous;
    g_MenuScreen.current = &BikeSelectPage;
    g_MenuScreen.level = 1.0f;
    g_MenuState = kMenuIdle;
    // -1 leaves the pads unowned, so each pad's input reaches the handler.
    g_MenuPadOwner = -1;
    g_BikeSelect = {};
    for (MenuPadState& pad : g_MenuPadStates)
        pad = {};
}

struct BikeSelectTest : ::testing::Test {
    MenuPage previous{};

    void SetUp() override { OpenOnTheBikes(&previous); }

    // Sets the mode's player words the way the game-mode set-up does.
    void Mode(int32_t mode, int32_t humans, int32_t minimum, int32_t maximum)
    {
        // extraWords[0] and [1] carry the fewest and the most players the page accepts;
        // kPageCreate reads them with the humans count, and that many first slots open already
        // joined.
        g_GameMode = mode;
        g_HumanCount = humans;
        g_GameData.extraWords[0] = minimum;
        g_GameData.extraWords[1] = maximum;
        Send(kPageCreate);
    }

    uint32_t Send(uint32_t message, uintptr_t arg = 0, int32_t player = -1)
    {
        // A player of -1 sends the message for the whole page rather than for one pad.
        return BikeSelectHandler(g_MenuPadStates, &BikeSelectPage, message, arg, player);
    }

    // One update with pad p's buttons newly pressed.
    void Press(int32_t p, uint32_t buttons)
    {
        // Every pad is cleared first so that only pad p shows a button; pressed and held both set
        // reads as a fresh press.
        for (MenuPadState& pad : g_MenuPadStates)
            pad = {};
        g_MenuPadStates[p].pressed = buttons;
        g_MenuPadStates[p].held = buttons;
        g_ActiveMenuPad = static_cast<uint32_t>(p);
        // A press that the input message does not take, returning 0, is left to the update pass.
        if (!Send(kPageInput, 0, p))
            Send(kPageUpdate, 1);
    }

    // A slot counts as joined while it holds a profile, and it stays so during its back-out glide
    // until cleared.
    bool Joined(int32_t p) const { return g_BikeSelect.slots[p].profile != nullptr; }
};

TEST_F(BikeSelectTest, LockRulesFollowModeProgressAndWonFlags)
{
    g_GameMode = 0;
    g_CupLevel[1] = 1;      // bike 11 open
    g_BikeWonFlags[3] = 1;  // bike 16 open
    struct Case {
        int32_t bike;
        int32_t locked;
    } cases[] = {{0, 0}, {9, 0}, {10, 1}, {11, 0}, {12, 1}, {13, 1}, {16, 0}, {24, 1}, {-1, 1}, {26, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(BikeLocked(c.bike), c.locked) << "bike " << c.bike;

    // The arena takes the small bikes only, whatever the progress.
    g_GameMode = 5;
    EXPECT_EQ(BikeLocked(11), 1);
    g_GameMode = 11;
    // In tournament mode setting 3 limits the bikes as the arena does, while setting 2 keeps the
    // normal rules.
    g_TournamentSetting = 3;
    EXPECT_EQ(BikeLocked(11), 1);
    g_TournamentSetting = 2;
    EXPECT_EQ(BikeLocked(11), 0);

    // A locked alternative opens on its standard version, a locked standard
    // bike on bike 0.
    g_GameMode = 0;
    EXPECT_EQ(OpeningBike(16), 16);
    // 20 is the alternative of model 7 (20 − 13) and is locked, so the page opens on 7; for 25 the
    // standard model 12 is locked too, so it falls back to 0.
    EXPECT_EQ(OpeningBike(20), 7);
    EXPECT_EQ(OpeningBike(25), 0);
    EXPECT_EQ(OpeningBike(12), 0);
    EXPECT_EQ(OpeningBike(99), 0);
}

TEST_F(BikeSelectTest, PageOpensOnTheProfilesBikeWithTheHumansJoined)
{
    g_GameData.humanProfiles[0].bikeChoice = 22;  // locked alternative of model 9
    // 22 − 13 gives model 9, which becomes player 0's first cursor.
    Mode(1, 1, 1, 1);
    EXPECT_EQ(BikeSelectPage.count, kBikeChoices);
    EXPECT_EQ(BikeSelectPage.cursor[0], 9);
    EXPECT_TRUE(Joined(0));
    EXPECT_FALSE(Joined(1));
    // Player 1 has not joined, so the per-player message returns 0 for him.
    EXPECT_EQ(Send(kPagePerPlayer, 0, 1), 0u);
    // Bike 12 is locked, so it reads as a disabled item.
    EXPECT_EQ(Send(kPageItemDisabled, 12, 0), 1u);
    // One player: the panel starts at its place, spinning in.
    const BikePanelView& v = g_BikeSelect.slots[0].view;
    EXPECT_FLOAT_EQ(v.scale, 1.6f);
    EXPECT_FLOAT_EQ(v.turn, 1.5f);
    EXPECT_FLOAT_EQ(v.y2, 4.0f);
}

TEST_F(BikeSelectTest, LCyclesTheThreePlayerArrangements)
{
    // Three humans join at once, with at least 2 and at most 4.
    Mode(3, 3, 2, 4);
    ASSERT_EQ(g_BikeSelect.joined, 3);
    const float firstX[] = {-44.0f, 20.0f, -44.0f};
    const int32_t expect[][2] = {{1, 1}, {1, 0}, {0, 0}};  // option 2, option 1 after each press
    for (int press = 0; press < 3; ++press) {
        // Each L press moves to the next of three arrangements and wraps after the third, moving
        // player 0's panel target to x −44, 20, then −44 again.
        Press(0, kButtonL);
        EXPECT_EQ(g_GameData.threePlayerAlt, expect[press][0]) << press;
        EXPECT_EQ(g_GameData.splitSideBySide, expect[press][1]) << press;
        EXPECT_FLOAT_EQ(g_BikeSelect.slots[0].target.x, firstX[press]) << press;
    }
    // Two players: L only toggles option 1.
    EXPECT_FLOAT_EQ(BikePanelLayout(2, 1, 1, 0).x, 84.0f);
    EXPECT_FLOAT_EQ(BikePanelLayout(2, 1, 0, 0).y, 56.0f);
}

TEST_F(BikeSelectTest, JoiningAndBackingOutFollowTheModesRules)
{
    // A cup: only the second pad may join, and the first player cannot back
    // out of his slot (back leaves the page instead).
    Mode(6, 1, 1, 2);
    // In a cup pad 2 is refused, while pad 1 may join as the second player.
    Press(2, kStart);
    EXPECT_FALSE(Joined(2));
    Press(1, kStart);
    EXPECT_TRUE(Joined(1));
    EXPECT_EQ(g_BikeSelect.joined, 2);
    // The page takes player 0's back: his slot stays joined and does not leave, and pending
    // becomes the page in history[0].
    Send(kPageBack, 0, 0);
    EXPECT_TRUE(Joined(0));
    EXPECT_FALSE(g_BikeSelect.slots[0].leaving);
    EXPECT_EQ(g_MenuScreen.pending, &previous);

    // The joined second player backs out: his panel glides away and clears.
    g_MenuScreen.pending = nullptr;
    Send(kPageBack, 0, 1);
    EXPECT_TRUE(g_BikeSelect.slots[1].leaving);
    EXPECT_EQ(g_BikeSelect.joined, 1);
    // The slot clears only when its glide ends, so the update count is bounded.
    for (int i = 0; i < 200 && Joined(1); ++i)
        Send(kPageUpdate, 1);
    EXPECT_FALSE(Joined(1));
}

TEST_F(BikeSelectTest, ConfirmStartsOnlyWhenEveryoneReadyAndEnoughJoined)
{
    // Multi-player: two must join; one ready player stays with the close-up off.
    Mode(3, 0, 2, 4);
    // With nobody joined the update opens the zoom caption that asks for START.
    Send(kPageUpdate, 1);
    EXPECT_TRUE(IsPanelOpen(&ZoomCaptionPanel)) << "nobody joined: the page asks for START";
    Press(0, kStart);
    ASSERT_TRUE(Joined(0));
    EXPECT_LT(g_ZoomCaption.alpha, 255) << "the first join ends the caption";
    // The close-up is set by hand so that the confirm can be seen to clear it.
    g_BikeSelect.slots[0].zoomed = 1;
    Send(kPageConfirm, 0, 0);
    EXPECT_TRUE(g_BikeSelect.slots[0].ready);
    EXPECT_FALSE(g_BikeSelect.slots[0].zoomed);
    // One ready player is below the minimum of two, so the loader is not stopped and nothing
    // starts.
    EXPECT_FALSE(g_BikeSelect.stopLoader);

    // Back on a ready player only makes him not ready.
    Send(kPageBack, 0, 0);
    EXPECT_FALSE(g_BikeSelect.slots[0].ready);
    EXPECT_TRUE(Joined(0));

    // Pad 2 joins and is moved to bike 5, so his cursor is what the confirm stores.
    Press(2, kStart);
    BikeSelectPage.cursor[2] = 5;
    Send(kPageUpdate, 1);
    Send(kPageConfirm, 0, 0);
    Send(kPageConfirm, 0, 2);
    // Both players are ready and two have joined, so stopLoader is set and the humans and bike
    // counts become 2.
    EXPECT_TRUE(g_BikeSelect.stopLoader);
    EXPECT_EQ(g_HumanCount, 2);
    EXPECT_EQ(g_GameData.bikeCount, 2);
    // Joined pads are packed into racer order: the second racer is pad 2's profile, and its
    // bikeChoice takes his cursor.
    EXPECT_EQ(g_RacerProfiles[1], &g_GameData.humanProfiles[2]);
    EXPECT_EQ(g_RacerProfiles[1]->bikeChoice, 5);
}

TEST_F(BikeSelectTest, WithNobodyJoinedBackLeavesThePage)
{
    Mode(3, 0, 2, 4);
    // B from pad 3, which never joined, leaves the page when nobody has joined.
    Press(3, kButtonB);
    EXPECT_EQ(g_MenuScreen.pending, &previous);
}

TEST_F(BikeSelectTest, TheLoaderRunsOnceAtTheFirstUpdateUnlessThePageIsLeaving)
{
    // The arena rides the small bikes: every model takes the null model.
    Mode(5, 1, 1, 1);
    // Nothing is loaded at create; the loader runs on the first kPageUpdate.
    EXPECT_FALSE(g_BikeSelect.loadedAll);
    EXPECT_FALSE(g_BikeSelectModels.prepared[0]);
    Send(kPageUpdate, 1);
    EXPECT_TRUE(g_BikeSelect.loadedAll);
    // In the arena every model is prepared and its resource tried, yet every model pointer stays
    // null.
    for (int32_t m = 0; m < kBikeModels; ++m) {
        EXPECT_TRUE(g_BikeSelectModels.prepared[m]) << m;
        EXPECT_TRUE(g_BikeSelectModels.resourceTried[m]) << m;
        EXPECT_EQ(g_BikeSelectModels.models[m], nullptr) << m;
    }
    // Model 3 maps to resource entry 176, while 13 is past the last model and maps to 0.
    EXPECT_EQ(BikeModelResourceEntry(3), 176u);
    EXPECT_EQ(BikeModelResourceEntry(13), 0u);

    // A page left before the loader's turn loads nothing.
    Mode(5, 1, 1, 1);
    Send(kPageBack, 0, 0);
    ASSERT_TRUE(g_BikeSelect.stopLoader);
    Send(kPageUpdate, 1);
    EXPECT_FALSE(g_BikeSelect.loadedAll);
    // prepared[0], set by the first run, reads false here, so nothing was loaded for this page.
    EXPECT_FALSE(g_BikeSelectModels.prepared[0]);
}

TEST_F(BikeSelectTest, AStepSpinsTheBikeEdgeOnWhereItBecomesTheNewOne)
{
    Mode(1, 1, 1, 1);
    MenuRingMotion motion{};
    // Bike 0 is shown and bike 1 is chosen, so the animation must turn from one to the other in
    // direction 1.
    g_MenuScreen.pointerItem[0] = 0;
    BikeSelectPage.cursor[0] = 1;
    g_MenuScreen.turnDirection[0] = 1;
    g_BikeSelect.manualTurn = 2.5f;
    ASSERT_EQ(Send(kPageAnimate, reinterpret_cast<uintptr_t>(&motion), 0), 1u);
    EXPECT_EQ(g_BikeSelect.manualTurn, 0.0f) << "the C buttons' turn is taken once";
    EXPECT_EQ(g_MenuScreen.pointerItem[0], 0u) << "still the old bike";
    // The shown bike changes only when the spin reaches edge-on, several steps later; the loop
    // count is bounded.
    for (int i = 0; i < 200 && g_MenuScreen.pointerItem[0] != 1; ++i)
        Send(kPageAnimate, reinterpret_cast<uintptr_t>(&motion), 0);
    EXPECT_EQ(g_MenuScreen.pointerItem[0], 1u);
    EXPECT_EQ(Send(kPageAnimate, 0, 0), 0u) << "no motion, nothing to turn";
}

}  // namespace

namespace {

// The page drawn over the whole data set: bike files, rider models and the
// bikes' own rider animations as the game loads them.
class BikeSelectRiderTest : public TextFixture {
protected:
    MenuPage previous{};

    void SetUp() override
    {
        TextFixture::SetUp();
        // The matrix pool is allocated and emptied before any draw takes from it.
        AllocMatrixPool();
        g_MatrixCount = 0;
        // Bike and character models are loaded before the page opens, as they are when the game
        // draws it.
        PreloadBikeModels();
        LoadAllCharacterModels();
        OpenOnTheBikes(&previous);
        // One human, with a minimum and maximum of 1, so slot 0 alone is drawn.
        g_HumanCount = 1;
        g_GameData.extraWords[0] = 1;
        g_GameData.extraWords[1] = 1;
    }
    void TearDown() override
    {
        // The page is destroyed and each character model slot reset, so the next test loads its
        // own.
        Send(kPageDestroy);
        for (CharacterModelSlot& m : g_CharacterModels)
            m = CharacterModelSlot{};
    }

    uint32_t Send(uint32_t message, uintptr_t arg = 0)
    {
        return BikeSelectHandler(g_MenuPadStates, &BikeSelectPage, message, arg, -1);
    }

    // Opens the page on `bike`, lets the loader run and the panel settle,
    // then counts the calls of the rider's list in one draw of the panels.
    size_t RidersDrawn(int32_t mode, int32_t bike, bool dropAnimation = false)
    {
        g_GameMode = mode;
        g_GameData.humanProfiles[0].bikeChoice = bike;
        Send(kPageCreate);
        // Eighty updates let the loader run and the panel settle before the draw.
        for (int i = 0; i < 80; ++i)
            Send(kPageUpdate, 1);
        // The standard and alternative versions share a model, so bike 16 gives model 3.
        const int32_t model = bike % kBikeModels;
        // The shown bike is set directly instead of waiting for the ring to turn to it.
        g_MenuScreen.pointerItem[0] = static_cast<uint32_t>(bike);
        if (dropAnimation) {
            // Freeing and zeroing the model's animation handle leaves a bike without its own
            // animation.
            HandleFree(g_BikeSelectModels.resources[model]);
            g_BikeSelectModels.resources[model] = 0;
        }
        Rewind();
        g_MatrixCount = 0;
        Send(kPageDraw);
        // Counts the calls of the model's display list among the commands this one draw wrote.
        return CountCommand(WrittenAtFramePointer(), dl::Call(g_CharacterModels[model].list));
    }
};

TEST_F(BikeSelectRiderTest, TheRiderSitsOnTheBikeAndInItsReflectionPosedByTheBikesOwnAnimation)
{
    ASSERT_NE(g_CharacterModels[3].base, nullptr);
    EXPECT_EQ(RidersDrawn(1, 3), 2u) << "the rider and its reflection";
    EXPECT_NE(g_BikeSelectModels.models[3], nullptr);
    Send(kPageDestroy);
    EXPECT_EQ(RidersDrawn(1, 4, true), 0u) << "a bike without its animation shows no rider";
    Send(kPageDestroy);
    // The arena's bikes are the null model: the rider stands alone.
    EXPECT_EQ(RidersDrawn(5, 2), 2u);
    EXPECT_EQ(g_BikeSelectModels.models[2], nullptr);
}

TEST_F(BikeSelectRiderTest, ANewModelOnThePanelSetsThePaletteRebuildWord)
{
    RidersDrawn(1, 3);
    EXPECT_EQ(g_redopalette, 1u) << "the first model shown";
    // Bike 3 again, and its alternative 16, keep the model already shown, so the word stays 0;
    // bike 4 brings a new model and sets it.
    for (const auto& [bike, set] : {std::pair{3u, 0u}, {16u, 0u}, {4u, 1u}}) {
        SCOPED_TRACE(bike);
        g_redopalette = 0;
        g_MenuScreen.pointerItem[0] = bike;  // 16: the other version of model 3
        Rewind();
        Send(kPageDraw);
        EXPECT_EQ(g_redopalette, set);
    }
}

TEST_F(BikeSelectRiderTest, ThePagesPicturesLoadWithItAndTheCloseUpDrawsItsFrame)
{
    RidersDrawn(1, 0);
    // Once loaded, every page picture holds a handle.
    for (uint16_t handle : g_BikeSelectModels.pictures)
        EXPECT_NE(handle, 0);
    const size_t plain = WrittenAtFramePointer().size();
    // A full close-up fade turns on the sprites of the close-up's frame.
    g_BikeSelect.slots[0].closeUpFade = 255;
    Rewind();
    g_MatrixCount = 0;
    Send(kPageDraw);
    EXPECT_GT(WrittenAtFramePointer().size(), plain + 5) << "five more sprites";
    // Destroying the page gives back every picture handle, leaving each one 0.
    Send(kPageDestroy);
    for (uint16_t handle : g_BikeSelectModels.pictures)
        EXPECT_EQ(handle, 0);
}

TEST_F(BikeSelectRiderTest, WithRingsBuiltThePanelsAreDrawnAfterTheLastRing)
{
    g_HumanCount = 2;
    g_GameData.extraWords[1] = 2;
    RidersDrawn(1, 3);
    // A ring list holding only an end command makes the page treat its rings as built, which moves
    // the panels' drawing out of kPageDraw and into the ring-end messages.
    GbiCommand ring[1] = {dl::End()};
    BikeSelectPage.ring.list = ring;
    auto drawn = [&](uint32_t message, int32_t player) {
        Rewind();
        g_MatrixCount = 0;
        BikeSelectHandler(g_MenuPadStates, &BikeSelectPage, message, 0, player);
        return WrittenAtFramePointer();
    };
    EXPECT_TRUE(drawn(kPageDraw, -1).empty()) << "the rings are drawn after the page's first pass";
    EXPECT_TRUE(drawn(kPageRingEnd, 0).empty()) << "the second ring would cover the first panel";
    EXPECT_EQ(CountCommand(drawn(kPageRingEnd, 1), dl::Call(g_CharacterModels[3].list)), 2u)
        << "the first player's rider and its reflection, after the last ring";
    // The list is cleared because the local array goes away when the test ends.
    BikeSelectPage.ring.list = nullptr;
}

// A logo bank's 13 frames draw one stored run of tiles (the legend of the
// ratings, the plate, every model's letter), each through its own window of
// one colour list: a frame shows whole tiles, three of them, and no two
// frames the same three.
TEST(BikeSelectLogos, EachFrameShowsItsOwnLetterOverTheOneStoredLegend)
{
    for (const bool alternative : {false, true}) {
        SCOPED_TRACE(alternative ? "alternative" : "standard");
        const std::vector<uint8_t> bank = testdata::BuildBikeLogoBank(alternative);
        // The bank begins with one SpriteFrame per model, copied out before the tiles are read.
        ASSERT_GE(bank.size(), sizeof(SpriteFrame) * kBikeModels);
        std::vector<SpriteFrame> frames(kBikeModels);
        std::memcpy(frames.data(), bank.data(), sizeof(SpriteFrame) * kBikeModels);
        std::set<std::vector<size_t>> shown;
        for (const SpriteFrame& f : frames) {
            EXPECT_EQ(f.firstTile, frames[0].firstTile);
            EXPECT_EQ(f.tileCount, frames[0].tileCount);
            ASSERT_EQ(f.bitsPerTexel, 8);
            // The palette is an 8-byte lead followed by 256 two-byte colours, 512 bytes, all
            // inside the bank.
            ASSERT_LE(f.palette + 8 + 512, bank.size());
            // An entry counts as opaque when the low bit of its first byte is set.
            auto opaque = [&](uint8_t index) { return (bank[f.palette + 8 + 2 * index] & 1) != 0; };
            std::vector<size_t> visible;
            size_t at = f.firstTile;
            // The tiles lie one after another, each header followed by width × height one-byte
            // texels, and at walks across them from firstTile.
            for (size_t t = 0; t < f.tileCount; ++t) {
                SpriteTile tile;
                ASSERT_LE(at + sizeof tile, bank.size());
                std::memcpy(&tile, bank.data() + at, sizeof tile);
                const size_t texels = size_t{tile.width} * tile.height;
                ASSERT_LE(at + sizeof tile + texels, bank.size());
                size_t seen = 0, inked = 0;
                for (size_t i = 0; i < texels; ++i)
                    if (const uint8_t index = bank[at + sizeof tile + i]) {
                        ++inked;
                        seen += opaque(index);
                    }
                if (seen > 0) {
                    // A tile that shows at all must show every inked texel, so no window cuts
                    // through a tile.
                    EXPECT_EQ(seen, inked) << "tile " << t << " shows whole";
                    visible.push_back(t);
                }
                at += sizeof tile + texels;
            }
            EXPECT_EQ(visible.size(), 3u) << "the legend, the plate and one letter";
            shown.insert(visible);
        }
        EXPECT_EQ(shown.size(), static_cast<size_t>(kBikeModels)) << "each frame its own letter";
    }
}

TEST(BikeSelectRatings, EachBarFillsItsShareOfThePaletteAndTheRestIsGrey)
{
    // Ratings are fractions of the top of the scale, and 1.5 is past it.
    const float ratings[kBikeRatings] = {0.0f, 2.0f / 9.0f, 1.0f, 4.0f / 9.0f, 1.5f};
    uint16_t palette[kBikeRatings * kRatingColours];
    BuildStatBarPalette(palette, ratings);
    auto filled = [&](int bar) {
        int n = 0;
        // A bar's filled length is its run before the first grey 0x4211, and everything after it
        // must be grey too.
        while (n < kRatingColours && palette[bar * kRatingColours + n] != 0x4211)
            ++n;
        for (int k = n; k < kRatingColours; ++k)
            EXPECT_EQ(palette[bar * kRatingColours + k], 0x4211) << bar << " " << k;
        return n;
    };
    EXPECT_EQ(filled(0), 0);
    EXPECT_EQ(filled(1), 7);   // 2/9 * 31 + 0.25
    EXPECT_EQ(filled(2), 31);  // the last colour stays grey even at 9
    // 4/9 × 31 + 0.25 = 14.03, truncated to 14.
    EXPECT_EQ(filled(3), 14);
    EXPECT_EQ(filled(4), 31) << "a rating past 9 is held to the bar";
    // The filled colours vary along bar 2, and each of its 31 has the low bit set.
    EXPECT_NE(palette[2 * kRatingColours], palette[2 * kRatingColours + 30]) << "a gradient";
    for (int k = 0; k < 31; ++k)
        EXPECT_EQ(palette[2 * kRatingColours + k] & 1, 1) << "opaque";
}

TEST(BikeSelectRatings, TheGlowRampSpreadsTheBarAndSweepsAHighlightThatReadinessFades)
{
    const float ratings[kBikeRatings] = {4.0f / 9.0f, 0, 0, 0, 0};
    uint16_t bar[kBikeRatings * kRatingColours];
    BuildStatBarPalette(bar, ratings);
    uint16_t ramp[kGlowEntries];
    // Red is the top five bits of each colour.
    auto red = [](uint16_t c) { return c >> 11 & 31; };
    struct Case {
        uint32_t tick;
        int32_t highlightStart;  // first entry of the 48-entry highlight
    } const cases[] = {{0, -64}, {16, 0}, {40, 96}, {95, 316}, {96 + 16, 0}};
    // The starts fit 4 × (tick mod 96 − 16): tick 40 gives 4 × 24 = 96, and tick 112 wraps to 16
    // and starts at 0.
    for (const Case& c : cases) {
        BuildStatGlowPalette(ramp, bar, c.tick, 0);
        for (int32_t j = 0; j < kGlowEntries; ++j) {
            // Each bar colour spans eight ramp entries.
            const uint16_t base = bar[j / 8];
            const int32_t into = j - c.highlightStart;
            if (into <= 0 || into >= 47) {
                EXPECT_EQ(ramp[j], base) << c.tick << " " << j;
            } else {
                // The lift rises by 2 per entry from either end of the highlight and peaks at 46.
                // Red is widened to 0–255, lifted, held at 255 and narrowed back. For red 10: 10 ×
                // 255 / 31 = 82, plus 46 is 128, and 128 >> 3 = 16.
                const int32_t lift = 2 * std::min(into, 47 - into);
                const int32_t expected = std::min((red(base) * 255 / 31 + lift), 255) >> 3;
                EXPECT_EQ(red(ramp[j]), expected) << c.tick << " " << j;
            }
        }
    }
    // The filled part ends where the bar's does: entry 8 * 14.
    BuildStatGlowPalette(ramp, bar, 0, 0);
    // 14 filled bar colours times 8 entries end the filled part at entry 112.
    EXPECT_NE(ramp[8 * 14 - 1], 0x4211);
    EXPECT_EQ(ramp[8 * 14], 0x4211);
    // Ready: the whole ramp has faded to the bar's grey, highlight and all.
    BuildStatGlowPalette(ramp, bar, 30, 255);
    for (int32_t j = 0; j < kGlowEntries; ++j)
        EXPECT_EQ(ramp[j], 0x4211) << j;
}

TEST_F(BikeSelectTest, EachPlayersRingOfBikesFollowsHisPanelAndGrowsWithThePage)
{
    Mode(3, 2, 1, 4);
    MenuRingLayout layout{1.0f, 2.0f, 0, 0, 56, 88, 48, 2, -2, 32, 0, 0};
    // kPageLayout rewrites the texture scales, texel extents and hub fields in place, and leaves
    // the inner radius as given.
    Send(kPageLayout, reinterpret_cast<uintptr_t>(&layout));
    EXPECT_FLOAT_EQ(layout.texScaleOuter, 0.95f);
    EXPECT_FLOAT_EQ(layout.texScaleInner, 1.9f);
    EXPECT_FLOAT_EQ(layout.texelsAbove, 64.0f);
    EXPECT_FLOAT_EQ(layout.texelsBelow, 50.0f);
    EXPECT_EQ(layout.hubSegments, 5u);
    EXPECT_EQ(layout.hubRounding, 1u);
    EXPECT_FLOAT_EQ(layout.innerRadius, 56.0f) << "the ring's size is not the page's";

    // Two players stacked: the second panel sits at (20, 56), second z -85.
    struct Case {
        float level;
        int32_t leftPage;
        float scale0, scale1;  // of each ring, from 256
    } const cases[] = {
        {1.0f, -1, 1.15f * 0.8f, 1.25f * 0.8f},
        {0.25f, -1, 1.15f * 0.8f * 0.125f, 1.25f * 0.8f * 0.125f},
        {0.75f, -1, 1.15f * 0.8f * 0.875f, 1.25f * 0.8f * 0.875f},
        {0.25f, 1, 1.15f * 0.8f, 1.25f * 0.8f * 0.125f},
    };
    // Player 1's backdrop angle becomes his ring's z rotation.
    g_BikeSelect.backdropAngle[1] = -42.0f;
    // The level scales each ring by an ease, so 0.25 gives 0.125 and 0.75 gives 0.875. With
    // leftPage 1, ring 0 keeps its full size while ring 1 still follows the level.
    for (const Case& c : cases) {
        g_MenuScreen.level = c.level;
        g_BikeSelect.leftPage = c.leftPage;
        MenuRingSettings settings[2]{};
        for (int32_t p = 0; p < 2; ++p) {
            settings[p].ringScale = 256.0f;
            settings[p].hubScale = 256.0f;
            // Each player's settings start at 256 and are sent with his index.
            Send(kPageRingSettings, reinterpret_cast<uintptr_t>(&settings[p]), p);
        }
        EXPECT_FLOAT_EQ(settings[0].ringScale, 256.0f * c.scale0) << c.level << " " << c.leftPage;
        EXPECT_FLOAT_EQ(settings[1].ringScale, 256.0f * c.scale1) << c.level << " " << c.leftPage;
        EXPECT_FLOAT_EQ(settings[1].ringOffset[0], 20.0f + 20.0f);
        EXPECT_FLOAT_EQ(settings[1].ringOffset[1], 56.0f - 2.0f);
        // The hub takes 0.9 × 0.8 where the ring takes 1.25 × 0.8, times the same level factor.
        EXPECT_FLOAT_EQ(settings[1].hubScale, 256.0f * 0.9f * 0.8f * c.scale1 / (1.25f * 0.8f));
        EXPECT_EQ(settings[1].noHubRim, 1u) << "the panel stands where the hub would";
        EXPECT_FLOAT_EQ(settings[1].ringRotation[2], g_BikeSelect.backdropAngle[1]);
    }
}

TEST(BikeSelectRiderSize, FollowsTheModelTheVersionAndTheMode)
{
    struct Case {
        int32_t mode, bike;
        float size;
    } const cases[] = {
        {1, 3, 0.065f}, {1, 12, 1.2f * 0.065f}, {1, 0, 0.9f * 0.065f},        {1, 16, 0.095f},
        {5, 3, 0.05f},  {11, 3, 0.065f},        {5, 13 + 11, 0.85f * 0.095f},
    };
    // The base size is 0.065: model 12 is 1.2 times that and model 0 is 0.9 times. Alternatives
    // use 0.095, the arena 0.05, and the arena's alternative 24 takes 0.85 of 0.095.
    for (const Case& c : cases) {
        g_GameMode = c.mode;
        g_TournamentSetting = 0;
        EXPECT_FLOAT_EQ(BikeCharacterSize(c.bike), c.size) << c.mode << " " << c.bike;
    }
    g_GameMode = 11;
    g_TournamentSetting = 3;
    EXPECT_FLOAT_EQ(BikeCharacterSize(3), 0.05f) << "the restricted tournament";
    g_TournamentSetting = 0;

    // A frame every second tick, round the animation.
    g_FrontEndTick = 10;
    // Tick 10 gives frame 5 in units of 256, and tick 41 gives frame 20, wrapped round the
    // animation to 4; bike 0 stays at 0.
    EXPECT_EQ(BikeCharacterTime(16), 5 * 256);
    g_FrontEndTick = 41;
    EXPECT_EQ(BikeCharacterTime(16), 4 * 256);
    EXPECT_EQ(BikeCharacterTime(0), 0);
}

}  // namespace
